#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class MainWindowLayout;
struct ImageRecord;

// One item of the menu bar as data: the UI turns entries into QActions and
// menus, the tests read them without a display.
struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    QString id;                       // stable: "file.trash", "recent:/path", "album:7"
    QString title;                    // ready to show ("&" already doubled in names)
    QList<QKeySequence> shortcuts;    // the first is shown in the menu
    bool enabled = true;
    std::optional<bool> checked;      // absent: not checkable
    bool exclusive = false;           // a submenu whose ticked children are one choice
    bool autoRepeat = true;           // false: a held key fires once
    QString toolTip;                  // the full path of a shortened name
    QList<MenuEntry> children;        // of a submenu or a top-level menu
    std::function<void()> action;     // runs only when the entry is enabled

    bool isSeparator() const { return kind == Kind::Separator; }
};

// The commands of the menu bar over the state object and the window layout.
// Titles, ticks and enabling are computed anew by every call of menus();
// trigger() computes the entry again and runs it only when it is enabled, so
// a stale menu or a shortcut never acts on a gone target.
class MenuCommands {
public:
    // Panes, windows and services that exist in this build. A command whose
    // feature is missing is disabled, never a silent no-op.
    struct Features {
        bool viewer = false;              // files open in the viewer
        bool markup = false;              // the viewer's edit modes: markup and the flips
        bool compare = false;
        bool batchSheet = false;
        bool videoCompressSheet = false;
        bool watermarkEditor = false;
        bool slideshow = false;
        bool settingsWindow = false;
        bool diagnostics = false;         // export and feedback
        bool updates = false;

        // Whether opening `record` has a window to go to: the viewer's files
        // need the viewer, the others open in their default application.
        bool canOpen(const ImageRecord& record) const;
        // Every pane and window present, as a build that has them all.
        static Features all();
    };

    enum class EditCommand { Cut, Copy, Paste, SelectAll };

    // What the commands reach outside the state object; each may be empty.
    struct Hooks {
        std::function<void()> quit;
        std::function<void()> openSettings;
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
        std::function<bool()> canCheckForUpdates;
        std::function<void()> exportDiagnostics;
        std::function<void()> sendFeedback;
        // Quitting and starting again (a new interface language), and why
        // not now: the tooltip of work a relaunch would cut off, empty
        // while it may.
        std::function<void()> relaunch;
        std::function<QString()> relaunchRefusal;
        // A focused text field takes the edit commands: whether it can, and
        // doing it. Absent (nullopt) when no text field has the focus; the
        // state's selection and current folder take them then.
        std::function<std::optional<bool>(EditCommand)> textFieldCanEdit;
        std::function<void(EditCommand)> textFieldEdit;
    };

    MenuCommands(AppState& state, MainWindowLayout& layout, Features features, Hooks hooks);

    // The menus in menu-bar order: 文件, 编辑, 显示, 图片, 前往, 帮助.
    QList<MenuEntry> menus() const;

    // The entry with this id anywhere in the menus.
    std::optional<MenuEntry> entry(const QString& id) const;
    // The entry with this id in 显示 alone: the header asks for its sort
    // entries on every change, and the other menus cost more to make.
    std::optional<MenuEntry> viewEntry(const QString& id) const;
    bool isEnabled(const QString& id) const;
    // Runs the entry when it exists and is enabled; false otherwise.
    bool trigger(const QString& id) const;
    // What the status line says when the key of a disabled entry is
    // pressed: the entry and why it cannot run now. Empty for an enabled
    // entry or none.
    QString refusal(const QString& id) const;

    const Features& features() const { return m_features; }
    const Hooks& hooks() const { return m_hooks; }

private:
    MenuEntry fileMenu() const;
    MenuEntry editMenu() const;
    MenuEntry viewMenu() const;
    MenuEntry imageMenu() const;
    MenuEntry goMenu() const;
    MenuEntry helpMenu() const;
    MenuEntry recentFoldersMenu() const;
    MenuEntry albumMenu() const;
    MenuEntry editEntry(const QString& id, const QString& title, QKeySequence::StandardKey key,
                        EditCommand command) const;
    bool stateCanEdit(EditCommand command) const;
    void stateEdit(EditCommand command) const;

    AppState& m_state;
    MainWindowLayout& m_layout;
    Features m_features;
    Hooks m_hooks;
};
