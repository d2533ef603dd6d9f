/*
 * Answers the questions of AppPrompts from queues a test fills beforehand, and keeps a log the
 * test reads afterwards. A question method appends its Call first and then takes an answer through
 * next(), so even an unexpected question is in the log. The report methods and showWarning() only
 * append. Some questions share a queue, so a test that mixes them must queue the answers in the
 * order they will be asked.
 */
#pragma once

#include "App/AppPrompts.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <variant>

// Scripted prompts: each question takes the next queued answer of its kind
// and fails the test when none is queued; every call is recorded.
class FakePrompts : public AppPrompts {
public:
    // One shape for all the prompts. The methods fill it by position and leave the rest at its
    // defaults, so moving a field means changing those initializers too.
    struct Call {
        QString kind;
        // Holds whatever strings the prompt was given, in argument order: for the text and confirm
        // prompts these are title, message and button text, not paths.
        QStringList paths;
        QString text;
        QList<FileOperations::Failure> failures;
        // The move argument of the transfer prompts, or undoing for reportEditUndoFailure().
        bool flag = false;
        int count = 0;
    };
    QList<Call> calls;

    std::deque<AlbumDeleteChoice> albumDeleteAnswers;
    std::deque<bool> trashAnswers;
    std::deque<bool> bulkAnswers;
    std::deque<ConflictAnswer> conflictAnswers;
    // A queued nullopt is a real answer, the user cancelling, and passes quietly; an empty queue
    // fails the test.
    std::deque<std::optional<NoTrashMoveMode>> moveModeAnswers;
    std::deque<std::optional<QString>> nameAnswers;
    std::deque<std::optional<QString>> textAnswers;
    // The length of the default text each text prompt selected first.
    QList<int> textSelections;
    std::deque<bool> confirmAnswers;

    QStringList kinds() const
    {
        QStringList out;
        for (const Call& c : calls)
            out << c.kind;
        return out;
    }
    // The count for "confirmTrash" includes the questions asked through confirmUndoCopy().
    int count(const QString& kind) const { return int(kinds().count(kind)); }

    AlbumDeleteChoice askAlbumDelete(const QStringList& paths, const Album& album) override
    {
        calls.append({QStringLiteral("askAlbumDelete"), paths, album.name});
        return next(albumDeleteAnswers, AlbumDeleteChoice::Cancel, "askAlbumDelete");
    }
    // Runs while the Trash question is up (a window taking the keys and
    // giving them back as it closes).
    std::function<void()> whileAskingTrash;
    bool confirmTrash(const QStringList& paths) override
    {
        calls.append({QStringLiteral("confirmTrash"), paths});
        // Runs after the call is logged and before the answer is taken, so the hook can inspect
        // the log or still queue the answer. The test is needed because calling an empty
        // std::function throws.
        if (whileAskingTrash)
            whileAskingTrash();
        return next(trashAnswers, false, "confirmTrash");
    }
    // Recorded as a Trash question, with the places the replaced files come
    // back to as its text, one a line; answered from trashAnswers.
    bool confirmUndoCopy(const QStringList& copies, const QStringList& putBack) override
    {
        // Putting back /a and /b gives the text "/a\n/b". With nothing to put back the text is
        // empty and the entry looks like one from confirmTrash().
        calls.append({QStringLiteral("confirmTrash"), copies, putBack.join(QLatin1Char('\n'))});
        return next(trashAnswers, false, "confirmTrash");
    }
    void reportTrashFailures(const QList<FileOperations::Failure>& failures) override
    {
        calls.append({QStringLiteral("reportTrashFailures"), {}, {}, failures});
    }
    void reportPutBackFailures(const QList<FileOperations::Failure>& failures) override
    {
        calls.append({QStringLiteral("reportPutBackFailures"), {}, {}, failures});
    }
    void reportTransferFailures(const QList<FileOperations::Failure>& failures, bool move) override
    {
        calls.append({QStringLiteral("reportTransferFailures"), {}, {}, failures, move});
    }
    void reportEditUndoFailure(bool undoing, const QString& actionName, const QString& reason) override
    {
        calls.append({QStringLiteral("reportEditUndoFailure"), {actionName}, reason, {}, undoing});
    }
    void reportKeptCopies(const QStringList& conflicts, const QList<FileOperations::Failure>& others) override
    {
        calls.append({QStringLiteral("reportKeptCopies"), conflicts, {}, others});
    }
    bool confirmBulkTransfer(int count, bool move, const QString& folder) override
    {
        calls.append({QStringLiteral("confirmBulkTransfer"), {folder}, {}, {}, move, count});
        return next(bulkAnswers, false, "confirmBulkTransfer");
    }
    ConflictAnswer askConflict(const QString& source, const QString& existing) override
    {
        calls.append({QStringLiteral("askConflict"), {source, existing}});
        return next(conflictAnswers, ConflictAnswer{}, "askConflict");
    }
    std::optional<NoTrashMoveMode> askNoTrashMoveMode(const QString& source) override
    {
        calls.append({QStringLiteral("askNoTrashMoveMode"), {source}});
        return next(moveModeAnswers, std::optional<NoTrashMoveMode>(), "askNoTrashMoveMode");
    }
    std::optional<QString> promptAlbumName(const QString& title, const QString& message, const QString& defaultName,
                                           const QString& confirmTitle) override
    {
        calls.append({QStringLiteral("promptAlbumName"), {title, message, defaultName, confirmTitle}});
        return next(nameAnswers, std::optional<QString>(), "promptAlbumName");
    }
    std::optional<QString> promptText(const QString& title, const QString& message, const QString& defaultText,
                                      const QString& confirmTitle, int selectedLength = -1) override
    {
        calls.append({QStringLiteral("promptText"), {title, message, defaultText, confirmTitle}});
        // Gets one entry for each promptText() call, in step with those calls in the log; -1 is
        // the default when the caller names no length.
        textSelections.append(selectedLength);
        return next(textAnswers, std::optional<QString>(), "promptText");
    }
    bool confirm(const QString& title, const QString& message, const QString& confirmTitle) override
    {
        calls.append({QStringLiteral("confirm"), {title, message, confirmTitle}});
        return next(confirmAnswers, false, "confirm");
    }
    bool confirmIrreversible(const QString& title, const QString& message, const QString& confirmTitle) override
    {
        calls.append({QStringLiteral("confirmIrreversible"), {title, message, confirmTitle}});
        // Shares confirmAnswers with confirm(); only the logged kind tells the two apart.
        return next(confirmAnswers, false, "confirmIrreversible");
    }
    void showWarning(const QString& title, const QString& message) override
    {
        calls.append({QStringLiteral("showWarning"), {title, message}});
    }

private:
    // T is deduced from both the queue and the fallback, so their types must match exactly; that
    // is why callers write std::optional<QString>() and not std::nullopt.
    template <typename T>
    T next(std::deque<T>& queue, T fallback, const char* what)
    {
        if (queue.empty()) {
            // Marks the test as failed without stopping it, so a fallback is still needed for the
            // calling code to go on with.
            ADD_FAILURE() << "unexpected alert: " << what;
            return fallback;
        }
        // Moved out first, because pop_front() destroys the element.
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};
