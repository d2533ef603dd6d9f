/*
 * Starts, ends and saves a viewer's crop, adjust and markup modes, of which one runs at a time.
 * The edits live in ImageCanvasState; this class decides when a mode may start, changes the state
 * and asks the user where no setting answers. Saving runs from apply, which queues, through save,
 * which settles copy or overwrite, to an export slot on the canvas. The slot's callback then
 * leaves the mode, registers the undo and reloads. Settings may be null, in which case questions
 * are asked and answers are not remembered.
 */
#include "App/Editor/ViewerEditController.h"

#include "App/SettingsManager.h"
#include "App/State/AppState.h"
#include "App/Viewer/ImageCanvasState.h"
#include "App/Viewer/ViewerTexts.h"
#include "Editing/EditableFormats.h"
#include "Utilities/Localization.h"

#include <QFileInfo>
#include <QTimer>

#include <cmath>

ViewerEditController::ViewerEditController(ImageCanvasState& canvas, AppState& state, SettingsManager* settings,
                                           EditPrompts& prompts, Environment environment, QObject* parent)
    : QObject(parent)
    , m_canvas(canvas)
    , m_state(state)
    , m_settings(settings)
    , m_prompts(prompts)
    , m_env(std::move(environment))
{
}

QString ViewerEditController::actionName(EditKind kind)
{
    switch (kind) {
    case EditKind::crop: return Localization::text("裁剪");
    case EditKind::adjust: return Localization::text("调整");
    case EditKind::markup: return Localization::text("标注");
    }
    return {};
}

// Needs the mode built in, a current path of an editable format, and a picture that has finished
// loading without failure. An unset currentPath callback counts as no path.
bool ViewerEditController::can(EditKind kind) const
{
    const bool built = kind == EditKind::crop     ? m_env.cropBuilt
                       : kind == EditKind::adjust ? m_env.adjustBuilt
                                                  : m_env.markupBuilt;
    if (!built)
        return false;
    const std::optional<QString> path = m_env.currentPath ? m_env.currentPath() : std::nullopt;
    if (!path || !EditableFormats::supports(*path))
        return false;
    return !m_canvas.isLoading() && !m_canvas.loadFailed();
}

bool ViewerEditController::canCropCurrentImage() const { return can(EditKind::crop); }
bool ViewerEditController::canAdjustCurrentImage() const { return can(EditKind::adjust); }
bool ViewerEditController::canMarkupCurrentImage() const { return can(EditKind::markup); }

bool ViewerEditController::isEditing() const
{
    return m_canvas.isCropping() || m_canvas.isAdjusting() || m_canvas.isMarkingUp();
}

// True only while the mode is on and holds something to write. Saving tests this when applied,
// when the queued save starts and again after the prompt, since the answer can change in between.
bool ViewerEditController::hasWork(EditKind kind) const
{
    switch (kind) {
    case EditKind::crop: return m_canvas.isCropping() && m_canvas.hasCropSelection();
    case EditKind::adjust: return m_canvas.isAdjusting() && !m_canvas.adjustments().isIdentity();
    case EditKind::markup: return m_canvas.isMarkingUp() && !m_canvas.markupAnnotations().isEmpty();
    }
    return false;
}

// ---- crop ----

void ViewerEditController::enterCropMode()
{
    // Any running mode blocks the start, this one included, so entering twice doesn't throw away a
    // selection.
    if (isEditing() || !canCropCurrentImage())
        return;
    if (m_env.fit)
        m_env.fit();
    // Cleared before the mode goes on, so whatever reacts to the mode never finds an old
    // selection.
    m_canvas.setHasCropSelection(false);
    m_canvas.setCropping(true);
}

void ViewerEditController::cancelCrop()
{
    // The picture is being written; the save's callback ends the mode when it succeeds.
    if (m_canvas.isSaving())
        return;
    m_canvas.setCropping(false);
    m_canvas.setHasCropSelection(false);
}

void ViewerEditController::applyCrop() { apply(EditKind::crop); }

// ---- adjust ----

