#pragma once

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Theme/TextContrast.h"
#include "App/Theme/ThemeKind.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/RevealFallback.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>

// A reveal's fallback as it reads and as the keyboard meets it, for every
// place that shows one.
namespace RevealReading {

// Every theme, light and dark.
struct Look {
    ThemeKind kind;
    bool dark;
};
inline constexpr Look kLooks[] = {
    {ThemeKind::classic, false}, {ThemeKind::classic, true}, {ThemeKind::aurora, false}, {ThemeKind::aurora, true},
    {ThemeKind::clay, false},    {ThemeKind::clay, true},    {ThemeKind::pop, false},    {ThemeKind::pop, true},
};

inline std::string describe(const Look& look)
{
    return rawValue(look.kind).toStdString() + (look.dark ? " dark" : " light");
}

// Puts `look` in place for the widgets made and painted after it.
inline void apply(const Look& look)
{
    LumvexTheme::setActiveKind(look.kind);
    QApplication::setPalette(look.dark ? Appearance::darkPalette() : Appearance::lightPalette());
    Q_EMIT AppNotifications::instance().themeDidChange();
    QApplication::processEvents();
}

// The message of `fallback`.
inline QLabel* message(const RevealFallback* fallback)
{
    return fallback->findChild<QLabel*>();
}

// How `label` reads in a grab of `grabbed` (an ancestor of it, painted over
// what lies under it on screen): its strongest pixel against the ground
// `groundLeft` pixels before its left edge (0: its own corner, where no
// glyph is).
inline double labelContrast(QWidget* grabbed, const QLabel* label, int groundLeft)
{
    const QImage shot = grabbed->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = shot.devicePixelRatio();
    const QRect text(QPointF(label->mapTo(grabbed, QPoint()) * dpr).toPoint(), (QSizeF(label->size()) * dpr).toSize());
    const QPoint groundAt(std::max(0, text.left() - int(groundLeft * dpr)), groundLeft ? text.center().y() : text.top());
    const QColor ground = shot.pixelColor(groundAt);
    double best = 1;
    for (int y = std::max(0, text.top()); y <= text.bottom() && y < shot.height(); ++y) {
        for (int x = std::max(0, text.left()); x <= text.right() && x < shot.width(); ++x)
            best = std::max(best, TextContrast::ratio(shot.pixelColor(x, y), ground));
    }
    return best;
}

// How the message reads: against the ground just before it.
inline double contrast(QWidget* grabbed, const RevealFallback* fallback)
{
    return labelContrast(grabbed, message(fallback), 4);
}

// Presses Tab from `from` until the focus is in `fallback` (at most `steps`
// presses); the control the last Tab left, or nothing.
inline QWidget* tabInto(QWidget* from, const RevealFallback* fallback, int steps = 60)
{
    from->setFocus(Qt::TabFocusReason);
    QWidget* left = nullptr;
    for (int i = 0; i < steps && !fallback->isAncestorOf(QApplication::focusWidget()); ++i) {
        left = QApplication::focusWidget();
        if (!left)
            return nullptr;
        QTest::keyClick(left, Qt::Key_Tab);
    }
    return fallback->isAncestorOf(QApplication::focusWidget()) ? left : nullptr;
}

} // namespace RevealReading
