#pragma once

#include <Qt>

#include <functional>

class QMenu;
class QWidget;

// One rule for every command that changes what the control with the keys
// stands for (a typed path, a view switch, a value chosen from a button's
// menu, full screen, the slideshow): the control's new name, description and
// value are set first, then the keys land or come back to it, and never on
// a control that is hidden or going. A reader then hears the new state as
// the first thing, as a step in the viewer is heard.
namespace FocusLanding {

// A part that brings what it shows and reads up to date on a later turn (a
// coalesced refresh) gives `catchUp`, which does it now; landing runs it
// first. It lives as long as `widget`; a second call replaces it.
void setCatchUp(QWidget* widget, std::function<void()> catchUp);
// Runs the catch-ups of `widget`'s ancestors, `widget` and its focus
// proxies, the outermost first (a pane's refresh gives its page new inputs).
void catchUp(QWidget* widget);

// A part that hands the keys on to one of its children by what it shows
// (the viewer: a picture's canvas, a video's area) gives `home`, which
// answers that child or none; landing on the part lands there, so the keys
// never stop on the part, unnamed, on their way. A second call replaces it.
void setKeyHome(QWidget* part, std::function<QWidget*()> home);

// Whether the keys can land on `widget` now (through its focus proxy): shown
// and enabled in its window.
bool canLand(const QWidget* widget);

// Catches `target` up and gives it the keys, else its nearest ancestor that
// can take them once caught up (a view the command hid gives way to its
// pane, which shows the new one), at that part's key home if it names one. With the keyboard's ring after a key, as
// after a click otherwise, unless `reason` says. True when the keys are there.
bool land(QWidget* target);
bool land(QWidget* target, Qt::FocusReason reason);

// For a part about to move to another parent (the video going full screen
// and back): the control inside it that has the keys lets go of them while
// it still shows, without a word to a reader. Qt lets go of them itself once
// the part has hidden, which a reader hears as a hidden control taking the
// keys. Land them after the move: that is the one focus a reader hears.
void letGoBeforeMoving(QWidget* part);

// A part the keys wait on while what it reads is about to change (the
// picture while an edit saves a copy the folder will list before it): its
// focus is not told while held, so a reader never hears the words of
// before first. `release` ends the hold and, when a focus was kept back and
// the keys are still there, tells it once, with the words it has then
// (unless `tell` is false: the part has told where they are itself).
void hold(QWidget* part);
void release(QWidget* part, bool tell = true);

// A menu whose entries set a value the keys' control shows or stands for (a
// rate, a sort order, a view mode): a choice is made, the control caught up
// and the keys landed before the menu closes, instead of after the keys have
// come back to a control still reading the old value. `control` is where the
// keys come back (the button the menu belongs to); none means the control
// that had them before the menu bar took them.
void chooseBeforeClosing(QMenu* menu, QWidget* control = nullptr);

} // namespace FocusLanding
