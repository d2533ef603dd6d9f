#pragma once

#include "Services/ViewerImage.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// The slideshow's full-screen, frameless black window: the picture scaled
// down only and centred, and a hint line near the bottom.
class SlideshowWindow : public QWidget {
    Q_OBJECT
public:
    explicit SlideshowWindow(QWidget* parent = nullptr);

    // None: black (a file that cannot be decoded keeps its turn this way).
    void setPicture(std::shared_ptr<const ViewerImage> picture);
    const std::shared_ptr<const ViewerImage>& picture() const { return m_picture; }
    // The shown file and its place ("IMG_01.jpg, 3 / 20"): the window's
    // title and its name for a screen reader.
    void setPlace(const QString& text);
    void setHint(const QString& text);
    void hideHint();
    QString hint() const { return m_hintVisible ? m_hint : QString(); }
    // Where the hint is drawn; empty while hidden.
    QRect hintRect() const;

    // True when the key was taken.
    std::function<bool(QKeyEvent* event)> onKey;
    std::function<void()> onClick;
    std::function<void()> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QFont hintFont() const;

    std::shared_ptr<const ViewerImage> m_picture;
    QString m_hint;
    bool m_hintVisible = false;
};
