/*
 * Keeps a screen reader from hearing accessibility events of parts out of sight, and tells it the
 * outcome once they show. While an armed WhenShown::Quiet lives, quietHandler() sits in front of
 * the former handler: isKeptBack() picks the events of hidden widgets under a quiet part,
 * keepBack() merges them on the widget through WhenShown::apply(), and passOn() forwards the rest.
 * ViewQuiet opens such spans around an item view's model changes. The parts and the handler are
 * shared state: the first Quiet installs the handler, and the last takes it out if it is still in
 * front.
 */
#include "Views/Common/WhenShown.h"

#include "Views/Common/Accessibility.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QList>
#include <QVariant>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The parts kept quiet now, and whoever heard a reader's events before.
struct QuietParts {
    QList<QPointer<QWidget>> parts;
    QAccessible::UpdateHandler before = nullptr;
    bool installed = false;
};

QuietParts& quietParts()
{
    static QuietParts parts;
    return parts;
}

// Dynamic properties on the hidden widget: the state bits changed so far, and the text heard
// before the first change. An invalid value means nothing is waiting.
constexpr const char* kUntoldStates = "lumvex_untoldStates";
constexpr const char* kHeardText = "lumvex_heardText";

bool isKeptBack(const QWidget* source)
{
    // A whole window, a visible widget or one in a hidden window is never kept back: only a part
    // hidden inside a window that shows.
    if (!source || source->isWindow() || source->isVisible() || !source->window()->isVisible())
        return false;
    for (const QPointer<QWidget>& part : quietParts().parts) {
        if (part && (part == source || part->isAncestorOf(source)))
            return true;
    }
    return false;
}

QString textOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QString();
}

quint64 bitsOf(const QAccessible::State& state)
{
    static_assert(sizeof(QAccessible::State) == sizeof(quint64));
    // As one integer, states can be merged with | and stored in a QVariant; keepBack() copies the
    // bits back the same way.
    quint64 bits = 0;
    std::memcpy(&bits, static_cast<const void*>(&state), sizeof bits);
    return bits;
}

// The text a reader last heard, worked back from the first change kept back.
QString textBefore(QWidget* source, QAccessibleEvent* event)
{
    // The widget already holds the new text, so the change is undone on a copy: "aXbc" after "X"
    // went in at position 1 gives back "abc".
    QString text = textOf(source);
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        return text.remove(e->changePosition(), e->textInserted().size());
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        return text.insert(e->changePosition(), e->textRemoved());
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        return text.replace(e->changePosition(), e->textInserted().size(), e->textRemoved());
    }
    default:
        return text;
    }
}

void send(QAccessibleEvent& event)
{
    QAccessible::updateAccessibility(&event);
}

