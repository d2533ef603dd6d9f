#include "Views/Viewer/ImageViewerView.h"

#include "Views/Viewer/FailurePlaceholder.h"
#include "App/Browser/GridLayout.h"
#include "App/Editor/ViewerEditController.h"
#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "App/Viewer/ViewerTexts.h"
#include "App/Viewer/ViewerToolbarModel.h"
#include "Editing/AdjustmentExporter.h"
#include "Editing/AdjustmentPreviewer.h"
#include "Editing/CropExporter.h"
#include "Editing/EditSaveRunner.h"
#include "Editing/EditableFormats.h"
#include "Editing/ExportLog.h"
#include "Editing/MarkupExporter.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/Async.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"
#include "Views/Common/AlertPresenter.h"
#include "Views/Common/FocusLanding.h"
#include "Views/Common/FocusReturn.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/AdjustPanelView.h"
#include "Views/Viewer/CropBarView.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/MarkupOverlayView.h"
#include "Views/Viewer/MarkupToolbarView.h"
#include "Views/Viewer/SendButton.h"
#include "Views/Viewer/ShareButton.h"
#include "Views/Viewer/ShareServices.h"
#include "Views/Viewer/ThumbnailImageView.h"
#include "Views/Viewer/ViewerBackdrop.h"
#include "Views/Viewer/ViewerKeyFilter.h"
#include "Views/Viewer/ViewerToolbar.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

// The viewer's edit modes: crop, adjust and markup wired to the canvas,
// their overlays and bars, and the adjustment preview.

namespace {

// The part of `picture` a crop of `rect` (in `displaySize` coordinates)
// keeps, from the smallest level that still covers `box`: it stands in for
// the cropped file until the file is decoded again.
std::shared_ptr<const ViewerImage> croppedStandIn(const std::shared_ptr<const ViewerImage>& picture,
                                                  const QRectF& rect, QSizeF displaySize, QSize box)
{
    if (!picture || displaySize.isEmpty() || rect.isEmpty())
        return nullptr;
    // Whole pixels, as the saved file has them.
    const QSizeF document(std::max(1.0, std::round(rect.width() * picture->documentSize().width() / displaySize.width())),
                          std::max(1.0, std::round(rect.height() * picture->documentSize().height() / displaySize.height())));
    const QSizeF shown = box.isEmpty() ? document : document.scaled(QSizeF(box), Qt::KeepAspectRatio);
    const QList<QImage>& levels = picture->levels();
    for (qsizetype i = levels.size() - 1; i >= 0; --i) {
        const QImage& level = levels[i];
        const double sx = level.width() / displaySize.width(), sy = level.height() / displaySize.height();
        const QRect pixels
            = QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy).toAlignedRect() & level.rect();
        if (pixels.isEmpty())
            return nullptr;
        if (i == 0 || (pixels.width() + 1 >= std::min(shown.width(), document.width())
                       && pixels.height() + 1 >= std::min(shown.height(), document.height())))
            return ViewerImage::make(picture->key(), level.copy(pixels), std::nullopt, ViewerImageLoader::kSmallestLevel,
                                     {}, document);
    }
    return nullptr;
}

// `picture` with `annotations` (in the file's upright pixels, `file` its
// size) drawn on the smallest level that still covers `box`, as the exporter
// draws them on the file: it stands in for the annotated file until that is
// decoded again.
std::shared_ptr<const ViewerImage> annotatedStandIn(const std::shared_ptr<const ViewerImage>& picture,
                                                    const QList<MarkupExporter::PixelAnnotation>& annotations,
                                                    QSizeF file, QSize box)
{
    if (!picture || file.isEmpty() || picture->levels().isEmpty())
        return nullptr;
    const QSizeF document = picture->documentSize();
    const QSizeF shown = box.isEmpty() ? document : document.scaled(QSizeF(box), Qt::KeepAspectRatio);
    const QList<QImage>& levels = picture->levels();
    qsizetype chosen = 0;
    for (qsizetype i = levels.size() - 1; i > 0; --i) {
        if (levels[i].width() + 1 >= std::min(shown.width(), file.width())
            && levels[i].height() + 1 >= std::min(shown.height(), file.height())) {
            chosen = i;
            break;
        }
    }
    const QImage& level = levels[chosen];
    if (level.isNull())
        return nullptr;
    QImage drawn = level.convertToFormat(level.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
    // Pixel sizes, as the exporter's 96-dpi surface has them.
    drawn.setDotsPerMeterX(3780);
    drawn.setDotsPerMeterY(3780);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(drawn.width() / file.width(), drawn.height() / file.height());
        const double cap = 4.0 * std::max(file.width(), file.height());
        for (const MarkupExporter::PixelAnnotation& annotation : annotations)
            MarkupExporter::draw(painter, annotation, cap);
    }
    return ViewerImage::make(picture->key(), drawn, std::nullopt, ViewerImageLoader::kSmallestLevel, {}, document);
}

} // namespace

