#include "Platform/MpvLibrary.h"

#include <gtest/gtest.h>

#include <clocale>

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
