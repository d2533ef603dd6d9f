#pragma once

#include "App/Shell/MenuCommands.h"

#include <QObject>

#include <optional>

class QKeyEvent;
class QWidget;

// Lets a focused text field keep its editing keys (typing, Backspace,
// Delete, Ctrl+Backspace, Ctrl+Z, Ctrl+A/C/X/V, arrows, Home, End) before
// any application shortcut sees them, so no trash or undo command fires
// while the user types. A focused read-only text that can be selected keeps
// only Ctrl+C and Ctrl+A, so copying a value copies the text, not the files.
// Return, Enter and Escape in a text field end there: the field acts on them
// and the key never goes on to its window (a dialog's default button, a
// pane's key filter), also when committing moved the focus elsewhere. Then
// the focus goes to the key home of the field's area (an edit mode's canvas,
// a sheet), so the next Escape leaves the mode and the next Return applies it.
// A small dialog without a key home keeps Return and Escape for its buttons.
// Installed once on the application.
class TextFieldKeyGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether `widget` is a text field that edits text.
    static bool isTextField(const QWidget* widget);

    // The edit menu's view of the focused text field: absent when the focus
    // is not in one, else whether it can do `command` now.
    static std::optional<bool> canEdit(MenuCommands::EditCommand command);
    static void edit(MenuCommands::EditCommand command);

    // The widget that takes the keys back after a text field inside `area`
    // handled Return, Enter or Escape: `area` itself or one of its own. In a
    // dialog without one, Return and Escape stay the dialog's buttons.
    static void setKeyHome(QWidget* area, QWidget* home);
    // Whether `event` is a Return, Enter or Escape that a text field is
    // handling now: a key filter leaves it alone wherever it arrives.
    static bool isFieldKey(const QEvent* event);
    // Marks a field whose value applies only when it is committed (Return,
    // leaving it): Escape puts back the text it had when it took the focus.
    // In a window without a key home, an Escape the field does not use
    // leaves it (to the browser in the main window, else to the window), so
    // the next Escape is the window's.
    static void setAppliesOnCommit(QWidget* field);
    // Marks a stop that only shows text to read (the information panel's
    // scrolling details): like its value fields, it has no use for Escape,
    // which gives the keys back to the content.
    static void setReadingStop(QWidget* stop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool deliverToField(QWidget* field, QKeyEvent* key);
};