void ImageViewerView::showSavedInPlace(std::shared_ptr<const ViewerImage> standIn)
{
    // What the edit made stays on screen until the file's new picture is
    // decoded: the original never shows again in between.
    if (standIn && m_canvas->phase() == ImageCanvasView::Phase::picture)
        m_canvas->replacePicture(std::move(standIn));
    reloadShown();
    m_savedInPlace = m_canvasState.isSaving();
}

void ImageViewerView::buildEditModes()
{
    if (!m_services.editPrompts) {
        m_ownEditPrompts = std::make_unique<AlertPresenter>(this);
        m_services.editPrompts = m_ownEditPrompts.get();
    }
    ViewerEditController::Environment env;
    env.currentPath = [this]() -> std::optional<QString> {
        if (m_state.viewerImage())
            return m_state.viewerImage()->path;
        return m_record ? std::optional<QString>(m_record->path) : std::nullopt;
    };
    env.fit = [this] { m_canvas->applyZoom(ZoomAction::fit); };
    env.cropBuilt = m_services.editSaves != nullptr;
    env.adjustBuilt = m_services.editSaves != nullptr;
    env.markupBuilt = m_services.editSaves != nullptr;
    m_edits = new ViewerEditController(m_canvasState, m_state, m_services.settings, *m_services.editPrompts, env, this);
    // Before the modes' bars hear of the save: the keys leave a panel before
    // it switches its controls off, which would walk them through each one.
    connect(&m_canvasState, &ImageCanvasState::isSavingChanged, this, [this] {
        m_cropOverlay->setLocked(m_canvasState.isSaving());
        layoutLayers();
        if (m_canvasState.isSaving())
            handKeysForSave();
        else
            takeKeysBackAfterSave();
    });

    m_cropOverlay = new CropOverlayView(this);
    m_cropOverlay->hide();
    m_cropOverlay->mapping = [this] { return canvasMapping(); };
    QPointer<ImageCanvasState> canvasState(&m_canvasState);
    m_cropOverlay->onSelectionChanged = [canvasState](bool usable) {
        if (canvasState)
            canvasState->setHasCropSelection(usable);
    };
    connect(m_canvas, &ImageCanvasView::zoomChanged, m_cropOverlay, qOverload<>(&QWidget::update));

    m_cropBar = new CropBarView(m_canvasState, this);
    m_cropBar->hide();
    connect(m_cropBar, &CropBarView::cancelRequested, m_edits, &ViewerEditController::cancelCrop);
    connect(m_cropBar, &CropBarView::applyRequested, m_edits, &ViewerEditController::applyCrop);
    connect(m_toolbar, &ViewerToolbar::cropRequested, m_edits, &ViewerEditController::enterCropMode);

    m_markupOverlay = new MarkupOverlayView(m_canvasState, this);
    m_markupOverlay->hide();
    m_markupOverlay->mapping = [this] { return canvasMapping(); };
    connect(m_canvas, &ImageCanvasView::zoomChanged, m_markupOverlay, qOverload<>(&QWidget::update));
    m_markupBar = new MarkupToolbarView(m_canvasState, *m_edits, this);
    m_markupBar->hide();
    connect(m_toolbar, &ViewerToolbar::markupRequested, m_edits, &ViewerEditController::enterMarkupMode);
    m_canvasState.performMarkupExport = [this](EditSaveMode mode, ImageCanvasState::SaveCompletion done) {
        const EditCanvasMapping mapping = canvasMapping();
        if (!m_record || m_canvasState.markupAnnotations().isEmpty() || !m_services.editSaves
            || m_canvas->phase() != ImageCanvasView::Phase::picture || !mapping.isValid()
            || !mapping.originalPixelSize) {
            done(EditSaveResult::failure(Localization::text("没有标注内容")));
            return;
        }
        const QList<MarkupExporter::PixelAnnotation> annotations
            = MarkupEditing::pixelAnnotations(m_canvasState.markupAnnotations(), mapping);
        const QString source = m_record->path;
        const QSizeF file = *mapping.originalPixelSize;
        ExportLog* log = m_services.exportLog ? m_services.exportLog : &ExportLog::shared();
        QPointer<ImageViewerView> viewer(this);
        m_services.editSaves->run(
            [source, annotations, mode, log](const CancellationToken& token) {
                return MarkupExporter::exportImage(source, annotations, mode, token, *log);
            },
            [viewer, source, mode, done, annotations, file](const EditSaveResult& result) {
                if (viewer && mode == EditSaveMode::overwrite && result.outputPath && viewer->m_record
                    && viewer->m_record->path == source)
                    viewer->showSavedInPlace(
                        annotatedStandIn(viewer->m_canvas->picture(), annotations, file, viewer->fitBox()));
                done(result);
            });
    };

    m_previewer = std::make_unique<AdjustmentPreviewer>();
    m_adjustPanel = new AdjustPanelView(m_canvasState, *m_edits, this);
    m_adjustPanel->hide();
    connect(m_toolbar, &ViewerToolbar::adjustRequested, m_edits, &ViewerEditController::enterAdjustMode);
    // The rotation question never opens inside the click.
    connect(m_toolbar, &ViewerToolbar::rotateRequested, m_edits, &ViewerEditController::quickRotateRight,
            Qt::QueuedConnection);
    connect(&m_canvasState, &ImageCanvasState::adjustmentsChanged, this, &ImageViewerView::updateAdjustmentPreview);
    connect(m_canvas, &ImageCanvasView::zoomChanged, this, [this] {
        if (m_previewing && m_canvas->fittedPictureSize() != m_previewFitted)
            updateAdjustmentPreview();
    });
    m_canvasState.suggestEnhancement = [this] { return m_previewer->suggestEnhancement(); };
    m_canvasState.performAdjustmentExport = [this](EditSaveMode mode, ImageCanvasState::SaveCompletion done) {
        const ImageAdjustments adjustments = m_canvasState.adjustments();
        if (!m_record || adjustments.isIdentity() || !m_services.editSaves) {
            done(EditSaveResult::failure(Localization::text("没有需要保存的调整")));
            return;
        }
        const QString source = m_record->path;
        ExportLog* log = m_services.exportLog ? m_services.exportLog : &ExportLog::shared();
        QPointer<ImageViewerView> viewer(this);
        m_services.editSaves->run(
            [source, adjustments, mode, log](const CancellationToken& token) {
                return AdjustmentExporter::exportImage(source, adjustments, mode, token, *log);
            },
            [viewer, source, mode, done](const EditSaveResult& result) {
                if (viewer && mode == EditSaveMode::overwrite && result.outputPath && viewer->m_record
                    && viewer->m_record->path == source) {
                    // The adjusted picture as shown, fitted and upright.
                    const QImage adjusted = viewer->m_canvas->adjustedPicture();
                    viewer->showSavedInPlace(
                        adjusted.isNull() || !viewer->m_canvas->picture()
                            ? nullptr
                            : ViewerImage::make(viewer->m_canvas->picture()->key(), adjusted, std::nullopt,
                                                ViewerImageLoader::kSmallestLevel, {},
                                                viewer->m_canvas->pictureSize()));
                }
                done(result);
            });
    };

    m_canvasState.performCrop = [this](EditSaveMode mode, ImageCanvasState::SaveCompletion done) {
        const EditCanvasMapping mapping = m_cropOverlay->mapping();
        const std::optional<QRectF> selection = m_cropOverlay->decodedSelection();
        const std::optional<QRectF> rect = selection ? mapping.clippedToPicture(*selection) : std::nullopt;
        if (!rect || !m_record || !m_services.editSaves || m_canvas->phase() != ImageCanvasView::Phase::picture) {
            done(EditSaveResult::failure(Localization::text("没有有效的裁剪选区")));
            return;
        }
        const QString source = m_record->path;
        const QSizeF displaySize = mapping.decodedSize();
        ExportLog* log = m_services.exportLog ? m_services.exportLog : &ExportLog::shared();
        QPointer<ImageViewerView> viewer(this);
        m_services.editSaves->run(
            [source, rect = *rect, displaySize, mode, log](const CancellationToken& token) {
                return CropExporter::exportImage(source, rect, displaySize, mode, token, *log);
            },
            [viewer, source, mode, done, rect = *rect, displaySize](const EditSaveResult& result) {
                // The file under the shown path was replaced: show what was written.
                if (viewer && mode == EditSaveMode::overwrite && result.outputPath && viewer->m_record
                    && viewer->m_record->path == source)
                    viewer->showSavedInPlace(
                        croppedStandIn(viewer->m_canvas->picture(), rect, displaySize, viewer->fitBox()));
                done(result);
            });
    };

    for (auto changed : {&ImageCanvasState::isCroppingChanged, &ImageCanvasState::isAdjustingChanged,
                         &ImageCanvasState::isMarkingUpChanged})
        connect(&m_canvasState, changed, this, &ImageViewerView::syncEditing);
    // The bar's hint changes its width.
    connect(&m_canvasState, &ImageCanvasState::hasCropSelectionChanged, this, &ImageViewerView::layoutLayers);
}