void ViewerEditController::enterAdjustMode()
{
    if (isEditing() || !canAdjustCurrentImage())
        return;
    if (m_env.fit)
        m_env.fit();
    ImageAdjustments identity;
    // A remembered canvas mode is shown from the start, otherwise the full canvas.
    identity.rotationCanvasMode = m_settings && m_settings->rememberedRotationCanvasMode()
                                      ? *m_settings->rememberedRotationCanvasMode()
                                      : RotationCanvasMode::fullCanvas;
    m_canvas.setAdjustments(identity);
    // Stays false even with a remembered mode. The first rotation then goes through
    // settleRotationMode, which takes the remembered one without asking.
    m_canvas.setHasChosenRotationMode(false);
    m_canvas.setAdjusting(true);
}

void ViewerEditController::exitAdjustMode()
{
    m_canvas.setAdjusting(false);
    m_canvas.setAdjustments(ImageAdjustments{});
}

void ViewerEditController::quickRotateRight()
{
    if (!m_canvas.isAdjusting()) {
        if (!canAdjustCurrentImage())
            return;
        enterAdjustMode();
        // Entering is refused while crop or markup runs, and then nothing may be rotated.
        if (!m_canvas.isAdjusting())
            return;
    }
    rotateBy(1);
}

void ViewerEditController::rotateBy(int quarterTurns)
{
    if (!m_canvas.isAdjusting() || m_canvas.isSaving())
        return;
    // Settled before anything changes, so cancelling the question leaves the picture as it was.
    const std::optional<RotationCanvasMode> mode = settleRotationMode();
    if (!mode)
        return;
    ImageAdjustments a = m_canvas.adjustments();
    a.rotationCanvasMode = *mode;
    // Keeps the count in 0 to 3 for turns either way. From 0, one turn left gives -1, then 3; from
    // 3, one turn right gives 4, then 0.
    a.rotationQuarterTurns = (((a.rotationQuarterTurns + quarterTurns) % 4) + 4) % 4;
    m_canvas.setHasChosenRotationMode(true);
    m_canvas.setAdjustments(a);
}

// Takes the whole angle, quarter turns included. False means the value was refused, a save is
// running or the question was cancelled; true means the angle stands, even if it already did.
bool ViewerEditController::changeRotationAngle(double degrees)
{
    if (!std::isfinite(degrees) || degrees < -180 || degrees > 180 || m_canvas.isSaving())
        return false;
    if (degrees == 0)
        degrees = 0; // −0 reads "+-0" in the field
    const ImageAdjustments& current = m_canvas.adjustments();
    const double total = current.rotationDegrees + 90.0 * current.rotationQuarterTurns;
    // An unchanged angle asks no question and writes nothing: one quarter turn plus 10 degrees is
    // 100, so entering 100 ends here.
    if (std::isfinite(total) ? std::fmod(total, 360.0) == degrees : degrees == 0)
        return true;
    // The mode and the angle in one change: the controls never show the
    // chosen mode with the old angle, which the key's control would be heard
    // with as the question gives the keys back.
    const std::optional<RotationCanvasMode> mode = settleRotationMode();
    if (!mode)
        return false;
    ImageAdjustments a = m_canvas.adjustments();
    a.rotationCanvasMode = *mode;
    // The entered angle replaces the quarter turns too. With one quarter turn set, entering 45
    // gives 45 and not 135.
    a.rotationQuarterTurns = 0;
    a.rotationDegrees = degrees;
    m_canvas.setHasChosenRotationMode(true);
    m_canvas.setAdjustments(a);
    return true;
}

// Takes the mode chosen in this session, then the remembered one, then asks; none means the user
// cancelled. It may store the answer in the settings but doesn't touch the canvas, so callers must
// set the mode and the chosen flag themselves.
std::optional<RotationCanvasMode> ViewerEditController::settleRotationMode()
{
    if (m_canvas.hasChosenRotationMode())
        return m_canvas.adjustments().rotationCanvasMode;
    std::optional<RotationCanvasMode> mode = m_settings ? m_settings->rememberedRotationCanvasMode() : std::nullopt;
    if (!mode) {
        const EditPrompts::Answer<RotationCanvasMode> answer = m_prompts.askRotationMode();
        if (!answer.choice)
            return std::nullopt;
        mode = answer.choice;
        if (answer.remember && m_settings)
            m_settings->setRememberedRotationCanvasMode(mode);
    }
    return mode;
}

