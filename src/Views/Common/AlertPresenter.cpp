#include "Views/Common/AlertPresenter.h"

#include "Views/Common/PathLabel.h"
#include "Views/Common/PathWrap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

const char* const kFieldName = "lumvexAlertField";
const char* const kFieldSelection = "lumvexAlertFieldSelection";

// The part of the field's text the alert asks to have selected.
void selectFieldText(QLineEdit* field)
{
    const int length = field->property(kFieldSelection).toInt();
    if (length < 0 || length > field->text().size())
        field->selectAll();
    else
        field->setSelection(0, length);
}

const char* const kIndexProperty = "lumvexAlertButton";
// The label that shows the informative text in place of the box's own.
const char* const kShownText = "lumvexAlertText";
// Past this an informative line wraps, so a long list of names keeps the box readable.
constexpr int kInformativeMaxWidth = 460;
// Beside a centred window title: a window manager's buttons on either side.
constexpr int kTitleBarButtons = 2 * 96;
// The box's icon column and margins, which its labels' width leaves out.
constexpr int kBoxChrome = 80;

// How wide the box must be for its window title to show whole in a title
// bar, drawn in the desktop's title font (bold on most).
int titleBarWidth(const QString& title)
{
    if (title.isEmpty())
        return 0;
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    if (QFontInfo(font).pixelSize() < QFontInfo(QApplication::font()).pixelSize())
        font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

} // namespace

namespace {

// Puts `shown` where the box's own informative label sits, which stays,
// hidden, with the whole text: the box copies it on Ctrl+C and a reader
// reads it from there.
void showInstead(QMessageBox& box, QLabel* informative, PathLabel* shown)
{
    informative->hide();
    QLayout* layout = box.layout();
    if (!layout || layout->indexOf(shown) >= 0)
        return;
    delete layout->replaceWidget(informative, shown);
}

// Keeps the informative text shown by its PathLabel when the box lays
// itself out again (a checkbox or an icon set later) or its text changes.
// Ctrl+C that nothing in the box took copies its texts as given.
class ShownTextKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            auto* box = static_cast<QMessageBox*>(watched);
            QStringList texts{box->text(), box->informativeText()};
            texts.removeAll(QString());
            QGuiApplication::clipboard()->setText(texts.join(QStringLiteral("\n\n")));
            event->accept();
            return true;
        }
        if (event->type() == QEvent::Show) {
            auto* box = static_cast<QMessageBox*>(watched);
            auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            auto* shown = box->findChild<PathLabel*>(QLatin1String(kShownText));
            if (informative && shown) {
                if (shown->text() != informative->text())
                    shown->setText(informative->text());
                showInstead(*box, informative, shown);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void AlertPresenter::fit(QMessageBox& box, const QStringList& whole)
{
    // QMessageBox takes its width from the short title, and Chinese lines have no spaces
    // to wrap at, so they broke mid-phrase ("……生成新文" / "件。"); a path broke inside
    // a name. The informative text gets room for its longest line, up to a cap, and
    // for a path's widest part, and shows in a PathLabel, which breaks a path only
    // after a "/" and on screen only: copied or read, the text stays whole.
    auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int room = std::max(200, (screen ? screen->availableGeometry().width() : 1024) - 2 * kBoxChrome);
    const int title = std::min(room, titleBarWidth(box.windowTitle()) - kBoxChrome);
    const QString text = informative ? informative->text() : QString();
    if (!informative || text.isEmpty()) {
        if (label)
            label->setMinimumWidth(std::max(label->minimumWidth(), title));
        return;
    }
    auto* shown = box.findChild<PathLabel*>(QLatin1String(kShownText));
    if (!shown) {
        shown = new PathLabel(text, &box);
        shown->setObjectName(QLatin1String(kShownText));
        box.installEventFilter(new ShownTextKeeper(shown));
    }
    shown->setText(text);
    shown->setWhole(whole);
    shown->setFont(informative->font());
    shown->setAlignment(informative->alignment());
    shown->setSelectable(informative->textInteractionFlags() & Qt::TextSelectableByMouse);
    if (QWidget* buddy = informative->buddy())
        shown->setBuddy(buddy);
    showInstead(box, informative, shown);

    const QFont font = shown->font();
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = std::min(room, std::max(std::min(widest, kInformativeMaxWidth),
                                              PathWrap::widestPart(text, font, whole)));
    int longest = 0;
    for (const QString& line : PathWrap::wrapped(text, font, width, whole).split(u'\n'))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    shown->setMinimumWidth(std::max(std::min(room, longest + 2 * shown->margin() + 2), title));
}

PathLabel* AlertPresenter::informativeLabel(QMessageBox& box)
{
    return box.findChild<PathLabel*>(QLatin1String(kShownText));
}

AlertPresenter::AlertPresenter(QWidget* parent)
    : m_parent(parent)
{
}

std::unique_ptr<QMessageBox> AlertPresenter::build(const AlertTexts::Alert& alert, QWidget* parent, int fieldWidth)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(alert.icon == AlertTexts::Alert::Icon::Question ? QMessageBox::Question : QMessageBox::Warning);
    box->setWindowModality(Qt::ApplicationModal);
    box->setText(alert.title);
    box->setInformativeText(alert.informative);
    box->setTextFormat(Qt::PlainText);

    // One role for every button keeps them in the order given.
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        QPushButton* button = box->addButton(alert.buttons[i], QMessageBox::ActionRole);
        button->setProperty("destructive", i == alert.destructiveButton);
        button->setProperty(kIndexProperty, int(i));
        buttons << button;
    }
    if (buttons.isEmpty())
        buttons << box->addButton(QMessageBox::Ok);
    box->setDefaultButton(buttons.value(alert.defaultButton, buttons.first()));
    if (alert.escapeButton >= 0 && alert.escapeButton < buttons.size())
        box->setEscapeButton(buttons[alert.escapeButton]);
    else if (buttons.size() > 1)
        box->setEscapeButton(buttons.last()); // "取消" of a two-button question
    else
        box->setEscapeButton(buttons.first());

    if (!alert.checkbox.isEmpty())
        box->setCheckBox(new QCheckBox(alert.checkbox, box.get()));
    // Once the box has laid itself out for its checkbox.
    fit(*box);

    if (alert.hasTextField) {
        auto* field = new QLineEdit(alert.fieldText, box.get());
        field->setObjectName(QLatin1String(kFieldName));
        field->setFixedSize(fieldWidth, 24);
        field->setProperty(kFieldSelection, alert.fieldSelection);
        selectFieldText(field);
        // The question names the field for a reader, and is its label,
        // unless the field has a short name: then the question describes it.
        if (!alert.fieldName.isEmpty()) {
            field->setAccessibleName(alert.fieldName);
            field->setAccessibleDescription(alert.informative);
        } else {
            field->setAccessibleName(alert.informative.isEmpty() ? alert.title : alert.informative);
        }
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setBuddy(field);
        if (PathLabel* shown = informativeLabel(*box))
            shown->setBuddy(field);
        // Above the buttons: the button box moves one row down.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
            auto* buttonBox = box->findChild<QDialogButtonBox*>();
            const int index = buttonBox ? grid->indexOf(buttonBox) : -1;
            if (index >= 0) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                delete grid->takeAt(index);
                grid->addWidget(field, row, column, 1, columnSpan, Qt::AlignLeft);
                grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
            } else {
                grid->addWidget(field, grid->rowCount(), 0, 1, grid->columnCount());
            }
        }
    }
    return box;
}

