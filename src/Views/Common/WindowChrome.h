#pragma once

#include "Platform/DesktopPreferences.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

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

// Hides the window's title bar and toolbars for shells that draw their own
// top bar, and restores the look first recorded for the window otherwise.
namespace WindowChrome {

// Records the window's look on first use, then hides or restores it.
void apply(QWidget* window, bool hidesTitleBar);

// The value last applied to `window` (false when never applied).
bool wantsHiddenTitle(const QWidget* window);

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

// An area that moves the window when dragged and answers a double-click as
// the desktop's title bar would (minimise, nothing, or maximise/restore).
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

    // Where the double-click preference comes from (tests); by default the
    // application's settings file, then the desktop.
    void setDoubleClickAction(std::function<DesktopPreferences::TitlebarDoubleClick()> source);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::function<DesktopPreferences::TitlebarDoubleClick()> m_action;
};
