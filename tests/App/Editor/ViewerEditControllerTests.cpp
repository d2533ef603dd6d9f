/*
 * Tests how the controller takes the viewer through crop, adjust and markup modes, from the save
 * question to the end of the save. It runs on a real ImageCanvasState and AppState, with prompts
 * answered from queues and the save slots replaced by one that only records the mode and keeps the
 * completion. A test applies an edit, runs the event loop with turn() so that the save can start,
 * then calls finishSaves() to end it with nextResult. Between those two steps the save is under
 * way, which is when repeated applies and a closed viewer are tried.
 */
#include "App/Editor/ViewerEditController.h"
#include "App/State/AppStateFilesSupport.h"
#include "App/Viewer/ImageCanvasState.h"
#include "App/Editor/FakeEditPrompts.h"

#include <QCoreApplication>

using namespace TestSupport;

namespace {

// The controller over a real state object; the canvas's slots are stand-ins
// that answer with a scripted result on the next turn.
class EditControllerTest : public FilesFixture {
protected:
    FakeEditPrompts editPrompts;
    ImageCanvasState canvas;
    std::unique_ptr<AppState> state;
    // Built from the prompts, canvas and state declared above it; members are destroyed in reverse
    // order, so the controller goes before them.
    std::unique_ptr<ViewerEditController> controller;
    QString folder;
    QString shown;
    int fits = 0;
    QList<EditSaveMode> saves;
    EditSaveResult nextResult;
    QList<ImageCanvasState::SaveCompletion> running;

    // Ends the saves under way with `nextResult`.
    void finishSaves()
    {
        // The list is emptied before the loop, so a completion that starts another save appends to
        // running and not to the list being walked.
        const QList<ImageCanvasState::SaveCompletion> done = std::exchange(running, {});
        for (const auto& completion : done)
            completion(nextResult);
    }

    void SetUp() override
    {
        FilesFixture::SetUp();
        folder = makeFolder(QStringLiteral("A"), {QStringLiteral("photo.jpg")});
        shown = folder + QStringLiteral("/photo.jpg");
        state = stateIn(folder);
        makeController();
        // One lambda serves all three slots, so saves gives the order of the modes but not which
        // kind of edit asked.
        auto slot = [this](EditSaveMode mode, ImageCanvasState::SaveCompletion done) {
            saves << mode;
            running << done;
        };
        canvas.performCrop = slot;
        canvas.performAdjustmentExport = slot;
        canvas.performMarkupExport = slot;
    }

    void makeController()
    {
        ViewerEditController::Environment env;
        // Reads shown at each call, so a test changes the current picture just by assigning it.
        env.currentPath = [this]() -> std::optional<QString> { return shown; };
        env.fit = [this] { ++fits; };
        controller = std::make_unique<ViewerEditController>(canvas, *state, settingsManager.get(), editPrompts, env);
    }

