/*
 * Chooses the status line by how an action was run, so that an undo or redo replaces the action's
 * own message.
 */
#include "App/Texts/StepStatusTexts.h"

#include "Utilities/Localization.h"

namespace StepStatusTexts {

QString undid(const QString& actionName)
{
    return Localization::format("已撤销“%@”，Ctrl+Shift+Z 重做", actionName);
}

QString redid(const QString& actionName)
{
    return Localization::format("已重做“%@”，Ctrl+Z 撤销", actionName);
}

QString after(const UndoManager::RunContext& run, const QString& done)
{
    switch (run.run) {
    case UndoManager::Run::Undo:
        return undid(run.actionName);
    case UndoManager::Run::Redo:
        return redid(run.actionName);
    case UndoManager::Run::None:
        // Leaves the switch so that the caller's own text is returned below.
        break;
    }
    return done;
}

} // namespace StepStatusTexts
