/*
 * Holds the state of one watermark editing session: the layers in drawing order, the selection,
 * the clipboard, the known logos and the drag or rubber band in progress. User actions change this
 * state through the methods here, which emit a signal only when something really changed, while
 * sizes and positions are worked out by WatermarkCanvasGeometry. A move or rubber band runs over
 * many calls and must be closed with endMove or endMarquee. Saving hands a snapshot of the layers
 * to the runner, and its result is handled even if the model has been destroyed meanwhile.
 */
#include "App/Editor/WatermarkEditorModel.h"

#include "App/State/AppState.h"
#include "App/Viewer/ViewerTexts.h"
#include "Editing/EditSaveRunner.h"
#include "Editing/FontResolver.h"
#include "Editing/WatermarkExporter.h"
#include "Utilities/Localization.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Both values are percent of the canvas, like the layer offsets they are used with.
constexpr double kNewLayerOffset = 35;
constexpr double kCopyStep = 5;

WatermarkLayer newLayer(WatermarkLayerKind kind)
{
    WatermarkLayer layer;
    layer.id = QUuid::createUuid();
    layer.kind = kind;
    layer.fontName = FontResolver::defaultTextFace(Localization::interfaceLanguage());
    layer.colorHex = QStringLiteral("#FFFFFF");
    // The canvas geometry reads the offsets as the box's top-left corner, so a new layer must
    // carry the matching anchor.
    layer.anchor = WatermarkAnchor::topLeft;
    layer.offsetXPercent = kNewLayerOffset;
    layer.offsetYPercent = kNewLayerOffset;
    layer.opacity = 100;
    layer.rotation = 0;
    return layer;
}

// NaN-aware sameness: an edit that writes the value already stored is no change.
bool same(const WatermarkLayer& a, const WatermarkLayer& b)
{
    // Plain equality would call two NaN values different, and an edit that changes nothing would
    // then signal a change each time.
    auto eq = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.id == b.id && a.kind == b.kind && a.imagePath == b.imagePath && a.text == b.text
           && a.fontName == b.fontName && a.colorHex == b.colorHex && a.anchor == b.anchor
           && eq(a.offsetXPercent, b.offsetXPercent) && eq(a.offsetYPercent, b.offsetYPercent)
           && eq(a.sizePercent, b.sizePercent) && eq(a.opacity, b.opacity) && eq(a.rotation, b.rotation);
}

} // namespace

// The default exporter calls WatermarkExporter directly. It is kept as a callable member, which
// save() copies into its job.
WatermarkEditorModel::WatermarkEditorModel(QString imagePath, QObject* parent)
    : QObject(parent)
    , m_imagePath(std::move(imagePath))
    , m_exporter([](const QString& source, const QList<WatermarkLayer>& layers, EditSaveMode mode,
                    const CancellationToken& token, ExportLog& log) {
        return WatermarkExporter::exportImage(source, layers, mode, token, log);
    })
{
}

WatermarkEditorModel::~WatermarkEditorModel() = default;

void WatermarkEditorModel::finishLoading(std::optional<QImage> picture)
{
    m_loading = false;
    // A missing picture and a null image both count as a failure, and the preview is then empty.
    // The signal comes last so that listeners see all three fields settled.
    m_loadFailed = !picture || picture->isNull();
    m_preview = m_loadFailed ? QImage() : std::move(*picture);
    Q_EMIT loadingChanged();
}

qsizetype WatermarkEditorModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].id == id)
            return i;
    }
    return -1;
}

const WatermarkLayer* WatermarkEditorModel::layer(const QUuid& id) const
{
    const qsizetype i = indexOf(id);
    // Points into the layer list, so the pointer holds only until that list is next changed.
    return i < 0 ? nullptr : &m_layers[i];
}

std::optional<qsizetype> WatermarkEditorModel::selectedIndex() const
{
    // Has a value only for a selection of exactly one layer that is still in the list.
    if (m_selection.size() != 1)
        return std::nullopt;
    const qsizetype i = indexOf(*m_selection.cbegin());
    if (i < 0)
        return std::nullopt;
    return i;
}