// Settles the mode without rotating. False means cancelled, with the adjustments unchanged.
bool ViewerEditController::chooseRotationModeIfNeeded()
{
    if (m_canvas.hasChosenRotationMode())
        return true;
    const std::optional<RotationCanvasMode> mode = settleRotationMode();
    if (!mode)
        return false;
    ImageAdjustments a = m_canvas.adjustments();
    a.rotationCanvasMode = *mode;
    m_canvas.setHasChosenRotationMode(true);
    m_canvas.setAdjustments(a);
    return true;
}

void ViewerEditController::chooseCanvasMode(RotationCanvasMode mode)
{
    ImageAdjustments a = m_canvas.adjustments();
    a.rotationCanvasMode = mode;
    m_canvas.setAdjustments(a);
    // A direct choice counts as the answer, so later rotations don't ask.
    m_canvas.setHasChosenRotationMode(true);
}

void ViewerEditController::applyEnhancementSuggestion()
{
    // The suggestion is an optional callback on the canvas.
    if (!m_canvas.suggestEnhancement || m_canvas.isSaving())
        return;
    const ImageAdjustments suggestion = m_canvas.suggestEnhancement();
    ImageAdjustments a = m_canvas.adjustments();
    // Only these three values are taken over; rotation, canvas mode and the rest of the current
    // adjustments stay.
    a.brightness = suggestion.brightness;
    a.contrast = suggestion.contrast;
    a.saturation = suggestion.saturation;
    m_canvas.setAdjustments(a);
}

void ViewerEditController::applyAdjustments() { apply(EditKind::adjust); }

// ---- markup ----

void ViewerEditController::enterMarkupMode()
{
    if (isEditing() || !canMarkupCurrentImage())
        return;
    if (m_env.fit)
        m_env.fit();
    // Everything from an earlier session goes before the mode turns on, the toolbar values
    // included.
    m_canvas.setMarkupAnnotations({});
    m_canvas.setMarkupSelectedID(std::nullopt);
    m_canvas.setMarkupEditingID(std::nullopt);
    m_canvas.resetMarkupSettings();
    m_canvas.setMarkingUp(true);
}

void ViewerEditController::exitMarkupMode()
{
    m_canvas.setMarkingUp(false);
    m_canvas.setMarkupAnnotations({});
    m_canvas.setMarkupSelectedID(std::nullopt);
    m_canvas.setMarkupEditingID(std::nullopt);
}

// Removes the newest mark, as new ones are appended and edits keep their place. It doesn't take
// back a move or a change of colour.
void ViewerEditController::undoLastMarkup()
{
    QList<MarkupAnnotation> list = m_canvas.markupAnnotations();
    if (list.isEmpty() || m_canvas.isSaving())
        return;
    const QUuid removed = list.takeLast().id;
    m_canvas.setMarkupAnnotations(list);
    // The selection must not keep the id of a removed mark; another mark's selection stays.
    if (m_canvas.markupSelectedID() == removed)
        m_canvas.setMarkupSelectedID(std::nullopt);
}

void ViewerEditController::deleteSelectedMarkup()
{
    const std::optional<QUuid> selected = m_canvas.markupSelectedID();
    if (!selected || m_canvas.isSaving())
        return;
    QList<MarkupAnnotation> list = m_canvas.markupAnnotations();
    list.removeIf([&](const MarkupAnnotation& a) { return a.id == *selected; });
    m_canvas.setMarkupAnnotations(list);
    m_canvas.setMarkupSelectedID(std::nullopt);
}

void ViewerEditController::applyMarkup() { apply(EditKind::markup); }

// ---- saving ----