QLineEdit* AlertPresenter::textField(QMessageBox& box)
{
    return box.findChild<QLineEdit*>(QLatin1String(kFieldName));
}

AlertPresenter::Reply AlertPresenter::run(const AlertTexts::Alert& alert, int fieldWidth)
{
    std::unique_ptr<QMessageBox> box = build(alert, m_parent, fieldWidth);
    QLineEdit* field = textField(*box);
    if (field) {
        // The field, not the default button, takes the keyboard once shown.
        QTimer::singleShot(0, field, [field] {
            field->setFocus();
            selectFieldText(field);
        });
    }
    box->exec();
    Reply answer;
    if (QAbstractButton* clicked = box->clickedButton()) {
        const QVariant index = clicked->property(kIndexProperty);
        answer.button = index.isValid() ? index.toInt() : 0;
    }
    answer.checked = box->checkBox() && box->checkBox()->isChecked();
    if (field)
        answer.text = field->text();
    return answer;
}

AppPrompts::AlbumDeleteChoice AlertPresenter::askAlbumDelete(const QStringList& paths, const Album& album)
{
    switch (run(AlertTexts::askAlbumDelete(paths, album.name)).button) {
    case 0: return AlbumDeleteChoice::RemoveFromAlbum;
    case 1: return AlbumDeleteChoice::MoveToTrash;
    default: return AlbumDeleteChoice::Cancel;
    }
}

