#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include "App/Shell/KeyRouting.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool keeps(const QKeyEvent* key)
{
    return KeyRouting::textFieldKeeps(key->key(), key->modifiers());
}

// A read-only text the user may select and copy (the information panel's
// values): it keeps Ctrl+C and Ctrl+A, and every other key stays the window's.
bool isSelectableText(const QWidget* widget)
{
    constexpr Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->isReadOnly() && (text->textInteractionFlags() & selectable);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->isReadOnly() && (plain->textInteractionFlags() & selectable);
    return false;
}

QWidget* focusedField()
{
    QWidget* w = QApplication::focusWidget();
    return TextFieldKeyGuard::isTextField(w) || isSelectableText(w) ? w : nullptr;
}

} // namespace

bool TextFieldKeyGuard::isTextField(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

bool TextFieldKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && isTextField(static_cast<QWidget*>(watched)) && keeps(static_cast<QKeyEvent*>(event))) {
        event->accept(); // the key goes to the field, not to a shortcut
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && isSelectableText(static_cast<QWidget*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<bool> TextFieldKeyGuard::canEdit(MenuCommands::EditCommand command)
{
    QWidget* field = focusedField();
    if (!field)
        return std::nullopt;
    using C = MenuCommands::EditCommand;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        switch (command) {
        case C::Cut: return line->hasSelectedText() && !line->isReadOnly() && line->echoMode() == QLineEdit::Normal;
        case C::Copy: return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        case C::Paste: return !line->isReadOnly();
        case C::SelectAll: return !line->text().isEmpty();
        }
    }
    if (auto* text = qobject_cast<QTextEdit*>(field)) {
        const bool selected = text->textCursor().hasSelection();
        return command == C::Paste ? text->canPaste() && !text->isReadOnly()
               : command == C::SelectAll ? true
               : command == C::Cut ? selected && !text->isReadOnly()
                                   : selected;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        const bool selected = plain->textCursor().hasSelection();
        return command == C::Paste ? plain->canPaste() && !plain->isReadOnly()
               : command == C::SelectAll ? true
               : command == C::Cut ? selected && !plain->isReadOnly()
                                   : selected;
    }
    return command == C::SelectAll || command == C::Paste;
}

void TextFieldKeyGuard::edit(MenuCommands::EditCommand command)
{
    QWidget* field = focusedField();
    if (!field)
        return;
    using C = MenuCommands::EditCommand;
    const char* slot = command == C::Cut ? "cut" : command == C::Copy ? "copy" : command == C::Paste ? "paste" : "selectAll";
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        if (command == C::SelectAll)
            spin->selectAll();
        return;
    }
    QMetaObject::invokeMethod(field, slot);
}
