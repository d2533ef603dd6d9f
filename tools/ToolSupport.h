#pragma once

// Helpers the offscreen rendering tools share.

#include "AppStores.h"

#include "App/State/AppState.h"
#include "App/LumvexApp.h"
#include "App/Settings/InterfaceLanguage.h"
#include "Utilities/Localization.h"
#include "Views/Common/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace ToolSupport {

// Before QApplication: a 1600 × 1000 offscreen screen (so popups open where
// a desktop shows them) and a home, configuration, data and cache inside `home`.
inline void useTemporaryDesktop(const QTemporaryDir& home)
{
    const QString screens = home.filePath(QStringLiteral("screens.json"));
    QFile screenFile(screens);
    if (screenFile.open(QIODevice::WriteOnly))
        screenFile.write(R"({"screens":[{"name":"shot","x":0,"y":0,"width":1600,"height":1000,)"
                         R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    screenFile.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The folder the pictures go to: the first argument, or here; made.
inline QString outputFolder(int argc, char** argv)
{
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    return out;
}

// A file that starts as a JPEG and is none, for the failure placeholder.
inline void writeBrokenJpeg(const QString& path)
{
    QFile broken(path);
    broken.open(QIODevice::WriteOnly);
    broken.write("\xff\xd8\xff\xe0 not a picture at all");
}

inline void touch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Where the landscape's sun stands: right of the middle and sized by the
// height, or in the middle and sized by the width.
enum class Sun { right, middle };

// A made-up landscape: sky, sun and hills, its colours chosen by `seed`.
inline QImage photo(int width, int height, int seed, Sun sun = Sun::right)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 140, 240));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 160) % 360, 200, 110));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    if (sun == Sun::middle)
        p.drawEllipse(QPointF(width * 0.5, height * 0.3), width * 0.12, width * 0.12);
    else
        p.drawEllipse(QPointF(width * 0.72, height * 0.3), height * 0.12, height * 0.12);
    p.setBrush(QColor(40, 70, 60));
    QPolygonF hills;
    hills << QPointF(0, height);
    for (int x = 0; x <= 20; ++x)
        hills << QPointF(width * x / 20.0, height * (0.62 + 0.08 * std::sin(x * 0.9 + seed)));
    hills << QPointF(width, height);
    p.drawPolygon(hills);
    return image;
}

inline void settle(int milliseconds = 150)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until `done` or `milliseconds` have passed.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline bool waitScan(AppState& state)
{
    QElapsedTimer t;
    t.start();
    while ((state.isScanning() || t.elapsed() < 50) && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !state.isScanning();
}

// The stores of bench/AppStores.h with the application's look, language and font.
struct AppStores : ::AppStores {
    explicit AppStores(const QTemporaryDir& home)
        : ::AppStores(home.path())
    {
        Appearance::install(settings);
        const QLocale interface = InterfaceLanguage::apply(settings.launchLanguage());
        QFont font(InterfaceLanguage::fontFamily(interface));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }

    // Every Classic pane, as the application has them.
    LumvexApp::Options options(const QString& picturesFolder)
    {
        LumvexApp::Options o = ::AppStores::options(picturesFolder);
        o.panes = LumvexApp::classicPanes();
        return o;
    }
};

} // namespace ToolSupport