void WatermarkEditorModel::append(const QList<WatermarkLayer>& added)
{
    if (added.isEmpty())
        return;
    m_layers.append(added);
    // The layers are in the list before either signal goes out, so a listener to the selection
    // change can already look up the new ids. An empty addition returns earlier and keeps the
    // selection.
    Q_EMIT layersChanged();
    QSet<QUuid> ids;
    for (const WatermarkLayer& l : added)
        ids.insert(l.id);
    setSelection(ids);
}

QUuid WatermarkEditorModel::addText()
{
    WatermarkLayer layer = newLayer(WatermarkLayerKind::text);
    layer.text = Localization::text("水印文字");
    // Percent of the canvas height for text; the 20 used for logos is percent of the width.
    layer.sizePercent = 8;
    append({layer});
    return layer.id;
}

QUuid WatermarkEditorModel::addLogo(const QString& path)
{
    WatermarkLayer layer = newLayer(WatermarkLayerKind::image);
    layer.imagePath = path;
    layer.sizePercent = 20;
    // The logo's ratio is not set here. Until setLogo() supplies it for this path, the box is
    // sized as a square.
    append({layer});
    return layer.id;
}

void WatermarkEditorModel::updateLayer(const QUuid& id, const std::function<void(WatermarkLayer&)>& edit)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    // The edit runs on a copy, so it can be compared with the stored layer. The id is put back
    // afterwards because the selection and the drag origins refer to layers by it.
    WatermarkLayer changed = m_layers[i];
    edit(changed);
    changed.id = id;
    if (same(changed, m_layers[i]))
        return;
    m_layers[i] = changed;
    Q_EMIT layersChanged();
}

void WatermarkEditorModel::setSelection(const QSet<QUuid>& ids)
{
    if (ids == m_selection)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
}

void WatermarkEditorModel::clickLayer(const QUuid& id, bool extend)
{
    if (!extend) {
        setSelection({id});
        return;
    }
    QSet<QUuid> ids = m_selection;
    // remove() reports whether the id was there, which makes this a toggle: a selected layer
    // leaves the selection, another one joins it.
    if (!ids.remove(id))
        ids.insert(id);
    setSelection(ids);
}

WatermarkLayer WatermarkEditorModel::placedCopy(const WatermarkLayer& layer)
{
    WatermarkLayer copy = layer;
    copy.id = QUuid::createUuid();
    // Shifts the copy right and down so that it does not hide the original. An offset of 35
    // becomes 40, and 98 stops at 100.
    auto step = [](double v) { return std::min(std::max(v + kCopyStep, 0.0), 100.0); };
    copy.offsetXPercent = step(layer.offsetXPercent);
    copy.offsetYPercent = step(layer.offsetYPercent);
    return copy;
}

void WatermarkEditorModel::duplicateSelection()
{
    QList<WatermarkLayer> copies;
    // Walks the layers, not the unordered selection, so the copies keep their stacking order among
    // themselves. They go on top of the existing layers and become the new selection.
    for (const WatermarkLayer& l : m_layers) {
        if (m_selection.contains(l.id))
            copies << placedCopy(l);
    }
    append(copies);
}

void WatermarkEditorModel::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    const qsizetype before = m_layers.size();
    // The selection must stay as it is until the layers and the drag origins have been filtered by
    // it. It is cleared below, before layersChanged, so neither signal shows a selection of
    // removed layers.
    m_layers.removeIf([this](const WatermarkLayer& l) { return m_selection.contains(l.id); });
    const bool removed = m_layers.size() != before;
    // Origins of a move in progress name layers that may be gone now.
    for (auto it = m_dragOrigins.begin(); it != m_dragOrigins.end();)
        it = m_selection.contains(it.key()) ? m_dragOrigins.erase(it) : std::next(it);
    setSelection({});
    if (removed)
        Q_EMIT layersChanged();
}

void WatermarkEditorModel::copySelection()
{
    QList<WatermarkLayer> picked;
    for (const WatermarkLayer& l : m_layers) {
        if (m_selection.contains(l.id))
            picked << l;
    }
    // Copying with nothing selected keeps the earlier clipboard.
    if (!picked.isEmpty())
        m_clipboard = picked;
}

