#pragma once

#include "App/Theme/ThemeKind.h"
#include "Views/Common/FocusReturn.h"
#include "Views/MainWindow/Shell/ShellPanes.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class AppState;
class MainWindowLayout;
class QDialog;
class SettingsManager;
class ThemeInfoPanel;
#include "Views/MainWindow/Shell/ThemeShell.h"

// The main window's central widget: one theme shell around the window's
// panes. It records the shell's theme for the colour tokens, shows the
// sheets the state asks for, hands watermark-editor requests to the window
// registry and swaps the shell when a reopen is requested.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // Makes a theme's shell; the context is the one the panes got, so a
    // shell's own header can reach the window's menus and settings.
    using ShellMaker = std::function<ThemeShell*(const PaneContext& context, QWidget* parent)>;

    struct Environment {
        AppState& state;
        MainWindowLayout& layout;
        SettingsManager& settings;
        ShellPanes panes;
        // Shells by theme; a theme without one shows Classic.
        std::map<ThemeKind, ShellMaker> shells;
        std::function<void(const QString& imagePath)> openWatermarkEditor;
        std::function<void()> beep; // default: QApplication::beep
        // Handed to the panes; owned by the application.
        EditSaveRunner* editSaves = nullptr;
        ViewerImageLoader* viewerImages = nullptr;
        EditPrompts* editPrompts = nullptr;
        ExportLog* exportLog = nullptr;
    };

    explicit ContentView(Environment environment, QWidget* parent = nullptr);
    ~ContentView() override;

    ThemeShell* shell() const { return m_shell; }
    // The theme of the shell shown (Classic for a theme not built yet).
    ThemeKind shownTheme() const;
    const BuiltPanes& panes() const { return m_panes; }
    // Where the panes the shown shell does not place wait, hidden.
    QWidget* paneHolder() const { return m_holder; }
    // What the pane factories and shell makers get.
    PaneContext paneContext() const;
    const Environment& environment() const { return m_env; }

    // Shows the shell of `kind` now, moving the panes into it.
    void rebuild(ThemeKind kind);
    // Shows the theme saved in the settings: nothing when its shell is the
    // one shown; a beep while the state blocks a switch; deferred while a
    // modal dialog runs.
    void reopenWithSelectedTheme();
    bool hasPendingReopen() const { return m_reopenPending; }

    // The theme whose shell would be shown for `kind`.
    ThemeKind builtTheme(ThemeKind kind) const;

    // Gives the keyboard to the browser pane, so arrows, type-to-select and
    // Delete act at once.
    void focusBrowser();
    // The same for the window `inside` lies in; false outside a content view.
    static bool focusBrowser(const QWidget* inside);
    // The keys at the window's first show: the viewer's when a file opened
    // from outside is on screen already, else the browser's.
    void focusFirstShown();
    // Gives the keys back to the control that had them before the viewer
    // or the comparison that closed covered it (the opened item in the
    // grid, a button), else to the pane shown now. False outside a content
    // view.
    static bool giveFocusBack(const QWidget* inside);
    // Gives the keys to the content shown (the browser, the viewer or the
    // comparison) of the window `inside` lies in; false outside a content
    // view.
    static bool focusContent(const QWidget* inside);
    // For the window's and the shell's Tab walk: keeps the keys on a
    // control of the window `inside` lies in while it hides, for whoever
    // closed it to give them on (FocusReturn::holdWhileHiding), else to the
    // content. True when held.
    static bool holdKeysWhileHiding(const QWidget* inside);

    // For a shell made in a content view: the information panel of type
    // Panel an earlier shell of its theme made, kept since the switch away
    // and now moved into `shell`; else a new one from `make`. Building a
    // panel and its rows again was most of what a switch cost beyond
    // painting the panes.
    template <class Panel, class Make>
    static Panel* reuseInfoPanel(ThemeShell* shell, Make make)
    {
        if (auto* kept = qobject_cast<Panel*>(takeInfoPanel(shell, Panel::staticMetaObject)))
            return kept;
        return make();
    }

private:
    static ThemeInfoPanel* takeInfoPanel(ThemeShell* shell, const QMetaObject& type);
    void keepInfoPanel(ThemeShell* old);
    void buildPanes();
    void watchRequests();
    void clearUnservedRequests();
    void scheduleRequestCheck();
    void presentSheet(QPointer<QDialog>& slot, const ShellPanes::SheetFactory& factory, bool video);
    // 0 browsing, 1 viewing, 2 comparing: what the state asks to show.
    int contentLayer() const;
    void followContentLayer();
    void queueFocusReturn(int attempts);
    bool giveFocusBack();
    bool focusContent();

    Environment m_env;
    BuiltPanes m_panes;
    QWidget* m_holder = nullptr;
    QPointer<ThemeShell> m_shell;
    bool m_reopenPending = false;
    bool m_requestCheckQueued = false;
    QPointer<QDialog> m_batchSheet;
    QPointer<QDialog> m_videoSheet;
    // Parked on the holder, by class: one per themed shell left.
    QHash<QByteArray, QPointer<ThemeInfoPanel>> m_keptPanels;
    // The focus before the viewer (0) and before the comparison (1) opened.
    int m_layer = 0;
    FocusReturn m_focusBefore[2];
};
