#pragma once

#include <QString>

class QWidget;

// What a reader hears after a control's name. Qt describes a widget by its
// tooltip when it has no description of its own, so an icon button named by
// its tooltip reads "Crop, Crop", and sends nothing when the tooltip
// changes (Mute, then Unmute), so a reader that stays keeps the old one.
namespace AccessibleDescription {

// The widget's description, else its tooltip, left out when it only
// repeats `name`.
QString of(const QWidget* widget, const QString& name);

// Tells a reader that stays when `widget`'s tooltip changes: once the
// turn's changes are in, as a button sets its tooltip and then its name.
void follow(QWidget* widget);

} // namespace AccessibleDescription