    static void turn()
    {
        // Three passes, so that work queued by an earlier pass gets its turn as well.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void startCropWithSelection()
    {
        controller->enterCropMode();
        // The flag alone stands for a selection; no rectangle is drawn, as the recording slot
        // needs none.
        canvas.setHasCropSelection(true);
    }

    static MarkupAnnotation annotation()
    {
        MarkupAnnotation a;
        // Each mark needs its own id, because the selection refers to marks by id.
        a.id = QUuid::createUuid();
        return a;
    }
};

} // namespace

TEST_F(EditControllerTest, RememberedOverwriteSkipsThePromptInEveryMode)
{
    // The only answer queued, with the choice to be remembered: a question in either of the later
    // modes would find the queue empty and fail the test.
    editPrompts.saveAnswers.push_back({EditSaveMode::overwrite, true});
    nextResult = EditSaveResult::failure(QStringLiteral("x")); // keeps each mode on
    startCropWithSelection();
    controller->applyCrop();
    turn();
    finishSaves();
    EXPECT_EQ(settingsManager->editSaveBehavior(), SettingsManager::EditSaveBehavior::overwrite);
    // The failed save left crop mode on, and adjust mode is refused until crop mode is left.
    controller->cancelCrop();

    controller->enterAdjustMode();
    ImageAdjustments a = canvas.adjustments();
    // Without a change there would be nothing to save and the slot would not be called.
    a.brightness = 0.2;
    canvas.setAdjustments(a);
    controller->applyAdjustments();
    turn();
    finishSaves();
    controller->exitAdjustMode();

    controller->enterMarkupMode();
    canvas.setMarkupAnnotations({annotation()});
    controller->applyMarkup();
    // Starting the save is enough for the checks below, so this completion is never run.
    turn();

    EXPECT_EQ(editPrompts.saveAsked, QList<EditKind>{EditKind::crop});
    EXPECT_EQ(saves, (QList<EditSaveMode>{EditSaveMode::overwrite, EditSaveMode::overwrite, EditSaveMode::overwrite}));
}

TEST_F(EditControllerTest, NothingToSaveAsksNothingAndACancelledPromptSavesNothing)
{
    controller->enterCropMode();
    controller->applyCrop();
    controller->enterAdjustMode(); // refused: crop mode is on
    EXPECT_FALSE(canvas.isAdjusting());
    controller->cancelCrop();
    controller->enterAdjustMode();
    controller->applyAdjustments();
    controller->exitAdjustMode();
    controller->enterMarkupMode();
    controller->applyMarkup();
    turn();
    EXPECT_TRUE(editPrompts.saveAsked.isEmpty());
    EXPECT_TRUE(saves.isEmpty());
    // One fit for each of the three modes entered, none for the refused attempt.
    EXPECT_EQ(fits, 3);

    // "取消" with the checkbox ticked stores nothing.
    controller->exitMarkupMode();
    editPrompts.saveAnswers.push_back({std::nullopt, true});
    startCropWithSelection();
    controller->applyCrop();
    turn();
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(canvas.isCropping());
    EXPECT_EQ(settingsManager->editSaveBehavior(), SettingsManager::EditSaveBehavior::ask);
}

TEST_F(EditControllerTest, ADoubleApplySavesOnceAndAFailureKeepsTheWork)
{
    // With a stored behavior no question is due, so the empty answer queue also guards against a
    // prompt.
    settingsManager->setEditSaveBehavior(SettingsManager::EditSaveBehavior::copy);
    nextResult = EditSaveResult::failure(QStringLiteral("无法读取图片"));
    startCropWithSelection();
    controller->applyCrop();
    // This repeat comes before the event loop has run, the third one below after the save has
    // started; both must be ignored.
    controller->applyCrop();
    turn();
    controller->applyCrop(); // the first completion has not run yet
    turn();
    EXPECT_EQ(saves.size(), 1);
    finishSaves();
    EXPECT_FALSE(canvas.isSaving());
    EXPECT_TRUE(canvas.isCropping());
    EXPECT_TRUE(canvas.hasCropSelection());
    ASSERT_EQ(editPrompts.failures.size(), 1);
    EXPECT_EQ(editPrompts.failures[0], std::make_pair(EditKind::crop, QStringLiteral("无法读取图片")));
}

TEST_F(EditControllerTest, ACopyRegistersUndoAndShowsTheStatusEvenWithTheViewerGone)
{
    settingsManager->setEditSaveBehavior(SettingsManager::EditSaveBehavior::copy);
    const QString copy = folder + QStringLiteral("/photo-裁剪.jpg");
    // The recording slot writes no file, so the copy is made here for the undo to remove.
    writeFile(copy);
    nextResult = EditSaveResult::written(copy);
    startCropWithSelection();
    controller->applyCrop();
    turn();
    EXPECT_TRUE(canvas.isSaving());
    controller.reset(); // the viewer closed while the save ran
    // The completion outlives the controller, so clearing the saving flag, setting the status and
    // registering the undo must all work without it.
    finishSaves();
    EXPECT_FALSE(canvas.isSaving());
    EXPECT_TRUE(canvas.isCropping()); // leaving the mode is the viewer's part
    EXPECT_EQ(state->statusMessage(), QStringLiteral("已另存副本：photo-裁剪.jpg，Ctrl+Z 撤销"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("裁剪"));
    waitForScan(*state);
    // The undo asks before trashing the copy, so the yes has to be queued before it starts.
    prompts.trashAnswers.push_back(true);
    undoAndWait(*state);
    EXPECT_FALSE(exists(copy));
}

TEST_F(EditControllerTest, RotationAsksOnceAndACancelTurnsNothing)
{
    controller->enterAdjustMode();
    editPrompts.rotationAnswers.push_back({std::nullopt, false});
    controller->rotateBy(-1);
    EXPECT_EQ(canvas.adjustments().rotationQuarterTurns, 0);
    editPrompts.rotationAnswers.push_back({RotationCanvasMode::cropToFill, false});
    controller->rotateBy(-1);
    // Quarter turns are kept in 0 to 3, so one turn left from 0 gives 3; the five turns right
    // below make 8, which wraps to 0.
    EXPECT_EQ(canvas.adjustments().rotationQuarterTurns, 3);
    EXPECT_EQ(canvas.adjustments().rotationCanvasMode, RotationCanvasMode::cropToFill);
    for (int i = 0; i < 5; ++i)
        controller->rotateBy(1);
    EXPECT_EQ(canvas.adjustments().rotationQuarterTurns, 0);
    EXPECT_EQ(editPrompts.rotationAsked, 2);
    // The chosen mode served all the later turns without another question, but the unticked box
    // kept it out of the settings.
    EXPECT_EQ(settingsManager->rememberedRotationCanvasMode(), std::nullopt);

    // The angle: the same total changes nothing, out of range is refused, −0 is 0.
    controller->rotateBy(1);
    // One quarter turn already totals 90 degrees, so it stays a quarter turn and is not rewritten
    // as free degrees.
    EXPECT_TRUE(controller->changeRotationAngle(90));
    EXPECT_EQ(canvas.adjustments().rotationQuarterTurns, 1);
    EXPECT_FALSE(controller->changeRotationAngle(181));
    EXPECT_FALSE(controller->changeRotationAngle(std::nan("")));
    EXPECT_TRUE(controller->changeRotationAngle(-12.5));
    EXPECT_EQ(canvas.adjustments().rotationQuarterTurns, 0);
    EXPECT_EQ(canvas.adjustments().rotationDegrees, -12.5);
    EXPECT_TRUE(controller->changeRotationAngle(-0.0));
    EXPECT_FALSE(std::signbit(canvas.adjustments().rotationDegrees));

    // A remembered mode: never asked, shown from the start.
    controller->exitAdjustMode();
    settingsManager->setRememberedRotationCanvasMode(RotationCanvasMode::cropToFill);
    controller->enterAdjustMode();
    EXPECT_EQ(canvas.adjustments().rotationCanvasMode, RotationCanvasMode::cropToFill);
    controller->quickRotateRight();
    EXPECT_EQ(canvas.adjustments().rotationQuarterTurns, 1);
    EXPECT_EQ(editPrompts.rotationAsked, 2);
}

TEST_F(EditControllerTest, EnhanceChangesThreeFieldsAndMarkupUndoKeepsAnOlderSelection)
{
    canvas.suggestEnhancement = [] {
        ImageAdjustments s;
        s.brightness = 0.1;
        s.contrast = 1.1;
        s.saturation = 1.15;
        s.gamma = 2; // never copied
        return s;
    };
    controller->enterAdjustMode();
    ImageAdjustments a = canvas.adjustments();
    a.flipHorizontal = true;
    a.sharpen = 1;
    canvas.setAdjustments(a);
    controller->applyEnhancementSuggestion();
    // Starting from a copy of a, the whole-struct comparison also catches a lost flip or sharpen,
    // or a gamma taken from the suggestion.
    ImageAdjustments expected = a;
    expected.brightness = 0.1;
    expected.contrast = 1.1;
    expected.saturation = 1.15;
    EXPECT_EQ(canvas.adjustments(), expected);
    controller->exitAdjustMode();

    controller->enterMarkupMode();
    const MarkupAnnotation older = annotation(), newest = annotation();
    canvas.setMarkupAnnotations({older, newest});
    canvas.setMarkupSelectedID(older.id);
    // Removes the last mark in the list, not the selected one; the selection is cleared only when
    // the next undo removes the mark it points to.
    controller->undoLastMarkup();
    EXPECT_EQ(canvas.markupAnnotations(), QList<MarkupAnnotation>{older});
    EXPECT_EQ(canvas.markupSelectedID(), older.id);
    controller->undoLastMarkup();
    EXPECT_EQ(canvas.markupSelectedID(), std::nullopt);
}

TEST_F(EditControllerTest, RawGifAndUnloadedImagesEnterNoMode)
{
    for (const QString& name : {QStringLiteral("a.cr2"), QStringLiteral("a.gif"), QStringLiteral("a.jpg")}) {
        shown = folder + QLatin1Char('/') + name;
        // True for a.jpg alone: the other two must be refused though loaded, a.jpg because it is
        // still loading.
        canvas.setLoading(name == QStringLiteral("a.jpg"));
        controller->enterCropMode();
        controller->enterAdjustMode();
        controller->quickRotateRight();
        controller->enterMarkupMode();
        EXPECT_FALSE(controller->isEditing()) << name.toStdString();
    }
    // shown is still a.jpg from the last pass; with loading off, the failed load is what has to
    // refuse the mode.
    canvas.setLoading(false);
    canvas.setLoadFailed(true);
    controller->enterCropMode();
    EXPECT_FALSE(canvas.isCropping());
}
