#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

// The window's undo manager. A registration made while undoing lands on the
// redo stack, one made while redoing on the undo stack, any other on the undo
// stack (clearing redo). Undo and redo run the step's handler, which registers
// its own inverse; nothing is replayed from storage.
class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr);

    // `target` guards the step: once it is destroyed the step does nothing.
    void registerUndo(QObject* target, std::function<void()> handler);

    // Where a registration made now would land. A step whose work ends after
    // it returned takes this along and files its inverse there later.
    enum class Stack { Undo, Redo };
    Stack stackForRegistration() const { return m_state == State::Undoing ? Stack::Redo : Stack::Undo; }
    // Files a step on that stack, leaving the other as it is.
    void registerUndo(QObject* target, std::function<void()> handler, Stack stack);
    // Names the step registered last.
    void setActionName(const QString& name);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    QString undoActionName() const;
    QString redoActionName() const;
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }
    // The step running now, if any: whether it is undone or redone and its
    // name. Work that ends after the step returned takes this along, so what
    // it says at the end names the undo or redo, not the action it repeats.
    enum class Run { None, Undo, Redo };
    struct RunContext {
        Run run = Run::None;
        QString actionName;
    };
    RunContext running() const;

    void undo();
    void redo();
    void removeAllActions();
    // Called by a handler that refuses to run now: once it returns, its step
    // goes back on the stack it came from, unchanged.
    void keepCurrentStep() { m_keepCurrent = true; }

Q_SIGNALS:
    void changed();

private:
    struct Step {
        QPointer<QObject> target;
        bool hadTarget = false;
        std::function<void()> handler;
        QString actionName;
    };
    enum class State { Normal, Undoing, Redoing };

    void run(std::vector<Step>& from, State state);

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    std::vector<Step>* m_lastRegistered = nullptr;
    State m_state = State::Normal;
    QString m_runningName;
    bool m_keepCurrent = false;
};