QStringList WatermarkEditorModel::pasteClipboard()
{
    // Copies are placed from the clipboard's own offsets, which do not advance: layers copied at
    // 35 land at 40 on each paste. The return value lists, without repeats, the logo files whose
    // ratio is not known yet, so the caller can read them and call setLogo().
    QList<WatermarkLayer> copies;
    QStringList unread;
    for (const WatermarkLayer& l : std::as_const(m_clipboard)) {
        copies << placedCopy(l);
        if (l.kind == WatermarkLayerKind::image && !m_logoAspects.contains(l.imagePath)
            && !unread.contains(l.imagePath))
            unread << l.imagePath;
    }
    append(copies);
    return unread;
}

void WatermarkEditorModel::setLogo(const QString& path, double aspect, std::optional<QImage> preview)
{
    // An unusable ratio is stored as 1. The entry still marks the path as known, so a later paste
    // no longer reports it.
    const double ratio = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0;
    m_logoAspects.insert(path, ratio);
    // Without a usable preview any older image for this path is dropped, so a stale picture is not
    // kept beside the new ratio.
    if (preview && !preview->isNull())
        m_logoImages.insert(path, *preview);
    else
        m_logoImages.remove(path);
    Q_EMIT logosChanged();
}

QSizeF WatermarkEditorModel::layerSize(const WatermarkLayer& layer, QSizeF canvas)
{
    // Measuring may add to the text size cache, so this method changes the model's cache though
    // not its layers.
    return WatermarkCanvasGeometry::layerSize(layer, canvas, m_textSizes, m_logoAspects);
}

std::optional<WatermarkCanvasGeometry::Hit> WatermarkEditorModel::hitTest(QPointF point, QSizeF canvas)
{
    return WatermarkCanvasGeometry::hitTest(m_layers, m_selection, point, canvas,
                                            [&](const WatermarkLayer& l) { return layerSize(l, canvas); });
}

// The translation is the whole distance since the drag began, not the step since the last call,
// because it is added to the stored origins. From 35 on a canvas 1000 wide, calls with 50 and then
// 80 points give 40 and then 43.
void WatermarkEditorModel::moveLayers(const QUuid& id, QPointF translation, QSizeF canvas)
{
    if (!(canvas.width() > 0) || !(canvas.height() > 0))
        return;
    // Empty origins mean that a new drag starts. Dragging an unselected layer selects it alone;
    // dragging a selected one takes the whole selection along.
    if (m_dragOrigins.isEmpty()) {
        if (!m_selection.contains(id))
            setSelection({id});
        for (const WatermarkLayer& l : std::as_const(m_layers)) {
            if (m_selection.contains(l.id))
                m_dragOrigins.insert(l.id, QPointF(l.offsetXPercent, l.offsetYPercent));
        }
    }
    bool changed = false;
    for (auto it = m_dragOrigins.cbegin(); it != m_dragOrigins.cend(); ++it) {
        const qsizetype i = indexOf(it.key());
        // The layer may have left the list since the drag began.
        if (i < 0)
            continue;
        // Each layer is limited to 0…100 on its own. Layers stopped at an edge lose their spacing
        // for the moment, but regain it when the pointer returns, since the origins are untouched.
        const QPointF moved = WatermarkCanvasGeometry::movedOffsets(it.value(), translation, canvas);
        WatermarkLayer& l = m_layers[i];
        if (l.offsetXPercent != moved.x() || l.offsetYPercent != moved.y()) {
            l.offsetXPercent = moved.x();
            l.offsetYPercent = moved.y();
            changed = true;
        }
    }
    if (changed)
        Q_EMIT layersChanged();
}

void WatermarkEditorModel::endMove()
{
    // Needed after every move: with origins left over, the next drag would move the old layers
    // from their old positions.
    m_dragOrigins.clear();
}

