#pragma once

#include "App/Header/DisplaySettingsModel.h"
#include "Views/Common/CoalescedCall.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>

class AppState;
class MainWindowLayout;
class MenuCommands;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class SettingsManager;

// The gear's panel of browsing settings. Made at each open from the stored
// values; each control writes through the moment it changes, and only on a
// real change. Choosing another theme saves it, closes the panel and asks the
// window to reopen on the next turn.
class DisplaySettingsPopover : public QFrame {
    Q_OBJECT
public:
    struct Environment {
        AppState& state;
        SettingsManager& settings;
        const MenuCommands& menus;
        QSet<ThemeKind> builtThemes;     // themes with a shell
        bool gridView = false;           // the grid exists: the icon size can be set
        std::function<void()> relaunch;  // empty until the relaunch exists
        const MainWindowLayout* layout = nullptr; // the theme the window shows
    };

    static constexpr int contentWidth = 240;

    explicit DisplaySettingsPopover(const Environment& environment, QWidget* parent = nullptr);

    // Shows the panel under `anchor`, its right edge on the anchor's, within
    // the anchor's screen.
    void popUp(QWidget* anchor);
    // Where the panel goes for content of `content` size under `anchor` (the
    // point just past its bottom-right corner, global): right edges aligned, inside
    // `available`, no taller than it (the rows then scroll).
    static QRect placement(const QSize& content, const QPoint& anchor, const QRect& available, int scrollBarWidth);
    // Sizes and places the panel within `available`, under `anchor`.
    void fitInto(const QRect& available, const QPoint& anchor);
    QScrollArea* scrollArea() const { return m_scroll; }
    // Closes `popover` when it is open, else opens a new one from `parent`
    // under `anchor`.
    static void toggle(QPointer<DisplaySettingsPopover>& popover, const Environment& environment, QWidget* parent,
                       QWidget* anchor);

    // The rows shown now, in order, for tests.
    QList<DisplaySettingsModel::Row> shownRows() const;
    bool isRowEnabled(DisplaySettingsModel::Row row) const;

    QCheckBox* infoPanelToggle() const { return m_infoToggle; }
    QSlider* iconSizeSlider() const { return m_slider; }
    QButtonGroup* folderColorGroup() const { return m_folderColors; }
    QComboBox* themePicker() const { return m_theme; }
    QComboBox* languagePicker() const { return m_language; }
    QPushButton* relaunchButton() const { return m_relaunch; }
    QPushButton* checkForUpdatesButton() const { return m_checkUpdates; }
    QPushButton* settingsButton() const { return m_settingsButton; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* addRow(DisplaySettingsModel::Row row, bool divider);
    QLabel* heading(const QString& text, QWidget* parent);
    QLabel* note(const QString& text, QWidget* parent);
    void refresh();
    void restyle();
    void chooseTheme(ThemeKind kind);
    void fit();

    Environment m_env;
    SettingsManager::FolderColorStyle m_folderColor;
    ThemeKind m_themeKind;
    SettingsManager::AppLanguage m_languageChoice;
    CoalescedCall m_refresh{this, [this] { refresh(); }};

    QHash<DisplaySettingsModel::Row, QWidget*> m_rows;
    QList<DisplaySettingsModel::Row> m_shown;
    QList<QLabel*> m_notes;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    // Where the panel was put: kept there, within the screen, as rows come and go.
    QRect m_available;
    QPoint m_anchor;
    QCheckBox* m_infoToggle = nullptr;
    QSlider* m_slider = nullptr;
    QButtonGroup* m_folderColors = nullptr;
    QComboBox* m_theme = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_relaunch = nullptr;
    QPushButton* m_checkUpdates = nullptr;
    QPushButton* m_settingsButton = nullptr;
};