void ImageViewerView::syncEditing()
{
    const bool editing = m_edits->isEditing();
    const bool opened = editing && !m_wasEditing;
    const bool closed = !editing && m_wasEditing;
    m_wasEditing = editing;
    if (opened) {
        QWidget* focus = QApplication::focusWidget();
        m_focusBeforeEdit = focus && focus->window() == window() ? focus : nullptr;
    }
    m_canvas->setInteractionLocked(editing);
    if (m_state.isEditingImage() != editing)
        m_state.setEditingImage(editing);
    const bool cropping = m_canvasState.isCropping();
    if (cropping && m_cropOverlay->isHidden())
        m_cropOverlay->reset();
    m_cropOverlay->setVisible(cropping);
    const bool markingUp = m_canvasState.isMarkingUp() && !cropping && !m_canvasState.isAdjusting();
    if (markingUp && m_markupOverlay->isHidden())
        m_markupOverlay->reset();
    m_markupOverlay->setVisible(markingUp);
    updateAdjustmentPreview();
    refreshLoadingChrome();
    if (!isVisible())
        return;
    if (opened || (editing && !isAncestorOf(QApplication::focusWidget())))
        focusModeHome();
    else if (closed)
        restoreFocusAfterEdit();
}

void ImageViewerView::focusModeHome()
{
    // The mode's first control: crop's rectangle and markup's layer (they
    // take the arrows and Space), adjust's first control in its panel; the
    // canvas, the viewer's key home, while none is shown.
    QWidget* first = m_cropOverlay->isVisible()     ? m_cropOverlay
                     : m_markupOverlay->isVisible() ? m_markupOverlay
                     : m_adjustPanel->isVisible()   ? FocusReturn::firstStop(m_adjustPanel)
                                                    : nullptr;
    (first ? first : m_canvas)->setFocus(Qt::OtherFocusReason);
}

