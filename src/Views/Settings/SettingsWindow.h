#pragma once

#include "App/Theme/ThemeKind.h"
#include "Views/Common/CoalescedCall.h"
#include "Views/MainWindow/Shell/ShellPanes.h"
#include "Views/Settings/DefaultViewerSection.h"

#include <QSet>
#include <QWidget>

#include <functional>

class AppState;
class AppUpdater;
class MainWindowLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SettingsManager;
class Stepper;

// The settings window: a fixed 420 × 600 scroll area of titled sections in
// which every preference is edited; each control writes the moment it
// changes. The rows that depend on the state (relaunch, reopen, the Clay
// switch, the overwrite note) follow it once per turn.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        AppState& state;
        SettingsManager& settings;
        MainWindowLayout& layout;
        AppUpdater& updater;
        QSet<ThemeKind> builtThemes{ThemeKind::classic};
        // Quits and starts again; empty: not offered. The refusal is the
        // tooltip of work it would cut off, empty while it may.
        std::function<void()> relaunch;
        std::function<QString()> relaunchRefusal;
        DefaultViewerSection::Backend mimeDefaults;
    };

    static constexpr int kWidth = 420;
    static constexpr int kHeight = 600;
    // Resizable down to this on a low screen; the content scrolls.
    static constexpr int kMinimumHeight = 240;

    explicit SettingsWindow(Environment environment, QWidget* parent = nullptr);

    // The factory LumvexApp registers: the pane context brings the store,
    // the built themes and the relaunch. `mimeDefaults` empty: GIO's.
    static std::function<QWidget*(const PaneContext&)> paneFactory(DefaultViewerSection::Backend mimeDefaults = {});

    QScrollArea* scrollArea() const { return m_scroll; }
    QComboBox* languagePicker() const { return m_language; }
    QWidget* relaunchRow() const { return m_relaunchRow; }
    QPushButton* relaunchButton() const { return m_relaunch; }
    DefaultViewerSection* defaultViewer() const { return m_defaultViewer; }
    QComboBox* themePicker() const { return m_theme; }
    QLabel* editingNote() const { return m_editingNote; }
    QWidget* reopenRow() const { return m_reopenRow; }
    QPushButton* reopenButton() const { return m_reopen; }
    QButtonGroup* appearanceGroup() const { return m_appearance; }
    QWidget* clayRow() const { return m_clayRow; }
    QCheckBox* claySwitch() const { return m_clay; }
    QButtonGroup* folderColorGroup() const { return m_folderColors; }
    QSpinBox* thresholdField() const { return m_threshold; }
    QComboBox* noTrashPicker() const { return m_noTrash; }
    QCheckBox* metaSwitch() const { return m_meta; }
    QLabel* intervalLabel() const { return m_interval; }
    Stepper* intervalStepper() const { return m_intervalStepper; }
    QCheckBox* confirmReplaceSwitch() const { return m_confirmReplace; }
    QButtonGroup* saveBehaviorGroup() const { return m_saveBehavior; }
    QComboBox* rotationPicker() const { return m_rotation; }
    QLabel* overwriteNote() const { return m_overwriteNote; }
    QCheckBox* autoCheckSwitch() const { return m_autoCheck; }
    QCheckBox* autoDownloadSwitch() const { return m_autoDownload; }
    QPushButton* checkNowButton() const { return m_checkNow; }
    QLabel* versionLabel() const { return m_version; }

    // Runs the pending refresh now (tests).
    void refreshNow() { refresh(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* addSection(const QString& title);
    QLabel* note(const QString& text, QWidget* parent = nullptr);
    QWidget* rowWidget(QVBoxLayout* section);
    void buildLanguage();
    void buildAppearance();
    void buildFileOperations();
    void buildKeyboard();
    void buildSlideshow();
    void buildBatch();
    void buildEditing();
    void buildUpdates();
    void refresh();
    void restyle();
    void styleSegments();

    Environment m_env;
    CoalescedCall m_refresh{this, [this] { refresh(); }};
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QLabel*> m_notes;
    QList<QLabel*> m_titles;
    QList<QWidget*> m_panels;

    QComboBox* m_language = nullptr;
    QWidget* m_relaunchRow = nullptr;
    QPushButton* m_relaunch = nullptr;
    DefaultViewerSection* m_defaultViewer = nullptr;
    QComboBox* m_theme = nullptr;
    QLabel* m_editingNote = nullptr;
    QWidget* m_reopenRow = nullptr;
    QPushButton* m_reopen = nullptr;
    QButtonGroup* m_appearance = nullptr;
    QWidget* m_clayRow = nullptr;
    QCheckBox* m_clay = nullptr;
    QButtonGroup* m_folderColors = nullptr;
    QSpinBox* m_threshold = nullptr;
    QComboBox* m_noTrash = nullptr;
    QCheckBox* m_meta = nullptr;
    QLabel* m_interval = nullptr;
    Stepper* m_intervalStepper = nullptr;
    QCheckBox* m_confirmReplace = nullptr;
    QButtonGroup* m_saveBehavior = nullptr;
    QComboBox* m_rotation = nullptr;
    QLabel* m_overwriteNote = nullptr;
    QCheckBox* m_autoCheck = nullptr;
    QCheckBox* m_autoDownload = nullptr;
    QPushButton* m_checkNow = nullptr;
    QLabel* m_version = nullptr;
};
