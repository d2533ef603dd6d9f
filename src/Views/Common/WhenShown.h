#pragma once

#include <QString>

#include <functional>

class QWidget;

// Changes a reader would hear from a widget (its name, description, words or
// enabling), made at once while the widget shows and otherwise kept until it
// next shows. Qt's setters tell a reader at every call, hidden or not: a
// control kept out of sight for another place or look (the viewer's twin of
// a browser button, a page behind another) would be heard changing with the
// one that shows. What a widget is told while hidden replaces what it was
// told before; it is applied as the widget shows, before a reader hears it
// show.
namespace WhenShown {

// Runs `change` now if `widget` shows or its window does not, else as it
// next shows. A change kept
// under the same `what` ("name", "words" …) is replaced; others stay.
void apply(QWidget* widget, const QString& what, std::function<void()> change);

// The accessible name and description, given only when they differ.
void setName(QWidget* widget, const QString& name);
void setDescription(QWidget* widget, const QString& description);

// Whether a change waits for `widget` to show.
bool isPending(const QWidget* widget);

} // namespace WhenShown
