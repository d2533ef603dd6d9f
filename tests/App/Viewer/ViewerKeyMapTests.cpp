/*
 * Checks the decision made for a key press in the viewer: which command it gives, and whether the
 * key is used up. Helpers build the context for an image, a video or an edit mode, and check()
 * sends one row through ViewerKeyMap::decide. Together the rows fix an order: a running slideshow
 * comes first, an edit mode goes before plain viewing, and a video settles its own keys before the
 * general table, with trimming ahead of its turns. The last tests cover the zoom request behind a
 * command and the files that can be adjusted.
 */
#include "App/Viewer/ViewerKeyMap.h"

#include <gtest/gtest.h>

namespace {

using C = ViewerKeyCommand;

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Meta = Qt::MetaModifier;
constexpr auto Keypad = Qt::KeypadModifier;

// No command, and the key is not used up, so it can go on to a menu, a focus move or the video
// player.
constexpr ViewerKeyDecision pass{C::none, false};
// No command either, but the key is used up. It does nothing here, and nothing further along gets
// to act on it.
constexpr ViewerKeyDecision swallow{C::none, true};

// The expected answer for a key that does something: a command always comes with the key used up.
ViewerKeyDecision take(C command)
{
    return {command, true};
}

// canAdjust is a parameter because the A key depends on it. It enters adjust mode when true and is
// passed on when false.
ViewerKeyContext image(bool canAdjust = true)
{
    ViewerKeyContext c;
    c.canAdjust = canAdjust;
    return c;
}

// Starts from an image that can be adjusted, so a swallowed key in this mode is due to the mode
// and not to the file.
ViewerKeyContext cropping()
{
    ViewerKeyContext c = image();
    c.isCropping = true;
    return c;
}

ViewerKeyContext adjusting()
{
    ViewerKeyContext c = image();
    c.isAdjusting = true;
    return c;
}

// Going by the rows, ctrlActsAsCommand lets Meta do what Ctrl does. Ctrl+Z undoes without it,
// while Meta+Z undoes only with it.
ViewerKeyContext markingUp(bool ctrlActsAsCommand = false)
{
    ViewerKeyContext c = image();
    c.isMarkingUp = true;
    c.ctrlActsAsCommand = ctrlActsAsCommand;
    return c;
}

// Any quarterTurns other than 0 gives Return and Escape another meaning, unless trimming is on,
// which hands both to the player.
ViewerKeyContext video(int quarterTurns = 0, bool trimming = false)
{
    ViewerKeyContext c;
    c.isVideo = true;
    c.quarterTurns = quarterTurns;
    c.isTrimming = trimming;
    return c;
}

struct Case {
    const char* name;
    ViewerKeyContext context;
    int key;
    Qt::KeyboardModifiers modifiers;
    ViewerKeyDecision decision;
};

void check(const Case& c)
{
    // The last two fields of KeyInput stay empty, so these rows depend on the key code, the
    // modifiers and the context alone.
    const ViewerKeyDecision d = ViewerKeyMap::decide(KeyInput{c.key, c.modifiers, {}, 0}, c.context);
    EXPECT_EQ(d.command, c.decision.command) << c.name;
    // Needed beside the command, because pass and swallow both carry none and differ only here.
    EXPECT_EQ(d.consumed, c.decision.consumed) << c.name;
}

} // namespace