void WatermarkEditorModel::resizeLayer(const QUuid& id, QPointF pointer, QSizeF canvas)
{
    setSelection({id});
    // Looked up after setSelection(), whose signal may run code that changes the list.
    const WatermarkLayer* l = layer(id);
    if (!l)
        return;
    // The current box serves as the scale for the new percentage, so it must be measured from the
    // layer before the edit. An empty canvas gives no size and leaves the layer alone.
    const std::optional<double> size
        = WatermarkCanvasGeometry::resizedSizePercent(*l, layerSize(*l, canvas), pointer, canvas);
    if (size)
        updateLayer(id, [&](WatermarkLayer& edited) { edited.sizePercent = *size; });
}

void WatermarkEditorModel::rotateLayer(const QUuid& id, QPointF pointer, QSizeF canvas)
{
    setSelection({id});
    const WatermarkLayer* l = layer(id);
    if (!l)
        return;
    // The angle follows from the pointer's position about the box centre, not from the previous
    // angle, so repeated calls do not add up.
    const double degrees = WatermarkCanvasGeometry::rotationToward(*l, layerSize(*l, canvas), pointer, canvas);
    updateLayer(id, [&](WatermarkLayer& edited) { edited.rotation = degrees; });
}

void WatermarkEditorModel::updateMarquee(QPointF start, QPointF current)
{
    // The first call fixes the starting corner; a start passed later in the same drag is ignored.
    if (!m_marqueeStart)
        m_marqueeStart = start;
    // The current point is unset at first, so the first call always signals, even if the pointer
    // has not moved.
    if (m_marqueeCurrent == current)
        return;
    m_marqueeCurrent = current;
    Q_EMIT marqueeChanged();
}

void WatermarkEditorModel::endMarquee(QPointF end, bool extend, QSizeF canvas)
{
    // The start is copied out first because the band is cleared before the signal, so that
    // listeners asking marquee() find none.
    const std::optional<QPointF> start = m_marqueeStart;
    const bool shown = m_marqueeStart && m_marqueeCurrent;
    m_marqueeStart.reset();
    m_marqueeCurrent.reset();
    if (shown)
        Q_EMIT marqueeChanged();
    if (!start)
        return;
    const QRectF band = WatermarkCanvasGeometry::marqueeRect(*start, end);
    // A band of 2 points or less both ways counts as no selection gesture and leaves the selection
    // as it was.
    if (!WatermarkCanvasGeometry::marqueeCounts(band))
        return;
    const QList<QUuid> hits = WatermarkCanvasGeometry::marqueeHits(
        m_layers, band, canvas, [&](const WatermarkLayer& l) { return layerSize(l, canvas); });
    // When extending, hits are added and none are toggled off. Otherwise a band that meets no
    // layer clears the selection.
    QSet<QUuid> ids = extend ? m_selection : QSet<QUuid>();
    for (const QUuid& id : hits)
        ids.insert(id);
    setSelection(ids);
}

std::optional<QRectF> WatermarkEditorModel::marquee() const
{
    if (!m_marqueeStart || !m_marqueeCurrent)
        return std::nullopt;
    return WatermarkCanvasGeometry::marqueeRect(*m_marqueeStart, *m_marqueeCurrent);
}

WatermarkEditorModel::KeyCommand WatermarkEditorModel::decide(const KeyInput& key, bool textFocused)
{
    // While a text field has the focus, the keys belong to it: Backspace must edit the text, not
    // delete the layer.
    if (textFocused)
        return KeyCommand::none;
    if (key.modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        if (key.key == Qt::Key_C)
            return KeyCommand::copy;
        if (key.key == Qt::Key_V)
            return KeyCommand::paste;
    }
    // Also reached with Ctrl or Meta held, since only C and V return from the branch above.
    if (key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete)
        // A held key deletes once.
        return key.isAutoRepeat ? KeyCommand::swallow : KeyCommand::deleteSelection;
    return KeyCommand::none;
}

QStringList WatermarkEditorModel::perform(KeyCommand command)
{
    switch (command) {
    case KeyCommand::copy: copySelection(); break;
    // Only pasting can return paths, namely the logo files still to be read.
    case KeyCommand::paste: return pasteClipboard();
    case KeyCommand::deleteSelection: deleteSelection(); break;
    case KeyCommand::none:
    case KeyCommand::swallow: break;
    }
    return {};
}

