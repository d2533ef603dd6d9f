/*
 * Turns one key press and the viewer's state into a command and a flag that says whether the press
 * is consumed. decide asks decideOnce, which tries the slideshow, the keys that are never taken,
 * the edit modes, the menus' keys, the video's keys and then the general table. The first of these
 * to answer settles the key, so moving a check changes which keys the later ones see. Nothing is
 * remembered between presses: everything comes from the arguments.
 */
#include "App/Viewer/ViewerKeyMap.h"

#include "App/Shell/KeyRouting.h"
#include "Editing/EditableFormats.h"

// Set for the four zoom commands and absent for the rest, so a caller can test the result instead
// of listing the commands.
std::optional<ZoomAction> ViewerKeyDecision::zoomAction() const
{
    switch (command) {
    case ViewerKeyCommand::zoomIn: return ZoomAction::zoomIn;
    case ViewerKeyCommand::zoomOut: return ZoomAction::zoomOut;
    case ViewerKeyCommand::fit: return ZoomAction::fit;
    case ViewerKeyCommand::actualSize: return ZoomAction::actualSize;
    default: return std::nullopt;
    }
}

namespace ViewerKeyMap {

namespace {

using C = ViewerKeyCommand;

constexpr ViewerKeyDecision passOn{C::none, false};
constexpr ViewerKeyDecision swallow{C::none, true};

constexpr ViewerKeyDecision take(C command)
{
    return {command, true};
}

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isZoomCharacter(int key)
{
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
    case Qt::Key_0:
    case Qt::Key_1:
        return true;
    default:
        return false;
    }
}

// Any other key is swallowed, not passed on: an arrow or Delete pressed while cropping must not
// reach the general table, where it would change or trash the shown image.
ViewerKeyDecision crop(int key)
{
    if (isReturn(key))
        return take(C::applyCrop);
    if (key == Qt::Key_Escape)
        return take(C::exitCropMode);
    return swallow;
}

ViewerKeyDecision adjust(int key)
{
    if (isReturn(key))
        return take(C::applyAdjustments);
    if (key == Qt::Key_Escape)
        return take(C::exitAdjustMode);
    return swallow;
}

ViewerKeyDecision markup(int key, bool command, bool shift)
{
    // Ctrl+Shift+Z is swallowed here, so it does not undo as Ctrl+Z does. Z without Ctrl drops
    // through to the swallow at the end.
    if (key == Qt::Key_Z && command)
        return shift ? swallow : take(C::undoLastMarkup);
    if (isReturn(key))
        return take(C::applyMarkup);
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return take(C::deleteSelectedMarkup);
    if (key == Qt::Key_Escape)
        return take(C::exitMarkupMode);
    return swallow;
}

// The video's own keys; absent hands the key on to the general table.
std::optional<ViewerKeyDecision> video(int key, bool command, const ViewerKeyContext& context)
{
    // This is an answer, unlike the absent value at the end: it keeps the general table from
    // running, so Left does not show the previous image and Escape does not close the viewer while
    // the range is being picked.
    if (context.isTrimming)
        return passOn;
    // With a turned preview Return and Escape save or reset the turns; at 0 turns both fall
    // through to the general table and close the viewer.
    if (context.quarterTurns != 0) {
        if (isReturn(key))
            return take(C::saveRotatedVideo);
        if (key == Qt::Key_Escape)
            return take(C::resetVideoTurns);
    }
    // The general table would zoom on these two, and on the zoom characters below, so they are
    // stopped here.
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        return swallow;
    if (key == Qt::Key_Space)
        return take(C::togglePlayPause);
    if (isZoomCharacter(key))
        return swallow;
    // Ctrl+A goes on to the rest of the window; a plain A ends here and never reaches the adjust
    // mode's entry in the general table.
    if (key == Qt::Key_A)
        return command ? passOn : swallow;
    return std::nullopt;
}

ViewerKeyDecision general(int key, bool command, bool shift, bool canAdjust)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return take(C::closeViewer);
    case Qt::Key_Space:
        return take(shift ? C::showPreviousImage : C::showNextImage);
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return take(C::showPreviousImage);
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return take(C::showNextImage);
    case Qt::Key_Home:
        return take(C::jumpToFirst);
    case Qt::Key_End:
        return take(C::jumpToLast);
    case Qt::Key_Backspace:
        // Backspace trashes with Ctrl alone held or with Shift too; without Ctrl it does nothing.
        // Delete needs no modifier.
        return command ? take(C::trashViewerImage) : swallow;
    case Qt::Key_Delete:
        return take(C::trashViewerImage);
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return take(C::zoomIn);
    case Qt::Key_Down:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return take(C::zoomOut);
    case Qt::Key_0:
        return take(C::fit);
    case Qt::Key_1:
        return take(C::actualSize);
    case Qt::Key_A:
        // A is left unconsumed when the file cannot be adjusted or Ctrl is held, so another part
        // of the window may still use it.
        return !command && canAdjust ? take(C::enterAdjustMode) : passOn;
    default:
        return passOn;
    }
}

ViewerKeyDecision decideOnce(const KeyInput& input, const ViewerKeyContext& context)
{
    const Qt::KeyboardModifiers m = input.modifiers;
    const bool command = (m & Qt::ControlModifier) || (context.ctrlActsAsCommand && (m & Qt::MetaModifier));
    const bool shift = m & Qt::ShiftModifier;
    const int key = input.key;

    if (context.isSlideshowRunning)
        return passOn;
    // The menus' keys, Quit and focus moves are never the viewer's, in no
    // mode (a quit during an edit's save waits for it or asks).
    if (key == Qt::Key_F10 || key == Qt::Key_Alt || key == Qt::Key_Menu || key == Qt::Key_Tab
        || key == Qt::Key_Backtab || (command && !shift && key == Qt::Key_Q))
        return passOn;
    // The modes come before the menus' check, so they also take keys that the menus show. If
    // several flags were set, cropping would win over adjusting, and adjusting over markup.
    if (context.isCropping)
        return crop(key);
    if (context.isAdjusting)
        return adjust(key);
    if (context.isMarkingUp)
        return markup(key, command, shift);
    // Outside the modes a key the menus show is the menu's (Ctrl+Up goes up
    // a folder, it does not zoom).
    if (KeyRouting::belongsToMenus(key, m))
        return passOn;
    // An absent answer, as for Left, Home or Delete, goes on to the general table, so a video
    // shares those keys with pictures.
    if (context.isVideo) {
        if (std::optional<ViewerKeyDecision> decided = video(key, command, context))
            return *decided;
    }
    return general(key, command, shift, context.canAdjust);
}

} // namespace

ViewerKeyDecision decide(const KeyInput& input, const ViewerKeyContext& context)
{
    ViewerKeyDecision decision = decideOnce(input, context);
    // Just the command is cleared. A held Return that decided applyCrop comes back as {none,
    // true}, so the repeat neither applies anything nor leaks to the rest of the window.
    if (context.isAutoRepeat && decision.consumed && KeyRouting::ignoresAutoRepeat(input.key))
        decision.command = C::none;
    return decision;
}

bool canAdjust(const QString& path, bool isLoading, bool loadFailed)
{
    return !isLoading && !loadFailed && EditableFormats::supports(path);
}

} // namespace ViewerKeyMap
