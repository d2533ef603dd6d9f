#pragma once

#include "App/Editor/EditPrompts.h"
#include "Services/FileOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts of the state object's alerts, built without a display so that
// they can be tested. Views show them as they are.
namespace AlertTexts {

struct Alert {
    // A warning, or a question for the prompts that ask for a name.
    enum class Icon { Warning, Question };

    QString title;
    QString informative;      // paragraphs joined by "\n\n"
    QStringList buttons;      // in order
    int defaultButton = 0;    // Return's; the safe one when the action cannot be undone
    Icon icon = Icon::Warning;
    int destructiveButton = -1;
    int escapeButton = -1;
    QString checkbox;         // empty: none
    bool hasTextField = false;
    QString fieldText;
    // The field's own short name; the informative sentence then describes
    // it. Empty: the sentence names it.
    QString fieldName;
    // How much of fieldText is selected when shown, from its start; -1 all.
    int fieldSelection = -1;
};

// The last path components of the first five paths, joined by "、".
QString nameList(const QStringList& paths);
QString fileName(const QString& path);

// Transfers
Alert confirmBulkTransfer(int count, bool move, const QString& folder);
// Buttons: keep both, skip, replace, cancel; the checkbox applies the choice
// to the rest of the same paste or drop.
Alert askConflict(const QString& source, const QString& existing);
// Buttons: delete original, back up to the local Trash, cancel.
Alert askNoTrashMoveMode(const QString& source);
Alert reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move);
Alert reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others);

// Albums: deleting an album (its files stay).
Alert albumDelete(const QString& albumName, qsizetype itemCount);

// ---- trash, rename and new folder; edit-save and batch-replace undo ----

Alert confirmTrash(const QStringList& paths);
// The undo of a copy or move: its copies go to the Trash and, where they
// replaced files, those come back from the Trash (`putBack`, the places
// they come back to). Both halves are said.
Alert confirmUndoCopy(const QStringList& copies, const QStringList& putBack);
Alert askAlbumDelete(const QStringList& paths, const QString& albumName);
Alert reportTrashFailures(const QList<FileOperations::Failure>& failures);
Alert reportPutBackFailures(const QList<FileOperations::Failure>& failures);
Alert reportEditUndoFailure(bool undoing, const QString& actionName, const QString& reason);
Alert promptAlbumName(const QString& title, const QString& message, const QString& defaultName,
                      const QString& confirmTitle);
// A one-line text prompt (title, text, prefilled field, confirming button, "取消").
Alert textPrompt(const QString& title, const QString& message, const QString& defaultText,
                 const QString& confirmTitle);
// A two-button question: the confirming button, then "取消".
Alert confirmation(const QString& title, const QString& message, const QString& confirmTitle);
// The same for an action that cannot be undone: "取消" is the default.
Alert irreversibleConfirmation(const QString& title, const QString& message, const QString& confirmTitle);
// Closing the watermark editor with `layers` not saved: "放弃" or "继续编辑"
// (the default).
Alert discardAddedWatermarks(qsizetype layers);
// A warning with the single default button.
Alert warning(const QString& title, const QString& message);
Alert renamePrompt(const QString& fileName);
Alert newFolderPrompt(const QString& folder, const QString& proposedName);
// What the browser and the status line say of a folder whose listing failed
// with this errno.
QString folderNotListed(const QString& folder, int error);
Alert batchSwapQuestion(int count);
// `lines` holds one line per failed exchange; `stranded` counts the files
// that neither went back nor came back and now lie in the Trash.
// `untouched`: exchanges not tried because the run stopped early; a step
// that finishes them is on the stack the run came from.
Alert batchSwapFailures(bool undoing, const QStringList& lines, int stranded, int untouched = 0);

// ---- the viewer's edit modes ----

// "另存副本" (default), "覆盖原图", "取消", with the remember checkbox.
Alert askEditSaveMode(EditKind kind);
// "保留完整画面" (default), "自动裁掉空白", "取消", with the remember checkbox.
Alert askRotationMode();
// "裁剪保存失败", "调整保存失败" or "标注保存失败" over the save's text.
Alert editSaveFailure(EditKind kind, const QString& message);

} // namespace AlertTexts
