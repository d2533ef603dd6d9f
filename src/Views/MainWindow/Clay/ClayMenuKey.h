#pragma once

#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QToolButton>

// A key that opens its menu at a press: a resting key face (radius 10) on
// its drop shadow, without hover or press changes. Subclasses draw what
// the face shows.
class ClayMenuKey : public QToolButton, public ClayShadowSource {
public:
    explicit ClayMenuKey(QWidget* parent);

    void paintDropShadow(QPainter& painter, const QRectF& face) const override;

protected:
    void paintEvent(QPaintEvent* event) final;
    // Draws the face's content in `ink`, the primary text colour.
    virtual void paintContent(QPainter& painter, const QColor& ink) = 0;
};
