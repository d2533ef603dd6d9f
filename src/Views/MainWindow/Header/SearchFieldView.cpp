#include "Views/MainWindow/Header/SearchFieldView.h"

#include "App/Browser/SearchResultText.h"
#include "App/State/AppState.h"
#include "Utilities/Localization.h"
#include "Views/MainWindow/Header/HeaderButtons.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Common/FieldHint.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/ThemeColor.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

using Token = LumvexTheme::Token;

// A symbol in the secondary colour, nothing more.
class SymbolMark : public QWidget {
public:
    SymbolMark(QString name, int size, QWidget* parent)
        : QWidget(parent)
        , m_name(std::move(name))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        CommandButtonStyle::symbol(m_name, Token::textSecondary).paint(&p, rect());
    }

private:
    QString m_name;
};

class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(14, 14);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (isDown())
            p.setOpacity(0.7);
        CommandButtonStyle::symbol(QStringLiteral("xmark.circle.fill"), Token::textSecondary).paint(&p, rect());
    }
};

} // namespace

SearchFieldView::SearchFieldView(AppState& state, bool capsule, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_capsule(capsule)
{
    setFixedHeight(fieldHeight);
    auto* row = new QHBoxLayout(this);
    const int pad = capsule ? 10 : 8;
    row->setContentsMargins(pad, 0, pad, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolMark(QStringLiteral("magnifyingglass"), 12, this), 0, Qt::AlignVCenter);

    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    // In the Tab order; the window still gives the browser the keys at launch.
    m_field->setFocusPolicy(Qt::StrongFocus);
    QFont font = m_field->font();
    font.setPixelSize(12);
    m_field->setFont(font);
    m_field->setPlaceholderText(Localization::text("搜索文件名"));
    // A placeholder is only a description; the field needs a name of its own.
    m_field->setAccessibleName(Localization::text("搜索文件名"));
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setBrush(QPalette::Base, Qt::NoBrush);
    m_field->setPalette(fieldPalette);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_clear = new ClearButton(this);
    m_clear->setAccessibleName(Localization::text("清除搜索"));
    m_clear->hide();
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // Committed edits only: textEdited is not emitted for a pre-edit or for
    // setText, so the state never hears its own text back.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_state.searchText() != text)
            m_state.setSearchText(text);
        refresh();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_state.setSearchText(QString());
        refresh();
    });
    // The results' count and the file Down goes to, told from the field that
    // has the keys: the status line that shows them is never focused.
    for (auto signal : {&AppState::searchTextChanged, &AppState::displayedImagesChanged, &AppState::imagesChanged,
                        &AppState::focusedIDChanged, &AppState::isScanningChanged})
        connect(&m_state, signal, this, [this] { m_refresh.schedule(); });
    refresh();
}

void SearchFieldView::refresh()
{
    const QString& text = m_state.searchText();
    // A hidden field (another look's header) takes the text as it shows:
    // each letter set in it now would reach a reader from a field not there.
    if (m_field->text() != text && isVisible())
        m_field->setText(text);
    const bool clearable = !text.isEmpty();
    if (m_clear->isVisibleTo(this) != clearable)
        m_clear->setVisible(clearable);
    // A listing on its way changes the count at every batch: told once it
    // ends. A hidden field tells nothing here either.
    if (!m_state.isScanning() && isVisible()) {
        QString results = SearchResultText::make(SearchResultText::Inputs::from(m_state));
        // Before a search, what the field does: left empty, Qt would read
        // the placeholder, which is the field's name, again.
        if (results.isEmpty())
            results = Localization::text("输入文件名中的文字，筛选当前文件夹");
        if (m_field->accessibleDescription() != results)
            m_field->setAccessibleDescription(results);
    }
}

bool SearchFieldView::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    if (event->type() == QEvent::Show)
        refresh();
    return QWidget::event(event);
}

// Escape clears the filter first; a second Escape hands the keys back to the
// browser, so the next letters select files instead of filtering.
bool SearchFieldView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(); // the ring around the box
    if (watched == m_field && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::ShortcutOverride)
                return false;
            if (!m_state.searchText().isEmpty()) {
                m_state.setSearchText(QString());
                refresh();
            } else {
                ContentView::focusBrowser(this);
            }
            return true;
        }
        // Down goes on to the results: the first, unless one is chosen.
        // Return too, as a search is ended by it; without results both stay.
        const bool down = key->key() == Qt::Key_Down;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = key->modifiers() == Qt::NoModifier
                           || (key->key() == Qt::Key_Enter && key->modifiers() == Qt::KeypadModifier);
        if ((down || enter) && plain && !m_state.displayedImages().isEmpty()) {
            // Return is the field's, not a window command's.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return false;
            }
            goToResults();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchFieldView::goToResults()
{
    const std::optional<QString> landing = SearchResultText::landingPath(m_state);
    // Chosen alone, whatever was chosen beside it (a folder).
    if (landing && !m_state.selectedFolders().isEmpty())
        m_state.setSelectedFolders({});
    if (landing && m_state.selection() != QSet<QString>{*landing})
        m_state.setSelection({*landing});
    if (landing && landing != m_state.focusedID())
        m_state.setFocusedID(*landing);
    ContentView::focusBrowser(this);
}

void SearchFieldView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FieldHint::follow(m_field, this, m_capsule ? Token::chipFill : Token::pill);
    const QColor fill = ThemeColor::color(m_capsule ? Token::chipFill : Token::pill, this);
    const QColor line = m_capsule ? QColor(Qt::transparent) : ThemeColor::color(Token::line, this);
    // Painted once per size and colours: rasterizing the antialiased outline
    // at every paint cost more than the rest of the field.
    m_box.draw(p, QPointF(), QSizeF(size()),
               QByteArray::number(m_capsule) + '|' + QByteArray::number(fill.rgba()) + '|'
                   + QByteArray::number(line.rgba()),
               [&](QPainter& q) {
                   QPainterPath path;
                   if (m_capsule) {
                       const QRectF box(rect());
                       path.addRoundedRect(box, box.height() / 2, box.height() / 2);
                       q.fillPath(path, fill);
                       return;
                   }
                   path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
                   q.fillPath(path, fill);
                   q.setPen(QPen(line, 1));
                   q.drawPath(path);
               });
    const QRectF box(rect());
    FocusRing::paint(p, m_field, box, m_capsule ? box.height() / 2 : 5);
}
