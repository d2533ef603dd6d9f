#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

// Where the main window was left, per screen, and where it comes back.
//
// Each screen (by name) keeps the window's normal geometry (without its
// frame) and whether it was maximised, as last left there; the screen it was
// left on last is the one it comes back to. When that screen is gone, the
// window comes back on the first screen (the primary) at what that screen
// kept, or else at its last geometry, placed inside that screen. Stored as
// one map under `settingsKey`.
namespace WindowFrameMemory {

inline const QString settingsKey = QStringLiteral("mainWindowFrame");

struct Frame {
    QRect geometry; // normal geometry, without the window manager's frame
    bool maximized = false;
    bool operator==(const Frame&) const = default;
};

struct Screen {
    QString name;
    QRect available; // the room windows may take
};

struct Restored {
    QString screen; // the screen it comes back on
    Frame frame;
    bool operator==(const Restored&) const = default;
};

// The stored map with `frame` recorded as left on `screen`.
QVariant remember(const QVariant& stored, const QString& screen, const Frame& frame);

// Where the window comes back: nothing when nothing usable is stored or no
// screen is there. `screens` lists the primary first. The geometry is placed
// inside its screen's room with `frame` (the window manager's decoration)
// around it, shrunk where it must be but never under `minimum`.
std::optional<Restored> restore(const QVariant& stored, const QList<Screen>& screens, const QMargins& frame,
                                const QSize& minimum);

// `geometry` with `frame` around it moved (and shrunk where it must be, never
// under `minimum`) so that the whole frame lies inside `room`.
QRect placedInside(const QRect& geometry, const QMargins& frame, const QRect& room, const QSize& minimum);

} // namespace WindowFrameMemory
