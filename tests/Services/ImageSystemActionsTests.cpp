/*
 * Checks the building of map addresses, handing them to the desktop, and setting the desktop
 * picture. The map tests change state of the whole process, the locales and the URL opener, and
 * put it back or replace it before they end. The wallpaper tests share a fixture that provides a
 * picture and a settings schema; they start a fake GNOME settings store, ask for the wallpaper,
 * then read the stored values back with the settings tool. An empty optional means success, and a
 * text is the message for the user.
 */
#include "Services/ImageSystemActions.h"
#include "Platform/FakeGnomeSettings.h"
#include "Platform/WallpaperAnswer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QUrlQuery>

#include <clocale>

using namespace TestSupport;

TEST(ImageSystemActions, MapAddressHasSixDecimalsWithAPointInAnyLocale)
{
    struct Row {
        double latitude, longitude;
        const char* point;
    };
    // Values are rounded to six decimals, not cut: 98.7654321 gives 98.765432, and -179.9999995
    // reaches -180.000000.
    const Row rows[] = {
        { 12.5, -45.25, "12.500000,-45.250000" },
        { -12.3456, 98.7654321, "-12.345600,98.765432" },
        { 0, 180, "0.000000,180.000000" },
        { -90, -179.9999995, "-90.000000,-180.000000" },
    };
    const QLocale original;
    // German writes a decimal comma, and "12,500000" would run into the comma that separates
    // latitude from longitude.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The C library's own number locale as well, where the system has a German one.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name was copied into a string above because a later setlocale call may overwrite the
    // buffer it returned. A null result here means the locale is not installed, and the old one
    // stays in force.
    const bool cGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const Row& row : rows) {
        const QUrl url = ImageSystemActions::mapsURL(row.latitude, row.longitude);
        const QString point = QString::fromLatin1(row.point);
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.path(), QStringLiteral("/"));
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0], qMakePair(QStringLiteral("ll"), point));
        EXPECT_EQ(items[1], qMakePair(QStringLiteral("q"), point));
        // Checks the query as text too: both %1 take the same point, and its comma stays
        // unencoded.
        EXPECT_EQ(url.query(), QStringLiteral("ll=%1&q=%1").arg(point));
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    QLocale::setDefault(original);
    if (!cGerman)
        std::cout << "note: no German C locale installed; checked the Qt default locale only\n";
}

TEST(ImageSystemActions, OpenInMapsHandsTheAddressToTheDesktopAndReportsRefusal)
{
    QUrl opened;
    // Takes the place of the desktop, so no browser starts, and keeps the address for comparison.
    ImageSystemActions::setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_EQ(ImageSystemActions::openInMaps(1.5, 2.5), std::nullopt);
    EXPECT_EQ(opened, ImageSystemActions::mapsURL(1.5, 2.5));

    ImageSystemActions::setUrlOpener([](const QUrl&) { return false; });
    EXPECT_EQ(ImageSystemActions::openInMaps(1.5, 2.5), std::optional<QString>(QStringLiteral("无法打开地图，请稍后重试。")));
    // The opener outlives the test, so the refusing one must not stay set for later tests.
    ImageSystemActions::setUrlOpener({});
}

class Wallpaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps googletest from running the test body.
        if (!FakeGnomeSettings::toolsAvailable())
            GTEST_SKIP() << "gsettings tools are not installed";
        image = dir.filePath(QStringLiteral("Bilder/海 it's \\ 1.png")); // quotes and backslashes reach GSettings as they are
        QImage pixels(8, 6, QImage::Format_RGB32);
        pixels.fill(Qt::blue);
        // Creates the folder "Bilder" along with an empty file, since QImage::save does not make
        // missing folders.
        writeFile(image, {});
        ASSERT_TRUE(pixels.save(image, "PNG"));
    }

    // The old addresses are the schema's defaults, so a read that still returns them shows that
    // nothing was written.
    bool addBackgroundSchema(FakeGnomeSettings& gnome)
    {
        return gnome.addSchema(schema, { { QStringLiteral("picture-uri"), QStringLiteral("file:///old.png") },
                                            { QStringLiteral("picture-uri-dark"), QStringLiteral("file:///old-dark.png") },
                                            { QStringLiteral("picture-options"), QStringLiteral("zoom") } });
    }

    QTemporaryDir dir;
    QString image;
    const QString schema = QStringLiteral("org.gnome.desktop.background");
};

TEST_F(Wallpaper, WithoutAPortalTheDesktopSettingIsWrittenAndItsOptionsKept)
{
    FakeGnomeSettings gnome("keyfile");
    ASSERT_TRUE(addBackgroundSchema(gnome));
    // Differs from the default "zoom", so a reset of the option would show. The inner quotes
    // belong to the value, which the tool takes in GVariant text form.
    ASSERT_TRUE(FakeGnomeSettings::set(schema, QStringLiteral("picture-options"), QStringLiteral("'centered'")));

    // No bus, so no portal: the desktop setting answers (wallpaperAnswer
    // fails when no answer comes).
    EXPECT_EQ(wallpaperAnswer(image), std::nullopt);

    // The tool prints a text holding an apostrophe between double quotes.
    const QString uri = QStringLiteral("\"%1\"").arg(QUrl::fromLocalFile(image).toString());
    // If the address lost its apostrophe, the tool would print single quotes and the comparisons
    // below would fail for the wrong reason.
    ASSERT_TRUE(uri.contains(QLatin1Char('\'')));
    EXPECT_EQ(FakeGnomeSettings::get(schema, QStringLiteral("picture-uri")), uri);
    EXPECT_EQ(FakeGnomeSettings::get(schema, QStringLiteral("picture-uri-dark")), uri);
    EXPECT_EQ(FakeGnomeSettings::get(schema, QStringLiteral("picture-options")), QStringLiteral("'centered'"));
}

TEST_F(Wallpaper, FailuresAreReportedNotClaimedAsSuccess)
{
    {
        // A desktop that forgets what it is told.
        FakeGnomeSettings gnome("memory");
        ASSERT_TRUE(addBackgroundSchema(gnome));
        // GSettings' memory backend keeps values within one process, so the change is not stored
        // for the desktop.
        EXPECT_EQ(wallpaperAnswer(image), std::optional<QString>(QStringLiteral("桌面没有保存这项设置。")));
    }
    {
        // A desktop without GNOME's background setting.
        FakeGnomeSettings gnome("keyfile");
        // No schema was added to this store, so the setting does not exist at all.
        EXPECT_EQ(wallpaperAnswer(image),
            std::optional<QString>(QStringLiteral("这个桌面环境不支持设置桌面图片。")));
    }
    {
        // A missing picture never reaches the desktop.
        FakeGnomeSettings gnome("keyfile");
        ASSERT_TRUE(addBackgroundSchema(gnome));
        const auto failure = wallpaperAnswer(dir.filePath(QStringLiteral("gone.jpg")));
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(QStringLiteral("gone.jpg")));
        EXPECT_EQ(FakeGnomeSettings::get(schema, QStringLiteral("picture-uri")), QStringLiteral("'file:///old.png'"));
    }
}
