#pragma once

#include "App/Shell/MenuCommands.h"

#include <QObject>

#include <optional>

class QWidget;

// Lets a focused text field keep its editing keys (typing, Backspace,
// Delete, Ctrl+Backspace, Ctrl+Z, Ctrl+A/C/X/V, arrows, Home, End) before
// any application shortcut sees them, so no trash or undo command fires
// while the user types. A focused read-only text that can be selected keeps
// only Ctrl+C and Ctrl+A, so copying a value copies the text, not the files.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
