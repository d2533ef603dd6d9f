#pragma once

#include <QString>

class QWidget;

// A widget's name and description for a reader, given only when they change
// and only while the widget is on screen. Qt's own setters send their event
// at every call, hidden or not, so a viewer that refreshes on every step (or
// on every letter typed in the search field behind it) would repeat itself.
// A widget left unnamed while hidden is named by its owner once it shows,
// before it takes the keys.
namespace QuietAccessibleText {

// True when the text was given (and its event sent).
bool setName(QWidget* widget, const QString& name);
bool setDescription(QWidget* widget, const QString& description);

} // namespace QuietAccessibleText
