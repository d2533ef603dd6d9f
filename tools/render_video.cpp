// Renders the viewer's video screen offscreen for looking at, light and dark:
// the control bar, an export's progress at 42 %, the saved banner with a long
// Chinese name, the trimming handles with their hint (at the window's
// narrowest too), a video that cannot be played, and a
// clip turned by its own matrix and a quarter more; the bar's time while the
// player does not know the length yet, and once it does.
// Usage: render_video OUTPUT_FOLDER

#include "ToolSupport.h"

#include "App/Theme/LumvexTheme.h"
#include "App/Viewer/VideoEdits.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "Services/MediaPlayer.h"
#include "Services/VideoTransform.h"
#include "Views/MainWindow/Shell/MainWindow.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoToolbar.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Makes short clips with the ffmpeg program, opens them in the real main window and saves the
// video screen in each state. The first loop drives the viewer's own VideoPlaybackState, so
// exports, banners and trimming are set directly and appear in the window. The second gives a
// separate VideoPlaybackState a StandingPlayer, whose length changes only when told, to show the
// bar before and after the length is known. Clips must exist before the window scans their folder,
// and each state is ended before the next picture.
bool ffmpeg(const QStringList& args)
{
    // The -y option overwrites without asking, as nobody is there to answer. A program that cannot
    // be started or crashes gives a negative result, so only 0 counts as success.
    return QProcess::execute(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                                    QStringLiteral("-y")}
                                                           + args)
           == 0;
}

// Writes `matrix` into the first track header of an MP4 file: this
// system's ffmpeg tool writes no display matrix of its own.
bool setFirstTrackMatrix(const QString& path, const DisplayMatrix& matrix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The whole file is changed in memory and keeps its length, so the sizes and offsets stored
    // elsewhere in it stay true.
    QByteArray mp4 = file.readAll();
    // A box starts with four bytes of size followed by its type, so a type found before byte 4
    // cannot be a real header. The test also covers -1, when nothing is found.
    const qsizetype tkhd = mp4.indexOf("tkhd");
    if (tkhd < 4)
        return false;
    const int version = uchar(mp4.at(tkhd + 4));
    // Steps over the type, the version and flags, the times, track number and duration, then the
    // reserved and layout fields. Version 1 stores times and duration in 8 bytes instead of 4, so
    // the matrix begins 44 bytes after the start of the type in version 0 and 56 in version 1.
    const qsizetype at = tkhd + 4 + 4 + (version == 1 ? 8 + 8 + 4 + 4 + 8 : 4 + 4 + 4 + 4 + 4) + 8 + 2 + 2 + 2 + 2;
    for (int i = 0; i < 9; ++i) {
        // MP4 stores numbers with the highest byte first: 65536 becomes 00 01 00 00. Going through
        // the unsigned type keeps the bits of a negative entry, so -65536 becomes ff ff 00 00.
        const auto v = quint32(matrix[size_t(i)]);
        for (int b = 0; b < 4; ++b)
            mp4[at + i * 4 + b] = char((v >> (24 - 8 * b)) & 0xff);
    }
    // Reading left the position at the end; without the seek the changed copy would be appended
    // after the old one.
    return file.seek(0) && file.write(mp4) == mp4.size();
}