std::optional<EditSaveMode> ViewerEditController::settleSaveMode(EditKind kind)
{
    // Without settings the user is asked each time. A remembered answer changes the setting, so
    // later saves of all three kinds skip the question.
    switch (m_settings ? m_settings->editSaveBehavior() : SettingsManager::EditSaveBehavior::ask) {
    case SettingsManager::EditSaveBehavior::copy: return EditSaveMode::copy;
    case SettingsManager::EditSaveBehavior::overwrite: return EditSaveMode::overwrite;
    case SettingsManager::EditSaveBehavior::ask: break;
    }
    const EditPrompts::Answer<EditSaveMode> answer = m_prompts.askSaveMode(kind);
    if (!answer.choice)
        return std::nullopt;
    if (answer.remember && m_settings)
        m_settings->setEditSaveBehavior(*answer.choice == EditSaveMode::copy
                                            ? SettingsManager::EditSaveBehavior::copy
                                            : SettingsManager::EditSaveBehavior::overwrite);
    return answer.choice;
}

void ViewerEditController::apply(EditKind kind)
{
    // A second apply while one save runs, or while its prompt is coming,
    // would write the edit twice.
    if (m_canvas.isSaving() || m_applyQueued || !hasWork(kind))
        return;
    // Holds further applies off until the timer fires. The save starts from the event loop, after
    // the handler that called apply has returned; if the controller is destroyed first, the
    // timer's call is dropped.
    m_applyQueued = true;
    QTimer::singleShot(0, this, [this, kind] {
        m_applyQueued = false;
        save(kind);
    });
}

void ViewerEditController::save(EditKind kind)
{
    // The mode may have ended, or its work been removed, between apply and this call.
    if (m_canvas.isSaving() || !hasWork(kind))
        return;
    const std::optional<EditSaveMode> mode = settleSaveMode(kind);
    // The prompt ran the event loop: the mode may have ended meanwhile.
    if (!mode || m_canvas.isSaving() || !hasWork(kind))
        return;
    const ImageCanvasState::EditExport& slot = kind == EditKind::crop     ? m_canvas.performCrop
                                               : kind == EditKind::adjust ? m_canvas.performAdjustmentExport
                                                                          : m_canvas.performMarkupExport;
    // Without an export slot nothing starts, and the saving flag stays off.
    if (!slot)
        return;
    // Set before the slot runs, so that a slot which calls back at once still ends with the flag
    // off.
    m_canvas.setSaving(true);
    // The state outlives every viewer; the undo, status and reload happen
    // even when this viewer has closed before the save ends.
    AppState* state = &m_state;
    // Both pointers turn null when their object is destroyed, so the callback can test them
    // however late it comes.
    QPointer<ViewerEditController> self(this);
    QPointer<ImageCanvasState> canvas(&m_canvas);
    slot(*mode, [state, self, canvas, kind, mode = *mode](const EditSaveResult& result) {
        // Listed before anything hears the save end: the viewer's place
        // counts the copy, or the new time of the file saved over, from the
        // first word after it.
        if (result.outputPath)
            state->listSavedCopy(*result.outputPath);
        if (canvas)
            canvas->setSaving(false);
        // On failure the mode stays open with its edits, so the user can try again or cancel; no
        // undo is registered and nothing reloads.
        if (result.errorMessage) {
            if (self)
                self->m_prompts.showSaveFailure(kind, *result.errorMessage);
            return;
        }
        // Clears the edits before the reload, so they aren't shown over the picture that already
        // contains them.
        if (self)
            self->leave(kind);
        if (result.outputPath) {
            // The result goes into the status text, which therefore depends on whether the undo
            // could be registered.
            const bool undoable
                = state->registerEditSaveUndo(*result.outputPath, result.trashedOriginalPath, actionName(kind));
            state->showStatus(ViewerTexts::saveStatusText(mode == EditSaveMode::copy,
                                                          QFileInfo(*result.outputPath).fileName(), undoable));
        }
        state->reload();
    });
}

// Runs after a successful save and clears the mode's work along with the mode.
void ViewerEditController::leave(EditKind kind)
{
    switch (kind) {
    case EditKind::crop:
        m_canvas.setCropping(false);
        m_canvas.setHasCropSelection(false);
        return;
    case EditKind::adjust: exitAdjustMode(); return;
    case EditKind::markup: exitMarkupMode(); return;
    }
}