std::optional<WatermarkEditorModel::Nudge> WatermarkEditorModel::nudgeFor(const KeyInput& key)
{
    if (key.modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return std::nullopt;
    const bool large = key.modifiers & Qt::ShiftModifier;
    // Steps are percentage points, not pixels: Shift with the left arrow gives a dx of -10, while
    // the size changes by 5 with Shift.
    const double step = large ? 10 : 1;
    const double sizeStep = large ? 5 : 1;
    switch (key.key) {
    case Qt::Key_Left: return Nudge{-step, 0, 0};
    case Qt::Key_Right: return Nudge{step, 0, 0};
    case Qt::Key_Up: return Nudge{0, -step, 0};
    case Qt::Key_Down: return Nudge{0, step, 0};
    // Plus and Underscore are accepted beside Equal and Minus because Shift turns one into the
    // other on common keyboards.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return Nudge{0, 0, sizeStep};
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return Nudge{0, 0, -sizeStep};
    default: return std::nullopt;
    }
}

void WatermarkEditorModel::nudgeSelection(const Nudge& nudge)
{
    bool changed = false;
    for (WatermarkLayer& layer : m_layers) {
        if (!m_selection.contains(layer.id))
            continue;
        // Layers are changed in place, so the earlier state is kept to tell whether anything
        // moved. A layer already at its limit causes no signal.
        const WatermarkLayer before = layer;
        layer.offsetXPercent = std::clamp(layer.offsetXPercent + nudge.dx, 0.0, 100.0);
        layer.offsetYPercent = std::clamp(layer.offsetYPercent + nudge.dy, 0.0, 100.0);
        // The side panel's ranges: text 1…50 % of the height, logos 2…100 % of the width.
        const bool text = layer.kind == WatermarkLayerKind::text;
        // The limits apply even when only the position is nudged: a text layer stored at 60 %
        // drops to 50 % on an arrow key.
        layer.sizePercent = std::clamp(layer.sizePercent + nudge.size, text ? 1.0 : 2.0, text ? 50.0 : 100.0);
        changed = changed || !same(layer, before);
    }
    if (changed)
        Q_EMIT layersChanged();
}

void WatermarkEditorModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

bool WatermarkEditorModel::save(EditSaveMode mode, EditSaveRunner& runner, AppState& state, ExportLog& log)
{
    if (!canSave())
        return false;
    // Set before the job is handed over, so that the result handler, whenever it runs, is what
    // clears it.
    setSaving(true);
    // The save works on the layers as they are now; later edits are not part of it.
    const QList<WatermarkLayer> layers = m_layers;
    const QString source = m_imagePath;
    // The job keeps only a pointer, so the log must live until the job has ended.
    ExportLog* exportLog = &log;
    // Becomes null when the model is destroyed. The handler can then skip the model's signals and
    // still finish the work on the application state.
    QPointer<WatermarkEditorModel> self(this);
    // The state and the runner outlive every editor window.
    AppState* app = &state;
    // The job takes copies of the exporter, the path and the layers and never touches the model,
    // which may be gone before it ends.
    runner.run(
        [exporter = m_exporter, source, layers, mode, exportLog](const CancellationToken& token) {
            return exporter(source, layers, mode, token, *exportLog);
        },
        [self, app, mode](const EditSaveResult& result) {
            if (self)
                self->setSaving(false);
            // A failed save registers no undo step, shows no status and reloads nothing. The
            // message reaches listeners only if the model still exists.
            if (result.errorMessage) {
                if (self)
                    Q_EMIT self->saveFailed(*result.errorMessage);
                return;
            }
            if (result.outputPath) {
                // The undo step is registered first because the status text depends on whether
                // that succeeded.
                const bool undoable = app->registerEditSaveUndo(*result.outputPath, result.trashedOriginalPath,
                                                                Localization::text("添加水印"));
                app->showStatus(ViewerTexts::saveStatusText(mode == EditSaveMode::copy,
                                                            QFileInfo(*result.outputPath).fileName(), undoable));
            }
            // Runs after each save without an error, even one that reports no output path.
            app->reload();
            // Checked again because the calls on the application state may have led to the model
            // being destroyed.
            if (self)
                Q_EMIT self->saveFinished();
        });
    return true;
}
