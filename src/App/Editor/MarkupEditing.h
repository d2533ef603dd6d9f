#pragma once

#include "App/Editor/EditCanvasMapping.h"
#include "Editing/MarkupAnnotation.h"
#include "Editing/MarkupExporter.h"

#include <QList>
#include <QPointF>
#include <QUuid>

#include <optional>

class ImageCanvasState;

// Markup mode's mouse machine, free of any widget: creating, selecting,
// moving, resizing and re-pointing annotations, keeping the toolbar values
// and the selection in step, and committing typed text. Events come in
// viewport points (y down); annotations are kept with their points in
// decoded pixels, so they stay on the picture when the viewport changes,
// and their widths and text sizes in screen points, as the toolbar sets them.
class MarkupEditing {
public:
    static constexpr double handleHitSize = 18;
    static constexpr double hitTolerance = 6;
    static constexpr double minShapeSize = 6;
    static constexpr double freehandStep = 1.5;

    explicit MarkupEditing(ImageCanvasState& state);

    void setMapping(const EditCanvasMapping& mapping) { m_mapping = mapping; }
    const EditCanvasMapping& mapping() const { return m_mapping; }

    // An annotation as drawn on screen, and back.
    MarkupAnnotation toViewport(const MarkupAnnotation& stored) const;
    MarkupAnnotation toStored(const MarkupAnnotation& shown) const;

    // Each start of markup mode: no drag, no draft, no text being edited.
    void reset();
    // A press; returns the text annotation whose field should open.
    std::optional<QUuid> press(QPointF p, int clickCount);
    // A press that starts a new mark of the tool wherever it lands, over
    // marks already there too (Space places one where another stands).
    std::optional<QUuid> pressToPlace(QPointF p);
    void drag(QPointF p);
    void release();
    // The shape being drawn (stored coordinates), not yet in the list.
    const std::optional<MarkupAnnotation>& draft() const { return m_draft; }

    // The field's text, typed so far (untrimmed) and at its end: blank
    // removes the label; line breaks become spaces.
    void updateEditingText(const QString& text);
    void commitEditingText(const QString& text);

    // The toolbar's colour and size onto the annotation being edited, or
    // else the selected one; writes only what differs.
    void applyToolbarValues();

    // The annotations in the file's pixels: points scaled from decoded to
    // file pixels, widths and text sizes by file pixels per screen point.
    static QList<MarkupExporter::PixelAnnotation> pixelAnnotations(const QList<MarkupAnnotation>& stored,
                                                                   const EditCanvasMapping& mapping);

private:
    enum class Drag { none, creating, moving, resizing, movingArrowEndpoint };

    QPointF clamped(QPointF p) const;
    std::optional<QUuid> startCreating(QPointF p);
    qsizetype indexOf(const QUuid& id) const;
    void replace(qsizetype index, const MarkupAnnotation& stored);
    void syncToolbarToSelection(const MarkupAnnotation& annotation);

    ImageCanvasState& m_state;
    EditCanvasMapping m_mapping;
    Drag m_drag = Drag::none;
    QUuid m_dragID;
    MarkupAnnotation m_original;   // stored, as at the press
    QPointF m_anchor;              // viewport
    QPointF m_fixed;               // viewport: the corner that stays, or the press
    bool m_isStart = false;
    std::optional<MarkupAnnotation> m_draft;
};