// A player that stands where it is told, its length unknown until set.
class StandingPlayer : public MediaPlayer {
public:
    double at = 1;
    // Stays 0, which stands for not known yet, until learnLength is called.
    double length = 0;
    // Reports success at once without opening anything, so the path need not exist. Whoever waits
    // for the signal must be connected before the call.
    void load(const QString&) override { Q_EMIT loaded(); }
    void unload() override {}
    void play() override {}
    void pause() override {}
    bool isPaused() const override { return true; }
    bool isAtEnd() const override { return false; }
    double position() const override { return at; }
    double duration() const override { return length; }
    double frameDuration() const override { return 0.04; }
    void seek(double seconds) override { at = seconds; }
    void setSpeed(double) override {}
    double speed() const override { return 1; }
    void setVolume(double) override {}
    double volume() const override { return 100; }
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }
    bool setTurns(int) override { return true; }
    int turns() const override { return 0; }
    void setLoopRange(std::optional<std::pair<double, double>>) override {}
    // Stores the length before the signal goes out, so that a listener asking for duration()
    // already gets the new value.
    void learnLength(double seconds)
    {
        length = seconds;
        Q_EMIT playbackChanged();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    ToolSupport::useTemporaryDesktop(home);
    QApplication app(argc, argv);
    const QString out = ToolSupport::outputFolder(argc, argv);
    // Checked before any clip is made, so that a missing program is named rather than ending the
    // run without a word.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::fprintf(stderr, "ffmpeg is needed for the clips\n");
        return 1;
    }

    const QString trip = home.filePath(QStringLiteral("trip"));
    QDir().mkpath(trip);
    const QString clip = trip + QStringLiteral("/A 海边.mp4");
    // Blue with a red block in its upper left corner, so the picture shows where that corner has
    // gone after the matrix and the further turn.
    const QString turned = trip + QStringLiteral("/B 竖拍.mp4");
    // Six seconds long, which leaves room for the seek to 1 second and the trim from 1.2 to 4.4
    // used below.
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc2=duration=6:size=1280x720:rate=25"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv420p"), clip})
        || !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("color=c=blue:s=640x360:r=25:d=2,drawbox=x=0:y=0:w=160:h=120:color=red:t=fill"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), turned})
        || !setFirstTrackMatrix(turned, VideoTransform::compose(std::nullopt, 640, 360, 1)))
        return 1;
    // JPEG data under a video's name: it is listed as a video but cannot be played.
    ToolSupport::writeBrokenJpeg(trip + QStringLiteral("/C 坏的.mp4"));
    const QString longOutput = trip
                               + QStringLiteral("/A 海边 这是一段在西湖边上拍的很长很长很长很长很长很长名字的视频（最终版）"
                                                " 截帧 00-01-000.jpg");
    ToolSupport::photo(640, 360, 2).save(longOutput, "JPEG", 85);

    ToolSupport::AppStores stores(home);
    LumvexApp lumvex(stores.options(trip));
    MainWindow* window = lumvex.showMainWindow();
    window->resize(1280, 800);
    AppState& state = *lumvex.state();
    auto* viewer = window->findChild<ImageViewerView*>();
    if (!viewer)
        return 1;
    VideoPlaybackState& video = viewer->videoState();

    auto save = [&](const QString& name) {
        ToolSupport::settle(250);
        const QString path = out + QLatin1Char('/') + name + QStringLiteral(".png");
        window->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    // Goes to the folder only when it is not already shown and waits for the scan, since the clip
    // is looked up among the displayed images. False means the clip was not listed or neither
    // loaded nor failed within 15 seconds.
    auto open = [&](const QString& name) -> bool {
        if (state.currentFolder() != trip) {
            state.navigateTo(trip);
            ToolSupport::waitScan(state);
        }
        for (const ImageRecord& r : state.displayedImages()) {
            if (r.filename == name) {
                state.openViewer(r);
                // A failed load ends the wait too and counts as done, because the failure screen
                // is one of the pictures.
                const bool done = ToolSupport::waitFor([&] { return video.isReady() || video.loadFailed(); }, 15000);
                if (video.isReady()) {
                    // Paused at a fixed second, so the frame does not depend on how long loading
                    // took.
                    video.pause();
                    video.mediaPlayer()->seek(1.0);
                }
                ToolSupport::settle(600);
                return done;
            }
        }
        return false;
    };

    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        LumvexTheme::setActiveKind(ThemeKind::classic);
        ToolSupport::settle();

        if (open(QStringLiteral("A 海边.mp4"))) {
            save(QStringLiteral("video-controls-") + look);

            // No export runs: the state is only told that one began for this path and stands at
            // 0.42, shown as 42 %. It is ended under the same path before the banner's turn.
            video.beginExport(*video.currentPath());
            video.updateExport(*video.currentPath(), 0.42f);
            save(QStringLiteral("video-exporting-") + look);
            video.endExport(*video.currentPath());

            video.setLastOutput(longOutput);
            save(QStringLiteral("video-banner-") + look);
            // Takes the banner away so that it does not lie over the trimming pictures.
            video.setLastOutput(std::nullopt);

            // Trimming has to be under way before its ends are set; 1.2 to 4.4 keeps 3.2 of the
            // six seconds.
            viewer->videoEdits().trimVideo();
            video.setTrimStart(1.2);
            video.setTrimEnd(4.4);
            save(QStringLiteral("video-trimming-") + look);
            // The hint with its keys at the window's narrowest.
            window->resize(window->minimumWidth(), 800);
            // Goes to the error stream, so that standard output carries only the pictures' paths.
            std::fprintf(stderr, "viewer width at the narrowest window: %d\n", viewer->width());
            save(QStringLiteral("video-trimming-narrow-") + look);
            // Back to the full size, as the window is shared by the remaining pictures and the
            // next round.
            window->resize(1280, 800);
            video.cancelTrimming();
        }
        if (open(QStringLiteral("C 坏的.mp4")))
            save(QStringLiteral("video-failure-") + look);
        if (open(QStringLiteral("B 竖拍.mp4"))) {
            save(QStringLiteral("video-portrait-") + look);
            // Adds a quarter turn to the one the clip's own matrix already makes, so the two have
            // to combine.
            video.applyTurns(1);
            ToolSupport::settle(600);
            save(QStringLiteral("video-turned-") + look);
        }
        // Closes the viewer, so the next round opens its first clip afresh under the new palette.
        state.setViewerImage(std::nullopt);
        ToolSupport::settle();
    }
    state.setViewerImage(std::nullopt);
    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? Appearance::darkPalette() : Appearance::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Declared before the state because the factory below writes to it. It only points at the
        // player, which the state owns, and is valid no longer than that state.
        StandingPlayer* player = nullptr;
        VideoPlaybackState standing([&] {
            auto made = std::make_unique<StandingPlayer>();
            // Taken before the move, after which made is empty.
            player = made.get();
            return std::unique_ptr<MediaPlayer>(std::move(made));
        });
        // Declared after the state it shows, so it is destroyed first.
        VideoPlayerView bar(standing);
        bar.resize(640, 360);
        bar.show();
        // No such file is made; StandingPlayer reports it loaded all the same, and the length is
        // still 0.
        standing.load(trip + QStringLiteral("/no first frame.mp4"));
        auto saveBar = [&](const QString& name) {
            ToolSupport::settle(250);
            const QString path = out + QLatin1Char('/') + name + look + QStringLiteral(".png");
            bar.grab().save(path);
            std::printf("%s (%s)\n", qPrintable(path), qPrintable(bar.timeText()));
        };
        saveBar(QStringLiteral("video-length-unknown-"));
        // The same bar stays open between the two pictures, so the second shows whether it follows
        // the signal when the length turns from unknown to 8.4 seconds.
        player->learnLength(8.4);
        saveBar(QStringLiteral("video-length-known-"));
    }
    lumvex.quit(0);
    return 0;
}