// Keeps `event` from a reader and has `source` tell what it changed as it
// shows, with what is true then.
void keepBack(QAccessibleEvent* event, QWidget* source)
{
    // The stored calls outlive this one, and the widget may be deleted before it ever shows.
    QPointer<QWidget> guard(source);
    switch (event->type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged: {
        const QAccessible::Event type = event->type();
        WhenShown::apply(source, QStringLiteral("told %1").arg(int(type)), [guard, type] {
            if (guard) {
                QAccessibleEvent told(guard.data(), type);
                send(told);
            }
        });
        break;
    }
    case QAccessible::StateChanged: {
        // Adds to the bits already waiting, so that a change of one state and then of another are
        // told as one event with both.
        const quint64 bits = source->property(kUntoldStates).toULongLong()
                             | bitsOf(static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
        source->setProperty(kUntoldStates, bits);
        WhenShown::apply(source, QStringLiteral("told states"), [guard] {
            if (!guard)
                return;
            // Read only when the call runs, so bits added after it was stored are told too.
            const quint64 untold = guard->property(kUntoldStates).toULongLong();
            guard->setProperty(kUntoldStates, QVariant());
            QAccessible::State states;
            std::memcpy(static_cast<void*>(&states), &untold, sizeof untold);
            QAccessibleStateChangeEvent told(guard.data(), states);
            send(told);
        });
        break;
    }
    case QAccessible::TableModelChanged:
        WhenShown::apply(source, QStringLiteral("told rows"), [guard] {
            if (guard) {
                // The row and column numbers of a kept change may no longer fit by then, so the
                // whole table is told as reset.
                QAccessibleTableModelChangeEvent told(guard.data(), QAccessibleTableModelChangeEvent::ModelReset);
                send(told);
            }
        });
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        // Only the first change sets the text heard, as textBefore() undoes a single change. An
        // empty text is still a valid value and so counts as set.
        if (!source->property(kHeardText).isValid())
            source->setProperty(kHeardText, textBefore(source, event));
        WhenShown::apply(source, QStringLiteral("told text"), [guard] {
            if (!guard)
                return;
            const QString heard = guard->property(kHeardText).toString();
            guard->setProperty(kHeardText, QVariant());
            const QString now = textOf(guard.data());
            // Changes that cancel out, such as a word typed and removed again, tell nothing.
            if (now != heard) {
                QAccessibleTextUpdateEvent told(guard.data(), 0, heard, now);
                send(told);
            }
        });
        break;
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::Selection:
    case QAccessible::SelectionWithin:
        WhenShown::apply(source, QStringLiteral("told selection"), [guard] {
            if (guard) {
                QAccessibleEvent told(guard.data(), QAccessible::SelectionWithin);
                send(told);
            }
        });
        break;
    default:
        // A caret or a focus out of sight is no news once it shows.
        break;
    }
}

void passOn(QAccessibleEvent* event)
{
    if (QAccessible::UpdateHandler before = quietParts().before) {
        before(event);
        return;
    }
    // To the platform's bridge, through Qt again. Qt tells a table's
    // interface of a change before the bridge hears it, so a change told
    // twice would move its cells twice: a reset tells it right.
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    // With quietHandler() still installed, updateAccessibility() would call it again without end.
    // A RowsInserted goes on as a ModelReset; a change that is already a reset, or has no object,
    // goes on as it is.
    auto* change = event->type() == QAccessible::TableModelChanged
                       ? static_cast<QAccessibleTableModelChangeEvent*>(event)
                       : nullptr;
    if (change && change->modelChangeType() != QAccessibleTableModelChangeEvent::ModelReset && event->object()) {
        QAccessibleTableModelChangeEvent reset(event->object(), QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    } else {
        QAccessible::updateAccessibility(event);
    }
    QAccessible::installUpdateHandler(self);
}

void quietHandler(QAccessibleEvent* event)
{
    auto* source = qobject_cast<QWidget*>(event->object());
    const QAccessible::Event type = event->type();
    // That a part hides, goes or is made is news whether or not it shows.
    const bool news = type == QAccessible::ObjectHide || type == QAccessible::ObjectShow
                      || type == QAccessible::ObjectDestroyed || type == QAccessible::ObjectCreated;
    if (!news && isKeptBack(source)) {
        keepBack(event, source);
        return;
    }
    passOn(event);
}

// Opens a quiet span for a view at each change its model announces, and
// closes it once the view and its headers have taken the change.
class ViewQuiet : public QObject {
public:
    explicit ViewQuiet(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
    {
        // The view must have its model by now. Qt calls slots in the order they were connected, so
        // these closings run after the view's own slots, connected in setModel().
        QAbstractItemModel* model = view->model();
        using M = QAbstractItemModel;
        auto open = [this] { this->open(); };
        auto close = [this] { this->close(); };
        connect(model, &M::modelAboutToBeReset, this, open);
        connect(model, &M::modelReset, this, close);
        connect(model, &M::layoutAboutToBeChanged, this, open);
        connect(model, &M::layoutChanged, this, close);
        connect(model, &M::rowsAboutToBeInserted, this, open);
        connect(model, &M::rowsInserted, this, close);
        connect(model, &M::rowsAboutToBeRemoved, this, open);
        connect(model, &M::rowsRemoved, this, close);
        connect(model, &M::rowsAboutToBeMoved, this, open);
        connect(model, &M::rowsMoved, this, close);
        connect(model, &M::columnsAboutToBeInserted, this, open);
        connect(model, &M::columnsInserted, this, close);
        connect(model, &M::columnsAboutToBeRemoved, this, open);
        connect(model, &M::columnsRemoved, this, close);
        connect(model, &M::columnsAboutToBeMoved, this, open);
        connect(model, &M::columnsMoved, this, close);
    }

private:
    void open()
    {
        // Only while the view or a header of it is out of sight.
        bool hidden = !m_view->isVisible();
        for (const QAbstractItemView* header : m_view->findChildren<QAbstractItemView*>())
            hidden = hidden || !header->isVisible();
        // A null entry is pushed when no quiet is needed, so that each close() pops the entry of
        // its own open(), nested changes included.
        m_open.push_back(hidden && m_view->window()->isVisible() ? std::make_unique<WhenShown::Quiet>(m_view)
                                                                  : nullptr);
    }
    void close()
    {
        // An end signal whose start came before this object was connected finds nothing to close.
        if (!m_open.empty())
            m_open.pop_back();
    }

    QAbstractItemView* m_view;
    std::vector<std::unique_ptr<WhenShown::Quiet>> m_open;
};

} // namespace

namespace WhenShown {

Quiet::Quiet(QWidget* part)
{
    if (!part || !QAccessible::isActive())
        return;
    m_part = part;
    m_armed = true;
    QuietParts& q = quietParts();
    // One entry per Quiet: a part quieted twice stays quiet until both are gone.
    q.parts.append(m_part);
    // Installed once only: done again under a handler that passes events down here, `before` would
    // be that handler and the two would call each other for ever.
    if (!q.installed) {
        q.before = QAccessible::installUpdateHandler(&quietHandler);
        q.installed = true;
    }
}

Quiet::~Quiet()
{
    if (!m_armed)
        return;
    QuietParts& q = quietParts();
    const qsizetype at = q.parts.lastIndexOf(m_part);
    if (at >= 0)
        q.parts.removeAt(at);
    // Entries of deleted widgets read as null; left in, they would keep the handler installed.
    q.parts.removeAll(QPointer<QWidget>());
    // A handler installed over this one since passes events on to it: it
    // stays, passing everything.
    if (q.parts.isEmpty() && q.installed && Accessibility::updateHandlerNow() == &quietHandler) {
        QAccessible::installUpdateHandler(q.before);
        q.before = nullptr;
        q.installed = false;
    }
}

void quietWhileHidden(QAbstractItemView* view)
{
    // The view owns the ViewQuiet as its parent and deletes it with itself.
    if (view && view->model())
        new ViewQuiet(view);
}

} // namespace WhenShown
