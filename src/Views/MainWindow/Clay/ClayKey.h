#pragma once

#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QAbstractButton>

// An ordinary Clay key: a raised face that lifts under the pointer and sinks
// into a well while pressed or on, its label (a symbol, or a title after a
// symbol) in accent while sunken, else in the primary text colour. Disabled
// it is drawn at 45 % and never lifts.
class ClayKey : public QAbstractButton, public ClayShadowSource {
    Q_OBJECT
public:
    ClayKey(const QString& symbol, qreal cornerRadius, int height, int minWidth, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }
    // Tooltip and accessible name.
    void setHelp(const QString& help);
    bool isHovered() const { return m_hovered; }
    // The face shown now.
    enum class Face { raised, lifted, sunken };
    Face face() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void paintDropShadow(QPainter& painter, const QRectF& face) const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_radius;
    int m_height;
    int m_minWidth;
    bool m_on = false;
    bool m_hovered = false;
};

// The one violet key of the top bar: a gradient from accentFillTop to
// accentFill with its glow, white label, drawn at 50 % when disabled.
// Pressing it weakens the glow and moves the dark inner rim to the top.
class ClayPrimaryKey : public QAbstractButton, public ClayShadowSource {
    Q_OBJECT
public:
    ClayPrimaryKey(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setHelp(const QString& help);
    void paintDropShadow(QPainter& painter, const QRectF& face) const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};
