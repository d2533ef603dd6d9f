#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemView;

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

// From now on `widget` is enabled or disabled at once while out of sight
// (keys and clicks follow it), but a reader hears it as it shows, and only
// if it then differs from what a reader last heard: a shared action switches
// its hidden twins at every step.
void holdEnabling(QWidget* widget);

// While it lives, what `part` or a part inside it tells a reader while out
// of sight in a shown window (a field's new text, a label's new words, a
// table's rows, a state) is kept back; each part that had news tells it as
// it shows: its name, its text, its states, its rows as one reset.
class Quiet {
public:
    explicit Quiet(QWidget* part);
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    QPointer<QWidget> m_part;
    bool m_armed = false;
};

// An item view and its headers keep their model's changes quiet while out of
// sight and tell them as one reset as they show. Call after setModel().
void quietWhileHidden(QAbstractItemView* view);

} // namespace WhenShown
