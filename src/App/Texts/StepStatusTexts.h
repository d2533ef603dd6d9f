#pragma once

#include "App/UndoManager.h"

#include <QString>

// What the status line says when an action that can be undone has run.
// Run anew, the action says what it did and offers Ctrl+Z; run as an undo
// or a redo, it names that and offers the other key, never the message the
// action gives when the person asked for it.
namespace StepStatusTexts {

// `done` when nothing is undone or redone; else "已撤销“name”…" or
// "已重做“name”…".
QString after(const UndoManager::RunContext& run, const QString& done);

QString undid(const QString& actionName);
QString redid(const QString& actionName);

} // namespace StepStatusTexts
