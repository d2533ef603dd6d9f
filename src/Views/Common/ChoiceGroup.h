#pragma once

#include <QList>

class QAbstractButton;
class QObject;

// The buttons of one exclusive choice (radio buttons, segments, tools) as a
// reader and a keyboard user expect one choice: one Tab stop that lands on
// the chosen member (the first with none chosen), the arrows moving between
// members (Qt's own for exclusive buttons), and each member a radio button
// with its checked state, where Qt reads a checkable tool button as a check
// box.
namespace ChoiceGroup {

// Follows the members' checked state from now on; their focus policies are
// the ones they keep while chosen.
void join(const QList<QAbstractButton*>& members);

// Whether `object` was joined to a choice.
bool isMember(const QObject* object);

} // namespace ChoiceGroup
