/*
 * Keeps two stacks of closures and runs the top one on request. What a registration does depends
 * on the state at that moment: run() sets it around the handler, so the inverse that the handler
 * registers lands on the opposite stack. m_lastRegistered remembers the stack of the newest step,
 * so setActionName has to follow its registration.
 */
#include "App/UndoManager.h"

#include <utility>

UndoManager::UndoManager(QObject* parent)
    : QObject(parent)
{
}

void UndoManager::registerUndo(QObject* target, std::function<void()> handler)
{
    // hadTarget is recorded now because the QPointer turns null when the target dies; later it
    // tells a lost target from none given.
    Step step{QPointer<QObject>(target), target != nullptr, std::move(handler), QString()};
    switch (m_state) {
    case State::Undoing:
        m_redo.push_back(std::move(step));
        m_lastRegistered = &m_redo;
        break;
    case State::Redoing:
        m_undo.push_back(std::move(step));
        m_lastRegistered = &m_undo;
        break;
    case State::Normal:
        m_undo.push_back(std::move(step));
        // A new action makes the undone steps obsolete, so they are dropped.
        m_redo.clear();
        m_lastRegistered = &m_undo;
        break;
    }
    Q_EMIT changed();
}

void UndoManager::registerUndo(QObject* target, std::function<void()> handler, Stack stack)
{
    std::vector<Step>& onto = stack == Stack::Redo ? m_redo : m_undo;
    onto.push_back(Step{QPointer<QObject>(target), target != nullptr, std::move(handler), QString()});
    m_lastRegistered = &onto;
    Q_EMIT changed();
}

void UndoManager::setActionName(const QString& name)
{
    if (m_lastRegistered && !m_lastRegistered->empty()) {
        m_lastRegistered->back().actionName = name;
        Q_EMIT changed();
    }
}

QString UndoManager::undoActionName() const
{
    return m_undo.empty() ? QString() : m_undo.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redo.empty() ? QString() : m_redo.back().actionName;
}

UndoManager::RunContext UndoManager::running() const
{
    switch (m_state) {
    case State::Undoing:
        return {Run::Undo, m_runningName};
    case State::Redoing:
        return {Run::Redo, m_runningName};
    case State::Normal:
        break;
    }
    return {};
}

void UndoManager::undo()
{
    run(m_undo, State::Undoing);
}

void UndoManager::redo()
{
    run(m_redo, State::Redoing);
}

void UndoManager::run(std::vector<Step>& from, State state)
{
    // The state check also stops a handler from starting a nested undo or redo.
    if (from.empty() || m_state != State::Normal)
        return;
    // Taken off the stack before it runs, since the handler may push to or clear either vector,
    // which would invalidate a reference into it.
    Step step = std::move(from.back());
    from.pop_back();
    m_lastRegistered = nullptr;
    m_state = state;
    m_runningName = step.actionName;
    m_keepCurrent = false;
    if (!step.hadTarget || step.target)
        step.handler();
    m_state = State::Normal;
    m_runningName.clear();
    // Runs after the handler, so the kept step goes on top with its name; the flag is reset for
    // the next run.
    if (std::exchange(m_keepCurrent, false))
        from.push_back(std::move(step));
    Q_EMIT changed();
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    m_lastRegistered = nullptr;
    Q_EMIT changed();
}
