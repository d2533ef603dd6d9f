#include "Platform/MpvLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <clocale>
#include <vector>

#include <link.h>

// A library that is missing, or is not mpv, gives no table and says why;
// mpv's own gives every function, once per process.
TEST(MpvLibrary, OpensOnlyALibraryThatServesEveryFunction)
{
    struct Case {
        const char* name;
        const char* reasonHolds;
    };
    const Case refused[] = {
        {"libmpv-absent.so.2", "libmpv-absent.so.2"},
        // Loads, but holds none of mpv's functions.
        {"libz.so.1", "mpv_client_api_version"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(MpvLibrary::load(c.name, &error), nullptr);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reasonHolds))) << error.toStdString();
    }

    QString error;
    const MpvLibrary* mpv = MpvLibrary::load(MpvLibrary::defaultName, &error);
    ASSERT_NE(mpv, nullptr) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(mpv->client_api_version() >> 16, MPV_CLIENT_API_VERSION >> 16);
    EXPECT_EQ(MpvLibrary::load(MpvLibrary::defaultName), mpv);
    // mpv starts only under a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* handle = mpv->create();
    ASSERT_NE(handle, nullptr);
    mpv->terminate_destroy(handle);
}

namespace {

int loadedObjects()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* counted) {
            ++*static_cast<int*>(counted);
            return 0;
        },
        &count);
    return count;
}

} // namespace

// In a process that has not opened libmpv yet: every dlopen of the opening
// brings a library or two into the process, never a tree (a library found
// only through its parent's RUNPATH, or one that does not declare all it
// uses, comes with the library that needs it), and libmpv's own brings
// itself alone, so the loader's lock is never held for the whole tree.
TEST(MpvLibraryChildProcess, OpensOneLibraryAtATime)
{
    std::vector<QByteArray> names;
    std::vector<int> before;
    MpvLibrary::setBeforeOpenHook([&](const QByteArray& name) {
        names.push_back(name);
        before.push_back(loadedObjects());
    });
    QString error;
    ASSERT_TRUE(MpvLibrary::load(MpvLibrary::defaultName, &error)) << error.toStdString();
    MpvLibrary::setBeforeOpenHook({});
    before.push_back(loadedObjects());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), QByteArray(MpvLibrary::defaultName));
    for (size_t i = 0; i + 1 < names.size(); ++i)
        EXPECT_LE(before[i + 1] - before[i], 3) << names[i].constData() << " brought a tree";
    EXPECT_EQ(before.back() - before[before.size() - 2], 1) << "libmpv brought more than itself";
}

TEST(MpvLibrary, OpensTheLibrariesItNeedsOneAtATime)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MpvLibraryChildProcess.OpensOneLibraryAtATime")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}
