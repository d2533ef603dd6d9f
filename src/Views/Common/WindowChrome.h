#pragma once

#include "Platform/DesktopPreferences.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMouseEvent;

// Which window a view lives in, so key handling can ignore events meant for
// other windows, sheets and modal dialogs.
class HostWindowRef {
public:
    QPointer<QWidget> window;

    // True when `target` (the widget an event was delivered to) is in the
    // referenced window, no window-modal dialog is attached to it and no
    // application-modal dialog runs.
    bool owns(const QWidget* target) const;
};

// An invisible child that records its window in `ref` when it enters one
// and keeps the last window after it leaves.
class HostWindowReader : public QWidget {
    Q_OBJECT
public:
    explicit HostWindowReader(std::shared_ptr<HostWindowRef> ref, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void record();
    std::shared_ptr<HostWindowRef> m_ref;
};

// Hides the window's title bar, toolbars and menu bar for shells that draw
// their own top bar, and restores the look first recorded for the window
// otherwise. While the menu bar is hidden its actions stay on the window (so
// every shortcut works), and F10 or a lone Alt tap shows it with its first
// menu open until the menus close. A frameless window gets resize grips.
namespace WindowChrome {

// Records the window's look on first use, then hides or restores it. The
// window keeps its geometry, maximised state and focus across the change.
void apply(QWidget* window, bool hidesTitleBar);

// Shows the hidden menu bar of `window` with its first menu open; it hides
// again once its menus close. False when there is no hidden menu bar.
bool revealMenuBar(QWidget* window);

// Before a command of the menus runs, once they have closed: the keys F10 or
// Alt's tap gave the menu bar go back to the control they came from, so the
// command acts there and a dialog it opens gives them back there.
void giveMenuKeysBack(QWidget* window);

// The value last applied to `window` (false when never applied).
bool wantsHiddenTitle(const QWidget* window);

// After `press` (or the mouse move that started it) handed a move or resize to the window system: on Wayland
// the compositor keeps the button's release, so Qt would go on holding the
// press (no hover, a stale cursor) until the next click. Posts that release.
void releaseAfterSystemGrab(QWidget* widget, const QMouseEvent& press);

} // namespace WindowChrome

// An invisible child that applies its value to its window whenever it enters
// a window and whenever the value changes.
class WindowChromeConfigurator : public QWidget {
    Q_OBJECT
public:
    explicit WindowChromeConfigurator(bool hidesTitleBar, QWidget* parent = nullptr);

    bool hidesTitleBar() const { return m_hidesTitleBar; }
    void setHidesTitleBar(bool hides);

protected:
    bool event(QEvent* event) override;

private:
    void applyToWindow();
    bool m_hidesTitleBar = false;
    QPointer<QWidget> m_appliedWindow;
};

// An area that moves the window when dragged (from the first step past the
// drag distance) and answers a double-click as the desktop's title bar
// would (minimise, nothing, or maximise/restore).
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

    // Where the double-click preference comes from (tests); by default the
    // application's settings file, then the desktop.
    void setDoubleClickAction(std::function<DesktopPreferences::TitlebarDoubleClick()> source);
    // What starts the move (tests); by default QWindow::startSystemMove.
    void setStartMove(std::function<bool()> start);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::function<DesktopPreferences::TitlebarDoubleClick()> m_action;
    std::function<bool()> m_startMove;
    // Where the left button went down, until the move starts or it is released.
    std::optional<QPoint> m_pressedAt;
};

// The close, minimise and maximise/restore buttons of a window without a
// title bar: 14 px circles at x 8, 28 and 48 of a 62 px wide room, centred
// `verticalCentre` px down. Their glyphs show while the pointer is over the
// group; the third button follows the window's maximised state.
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int roomWidth = 62;
    static constexpr int diameter = 14;
    static constexpr int buttonX[3] = {8, 28, 48};
    static constexpr int defaultVerticalCentre = 31;

    enum class Role { close, minimize, maximize };

    explicit WindowButtons(QWidget* parent = nullptr);

    int verticalCentre() const { return m_centre; }
    void setVerticalCentre(int y);
    // For a dark ground the usual colours would vanish on: every circle in
    // `fill` with a 1-px `outline` inside it and its glyph always shown in
    // `glyph`. Absent (the default): the usual look.
    struct DarkGround {
        QColor fill;
        QColor outline;
        QColor glyph;
        bool operator==(const DarkGround&) const = default;
    };
    void setDarkGround(const std::optional<DarkGround>& colors);
    const std::optional<DarkGround>& darkGround() const { return m_darkGround; }
    QAbstractButton* button(Role role) const;
    bool isGroupHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void watchWindow();
    void refreshTexts();
    void act(Role role);

    int m_centre = defaultVerticalCentre;
    std::optional<DarkGround> m_darkGround;
    bool m_hovered = false;
    QPointer<QWidget> m_watched;
    QAbstractButton* m_buttons[3] = {nullptr, nullptr, nullptr};
};

// Eight transparent strips along the edges and corners of a frameless
// window (5 px edges, 12 px corners) that hand a press to the window system
// as a resize from that edge. They hide while the window is maximised, full
// screen or framed.
class WindowResizeGrips : public QObject {
    Q_OBJECT
public:
    static constexpr int edge = 5;
    static constexpr int corner = 12;

    explicit WindowResizeGrips(QWidget* window);

    // The grip for exactly these edges (one edge or a corner's two).
    QWidget* grip(Qt::Edges edges) const;
    // What a press calls (tests); by default QWindow::startSystemResize.
    // When it answers false the grip resizes the window itself.
    void setStartResize(std::function<bool(Qt::Edges)> start);
    bool startResize(Qt::Edges edges) const;
    // Positions, raises, shows or hides the grips for the window's state now.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QList<QWidget*> m_grips;
    std::function<bool(Qt::Edges)> m_start;
    bool m_raiseQueued = false;
};
