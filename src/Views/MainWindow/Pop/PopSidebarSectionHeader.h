#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// A Pop sidebar section's title: small bold white type at 62 % over the
// shell's ink panel.
struct PopSidebarSectionHeader {
    static constexpr qreal leadingPadding = 10;
    static constexpr qreal topPadding = 12;
    static constexpr qreal bottomPadding = 3;
    static constexpr qreal pointSize = 10.5;
    static constexpr qreal opacity = 0.62;

    // `base` at 10.5 points bold, for a device of `logicalDpiY`.
    static QFont font(const QFont& base, int logicalDpiY);
    // Draws `title` in the header line `rect`, its paddings inside it.
    static void paint(QPainter& painter, const QRectF& rect, const QString& title, const QFont& font);
};
