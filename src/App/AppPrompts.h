#pragma once

#include "Models/Album.h"
#include "Services/FileOperations.h"
#include "Services/NoTrashMoveMode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The modal questions and reports of the state object. Each returns once the
// user has answered. The views implement it (building the texts with
// AlertTexts); tests use a scripted fake.
class AppPrompts {
public:
    enum class AlbumDeleteChoice { RemoveFromAlbum, MoveToTrash, Cancel };

    struct ConflictAnswer {
        std::optional<FileOperations::ConflictChoice> choice; // none: cancel
        bool applyToRest = false;
    };

    virtual ~AppPrompts() = default;

    virtual AlbumDeleteChoice askAlbumDelete(const QStringList& paths, const Album& album) = 0;
    virtual bool confirmTrash(const QStringList& paths) = 0;
    // The undo of a copy or move that replaced files: `copies` go to the
    // Trash and the replaced files come back to `putBack`. Prompts that say
    // only the first half ask the Trash question.
    virtual bool confirmUndoCopy(const QStringList& copies, const QStringList& putBack)
    {
        Q_UNUSED(putBack);
        return confirmTrash(copies);
    }
    virtual void reportTrashFailures(const QList<FileOperations::Failure>& failures) = 0;
    virtual void reportPutBackFailures(const QList<FileOperations::Failure>& failures) = 0;
    virtual void reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move) = 0;
    virtual void reportEditUndoFailure(bool undoing, const QString& actionName, const QString& reason) = 0;
    virtual void reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others) = 0;
    virtual bool confirmBulkTransfer(int count, bool move, const QString& folder) = 0;
    virtual ConflictAnswer askConflict(const QString& source, const QString& existing) = 0;
    virtual std::optional<NoTrashMoveMode> askNoTrashMoveMode(const QString& source) = 0;
    virtual std::optional<QString> promptAlbumName(const QString& title, const QString& message,
                                                   const QString& defaultName, const QString& confirmTitle) = 0;
    // A text prompt of the rename and new-folder commands: the entered text,
    // or none when cancelled. The first `selectedLength` characters of
    // `defaultText` are selected at first (a name without its extension),
    // all of it when -1.
    virtual std::optional<QString> promptText(const QString& title, const QString& message,
                                              const QString& defaultText, const QString& confirmTitle,
                                              int selectedLength = -1) = 0;
    // A yes/no question; true for the confirming button.
    virtual bool confirm(const QString& title, const QString& message, const QString& confirmTitle) = 0;
    // The same for an action that cannot be undone: Return answers "取消".
    virtual bool confirmIrreversible(const QString& title, const QString& message, const QString& confirmTitle)
    {
        return confirm(title, message, confirmTitle);
    }
    // A warning with one default button.
    virtual void showWarning(const QString& title, const QString& message) = 0;
};
