#pragma once

#include "App/Info/PhotoLocationState.h"
#include "Services/PhotoLocationLoader.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
#include <QMessageBox>
class QProgressBar;
class QPushButton;

// Where a photo was taken: a loading line, "无位置信息", or latitude and
// longitude with a button that opens the place in the browser's maps.
// Every information panel embeds one for the image it describes. Most answers
// come within a moment, so the loading line waits for kLoadingDelayMs: a
// reader stepping through photos hears the answer, not "loading" on each.
class PhotoLocationSection : public QWidget {
    Q_OBJECT
public:
    explicit PhotoLocationSection(QWidget* parent = nullptr,
                                  PhotoLocationLoader& loader = PhotoLocationLoader::shared());
    ~PhotoLocationSection() override;

    // Shows the file at this modification time. The same file and time does
    // nothing; another cancels the running lookup and starts one for it. A
    // remembered answer shows at once, without the loading line.
    void setFile(const QString& path, double modifiedAt);

    // How long a lookup runs before the loading line shows.
    static constexpr int kLoadingDelayMs = 300;

    PhotoLocationState::View view() const { return m_state.view(); }
    // The file last given, if any.
    const std::optional<PhotoLocationLoader::Key>& file() const { return m_state.current(); }
    // The loading line, if it shows now (its wait over).
    bool showsLoadingLine() const { return m_shown && std::holds_alternative<PhotoLocationState::Loading>(*m_shown); }
    // Tests that step faster than a loaded machine answers wait longer.
    static void setLoadingDelayForTesting(int ms);
    // For tests and the panels' pictures.
    QPushButton* mapsButton() const { return m_mapsButton; }
    QMessageBox* mapAlert() const { return m_alert; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyFinished();
    void render();
    void showView(const PhotoLocationState::View& view);
    void restyle();
    void openInMaps();

    PhotoLocationLoader& m_loader;
    PhotoLocationState m_state;
    QFuture<PhotoLocationLoader::Result> m_future;
    QFutureWatcher<PhotoLocationLoader::Result> m_watcher;
    PhotoLocationLoader::Key m_watchedKey;
    std::optional<PhotoLocationState::View> m_shown;
    QTimer m_loadingDelay;

    QLabel* m_header = nullptr;
    QWidget* m_loadingLine = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_loadingText = nullptr;
    QLabel* m_noLocation = nullptr;
    QWidget* m_located = nullptr;
    QLabel* m_latitudeLabel = nullptr;
    QLabel* m_latitude = nullptr;
    QLabel* m_longitudeLabel = nullptr;
    QLabel* m_longitude = nullptr;
    QPushButton* m_mapsButton = nullptr;
    QPointer<QMessageBox> m_alert;
};