bool AlertPresenter::accepts(const AlertTexts::Alert& alert)
{
    return run(alert).button == 0;
}

bool AlertPresenter::confirmTrash(const QStringList& paths)
{
    return run(AlertTexts::confirmTrash(paths)).button == 0;
}

bool AlertPresenter::confirmUndoCopy(const QStringList& copies, const QStringList& putBack)
{
    return run(AlertTexts::confirmUndoCopy(copies, putBack)).button == 0;
}

void AlertPresenter::reportTrashFailures(const QList<FileOperations::Failure>& failures)
{
    run(AlertTexts::reportTrashFailures(failures));
}

void AlertPresenter::reportPutBackFailures(const QList<FileOperations::Failure>& failures)
{
    run(AlertTexts::reportPutBackFailures(failures));
}

void AlertPresenter::reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move)
{
    run(AlertTexts::reportTransferFailures(failures, move));
}

void AlertPresenter::reportEditUndoFailure(bool undoing, const QString& actionName, const QString& reason)
{
    run(AlertTexts::reportEditUndoFailure(undoing, actionName, reason));
}

void AlertPresenter::reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others)
{
    run(AlertTexts::reportKeptCopies(conflicts, others));
}

bool AlertPresenter::confirmBulkTransfer(int count, bool move, const QString& folder)
{
    return run(AlertTexts::confirmBulkTransfer(count, move, folder)).button == 0;
}

AppPrompts::ConflictAnswer AlertPresenter::askConflict(const QString& source, const QString& existing)
{
    const Reply answer = run(AlertTexts::askConflict(source, existing));
    ConflictAnswer result;
    switch (answer.button) {
    case 0: result.choice = FileOperations::ConflictChoice::KeepBoth; break;
    case 1: result.choice = FileOperations::ConflictChoice::Skip; break;
    case 2: result.choice = FileOperations::ConflictChoice::Replace; break;
    default: break;
    }
    result.applyToRest = answer.checked;
    return result;
}

std::optional<NoTrashMoveMode> AlertPresenter::askNoTrashMoveMode(const QString& source)
{
    switch (run(AlertTexts::askNoTrashMoveMode(source)).button) {
    case 0: return NoTrashMoveMode::deleteOriginal;
    case 1: return NoTrashMoveMode::backupToLocalTrash;
    default: return std::nullopt;
    }
}

std::optional<QString> AlertPresenter::promptAlbumName(const QString& title, const QString& message,
                                                       const QString& defaultName, const QString& confirmTitle)
{
    const Reply answer = run(AlertTexts::promptAlbumName(title, message, defaultName, confirmTitle), 256);
    if (answer.button != 0)
        return std::nullopt;
    const QString name = answer.text.trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> AlertPresenter::promptText(const QString& title, const QString& message,
                                                  const QString& defaultText, const QString& confirmTitle,
                                                  int selectedLength)
{
    AlertTexts::Alert alert = AlertTexts::textPrompt(title, message, defaultText, confirmTitle);
    alert.fieldSelection = selectedLength;
    const Reply answer = run(alert);
    if (answer.button != 0)
        return std::nullopt;
    return answer.text;
}

bool AlertPresenter::confirm(const QString& title, const QString& message, const QString& confirmTitle)
{
    return run(AlertTexts::confirmation(title, message, confirmTitle)).button == 0;
}

bool AlertPresenter::confirmIrreversible(const QString& title, const QString& message, const QString& confirmTitle)
{
    return run(AlertTexts::irreversibleConfirmation(title, message, confirmTitle)).button == 0;
}

void AlertPresenter::showWarning(const QString& title, const QString& message)
{
    run(AlertTexts::warning(title, message));
}

EditPrompts::Answer<EditSaveMode> AlertPresenter::askSaveMode(EditKind kind)
{
    const Reply reply = run(AlertTexts::askEditSaveMode(kind));
    switch (reply.button) {
    case 0: return {EditSaveMode::copy, reply.checked};
    case 1: return {EditSaveMode::overwrite, reply.checked};
    default: return {};
    }
}

EditPrompts::Answer<RotationCanvasMode> AlertPresenter::askRotationMode()
{
    const Reply reply = run(AlertTexts::askRotationMode());
    switch (reply.button) {
    case 0: return {RotationCanvasMode::fullCanvas, reply.checked};
    case 1: return {RotationCanvasMode::cropToFill, reply.checked};
    default: return {};
    }
}

void AlertPresenter::showSaveFailure(EditKind kind, const QString& message)
{
    run(AlertTexts::editSaveFailure(kind, message));
}
