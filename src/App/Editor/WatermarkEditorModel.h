#pragma once

#include "App/Editor/WatermarkCanvasGeometry.h"
#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Models/WatermarkSettings.h"
#include "Utilities/Cancellation.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class EditSaveRunner;
class ExportLog;

// What one watermark editor window edits: the image's working copy, the
// layers in drawing order, the selection, the logo caches, the window's own
// layer clipboard and the state of a drag on the canvas. Every edit names its
// layer by id, so an edit for a layer that is gone is dropped. Signals fire
// only on a real change. Main thread only.
class WatermarkEditorModel : public QObject {
    Q_OBJECT
public:
    enum class KeyCommand { none, copy, paste, deleteSelection, swallow };
    struct KeyInput {
        int key = 0;                          // Qt::Key
        Qt::KeyboardModifiers modifiers;
        bool isAutoRepeat = false;
    };

    explicit WatermarkEditorModel(QString imagePath, QObject* parent = nullptr);
    ~WatermarkEditorModel() override;

    const QString& imagePath() const { return m_imagePath; }

    // ---- the image ----
    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    const QImage& preview() const { return m_preview; }
    // The decode's answer: the picture, or none when it failed.
    void finishLoading(std::optional<QImage> picture);

    // ---- layers and selection ----
    const QList<WatermarkLayer>& layers() const { return m_layers; }
    const WatermarkLayer* layer(const QUuid& id) const;
    const QSet<QUuid>& selection() const { return m_selection; }
    // The one selected layer's position in the list, when exactly one
    // existing layer is selected.
    std::optional<qsizetype> selectedIndex() const;

    // The editor's new layers: anchored top-left at 35 % / 35 %, made the
    // only selection. Return the new layer's id.
    QUuid addText();
    QUuid addLogo(const QString& path);

    // Changes one layer in place; nothing when the id is gone or the edit
    // changes nothing.
    void updateLayer(const QUuid& id, const std::function<void(WatermarkLayer&)>& edit);
    void setSelection(const QSet<QUuid>& ids);
    // A click on a layer: with `extend` (Shift or Ctrl) toggles it, else it
    // becomes the only selection.
    void clickLayer(const QUuid& id, bool extend);

    void duplicateSelection();
    void deleteSelection();
    void copySelection();
    // Appends copies of the clipboard and selects them; returns the logo
    // paths whose ratio and preview are not known yet (to be read).
    QStringList pasteClipboard();
    const QList<WatermarkLayer>& clipboard() const { return m_clipboard; }

    // ---- logos ----
    const QHash<QString, double>& logoAspects() const { return m_logoAspects; }
    const QHash<QString, QImage>& logoImages() const { return m_logoImages; }
    QImage logoImage(const QString& path) const { return m_logoImages.value(path); }
    // What a read of the logo at `path` found: its height ÷ width (1 when
    // unknown) and its preview (none removes the entry).
    void setLogo(const QString& path, double aspect, std::optional<QImage> preview);

    // ---- canvas ----
    QSizeF layerSize(const WatermarkLayer& layer, QSizeF canvas);
    const TextLayerSizeCache& textSizeCache() const { return m_textSizes; }
    std::optional<WatermarkCanvasGeometry::Hit> hitTest(QPointF point, QSizeF canvas);

    // One change of a move drag on `id` with the pointer `translation` from
    // where it began. The first change of a drag selects `id` alone unless
    // it is selected and notes where every selected layer started.
    void moveLayers(const QUuid& id, QPointF translation, QSizeF canvas);
    void endMove();
    bool isMoving() const { return !m_dragOrigins.isEmpty(); }
    void resizeLayer(const QUuid& id, QPointF pointer, QSizeF canvas);
    void rotateLayer(const QUuid& id, QPointF pointer, QSizeF canvas);

    // The rubber band from `start` to `current`; ending it selects the hits
    // (added to the selection with `extend`) when it is more than 2 × 2.
    void updateMarquee(QPointF start, QPointF current);
    void endMarquee(QPointF end, bool extend, QSizeF canvas);
    std::optional<QRectF> marquee() const;

    // ---- keys ----
    // The editor's key map, for a key that reaches the active editor window;
    // nothing while a text field has the focus.
    static KeyCommand decide(const KeyInput& key, bool textFocused);
    // Carries out what `decide` gave; paste returns the logo paths to read.
    QStringList perform(KeyCommand command);

    // The canvas's keys for placing layers without a mouse: arrows move the
    // selected layers by 1 % of the picture (Shift: 10 %), "+" and "-"
    // make them larger or smaller by 1 (Shift: 5). Nothing for other keys.
    struct Nudge {
        double dx = 0;   // percent of the picture's width
        double dy = 0;   // percent of its height
        double size = 0; // of sizePercent
    };
    static std::optional<Nudge> nudgeFor(const KeyInput& key);
    // Margins stay within 0…100, sizes within their slider's range.
    void nudgeSelection(const Nudge& nudge);

    // ---- saving ----
    bool isSaving() const { return m_saving; }
    bool canSave() const { return !m_layers.isEmpty() && !m_saving; }
    // Saves a copy of the layers through `runner`. The undo step
    // ("添加水印"), the status line and the reload reach `state` even when
    // this model is gone by then; `saveFailed` and `saveFinished` only while
    // it lives. False when nothing was started.
    bool save(EditSaveMode mode, EditSaveRunner& runner, AppState& state, ExportLog& log);

    // What the save runs off the main thread; tests may replace it.
    using Exporter = std::function<EditSaveResult(const QString& source, const QList<WatermarkLayer>& layers,
                                                  EditSaveMode mode, const CancellationToken& token, ExportLog& log)>;
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }

    // A copy of `layer` with a new id, 5 % further right and down, within 0…100.
    static WatermarkLayer placedCopy(const WatermarkLayer& layer);

Q_SIGNALS:
    void loadingChanged();
    void layersChanged();
    void selectionChanged();
    void logosChanged();
    void marqueeChanged();
    void savingChanged();
    void saveFailed(const QString& message);
    // A save ended with its result registered: the window closes.
    void saveFinished();

private:
    qsizetype indexOf(const QUuid& id) const;
    void append(const QList<WatermarkLayer>& added);
    void setSaving(bool saving);

    QString m_imagePath;
    bool m_loading = true;
    bool m_loadFailed = false;
    QImage m_preview;
    QList<WatermarkLayer> m_layers;
    QSet<QUuid> m_selection;
    QHash<QString, double> m_logoAspects;
    QHash<QString, QImage> m_logoImages;
    QList<WatermarkLayer> m_clipboard;
    QHash<QUuid, QPointF> m_dragOrigins;
    std::optional<QPointF> m_marqueeStart;
    std::optional<QPointF> m_marqueeCurrent;
    TextLayerSizeCache m_textSizes;
    bool m_saving = false;
    Exporter m_exporter;
};
