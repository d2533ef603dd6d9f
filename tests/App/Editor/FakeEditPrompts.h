/*
 * Lets a test drive code that asks the user without opening a dialog: the test fills the answer
 * queues beforehand, and each question takes the front answer of its own queue. A question nobody
 * scripted fails the test.
 */
#pragma once

#include "App/Editor/EditPrompts.h"

#include <gtest/gtest.h>

#include <deque>

// Scripted edit prompts: answers from queues, every question recorded.
class FakeEditPrompts : public EditPrompts {
public:
    std::deque<Answer<EditSaveMode>> saveAnswers;
    std::deque<Answer<RotationCanvasMode>> rotationAnswers;
    QList<EditKind> saveAsked;
    int rotationAsked = 0;
    QList<std::pair<EditKind, QString>> failures;

    Answer<EditSaveMode> askSaveMode(EditKind kind) override
    {
        saveAsked << kind;
        // front() on an empty deque is undefined, so this check comes first; ADD_FAILURE does not
        // leave the function, hence the return.
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unexpected save prompt";
            return {};
        }
        Answer<EditSaveMode> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    Answer<RotationCanvasMode> askRotationMode() override
    {
        ++rotationAsked;
        if (rotationAnswers.empty()) {
            ADD_FAILURE() << "unexpected rotation prompt";
            return {};
        }
        Answer<RotationCanvasMode> answer = rotationAnswers.front();
        rotationAnswers.pop_front();
        return answer;
    }
    void showSaveFailure(EditKind kind, const QString& message) override { failures.append({kind, message}); }
};
