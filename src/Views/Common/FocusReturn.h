#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Where the keys were before something covered them (the viewer over the
// grid, full screen over the viewer, a mode over the canvas), so closing it
// gives them back to that control, shown as keyboard focus when a key closed
// it.
class FocusReturn {
public:
    // Notes the focused control of `window` (none outside it).
    void remember(const QWidget* window);
    void remember(QWidget* widget, const QWidget* window);
    void forget() { m_widget = nullptr; }
    QWidget* widget() const { return m_widget; }

    // Gives the keys to the control noted, while it is shown and enabled in
    // `window`, else to `fallback` when there is one; true when either took
    // them. The control stays noted: a second call gives the same.
    bool give(const QWidget* window, QWidget* fallback = nullptr);

    // Whether `widget` can take the keys now.
    static bool canTake(const QWidget* widget);
    // The first Tab stop of `inside` (itself when it is one).
    static QWidget* firstStop(QWidget* inside);
    // Moves the keys to `widget` the way a person would see it: with the
    // keyboard's ring after a key, as after a click otherwise.
    static void focus(QWidget* widget);

    // For a window's focusNextPrevChild(): true when the keys of `window`
    // are on a control that is hiding, the one time Qt walks on by itself
    // (a mode's control, a closing pane). The keys then stay there, unheard,
    // for the code that closed it to give them straight to where they land,
    // instead of resting on every control on the way. Should none do so
    // within a few turns of the event loop, `land` places them (true when
    // it did), else the window's first stop.
    static bool holdWhileHiding(QWidget* window, const std::function<bool()>& land);

private:
    QPointer<QWidget> m_widget;
};
