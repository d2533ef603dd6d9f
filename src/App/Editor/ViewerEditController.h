#pragma once

#include "App/Editor/EditPrompts.h"
#include "Editing/EditSaveResult.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class ImageCanvasState;
class SettingsManager;

// The edit modes of one viewer, on its canvas state: when a mode may start
// and how it starts, how an edit is applied (the save mode from the settings
// or a prompt, the save run by the canvas's slot) and what follows a save
// (failure alert, or leaving the mode, undo, status line and reload). Main
// thread only.
class ViewerEditController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // The file shown, or none.
        std::function<std::optional<QString>()> currentPath;
        // Fits the picture to the viewport (each mode starts fitted).
        std::function<void()> fit;
        // Which modes have their controls built; the others never start.
        bool cropBuilt = true;
        bool adjustBuilt = true;
        bool markupBuilt = true;
    };

    ViewerEditController(ImageCanvasState& canvas, AppState& state, SettingsManager* settings, EditPrompts& prompts,
                         Environment environment, QObject* parent = nullptr);

    bool canCropCurrentImage() const;
    bool canAdjustCurrentImage() const;
    bool canMarkupCurrentImage() const;
    bool isEditing() const;

    // ---- crop ----
    void enterCropMode();
    void cancelCrop();
    // Asks how to save (on the next turn, never inside the key or click
    // that asked) and hands the save to the canvas.
    void applyCrop();

    // ---- adjust ----
    void enterAdjustMode();
    void exitAdjustMode();
    void quickRotateRight();
    void rotateBy(int quarterTurns);
    bool changeRotationAngle(double degrees);
    bool chooseRotationModeIfNeeded();
    void chooseCanvasMode(RotationCanvasMode mode);
    void applyEnhancementSuggestion();
    void applyAdjustments();

    // ---- markup ----
    void enterMarkupMode();
    void exitMarkupMode();
    void undoLastMarkup();
    void deleteSelectedMarkup();
    void applyMarkup();

    // The localised action name of the undo step: "裁剪", "调整", "标注".
    static QString actionName(EditKind kind);

private:
    bool can(EditKind kind) const;
    bool hasWork(EditKind kind) const;
    std::optional<EditSaveMode> settleSaveMode(EditKind kind);
    // The canvas mode chosen, remembered or asked for now; none if the
    // question was cancelled. Writes nothing to the canvas.
    std::optional<RotationCanvasMode> settleRotationMode();
    void apply(EditKind kind);
    void save(EditKind kind);
    void leave(EditKind kind);

    ImageCanvasState& m_canvas;
    AppState& m_state;
    SettingsManager* m_settings;
    EditPrompts& m_prompts;
    Environment m_env;
    bool m_applyQueued = false;
};
