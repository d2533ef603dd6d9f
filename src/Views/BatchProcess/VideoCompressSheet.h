#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class ElidedLabel;
class QComboBox;
class RevealFallback;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
class QWidget;
class VideoCompressModel;

// The sheet in which the user compresses a list of videos: the settings
// and the list before the run, the progress and a stop button during it,
// the counts, the space saved and the failures after it. It holds no run
// state: everything comes from the model, which the sheet owns.
//
// While the run goes on, Escape and the stop button only raise the model's
// flag and closing is refused; once the model has finished the sheet
// closes as usual (the application's quit rejects it until then).
class VideoCompressSheet : public QDialog {
    Q_OBJECT
public:
    // Shows the files; `whenNothingOpened` runs when nothing showed them.
    using Reveal = std::function<void(const QStringList& paths, const std::function<void()>& whenNothingOpened)>;

    // Takes the model (made a child of the sheet).
    VideoCompressSheet(VideoCompressModel* model, Reveal reveal, QWidget* parent = nullptr);

    VideoCompressModel& model() const { return *m_model; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeForm();
    QWidget* makeConfigureButtons();
    QWidget* makeRunningView();
    QWidget* makeFinishedView();
    QListView* makeFileList(int height);
    void showPhase();
    void updateRunning();
    void updateConfigure();
    void restyle();

    VideoCompressModel* m_model;
    Reveal m_reveal;

    QVBoxLayout* m_layout = nullptr;
    QLabel* m_countLabel = nullptr;
    // Configure and running
    QWidget* m_configure = nullptr;
    QWidget* m_running = nullptr;
    QWidget* m_finished = nullptr;
    QListView* m_fileList = nullptr;
    QWidget* m_listDivider = nullptr;
    QLabel* m_unsupportedNote = nullptr;
    QPushButton* m_startButton = nullptr;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_codec = nullptr;
    QComboBox* m_bitrate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_completedLabel = nullptr;
    ElidedLabel* m_currentLabel = nullptr;
    RevealFallback* m_revealFallback = nullptr;
    QTimer* m_spinner = nullptr;
    QList<QLabel*> m_secondaryLabels;
    QList<QLabel*> m_orangeLabels;
};
