#pragma once

#include <QFileSystemWatcher>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class ShareButton;
class ShareServices;
class VideoEdits;
class VideoPlaybackState;
class ViewerCapsule;

// The viewer's bars for a video, stacked 8 apart: above, the progress of an
// export of this video or the banner of the file just written; below, the
// control bar, or the trimming hint while the range picker is open. It keeps
// no state of its own: it shows the playback state and hands presses to the
// video edits.
class VideoToolbar : public QWidget {
    Q_OBJECT
public:
    struct Features {
        bool compress = false; // the video-compression sheet exists
        bool markup = false;   // the viewer's markup mode exists
    };

    VideoToolbar(AppState& state, VideoPlaybackState& video, VideoEdits& edits, ShareServices& share,
                 Features features, QWidget* parent = nullptr);

    void setPath(const QString& path);

    QSize sizeHint() const override;
    // The height of both slots filled, which the player keeps clear of.
    int fullHeight() const;

    // For tests: a control by its accessible name, the capsules and texts.
    QWidget* control(const QString& accessibleName) const;
    ViewerCapsule* progressCapsule() const { return m_progress; }
    ViewerCapsule* banner() const { return m_banner; }
    ViewerCapsule* hint() const { return m_hint; }
    ViewerCapsule* controlBar() const { return m_bar; }
    QString progressText() const;
    QString bannerText() const;
    QToolButton* rateButton() const { return m_rate; }
    QMenu* rateMenu() const { return m_rateMenu; }
    ShareButton* bannerShareButton() const { return m_bannerShare; }

Q_SIGNALS:
    void compressRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void watchOutput();
    void refreshIcons();

    AppState& m_state;
    VideoPlaybackState& m_video;
    VideoEdits& m_edits;
    Features m_features;

    ViewerCapsule* m_progress = nullptr;
    QLabel* m_progressLabel = nullptr;
    QWidget* m_progressBar = nullptr;
    ViewerCapsule* m_banner = nullptr;
    // Said when nothing showed the written file, with its path to copy.
    ViewerCapsule* m_revealNote = nullptr;
    class RevealFallback* m_revealFallback = nullptr;
    QLabel* m_bannerIcon = nullptr;
    class ElidedLabel* m_bannerName = nullptr;
    QPushButton* m_bannerMarkup = nullptr;
    ShareButton* m_bannerShare = nullptr;
    ViewerCapsule* m_hint = nullptr;
    ViewerCapsule* m_bar = nullptr;
    QToolButton* m_playPause = nullptr;
    QToolButton* m_bannerDismiss = nullptr;
    QToolButton* m_rate = nullptr;
    QMenu* m_rateMenu = nullptr;
    QToolButton* m_rotate = nullptr;
    QPushButton* m_saveTurned = nullptr;
    QToolButton* m_trim = nullptr;
    QToolButton* m_capture = nullptr;
    QToolButton* m_compress = nullptr;
    ShareButton* m_share = nullptr;

    QFileSystemWatcher m_watcher;
    std::optional<QString> m_watched;
    bool m_outputExists = false;
};
