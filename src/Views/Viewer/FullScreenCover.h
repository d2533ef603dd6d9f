#pragma once

#include <QWidget>

#include <functional>

// What the player lies on while full screen: a black cover over the whole
// window, made full screen itself, so the player never leaves its window
// (its render surface would lose its GL context, and mpv its video output,
// in another one). Escape and F11 leave, whichever control has the keys, and
// do nothing else; Space plays and pauses; Tab walks the controls shown on
// it, never the window's panes underneath. It follows the window's size.
class FullScreenCover : public QWidget {
public:
    FullScreenCover(QWidget* window, std::function<void()> leave, std::function<void()> playPause);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Escape or F11 for a control on the cover, or for anything of its
    // window while no menu or dialog is open.
    bool leavesOn(QObject* watched, const QKeyEvent* key) const;

    std::function<void()> m_leave;
    std::function<void()> m_playPause;
};
