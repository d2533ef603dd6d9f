/*
 * Holds the viewer's loading, cropping, adjusting and markup state and announces each real change.
 * The setters all go through assign, which compares, stores and then emits that field's own
 * signal, so views can write back what they were just told without causing a loop. The setters do
 * not touch one another's fields; only resetMarkupSettings calls several of them.
 */
#include "App/Viewer/ImageCanvasState.h"

#include <cmath>

namespace {

// The fallback for types without an overload below; a plain double or an ImageAdjustments prefers
// its own non-template overload.
template <typename T>
bool same(const T& a, const T& b)
{
    return a == b;
}

// NaN never equals itself: a view writing a NaN back would notify forever.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Compares field by field so that NaN in a double counts as unchanged. A field added to
// ImageAdjustments has to be added here as well, or a change to it alone would be neither stored
// nor announced.
bool same(const ImageAdjustments& a, const ImageAdjustments& b)
{
    return a.rotationQuarterTurns == b.rotationQuarterTurns && same(a.rotationDegrees, b.rotationDegrees) &&
           a.rotationCanvasMode == b.rotationCanvasMode && a.flipHorizontal == b.flipHorizontal &&
           a.flipVertical == b.flipVertical && same(a.brightness, b.brightness) && same(a.contrast, b.contrast) &&
           same(a.saturation, b.saturation) && same(a.hueDegrees, b.hueDegrees) && same(a.redBalance, b.redBalance) &&
           same(a.greenBalance, b.greenBalance) && same(a.blueBalance, b.blueBalance) && same(a.gamma, b.gamma) &&
           same(a.sharpen, b.sharpen) && same(a.blur, b.blur);
}

// The overloads of same must stand above this template: a call with doubles finds only those
// already declared, and would otherwise fall back to the plain comparison. The field is stored
// before the signal, so a slot reads the new value, and one that sets the same value again stops
// at the check.
template <typename T>
void assign(ImageCanvasState* state, T& field, const T& value, void (ImageCanvasState::*changed)())
{
    if (same(field, value))
        return;
    field = value;
    Q_EMIT(state->*changed)();
}

} // namespace

ImageCanvasState::ImageCanvasState(QObject* parent)
    : QObject(parent)
{
}

void ImageCanvasState::setLoading(bool value)
{
    assign(this, m_isLoading, value, &ImageCanvasState::isLoadingChanged);
}

void ImageCanvasState::setLoadFailed(bool value)
{
    assign(this, m_loadFailed, value, &ImageCanvasState::loadFailedChanged);
}

void ImageCanvasState::setCropping(bool value)
{
    assign(this, m_isCropping, value, &ImageCanvasState::isCroppingChanged);
}

void ImageCanvasState::setSaving(bool value)
{
    assign(this, m_isSaving, value, &ImageCanvasState::isSavingChanged);
}

void ImageCanvasState::setHasCropSelection(bool value)
{
    assign(this, m_hasCropSelection, value, &ImageCanvasState::hasCropSelectionChanged);
}

void ImageCanvasState::setAdjusting(bool value)
{
    assign(this, m_isAdjusting, value, &ImageCanvasState::isAdjustingChanged);
}

// One signal covers the whole struct, whichever of its fields differs.
void ImageCanvasState::setAdjustments(const ImageAdjustments& value)
{
    assign(this, m_adjustments, value, &ImageCanvasState::adjustmentsChanged);
}

void ImageCanvasState::setMarkingUp(bool value)
{
    assign(this, m_isMarkingUp, value, &ImageCanvasState::isMarkingUpChanged);
}

// Leaves the selected and editing IDs as they are.
void ImageCanvasState::setMarkupAnnotations(const QList<MarkupAnnotation>& value)
{
    assign(this, m_markupAnnotations, value, &ImageCanvasState::markupAnnotationsChanged);
}

// Two empty optionals compare equal, so clearing an absent selection emits nothing.
void ImageCanvasState::setMarkupSelectedID(const std::optional<QUuid>& value)
{
    assign(this, m_markupSelectedID, value, &ImageCanvasState::markupSelectedIDChanged);
}

void ImageCanvasState::setMarkupEditingID(const std::optional<QUuid>& value)
{
    assign(this, m_markupEditingID, value, &ImageCanvasState::markupEditingIDChanged);
}

void ImageCanvasState::setMarkupTool(MarkupTool value)
{
    assign(this, m_markupTool, value, &ImageCanvasState::markupToolChanged);
}

void ImageCanvasState::setMarkupColorHex(const QString& value)
{
    assign(this, m_markupColorHex, value, &ImageCanvasState::markupColorHexChanged);
}

void ImageCanvasState::setMarkupLineWidth(double value)
{
    assign(this, m_markupLineWidth, value, &ImageCanvasState::markupLineWidthChanged);
}

void ImageCanvasState::setMarkupFontSize(double value)
{
    assign(this, m_markupFontSize, value, &ImageCanvasState::markupFontSizeChanged);
}

// Goes through the setters, so only settings that differ from their default emit. The signals come
// one by one: a slot on markupToolChanged can still read the old colour, width and font size.
// Annotations and both IDs are not reset here.
void ImageCanvasState::resetMarkupSettings()
{
    setMarkupTool(defaultMarkupTool);
    setMarkupColorHex(defaultMarkupColorHex);
    setMarkupLineWidth(defaultMarkupLineWidth);
    setMarkupFontSize(defaultMarkupFontSize);
}
