#include "App/UndoManager.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A counter whose changes register their inverse, the way state operations do.
struct Counter : QObject {
    UndoManager& undo;
    int value = 0;
    explicit Counter(UndoManager& u) : undo(u) {}

    void add(int delta, const QString& name)
    {
        value += delta;
        undo.registerUndo(this, [this, delta, name] { add(-delta, name); });
        undo.setActionName(name);
    }
};

} // namespace

TEST(UndoManager, HandlersRegisterTheirInverseOnTheOtherStack)
{
    UndoManager undo;
    Counter c(undo);
    c.add(5, QStringLiteral("加"));
    c.add(2, QStringLiteral("再加"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("再加"));

    undo.undo();
    EXPECT_EQ(c.value, 5);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("再加"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("加"));

    undo.redo();
    EXPECT_EQ(c.value, 7);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("再加"));

    // A new change clears what could be redone.
    undo.undo();
    c.add(1, QStringLiteral("新"));
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(c.value, 6);
}

TEST(UndoManager, StepWhoseHandlerRegistersNothingIsConsumed)
{
    UndoManager undo;
    int runs = 0;
    QObject target;
    undo.registerUndo(&target, [&] { ++runs; });
    undo.undo();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, StepOfADestroyedTargetDoesNothing)
{
    UndoManager undo;
    int runs = 0;
    {
        QObject target;
        undo.registerUndo(&target, [&] { ++runs; });
    }
    undo.undo();
    EXPECT_EQ(runs, 0);
}

TEST(UndoManager, AStepWhoseWorkEndsLaterFilesItsInverseWhereItBelongs)
{
    UndoManager undo;
    QObject target;
    QStringList log;
    std::function<void()> pending; // the work still running when the step returned
    std::function<void(QString)> step = [&](const QString& name) {
        const UndoManager::Stack stack = undo.stackForRegistration();
        pending = [&, stack, name] {
            log << name;
            undo.registerUndo(&target, [&, name] { step(name + QStringLiteral("'")); }, stack);
            undo.setActionName(name);
        };
    };
    undo.registerUndo(&target, [&] { step(QStringLiteral("a")); });
    undo.registerUndo(&target, [&] {
        undo.registerUndo(&target, [] {});
        undo.setActionName(QStringLiteral("b"));
    });
    undo.undo(); // b: the redo stack now holds b
    undo.undo(); // a: its work has not ended yet
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("b"));
    pending();
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("a"));
    undo.redo(); // a again, ending later too
    pending();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("a'"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("b")); // a late undo step keeps the redo stack
    EXPECT_EQ(log, (QStringList{QStringLiteral("a"), QStringLiteral("a'")}));
}
