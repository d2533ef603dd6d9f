#pragma once

class QWidget;

// Tab's order inside a panel built bit by bit (rows made when first needed
// land at the end of the window's focus chain): the order its layouts place
// the controls in, top to bottom and left to right, as a person reads it.
namespace FocusOrder {

// Puts the Tab stops inside `root` in the order of its layouts; widgets no
// layout holds follow in the order they were made.
void followLayouts(QWidget* root);

} // namespace FocusOrder
