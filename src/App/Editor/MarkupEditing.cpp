/*
 * Turns presses, drags and releases into changes to the annotation list that ImageCanvasState
 * holds. A press chooses one kind of drag and records what it needs: the fixed corner, the anchor
 * or a copy of the original. Each drag step computes from that record, and release ends the drag;
 * a drawn shape joins the list only then, while moves and resizes are written as they happen. Hit
 * tests and geometry work on viewport copies, which are converted back to decoded pixels before
 * they are stored. The recorded corner and anchor are viewport points, so they belong to the
 * mapping in force at the press.
 */
#include "App/Editor/MarkupEditing.h"

#include "App/Viewer/ImageCanvasState.h"

#include <algorithm>
#include <cmath>

MarkupEditing::MarkupEditing(ImageCanvasState& state)
    : m_state(state)
{
}

// Only the points are converted. Line width and text size are copied as they are, because they are
// already in screen points.
MarkupAnnotation MarkupEditing::toViewport(const MarkupAnnotation& a) const
{
    MarkupAnnotation v = a;
    v.startPoint = m_mapping.toViewport(a.startPoint);
    v.endPoint = m_mapping.toViewport(a.endPoint);
    for (QPointF& p : v.points)
        p = m_mapping.toViewport(p);
    return v;
}

MarkupAnnotation MarkupEditing::toStored(const MarkupAnnotation& a) const
{
    MarkupAnnotation s = a;
    s.startPoint = m_mapping.toDecoded(a.startPoint);
    s.endPoint = m_mapping.toDecoded(a.endPoint);
    for (QPointF& p : s.points)
        p = m_mapping.toDecoded(p);
    return s;
}

// Leaves the annotations and the selection alone; ViewerEditController clears those itself when it
// enters or leaves the mode.
void MarkupEditing::reset()
{
    m_drag = Drag::none;
    m_draft.reset();
    m_state.setMarkupEditingID(std::nullopt);
}

// Both edges are included: in an 800 × 600 viewport (-5, 620) becomes (0, 600). An empty viewport
// gives (0, 0).
QPointF MarkupEditing::clamped(QPointF p) const
{
    const QSizeF b = m_mapping.viewportSize;
    return {std::min(std::max(p.x(), 0.0), b.width()), std::min(std::max(p.y(), 0.0), b.height())};
}

// Gives -1 for an id no longer in the list. Callers must check, since undo or delete can remove a
// mark whose id is still held here as dragged or edited.
qsizetype MarkupEditing::indexOf(const QUuid& id) const
{
    const QList<MarkupAnnotation>& list = m_state.markupAnnotations();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// The index must be valid. The list is copied, changed and set as a whole, so the change passes
// through the state's setter and the order of the marks stays.
void MarkupEditing::replace(qsizetype index, const MarkupAnnotation& stored)
{
    QList<MarkupAnnotation> list = m_state.markupAnnotations();
    list[index] = stored;
    m_state.setMarkupAnnotations(list);
}

// Sets only the size that the kind uses, so selecting a label leaves the line width ready for the
// next shape.
void MarkupEditing::syncToolbarToSelection(const MarkupAnnotation& a)
{
    m_state.setMarkupColorHex(a.colorHex);
    if (a.kind != MarkupTool::text)
        m_state.setMarkupLineWidth(a.lineWidth);
    else
        m_state.setMarkupFontSize(a.fontSize);
}

// Tries the selected mark's handles, then its body, then all marks, and starts a new mark when
// nothing is hit. The selected mark thus keeps the press even where another lies over it.
std::optional<QUuid> MarkupEditing::press(QPointF raw, int clickCount)
{
    if (m_state.isSaving())
        return std::nullopt;
    const QPointF p = clamped(raw);
    const QList<MarkupAnnotation>& list = m_state.markupAnnotations();
    const double half = handleHitSize / 2;

    if (const std::optional<QUuid> selected = m_state.markupSelectedID()) {
        const qsizetype i = indexOf(*selected);
        if (i >= 0) {
            const MarkupAnnotation a = toViewport(list[i]);
            for (const QPointF& h : a.handlePositions()) {
                // A square around the handle, open at its far edges: with a hit size of 18, a
                // handle at x = 100 catches 91 up to but not including 109.
                if (p.x() >= h.x() - half && p.x() < h.x() + half && p.y() >= h.y() - half && p.y() < h.y() + half) {
                    m_dragID = a.id;
                    if (a.kind == MarkupTool::arrow) {
                        m_drag = Drag::movingArrowEndpoint;
                        m_isStart = h == a.startPoint;
                    } else {
                        const QRectF r = a.boundingRect();
                        m_drag = Drag::resizing;
                        // The corner opposite the grabbed one. For a box from (10, 20) to (110,
                        // 80), grabbing (110, 80) fixes (10, 20).
                        m_fixed = QPointF(h.x() == r.left() ? r.right() : r.left(),
                                          h.y() == r.top() ? r.bottom() : r.top());
                    }
                    return std::nullopt;
                }
            }
            if (a.bodyContains(p, hitTolerance)) {
                // The second click of a double click opens the label's field and starts no move.
                if (a.kind == MarkupTool::text && clickCount == 2)
                    return a.id;
                m_drag = Drag::moving;
                m_dragID = a.id;
                m_original = list[i];
                m_anchor = p;
                return std::nullopt;
            }
        }
    }

    // Runs from the end of the list, so where marks overlap the one added last is taken.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const MarkupAnnotation a = toViewport(list[i]);
        if (!a.bodyContains(p, hitTolerance))
            continue;
        m_state.setMarkupSelectedID(a.id);
        syncToolbarToSelection(a);
        if (a.kind == MarkupTool::text && clickCount == 2)
            return a.id;
        m_drag = Drag::moving;
        m_dragID = a.id;
        m_original = m_state.markupAnnotations()[i];
        m_anchor = p;
        return std::nullopt;
    }
    return startCreating(p);
}

