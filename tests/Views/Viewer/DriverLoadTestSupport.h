#pragma once

// For the tests of the graphics driver's load under the video's OpenGL
// context: each runs in a program of its own, through tests/with-display.sh.
#include "App/Viewer/VideoPlaybackState.h"
#include "Services/MpvPlayer.h"
#include "Services/VideoFixture.h"
#include "Views/Viewer/VideoPlayerView.h"

#include <QGuiApplication>
#include <QMutex>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// What the program logs while one lives, passed on as before; the handler
// before it comes back at its end, whatever the test's end.
class KeptLog {
public:
    KeptLog()
    {
        const QMutexLocker lock(&mutex());
        lines().clear();
        previous() = qInstallMessageHandler(keep);
    }
    ~KeptLog() { qInstallMessageHandler(previous()); }
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;

    QStringList kept() const
    {
        const QMutexLocker lock(&mutex());
        return lines();
    }

private:
    // Never destroyed: a thread the test left behind may still log at exit.
    static QMutex& mutex()
    {
        static auto* m = new QMutex;
        return *m;
    }
    static QStringList& lines()
    {
        static auto* l = new QStringList;
        return *l;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler passOn = nullptr;
        {
            const QMutexLocker lock(&mutex());
            lines() << message;
            passOn = previous();
        }
        if (passOn)
            passOn(type, context, message);
    }
};

class DriverLoadFixture : public VideoFixture {
protected:
    // The display the program runs on draws through OpenGL.
    static void expectOpenGLDisplay()
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through tests/with-display.sh";
        ASSERT_TRUE(VideoPlayerView::usesOpenGL());
    }

    // An H.264 clip of `seconds`, quick to make.
    QString makeClip(double seconds) const
    {
        return makeVideo(QStringLiteral("clip.mp4"), seconds,
                         {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                          QStringLiteral("ultrafast")});
    }
};

// The player's view over a real mpv player, shown at 480 × 360.
struct ShownPlayer {
    VideoPlaybackState state{[] { return std::make_unique<MpvPlayer>(MpvPlayer::Options{true}); }};
    VideoPlayerView view{state};

    // Shows the view and loads `clip` into it.
    void load(const QString& clip)
    {
        view.resize(480, 360);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        state.load(clip);
    }
};
