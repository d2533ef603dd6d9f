#pragma once

#include "App/Shell/MenuCommands.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;

// The main window: the menu bar built from MenuCommands and the content view
// with its theme shell. Closing it quits the application (the owner's
// onClose decides; without one the window just closes).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int preferredMinimumWidth = 1040;
    static constexpr int preferredMinimumHeight = 640;

    struct Environment {
        ContentView::Environment content;
        MenuCommands::Features features;
        MenuCommands::Hooks hooks;
        std::function<void()> onClose;
    };

    explicit MainWindow(Environment environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    ContentView* content() const { return m_content; }
    const MenuCommands& commands() const { return *m_commands; }
    // The action of a menu entry by id (null for an unknown one).
    QAction* action(const QString& id) const { return m_actions.value(id); }
    // Recomputes titles, ticks and enabling now.
    void refreshMenus();
    // The minimum size: 1040 × 640, or the screen's available size when smaller.
    static QSize minimumFor(const QSize& available);
    // The first window's geometry (without its frame): 1200 × 760 where the
    // screen's available area holds it with the frame, smaller where not,
    // centred in that area.
    static QRect initialGeometry(const QRect& available, const QMargins& frame);
    // Stores where the window is left (its screen, normal geometry and
    // whether it is maximised) for the next start: when it closes and at quit.
    void rememberFrame();

Q_SIGNALS:
    void firstShown();
    void firstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private Q_SLOTS:
    void scheduleMenuRefresh();

private:
    void buildMenus();
    void syncMenu(QMenu* menu, const QList<MenuEntry>& entries);
    void applyEntry(QAction* action, const MenuEntry& entry);
    void updateTitle();
    void applyMinimumSize();
    // The frame the window manager draws around the window, or a guess at
    // its title bar until the window has been framed.
    QMargins frame() const;
    void fitToScreen();
    // Where it was left at the last quit, when that is stored: true.
    bool restoreFrame();
    void keepOnScreen();
    void noteNormalGeometry();
    void trigger(const QString& id);

    Environment m_env;
    AppState& m_state;
    std::unique_ptr<MenuCommands> m_commands;
    ContentView* m_content = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QMenu*, QStringList> m_menuIds;
    QList<QMenu*> m_topMenus;
    bool m_menuRefreshQueued = false;
    bool m_shown = false;
    QSize m_fittedSize; // what fitToScreen gave the window
    bool m_restored = false; // placed where it was left last time
    // The geometry when last neither maximised nor full screen, and the one
    // before it (a maximise may resize the window before its state says so).
    QRect m_normalGeometry;
    QRect m_previousNormalGeometry;
    bool m_painted = false;
    // Set while the window is being resized: its surface, made again at
    // each step, reuses the memory of the last one.
    QTimer* m_resizeSettle = nullptr;
    bool m_holdingLargeBlocks = false;
};
