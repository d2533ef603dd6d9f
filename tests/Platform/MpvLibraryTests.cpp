#include "Platform/MpvLibrary.h"

#include "Platform/LibraryLoadPlan.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include <link.h>
#include <sys/stat.h>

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

// Why the library did not open goes to the log: English under a Chinese
// desktop, whose locale words the loader's own text in Chinese.
TEST(MpvLibrary, SaysWhyItDidNotOpenInEnglishUnderAChineseDesktop)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "zh_TW.UTF-8"), nullptr) << "scripts/install-deps.sh makes this locale";
    const bool worded = std::strcmp(std::strerror(ENOENT), "No such file or directory") != 0;
    QString error;
    const MpvLibrary* library = MpvLibrary::load("libmpv-absent-in-taiwan.so.2", &error);
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_TRUE(worded) << "the locale has no Chinese texts to keep out";
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(error.toStdString(),
              "libmpv-absent-in-taiwan.so.2: cannot open shared object file: No such file or directory");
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

// In a process whose LD_LIBRARY_PATH is an empty folder, the first library
// libmpv's opening would open is put there under its name, as
// LUMVEX_WALK_FIXTURE says: a FIFO (the loader would wait on it for ever,
// holding its lock) or its first 4000 bytes (the loader would map segments
// past the end and fault). The opening fails at once, names that file and
// opens nothing.
TEST(MpvLibraryChildProcess, RefusesWhatWouldStallOrFaultTheLoader)
{
    QString undecided;
    const LibraryLoadPlan plan = LibraryLoadPlan::make(MpvLibrary::defaultName, LoaderView::current(&undecided));
    ASSERT_TRUE(undecided.isEmpty()) << undecided.toStdString();
    ASSERT_EQ(plan.outcome, LibraryLoadPlan::Outcome::Ready) << plan.reason.toStdString();
    ASSERT_FALSE(plan.steps.isEmpty());
    const QByteArray original = plan.steps.first().path;
    const QByteArray placed = qgetenv("LD_LIBRARY_PATH") + original.mid(original.lastIndexOf('/'));
    const auto place = [&]() {
        if (qgetenv("LUMVEX_WALK_FIXTURE") == "fifo")
            return ::mkfifo(placed.constData(), 0600) == 0;
        QFile source(QFile::decodeName(original));
        QFile cut(QFile::decodeName(placed));
        return source.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly) && cut.write(source.read(4000)) == 4000;
    };
    ASSERT_TRUE(place());
    std::vector<QByteArray> opened;
    MpvLibrary::setBeforeOpenHook([&](const QByteArray& name) { opened.push_back(name); });
    QString error;
    EXPECT_EQ(MpvLibrary::load(MpvLibrary::defaultName, &error), nullptr);
    MpvLibrary::setBeforeOpenHook({});
    EXPECT_TRUE(opened.empty()) << opened.front().constData();
    EXPECT_TRUE(error.startsWith(QFile::decodeName(placed) + QLatin1Char(' '))) << error.toStdString();
}

TEST(MpvLibrary, RefusesWhatWouldStallOrFaultTheLoader)
{
    for (const char* kind : {"fifo", "cut"}) {
        SCOPED_TRACE(kind);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder.path());
        environment.insert(QStringLiteral("LUMVEX_WALK_FIXTURE"), QString::fromLatin1(kind));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=MpvLibraryChildProcess.RefusesWhatWouldStallOrFaultTheLoader")});
        ASSERT_TRUE(child.waitForFinished(60000)) << "the opening waits on the file";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }
}