std::optional<QUuid> MarkupEditing::pressToPlace(QPointF raw)
{
    if (m_state.isSaving())
        return std::nullopt;
    return startCreating(clamped(raw));
}

std::optional<QUuid> MarkupEditing::startCreating(QPointF p)
{
    // Dropped before anything is created, so a press on empty canvas also deselects.
    m_state.setMarkupSelectedID(std::nullopt);
    const MarkupTool tool = m_state.markupTool();
    if (tool == MarkupTool::text) {
        MarkupAnnotation t;
        t.id = QUuid::createUuid();
        t.kind = MarkupTool::text;
        t.startPoint = t.endPoint = p;
        t.colorHex = m_state.markupColorHex();
        t.lineWidth = m_state.markupLineWidth();
        t.fontSize = m_state.markupFontSize();
        QList<MarkupAnnotation> updated = m_state.markupAnnotations();
        updated << toStored(t);
        // A label enters the list at once, still without text, because the field edits it there.
        // If it is still blank at commitEditingText it is taken out again.
        m_state.setMarkupAnnotations(updated);
        m_state.setMarkupSelectedID(t.id);
        return t.id;
    }
    m_drag = Drag::creating;
    m_fixed = p;
    if (tool == MarkupTool::freehand) {
        MarkupAnnotation f;
        f.id = QUuid::createUuid();
        f.kind = MarkupTool::freehand;
        f.startPoint = f.endPoint = p;
        f.colorHex = m_state.markupColorHex();
        f.lineWidth = m_state.markupLineWidth();
        f.fontSize = 28;
        f.points = {p};
        // A stroke has a draft from the press on. Other shapes get theirs at the first drag, so a
        // plain click with them leaves nothing to release.
        m_draft = toStored(f);
    }
    return std::nullopt;
}

void MarkupEditing::drag(QPointF raw)
{
    const QPointF p = clamped(raw);
    switch (m_drag) {
    case Drag::none:
        return;
    case Drag::creating: {
        const MarkupTool tool = m_state.markupTool();
        if (tool == MarkupTool::freehand && m_draft) {
            MarkupAnnotation shown = toViewport(*m_draft);
            if (!shown.points.isEmpty()) {
                // Measured on screen, so the spacing is the same at any zoom. With a step of 1.5,
                // a move by (1, 1) is about 1.41 and is skipped; a move by (2, 0) is kept.
                const QPointF d = p - shown.points.last();
                if (std::hypot(d.x(), d.y()) < freehandStep)
                    return;
            }
            shown.points << p;
            m_draft = toStored(shown);
            return;
        }
        MarkupAnnotation a;
        // The shape is rebuilt at each step under a new id; the id of the last draft is the one
        // that reaches the list.
        a.id = QUuid::createUuid();
        a.kind = tool;
        a.startPoint = m_fixed;
        a.endPoint = p;
        a.colorHex = m_state.markupColorHex();
        a.lineWidth = m_state.markupLineWidth();
        a.fontSize = 28;
        m_draft = toStored(a);
        return;
    }
    case Drag::moving: {
        const qsizetype i = indexOf(m_dragID);
        if (i < 0)
            return;
        // Starts from the copy taken at the press, not from the last position, so rounding doesn't
        // add up. With the anchor at (50, 50) and the pointer at (70, 45) the shift is (20, -5),
        // however many steps led there.
        MarkupAnnotation moved = toViewport(m_original);
        const QPointF d = p - m_anchor;
        moved.startPoint += d;
        moved.endPoint += d;
        for (QPointF& q : moved.points)
            q += d;
        replace(i, toStored(moved));
        return;
    }
    case Drag::resizing:
    case Drag::movingArrowEndpoint: {
        const qsizetype i = indexOf(m_dragID);
        if (i < 0)
            return;
        MarkupAnnotation a = toViewport(m_state.markupAnnotations()[i]);
        if (m_drag == Drag::resizing) {
            // The fixed corner becomes the start whichever corner was grabbed. Once the pointer
            // crosses it, the start may lie right of or below the end.
            a.startPoint = m_fixed;
            a.endPoint = p;
        } else if (m_isStart) {
            a.startPoint = p;
        } else {
            a.endPoint = p;
        }
        replace(i, toStored(a));
        return;
    }
    }
}

