#include "Views/MainWindow/Shell/TextFieldKeyGuard.h"

#include "App/Shell/KeyRouting.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <memory>

namespace {

constexpr char kKeyHome[] = "lumvexKeyHome";
constexpr char kAppliesOnCommit[] = "lumvexAppliesOnCommit";
constexpr char kTextAtFocus[] = "lumvexTextAtFocus";
constexpr char kReadingStop[] = "lumvexReadingStop";

// The key a text field is handling now, while it goes through its delivery,
// and that field.
const QEvent* g_fieldKey = nullptr;
const QWidget* g_field = nullptr;
// Whether the field let that key go on to its parents (it has no use for it).
bool g_fieldLetGo = false;

bool isCommitKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool isMultiline(const QWidget* widget)
{
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// The home of the nearest area around `field` that has one, while on screen.
QWidget* keyHome(QWidget* field)
{
    for (QWidget* area = field->parentWidget(); area; area = area->isWindow() ? nullptr : area->parentWidget()) {
        const QObject* stored = area->property(kKeyHome).value<QObject*>();
        if (!stored)
            continue;
        // Found among the living, never read through a pointer that may be stale.
        QWidget* home = stored == area ? area : nullptr;
        for (QWidget* w : area->findChildren<QWidget*>()) {
            if (!home && w == stored)
                home = w;
        }
        return home && home->isVisible() ? home : nullptr;
    }
    return nullptr;
}

// A small dialog of its own (a name to type): Return and Escape are its
// buttons, as everywhere on the desktop.
bool inPlainDialog(QWidget* field)
{
    return qobject_cast<QDialog*>(field->window()) && !keyHome(field);
}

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

bool isPlainEscape(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button, slider or pop-up of the window's chrome (a toolbar, the
// selection bar, the information panel), which has no use for Escape. In a
// dialog Escape is the dialog's.
bool isChromeControl(const QWidget* widget)
{
    if (qobject_cast<const QDialog*>(widget->window()))
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return !combo->isEditable();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

QWidget* focusedField()
{
    QWidget* w = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return TextFieldKeyGuard::isTextField(w) || isSelectableText(w) ? w : nullptr;
}

} // namespace

bool TextFieldKeyGuard::isTextField(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

void TextFieldKeyGuard::setKeyHome(QWidget* area, QWidget* home)
{
    area->setProperty(kKeyHome, QVariant::fromValue<QObject*>(home));
}

bool TextFieldKeyGuard::isFieldKey(const QEvent* event)
{
    return event && event == g_fieldKey;
}

void TextFieldKeyGuard::setAppliesOnCommit(QWidget* field)
{
    field->setProperty(kAppliesOnCommit, true);
}

void TextFieldKeyGuard::setReadingStop(QWidget* stop)
{
    stop->setProperty(kReadingStop, true);
}

bool TextFieldKeyGuard::deliverToField(QWidget* field, QKeyEvent* key)
{
    // A copy goes to the field and, when the field lets it go on, up to its
    // parents, where this filter stops it; every other filter sees it as the
    // field's through isFieldKey(). The original ends here.
    const std::unique_ptr<QEvent> copy(key->clone());
    const bool focused = QApplication::focusWidget() == field;
    QPointer<QWidget> guarded(field);
    const QEvent* outerKey = g_fieldKey;
    const QWidget* outerField = g_field;
    const bool outerLetGo = g_fieldLetGo;
    g_fieldKey = copy.get();
    g_field = field;
    g_fieldLetGo = false;
    QCoreApplication::sendEvent(field, copy.get());
    const bool letGo = g_fieldLetGo;
    g_fieldKey = outerKey;
    g_field = outerField;
    g_fieldLetGo = outerLetGo;
    key->accept();
    // Return in a multi-line field is a line break, not a commit.
    const bool commits = key->key() == Qt::Key_Escape || !isMultiline(guarded);
    // The window's focus, not the application's: a question the field asked
    // may have left the window inactive, and it gives the focus back on return.
    if (guarded && focused && commits && guarded->window()->focusWidget() == guarded) {
        if (QWidget* home = keyHome(guarded)) {
            home->setFocus(Qt::OtherFocusReason);
        } else if (key->key() == Qt::Key_Escape && letGo) {
            // Nowhere to go back to: the field gives up its edit and the
            // keys, so a second Escape reaches the window.
            auto* line = qobject_cast<QLineEdit*>(guarded.data());
            if (line && line->property(kAppliesOnCommit).toBool())
                line->setText(line->property(kTextAtFocus).toString());
            if (!ContentView::focusContent(guarded))
                guarded->window()->setFocus(Qt::OtherFocusReason);
        }
    }
    return true;
}

bool TextFieldKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->property(kAppliesOnCommit).toBool()) {
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            line->setProperty(kTextAtFocus, line->text());
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && isCommitKey(static_cast<QKeyEvent*>(event)->key())) {
        auto* widget = static_cast<QWidget*>(watched);
        if (event == g_fieldKey) {
            if (widget == g_field)
                return false;
            // The field let it go on to its parents: it ends here.
            g_fieldLetGo = true;
            event->accept();
            return true;
        }
        if (isTextField(widget) && widget->isEnabled() && !inPlainDialog(widget))
            return deliverToField(widget, static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && isTextField(static_cast<QWidget*>(watched)) && keeps(static_cast<QKeyEvent*>(event))) {
        event->accept(); // the key goes to the field, not to a shortcut
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->windowType() == Qt::Window && isPlainEscape(static_cast<QKeyEvent*>(event))) {
        // An Escape that went up to the main window unused from a button,
        // slider or pop-up of its bars: back to the content, as from the
        // viewer's bar. A control with a use for it (a notice it closes, the
        // viewer's bar) took it on the way; a popover or dialog is a window
        // of its own, which Escape closes.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != watched && focus->window() == watched && isChromeControl(focus)
            && !static_cast<QKeyEvent*>(event)->isAutoRepeat() && ContentView::focusContent(focus)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()
        && (isSelectableText(static_cast<QWidget*>(watched)) || watched->property(kReadingStop).toBool())) {
        // A value to read and copy, or the pane that scrolls such values, has
        // no use for Escape: back to the content.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && ContentView::focusContent(static_cast<QWidget*>(watched))) {
            event->accept();
            return true;
        }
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