void ImageViewerView::restoreFocusAfterEdit()
{
    // Back to what opened the mode (its toolbar button), else the canvas.
    QWidget* before = m_focusBeforeEdit;
    m_focusBeforeEdit = nullptr;
    m_focusBeforeSave.reset();
    if (before && before->window() == window() && before->isVisible() && before->isEnabled()
        && (before->focusPolicy() & Qt::TabFocus))
        before->setFocus(Qt::OtherFocusReason);
    else if (m_canvas->isVisible())
        m_canvas->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void ImageViewerView::handKeysForSave()
{
    // The save question gives the keys back to the mode as it closes, and
    // a save that works closes the mode soon after: a reader would hear the
    // crop area (or the mode's control) first, gone by the time it is read.
    // The keys go now where the closing puts them, the picture while the
    // mode's opener is hidden with the toolbar, and stay there.
    if (!m_edits->isEditing() || !isVisible())
        return;
    QWidget* before = m_focusBeforeEdit;
    QWidget* home = before && FocusLanding::canLand(before) ? before : m_canvas;
    if (!FocusLanding::canLand(home))
        return;
    m_focusBeforeSave = QPointer<QWidget>(before);
    m_focusBeforeEdit = home;
    // Heard only once the save has ended: a copy the folder lists before
    // the picture moves its place, and the place of before would be heard.
    if (home == m_canvas)
        FocusLanding::hold(m_canvas);
    FocusLanding::land(home);
}

void ImageViewerView::takeKeysBackAfterSave()
{
    // After the ending save's own steps (a failure's alert, the mode's close,
    // the copy listed).
    m_savedInPlace = false;
    QTimer::singleShot(0, this, [this] {
        if (m_canvasState.isSaving())
            return;
        if (m_focusBeforeSave) {
            const QPointer<QWidget> before = *m_focusBeforeSave;
            m_focusBeforeSave.reset();
            // The save failed and the mode stays: the keys go back into it.
            if (m_edits->isEditing()) {
                m_focusBeforeEdit = before;
                if (isVisible())
                    focusModeHome();
            }
        }
        // The picture's words count what the save listed before its focus is told.
        if (!isVideo())
            nameKeyHomes();
        FocusLanding::release(m_canvas);
    });
}

EditCanvasMapping ImageViewerView::canvasMapping() const
{
    const std::shared_ptr<const ViewerImage>& picture = m_canvas->picture();
    return EditCanvasMapping::of(m_canvas->zoom(), picture ? picture->originalPixelSize() : std::nullopt);
}

void ImageViewerView::tryConsumePendingViewerAction()
{
    const std::optional<AppState::ViewerEntryAction> action = m_state.pendingViewerAction();
    if (!action || !m_record)
        return;
    // Left for a record the viewer has not taken up yet: follow() tries again.
    if (m_state.viewerImage() && m_state.viewerImage()->path != m_record->path)
        return;
    // Without the edit modes (no save runner) an entry action is dropped at once.
    if (isVideo() || !m_services.editSaves) {
        m_state.clearPendingViewerAction();
        return;
    }
    if (m_canvasState.isLoading())
        return;
    m_state.clearPendingViewerAction();
    if (m_canvasState.isCropping())
        return;
    if (*action == AppState::ViewerEntryAction::Markup) {
        if (!m_canvasState.isAdjusting() && !m_canvasState.isMarkingUp())
            m_edits->enterMarkupMode();
        return;
    }
    if (m_canvasState.isMarkingUp())
        return;
    if (!m_canvasState.isAdjusting()) {
        if (!m_edits->canAdjustCurrentImage())
            return;
        m_edits->enterAdjustMode();
        if (!m_canvasState.isAdjusting())
            return;
    }
    ImageAdjustments a = m_canvasState.adjustments();
    if (*action == AppState::ViewerEntryAction::FlipHorizontal)
        a.flipHorizontal = !a.flipHorizontal;
    else
        a.flipVertical = !a.flipVertical;
    m_canvasState.setAdjustments(a);
}

bool ImageViewerView::isOpaqueFormat() const
{
    const QString ext = m_record ? QFileInfo(m_record->path).suffix().toLower() : QString();
    return ext != QLatin1String("png") && ext != QLatin1String("tif") && ext != QLatin1String("tiff");
}

void ImageViewerView::updateAdjustmentPreview()
{
    const bool adjusting = m_canvasState.isAdjusting() && m_canvas->phase() == ImageCanvasView::Phase::picture;
    if (!adjusting) {
        if (m_previewing) {
            m_previewing = false;
            m_previewer->clear();
            m_requestedColour.reset();
            m_previewColour = QImage();
            m_canvas->setAdjustmentPreview(std::nullopt);
        }
        return;
    }
    const ImageAdjustments& a = m_canvasState.adjustments();
    const QSize fitted = m_canvas->fittedPictureSize();
    if (!m_previewing || fitted != m_previewFitted) {
        // Reduced to the fitted picture's device pixels, so frames are copied,
        // not resampled; a canvas of another size (the panel came, the window
        // changed) renders anew for its own.
        m_previewing = true;
        m_previewFitted = fitted;
        m_previewer->setSource(m_canvas->picture()->levels(), fitted);
        m_requestedColour.reset();
    }
    const bool opaque = isOpaqueFormat();
    const ImageAdjustments colour = AdjustmentPreviewer::colourAndDetail(a);
    if (!m_requestedColour || !(*m_requestedColour == colour)) {
        m_requestedColour = colour;
        if (colour.isIdentity()) {
            m_previewer->request(colour, opaque, {}); // drops what runs
            m_previewColour = QImage();
        } else {
            QPointer<ImageViewerView> self(this);
            m_previewer->request(colour, opaque, [self, opaque](const QImage& image) {
                if (!self || !self->m_previewing)
                    return;
                self->m_previewColour = image;
                self->m_canvas->setAdjustmentPreview(
                    ImageCanvasView::AdjustmentPreview{image, self->m_canvasState.adjustments(), opaque});
            });
        }
    }
    // Turns, angle and flips show at once, over the last colour result.
    m_canvas->setAdjustmentPreview(ImageCanvasView::AdjustmentPreview{m_previewColour, a, opaque});
}
