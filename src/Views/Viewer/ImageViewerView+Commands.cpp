/*
 * Builds the viewer's context menu and carries out its key commands. Both are thin layers: the
 * work itself is done by the app state, the edit controller, the canvas or the video view. The
 * menu fixes which entries exist and which are greyed at the moment it is built, while the key
 * context is read from the live mode flags on each call. Nothing here keeps state of its own.
 */
#include "Views/Viewer/ImageViewerView.h"

#include "App/Editor/ViewerEditController.h"
#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "App/Viewer/VideoEdits.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "Editing/EditableFormats.h"
#include "Utilities/Localization.h"
#include "Views/Common/RevealNotice.h"
#include "Views/Viewer/ImageCanvasView.h"

#include <QMenu>

// ---- context menu ----

QMenu* ImageViewerView::makeContextMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, so a caller must not use the pointer after that. If it
    // is never opened, its parent, this view, still frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // With no record the caller gets an empty menu, not null.
    if (!m_record)
        return menu;
    // A copy, because the viewer may move to another file while the menu is open: entries that
    // take a path or record keep the one the menu was built for.
    const ImageRecord record = *m_record;
    AppState* s = &m_state;
    const MenuCommands::Features features = m_services.panes ? m_services.panes->features() : MenuCommands::Features{};
    const bool croppable = EditableFormats::supports(record.path);

    if (features.batchSheet)
        menu->addAction(Localization::text("转换 / 调整大小…"), this,
                        [s, path = record.path] { s->openBatchSheet({path}, false); });
    menu->addAction(Localization::text("在文件管理器中显示"), this, [this, s, path = record.path] {
        s->revealInFinder({path}, {}, RevealNotice::forWindowOf(this));
    });
    menu->addAction(Localization::text("拷贝"), this, [s, path = record.path] { s->copyToPasteboard({path}, {}); });
    menu->addAction(Localization::text("重命名…"), this, [s, path = record.path] { s->promptRename(path); });
    menu->addSeparator();
    // Without a save runner the entry is left out altogether; with one, a file that can't be
    // cropped still shows it, greyed.
    if (m_services.editSaves)
        menu->addAction(Localization::text("裁剪…"), m_edits, &ViewerEditController::enterCropMode)
            ->setEnabled(croppable && m_edits->canCropCurrentImage());
    if (features.watermarkEditor) {
        menu->addAction(Localization::text("添加水印…"), this, [s, record] { s->openWatermarkEditor(record); })
            ->setEnabled(croppable);
    }
    menu->addSeparator();
    if (s->canStartSlideshow())
        menu->addAction(Localization::text("从这张开始幻灯片放映"), this, [s] { s->startSlideshow(); });
    menu->addAction(Localization::text("设为桌面壁纸"), this, [s, record] { s->setDesktopWallpaper(record); });
    menu->addAction(Localization::text("打印…"), this, [s, record] { s->printImage(record); })->setEnabled(s->canPrint());
    menu->addSeparator();
    menu->addAction(Localization::text("移到废纸篓"), this, [s] { s->trashViewerImage(); });
    return menu;
}

// ---- keys ----

ViewerKeyContext ImageViewerView::keyContext() const
{
    // The video view and edit controller are asked even when a picture is shown, so both must
    // exist before the first call.
    ViewerKeyContext context;
    context.isCropping = m_canvasState.isCropping();
    context.isAdjusting = m_canvasState.isAdjusting();
    context.isMarkingUp = m_canvasState.isMarkingUp();
    context.isVideo = isVideo();
    context.isTrimming = m_video->isTrimming();
    context.quarterTurns = m_video->quarterTurns();
    context.isSlideshowRunning = m_state.isSlideshowRunning();
    context.canAdjust = m_edits->canAdjustCurrentImage();
    context.ctrlActsAsCommand = m_services.settings && m_services.settings->ctrlActsAsCommand();
    return context;
}

// Runs one command to its end. The switch has no default, so a compiler that checks enum switches
// can point out a new command without a case.
void ImageViewerView::perform(ViewerKeyCommand command)
{
    using C = ViewerKeyCommand;
    switch (command) {
    case C::closeViewer:
        m_state.setViewerImage(std::nullopt);
        return;
    case C::showPreviousImage:
        m_state.showPreviousImage();
        return;
    case C::showNextImage:
        m_state.showNextImage();
        return;
    case C::jumpToFirst:
        m_state.jumpTo(0);
        return;
    case C::jumpToLast:
        // Indexes start at zero: with 5 files the last is 4.
        m_state.jumpTo(int(m_state.viewerPosition().total) - 1);
        return;
    case C::trashViewerImage:
        m_state.trashViewerImage();
        return;
    case C::zoomIn:
    case C::zoomOut:
    case C::fit:
    case C::actualSize:
        // The action is dereferenced unchecked, so a command added to this group must map to a
        // zoom action. Videos ignore all four.
        if (!isVideo())
            m_canvas->applyZoom(*ViewerKeyDecision{command, true}.zoomAction());
        return;
    case C::applyCrop:
        m_edits->applyCrop();
        return;
    case C::exitCropMode:
        m_edits->cancelCrop();
        return;
    case C::enterAdjustMode:
        m_edits->enterAdjustMode();
        return;
    case C::applyAdjustments:
        m_edits->applyAdjustments();
        return;
    case C::undoLastMarkup:
        m_edits->undoLastMarkup();
        return;
    case C::applyMarkup:
        m_edits->applyMarkup();
        return;
    case C::deleteSelectedMarkup:
        m_edits->deleteSelectedMarkup();
        return;
    case C::exitMarkupMode:
        // Ignored during a save: a failed save returns the keys to the mode, which must still be
        // open.
        if (!m_canvasState.isSaving())
            m_edits->exitMarkupMode();
        return;
    case C::exitAdjustMode:
        if (!m_canvasState.isSaving())
            m_edits->exitAdjustMode();
        return;
    case C::saveRotatedVideo:
        m_videoEdits->saveRotatedVideo();
        return;
    case C::resetVideoTurns:
        m_video->applyTurns(0);
        return;
    case C::togglePlayPause:
        m_video->togglePlayPause();
        return;
    case C::none:
        return;
    }
}