TEST(ViewerKeyMap, PlainViewing)
{
    // The same image with Meta standing in for Ctrl. It shows that Meta+Backspace then trashes,
    // where it is otherwise swallowed.
    ViewerKeyContext meta = image();
    meta.ctrlActsAsCommand = true;
    // Many keys ignore their modifiers, so Ctrl+Left steps like Left, but the exceptions matter.
    // Shift turns Space round, while Ctrl does not. Ctrl+Up is passed on although Ctrl+Down zooms.
    // Backspace trashes only with Ctrl, or with Meta under the setting, and alone it is swallowed.
    // A with Ctrl must stay free for select all, so only the bare or shifted letter enters adjust
    // mode.
    const Case cases[] = {
        {"Return closes", image(), Qt::Key_Return, None, take(C::closeViewer)},
        {"keypad Enter closes", image(), Qt::Key_Enter, Keypad, take(C::closeViewer)},
        {"Escape closes", image(), Qt::Key_Escape, None, take(C::closeViewer)},
        {"Shift+Return closes", image(), Qt::Key_Return, Shift, take(C::closeViewer)},
        {"Space shows the next", image(), Qt::Key_Space, None, take(C::showNextImage)},
        {"Shift+Space the previous", image(), Qt::Key_Space, Shift, take(C::showPreviousImage)},
        {"Ctrl+Space the next", image(), Qt::Key_Space, Ctrl, take(C::showNextImage)},
        {"Left", image(), Qt::Key_Left, None, take(C::showPreviousImage)},
        {"Ctrl+Left steps like Left", image(), Qt::Key_Left, Ctrl, take(C::showPreviousImage)},
        {"Page Up", image(), Qt::Key_PageUp, None, take(C::showPreviousImage)},
        {"Right", image(), Qt::Key_Right, Keypad, take(C::showNextImage)},
        {"Alt+Right", image(), Qt::Key_Right, Alt, take(C::showNextImage)},
        {"Page Down", image(), Qt::Key_PageDown, None, take(C::showNextImage)},
        {"Home", image(), Qt::Key_Home, None, take(C::jumpToFirst)},
        {"End", image(), Qt::Key_End, Shift, take(C::jumpToLast)},
        {"Backspace alone is swallowed", image(), Qt::Key_Backspace, None, swallow},
        {"Ctrl+Backspace trashes", image(), Qt::Key_Backspace, Ctrl, take(C::trashViewerImage)},
        {"Meta+Backspace trashes with the setting", meta, Qt::Key_Backspace, Meta, take(C::trashViewerImage)},
        {"Meta+Backspace without it is swallowed", image(), Qt::Key_Backspace, Meta, swallow},
        {"Delete trashes", image(), Qt::Key_Delete, None, take(C::trashViewerImage)},
        {"Shift+Delete trashes", image(), Qt::Key_Delete, Shift, take(C::trashViewerImage)},
        {"Up zooms in", image(), Qt::Key_Up, None, take(C::zoomIn)},
        {"Ctrl+Up is the Go menu's", image(), Qt::Key_Up, Ctrl, pass},
        {"Ctrl+Down zooms out like Down", image(), Qt::Key_Down, Ctrl, take(C::zoomOut)},
        {"Down zooms out", image(), Qt::Key_Down, None, take(C::zoomOut)},
        {"+", image(), Qt::Key_Plus, Shift, take(C::zoomIn)},
        {"keypad +", image(), Qt::Key_Plus, Keypad, take(C::zoomIn)},
        {"=", image(), Qt::Key_Equal, None, take(C::zoomIn)},
        {"Ctrl+=", image(), Qt::Key_Equal, Ctrl, take(C::zoomIn)},
        {"-", image(), Qt::Key_Minus, None, take(C::zoomOut)},
        {"_", image(), Qt::Key_Underscore, Shift, take(C::zoomOut)},
        {"0 fits", image(), Qt::Key_0, None, take(C::fit)},
        {"keypad 0 fits", image(), Qt::Key_0, Keypad, take(C::fit)},
        {"1 is actual size", image(), Qt::Key_1, None, take(C::actualSize)},
        {"a enters adjust mode", image(), Qt::Key_A, None, take(C::enterAdjustMode)},
        {"A enters adjust mode", image(), Qt::Key_A, Shift, take(C::enterAdjustMode)},
        {"a on a file that cannot be adjusted passes", image(false), Qt::Key_A, None, pass},
        {"Ctrl+A passes to select all", image(), Qt::Key_A, Ctrl, pass},
        {"Meta+A passes with the setting", meta, Qt::Key_A, Meta, pass},
        {"Ctrl+Z passes to undo", image(), Qt::Key_Z, Ctrl, pass},
        {"2 passes", image(), Qt::Key_2, None, pass},
        {"F5 passes", image(), Qt::Key_F5, None, pass},
        {"Tab passes", image(), Qt::Key_Tab, None, pass},
        {"a lone modifier passes", image(), Qt::Key_Control, Ctrl, pass},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(ViewerKeyMap, EditModesTakeEveryKey)
{
    // All three modes at once, to pin the order in which they are asked: Return must apply the
    // crop and neither of the other two.
    ViewerKeyContext both = cropping();
    both.isAdjusting = true;
    both.isMarkingUp = true;
    // A key without a meaning in the mode is swallowed, not passed on. Otherwise Right could step
    // to another image, or Delete trash the file, in the middle of an edit. Ctrl+Z undoes only
    // while marking up, and with Shift added it no longer does. Shift+Tab has a row of its own
    // because Qt reports it as Key_Backtab, not as Key_Tab with Shift.
    const Case cases[] = {
        {"crop: Return applies", cropping(), Qt::Key_Return, None, take(C::applyCrop)},
        {"crop: keypad Enter applies", cropping(), Qt::Key_Enter, Keypad, take(C::applyCrop)},
        {"crop: Escape leaves", cropping(), Qt::Key_Escape, None, take(C::exitCropMode)},
        {"crop: Right does nothing", cropping(), Qt::Key_Right, None, swallow},
        {"crop: Delete does nothing", cropping(), Qt::Key_Delete, None, swallow},
        {"crop: Ctrl+A does nothing", cropping(), Qt::Key_A, Ctrl, swallow},
        {"crop: Ctrl+Z does nothing", cropping(), Qt::Key_Z, Ctrl, swallow},
        {"crop before adjust and markup", both, Qt::Key_Return, None, take(C::applyCrop)},
        {"adjust: Return applies", adjusting(), Qt::Key_Return, Shift, take(C::applyAdjustments)},
        {"adjust: Enter applies", adjusting(), Qt::Key_Enter, Keypad, take(C::applyAdjustments)},
        {"adjust: Escape leaves", adjusting(), Qt::Key_Escape, None, take(C::exitAdjustMode)},
        {"adjust: Space does nothing", adjusting(), Qt::Key_Space, None, swallow},
        {"adjust: 0 does nothing", adjusting(), Qt::Key_0, None, swallow},
        {"adjust: a does nothing", adjusting(), Qt::Key_A, None, swallow},
        {"markup: Ctrl+Z undoes", markingUp(), Qt::Key_Z, Ctrl, take(C::undoLastMarkup)},
        {"markup: Ctrl+Shift+Z does nothing", markingUp(), Qt::Key_Z, Ctrl | Shift, swallow},
        {"markup: Meta+Z undoes with the setting", markingUp(true), Qt::Key_Z, Meta, take(C::undoLastMarkup)},
        {"markup: Meta+Z without it does nothing", markingUp(), Qt::Key_Z, Meta, swallow},
        {"markup: z does nothing", markingUp(), Qt::Key_Z, None, swallow},
        {"markup: Return applies", markingUp(), Qt::Key_Return, None, take(C::applyMarkup)},
        {"markup: Enter applies", markingUp(), Qt::Key_Enter, Keypad, take(C::applyMarkup)},
        {"markup: Backspace deletes", markingUp(), Qt::Key_Backspace, None, take(C::deleteSelectedMarkup)},
        {"markup: Delete deletes", markingUp(), Qt::Key_Delete, None, take(C::deleteSelectedMarkup)},
        {"markup: Escape leaves", markingUp(), Qt::Key_Escape, None, take(C::exitMarkupMode)},
        {"markup: Left does nothing", markingUp(), Qt::Key_Left, None, swallow},
        {"markup: 1 does nothing", markingUp(), Qt::Key_1, None, swallow},
        // Focus moves and the menus' keys stay theirs in every mode.
        {"crop: Tab moves the focus", cropping(), Qt::Key_Tab, None, pass},
        {"adjust: Shift+Tab moves the focus", adjusting(), Qt::Key_Backtab, Shift, pass},
        {"markup: Tab moves the focus", markingUp(), Qt::Key_Tab, None, pass},
        {"adjust: F10 opens the menus", adjusting(), Qt::Key_F10, None, pass},
        {"crop: Alt goes to the menu bar", cropping(), Qt::Key_Alt, Alt, pass},
        {"markup: the Menu key opens a context menu", markingUp(), Qt::Key_Menu, None, pass},
        // Quit is heard in every mode, also while the edit is being saved.
        {"crop: Ctrl+Q quits", cropping(), Qt::Key_Q, Ctrl, pass},
        {"adjust: Ctrl+Q quits", adjusting(), Qt::Key_Q, Ctrl, pass},
        {"markup: Ctrl+Q quits", markingUp(), Qt::Key_Q, Ctrl, pass},
        {"crop: q does nothing", cropping(), Qt::Key_Q, None, swallow},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(ViewerKeyMap, VideosSettleTheirKeysBeforeTheGeneralTable)
{
    // The zoom keys and A are swallowed here, because the general table would zoom or adjust
    // something that is no image, and Shift+Space plays instead of stepping back. On a turned
    // video Return saves a copy and Escape undoes the turns, where both would otherwise close the
    // viewer. Trimming is asked before the turns: video(1, true) passes Escape to the player and
    // does not turn the picture back.
    const Case cases[] = {
        {"Up does not zoom", video(), Qt::Key_Up, None, swallow},
        {"Down does not zoom", video(), Qt::Key_Down, None, swallow},
        {"Space plays or pauses", video(), Qt::Key_Space, None, take(C::togglePlayPause)},
        {"Shift+Space plays or pauses", video(), Qt::Key_Space, Shift, take(C::togglePlayPause)},
        {"+ does nothing", video(), Qt::Key_Plus, None, swallow},
        {"= does nothing", video(), Qt::Key_Equal, None, swallow},
        {"- does nothing", video(), Qt::Key_Minus, None, swallow},
        {"_ does nothing", video(), Qt::Key_Underscore, None, swallow},
        {"0 does nothing", video(), Qt::Key_0, None, swallow},
        {"1 does nothing", video(), Qt::Key_1, None, swallow},
        {"a does nothing", video(), Qt::Key_A, None, swallow},
        {"Ctrl+A passes", video(), Qt::Key_A, Ctrl, pass},
        {"Ctrl+Up is the Go menu's", video(), Qt::Key_Up, Ctrl, pass},
        {"Return closes", video(), Qt::Key_Return, None, take(C::closeViewer)},
        {"Escape closes", video(), Qt::Key_Escape, None, take(C::closeViewer)},
        {"Right steps", video(), Qt::Key_Right, None, take(C::showNextImage)},
        {"Page Up steps", video(), Qt::Key_PageUp, None, take(C::showPreviousImage)},
        {"End jumps", video(), Qt::Key_End, None, take(C::jumpToLast)},
        {"Delete trashes", video(), Qt::Key_Delete, None, take(C::trashViewerImage)},
        {"F passes", video(), Qt::Key_F, None, pass},
        {"turned: Return saves a turned copy", video(1), Qt::Key_Return, None, take(C::saveRotatedVideo)},
        {"turned: Enter saves a turned copy", video(3), Qt::Key_Enter, Keypad, take(C::saveRotatedVideo)},
        {"turned: Escape turns back", video(2), Qt::Key_Escape, None, take(C::resetVideoTurns)},
        {"turned: Space plays", video(1), Qt::Key_Space, None, take(C::togglePlayPause)},
        {"turned: Left steps", video(1), Qt::Key_Left, None, take(C::showPreviousImage)},
        {"trimming: Return goes to the player", video(0, true), Qt::Key_Return, None, pass},
        {"trimming: Escape goes to the player", video(1, true), Qt::Key_Escape, None, pass},
        {"trimming: Space goes to the player", video(0, true), Qt::Key_Space, None, pass},
        {"trimming: Left goes to the player", video(0, true), Qt::Key_Left, None, pass},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(ViewerKeyMap, ASlideshowTakesEveryKey)
{
    // The loop copies each context, so the flag can be set on the copy. The four stand for plain
    // viewing, two edit modes and a turned video, which would each answer some of these keys
    // differently. The map itself takes none of them: the expected answer is pass.
    for (ViewerKeyContext context : {image(), cropping(), markingUp(), video(1)}) {
        context.isSlideshowRunning = true;
        for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Right, Qt::Key_Delete, Qt::Key_Space, Qt::Key_0})
            check({"slideshow", context, key, None, pass});
    }
}

TEST(ViewerKeyMap, HeldKeysThatCloseApplyOrTrashDoNotRepeat)
{
    // Takes its context by value and returns the changed copy, so it can wrap any of the helpers
    // above.
    auto held = [](ViewerKeyContext context) {
        context.isAutoRepeat = true;
        return context;
    };
    // Repeats of a key that closes, applies, deletes or trashes are swallowed, or holding Delete
    // would trash one file after another. They are not passed on either, so nothing else acts on
    // them. Steps, zooming and undo may repeat, since holding those keys is useful. Trimming is
    // asked before this rule, so a held Return still reaches the player.
    const Case cases[] = {
        {"held Return", held(image()), Qt::Key_Return, None, swallow},
        {"held Enter", held(image()), Qt::Key_Enter, Keypad, swallow},
        {"held Escape", held(image()), Qt::Key_Escape, None, swallow},
        {"held Delete", held(image()), Qt::Key_Delete, None, swallow},
        {"held Ctrl+Backspace", held(image()), Qt::Key_Backspace, Ctrl, swallow},
        {"held Escape in crop mode", held(cropping()), Qt::Key_Escape, None, swallow},
        {"held Return in adjust mode", held(adjusting()), Qt::Key_Return, None, swallow},
        {"held Backspace in markup mode", held(markingUp()), Qt::Key_Backspace, None, swallow},
        {"held Return on a turned video", held(video(1)), Qt::Key_Return, None, swallow},
        {"held Return while trimming still goes to the player", held(video(0, true)), Qt::Key_Return, None, pass},
        {"held Right repeats", held(image()), Qt::Key_Right, None, take(C::showNextImage)},
        {"held Page Down repeats", held(image()), Qt::Key_PageDown, None, take(C::showNextImage)},
        {"held Space repeats", held(image()), Qt::Key_Space, None, take(C::showNextImage)},
        {"held Up repeats", held(image()), Qt::Key_Up, None, take(C::zoomIn)},
        {"held - repeats", held(image()), Qt::Key_Minus, None, take(C::zoomOut)},
        {"held Ctrl+Z in markup mode repeats", held(markingUp()), Qt::Key_Z, Ctrl, take(C::undoLastMarkup)},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(ViewerKeyMap, ZoomCommandsNameTheirRequest)
{
    EXPECT_EQ(take(C::zoomIn).zoomAction(), ZoomAction::zoomIn);
    EXPECT_EQ(take(C::zoomOut).zoomAction(), ZoomAction::zoomOut);
    EXPECT_EQ(take(C::fit).zoomAction(), ZoomAction::fit);
    EXPECT_EQ(take(C::actualSize).zoomAction(), ZoomAction::actualSize);
    // A command that is no zoom gives nullopt, so a caller can tell by the answer alone whether
    // there is a zoom to carry out.
    EXPECT_EQ(take(C::closeViewer).zoomAction(), std::nullopt);
    EXPECT_EQ(swallow.zoomAction(), std::nullopt);
}

TEST(ViewerKeyMap, OnlyALoadedImageOfAWritableTypeCanBeAdjusted)
{
    // Hides the Case of the whole file inside this test, as these rows hold a path and a loading
    // state instead of a key.
    struct Case {
        const char* path;
        bool isLoading;
        bool loadFailed;
        bool can;
    };
    // The ending counts in any mixture of capitals, and only the part after the last dot:
    // a.jpg.gif is refused as a gif, and /p/jpg has no ending at all. The two png rows are refused
    // for their state, one still loading and one failed, and not for their type.
    const Case cases[] = {
        {"/p/a.jpg", false, false, true},   {"/p/a.JPEG", false, false, true}, {"/p/a.HeIc", false, false, true},
        {"/p/a.tif", false, false, true},   {"/p/a.bmp", false, false, true},  {"/p/a.gif", false, false, false},
        {"/p/a.cr2", false, false, false},  {"/p/a.mp4", false, false, false}, {"/p/jpg", false, false, false},
        {"/p/a.png", true, false, false},   {"/p/a.png", false, true, false},  {"/p/a.jpg.gif", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerKeyMap::canAdjust(QString::fromUtf8(c.path), c.isLoading, c.loadFailed), c.can) << c.path;
}
