#pragma once

#include "App/Slideshow/SlideshowSchedule.h"
#include "App/SlideshowLauncher.h"
#include "Models/ImageRecord.h"
#include "Services/ViewerImage.h"
#include "Views/Slideshow/SlideshowWindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QScreen;
class ViewerImageLoader;

// Runs the full-screen slideshow: a frameless black window on the main
// window's screen, the schedule's rules on a precise single-shot timer, and
// decodes fitted to the screen in device pixels on a loader of its own, the
// one on screen and the next two ahead. The cursor is hidden until the mouse
// moves.
// Finishing (Esc, Return, a click, stop()) runs once: the timer stops, the
// window hides, the cursor comes back, the main window is activated again,
// onFinish learns the file shown last, and the keys land where the show was
// started from.
class SlideshowController : public QObject, public SlideshowLauncher {
    Q_OBJECT
public:
    // `hostWindow` answers the main window, whose screen the show takes.
    explicit SlideshowController(std::function<QWidget*()> hostWindow, QObject* parent = nullptr);
    ~SlideshowController() override;

    bool isRunning() const override;
    bool start(Request request) override;
    void stop() override;

    // For tests and the renderer.
    SlideshowWindow* window() const { return m_window; }
    const SlideshowSchedule* schedule() const { return m_schedule.get(); }
    bool isCursorHidden() const { return m_cursorHidden; }
    // The path whose picture (or black turn) is on screen; empty while none.
    QString shownPath() const { return m_shownPath; }
    int decodeMaxPixelSize() const { return m_maxPixelSize; }
    // Decodes started in this show, prefetches included.
    int decodesStarted() const;
    // The long side of `screen` in device pixels.
    static int maxPixelSizeFor(const QScreen* screen);
    // The size decodes are fitted to: the screen's in device pixels.
    QSize decodeFitSize() const { return m_fitSize; }
    // Benchmarks decode for a screen other than the one they run on (its
    // size in device pixels); none: the screen's.
    void setDecodeSizeOverride(std::optional<QSize> deviceSize) { m_sizeOverride = deviceSize; }
    // Runs on the decoding thread before each decode (tests slow it down).
    void setBeforeDecode(std::function<void(const ViewerImageKey& key)> hook) { m_beforeDecode = std::move(hook); }
    // Called as each slide reaches the screen (benchmarks).
    std::function<void(int index, const QString& path)> onShown;

    // What the show asks of the disk about a slide's file. Asked on a pool
    // thread, never on the main one: a hung mount must not freeze the show.
    struct FileChecks {
        std::function<std::optional<ImageRecord>(const QString& path)> recordFor;
        std::function<bool(const QString& path)> exists;
    };
    void setFileChecks(FileChecks checks);

private:
    void apply(const SlideshowSchedule::Actions& actions);
    void finish();
    void restoreCursor();
    bool handleKey(QKeyEvent* event);
    void showHint(SlideshowSchedule::Hint hint, bool autoHide);
    // Hands `then` the keys of the slides at `indices` once their files were
    // looked at off the main thread; nothing when the show ended, another
    // began, or a newer look of the same kind (`latest`: the decode's or the
    // prefetch's count) was asked meanwhile: a slow answer must not replace
    // the request that followed it.
    void withKeys(const QList<int>& indices, quint64& latest,
                  std::function<void(const QList<ViewerImageKey>& keys)> then);

    std::function<QWidget*()> m_hostWindow;
    std::unique_ptr<SlideshowSchedule> m_schedule;
    std::unique_ptr<ViewerImageLoader> m_loader;
    QPointer<SlideshowWindow> m_window;
    QPointer<QWidget> m_keysFrom;
    QTimer m_timer;
    QTimer m_hintTimer;
    QElapsedTimer m_clock;
    Request m_request;
    QString m_shownPath;
    std::shared_ptr<const ViewerImage> m_pending; // arrived, about to show
    int m_maxPixelSize = 0;
    QSize m_fitSize;
    std::optional<QSize> m_sizeOverride;
    std::function<void(const ViewerImageKey& key)> m_beforeDecode;
    bool m_cursorHidden = false;
    bool m_finishing = false;
    FileChecks m_checks;
    quint64 m_showSerial = 0;
    quint64 m_decodeLookups = 0;
    quint64 m_prefetchLookups = 0;
};
