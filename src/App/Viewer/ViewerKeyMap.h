#pragma once

#include "App/Shell/KeyInput.h"
#include "App/Viewer/ZoomAction.h"

#include <QString>

#include <optional>

// What a key press in the viewer asks for.
enum class ViewerKeyCommand {
    none,
    // crop mode
    applyCrop,
    exitCropMode,         // isCropping false, then hasCropSelection false
    // adjust mode
    applyAdjustments,
    exitAdjustMode,
    // markup mode
    undoLastMarkup,
    applyMarkup,
    deleteSelectedMarkup,
    exitMarkupMode,
    // a video
    saveRotatedVideo,
    resetVideoTurns,      // applyTurns(0)
    togglePlayPause,
    // plain viewing
    closeViewer,
    showPreviousImage,
    showNextImage,
    jumpToFirst,
    jumpToLast,           // jumpTo(viewer items − 1)
    trashViewerImage,
    zoomIn,
    zoomOut,
    fit,
    actualSize,
    enterAdjustMode,
};

// The command, and whether the key is taken from the rest of the window
// (menus, the focused widget, the player's own keys). A consumed key with no
// command is swallowed without effect.
struct ViewerKeyDecision {
    ViewerKeyCommand command = ViewerKeyCommand::none;
    bool consumed = false;

    std::optional<ZoomAction> zoomAction() const;
    bool operator==(const ViewerKeyDecision&) const = default;
};

// What the decision depends on. Events of other windows, while a modal
// dialog is up or while a text field has the focus never reach the map.
struct ViewerKeyContext {
    bool isSlideshowRunning = false;
    bool isCropping = false;
    bool isAdjusting = false;
    bool isMarkingUp = false;
    bool isVideo = false;        // the shown record's format is a video extension
    bool isTrimming = false;     // the video's trim controls are open
    int quarterTurns = 0;        // the video's turned preview
    bool canAdjust = false;      // ViewerKeyMap::canAdjust
    bool ctrlActsAsCommand = false; // Meta counts as Ctrl
    bool isAutoRepeat = false;   // the key is held
};

namespace ViewerKeyMap {

// Edit modes take every key; a video settles its own keys first; plain
// viewing takes only the keys it knows. Ctrl stands for the other platform's
// Command key. A held Return, Enter, Escape, Backspace or Delete is still
// consumed but does nothing, so it never closes the viewer, applies an edit
// or trashes file after file.
ViewerKeyDecision decide(const KeyInput& input, const ViewerKeyContext& context);

// The shown file can enter adjust mode: its type can be written back and it
// is loaded.
bool canAdjust(const QString& path, bool isLoading, bool loadFailed);

} // namespace ViewerKeyMap