void MarkupEditing::release()
{
    if (m_drag == Drag::creating && m_draft) {
        const MarkupAnnotation shown = toViewport(*m_draft);
        // The longer side on screen decides: 40 × 2 is kept, 5 × 5 is dropped as a slip of the
        // mouse.
        double extent = 0;
        if (shown.kind == MarkupTool::freehand) {
            // A stroke's start and end both stay at the press point, so its size has to come from
            // the box around its points.
            const QRectF r = shown.boundingRect();
            extent = std::max(r.width(), r.height());
        } else {
            extent = std::max(std::abs(shown.endPoint.x() - shown.startPoint.x()),
                              std::abs(shown.endPoint.y() - shown.startPoint.y()));
        }
        if (extent >= minShapeSize) {
            QList<MarkupAnnotation> list = m_state.markupAnnotations();
            list << *m_draft;
            m_state.setMarkupAnnotations(list);
            m_state.setMarkupSelectedID(m_draft->id);
            syncToolbarToSelection(*m_draft);
        }
    }
    m_drag = Drag::none;
    m_draft.reset();
}

void MarkupEditing::updateEditingText(const QString& text)
{
    const std::optional<QUuid> id = m_state.markupEditingID();
    const qsizetype i = id ? indexOf(*id) : -1;
    if (i < 0)
        return;
    MarkupAnnotation a = m_state.markupAnnotations()[i];
    QString oneLine = text;
    // The pair goes first, so that a Windows line break becomes one space and not two.
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    a.text = oneLine;
    replace(i, a);
}

void MarkupEditing::commitEditingText(const QString& text)
{
    const std::optional<QUuid> id = m_state.markupEditingID();
    if (!id)
        return;
    const qsizetype i = indexOf(*id);
    if (i >= 0) {
        // Needs the editing id, which is why that is cleared last. It replaces in place, so i
        // still points at the same label afterwards.
        updateEditingText(text);
        const QString trimmed = m_state.markupAnnotations()[i].text.trimmed();
        QList<MarkupAnnotation> list = m_state.markupAnnotations();
        if (!trimmed.isEmpty()) {
            list[i].text = trimmed;
            m_state.setMarkupAnnotations(list);
        } else {
            list.removeAt(i);
            m_state.setMarkupAnnotations(list);
            if (m_state.markupSelectedID() == id)
                m_state.setMarkupSelectedID(std::nullopt);
        }
    }
    m_state.setMarkupEditingID(std::nullopt);
}

void MarkupEditing::applyToolbarValues()
{
    // The label being edited comes first; if its id is no longer in the list, the selection is
    // used instead.
    std::optional<QUuid> id = m_state.markupEditingID();
    if (!id || indexOf(*id) < 0)
        id = m_state.markupSelectedID();
    const qsizetype i = id ? indexOf(*id) : -1;
    if (i < 0)
        return;
    MarkupAnnotation a = m_state.markupAnnotations()[i];
    bool changed = false;
    if (a.colorHex != m_state.markupColorHex()) {
        a.colorHex = m_state.markupColorHex();
        changed = true;
    }
    if (a.kind != MarkupTool::text && a.lineWidth != m_state.markupLineWidth()) {
        a.lineWidth = m_state.markupLineWidth();
        changed = true;
    }
    if (a.kind == MarkupTool::text && a.fontSize != m_state.markupFontSize()) {
        a.fontSize = m_state.markupFontSize();
        changed = true;
    }
    if (changed)
        replace(i, a);
}

QList<MarkupExporter::PixelAnnotation> MarkupEditing::pixelAnnotations(const QList<MarkupAnnotation>& stored,
                                                                      const EditCanvasMapping& mapping)
{
    // Without the file's size the decoded size stands in and points keep their values. With 1000 ×
    // 500 decoded and 4000 × 2000 in the file, (10, 20) becomes (40, 80). An empty side scales by
    // 1, which avoids a division by zero.
    const QSizeF decoded = mapping.decodedSize();
    const QSizeF file = mapping.originalPixelSize.value_or(decoded);
    const double sx = decoded.width() > 0 ? file.width() / decoded.width() : 1;
    const double sy = decoded.height() > 0 ? file.height() / decoded.height() : 1;
    const double perPoint = mapping.filePixelsPerPoint();
    auto scaled = [&](QPointF p) { return QPointF(p.x() * sx, p.y() * sy); };
    QList<MarkupExporter::PixelAnnotation> out;
    for (const MarkupAnnotation& a : stored) {
        MarkupExporter::PixelAnnotation p;
        p.kind = a.kind;
        p.startPoint = scaled(a.startPoint);
        p.endPoint = scaled(a.endPoint);
        p.colorHex = a.colorHex;
        // Widths are in screen points, so they take the zoom-dependent factor and not sx or sy: 3
        // points at 5 file pixels per point become 15.
        p.lineWidth = a.lineWidth * perPoint;
        p.text = a.text;
        p.fontSize = a.fontSize * perPoint;
        p.pixelsPerPoint = perPoint;
        for (const QPointF& q : a.points)
            p.points << scaled(q);
        out << p;
    }
    return out;
}
