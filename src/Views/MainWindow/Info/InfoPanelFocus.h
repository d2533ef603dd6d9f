#pragma once

class QStackedLayout;
class QWidget;

// Where the keys go when what an information panel shows changes under
// them: to the panel's first field (the file's name), or to the content
// when the panel shows no field ("未选择文件", "已选 N 项"). They go there
// before the part that held them hides or goes, so a reader hears only that
// place, never Qt's stand-ins: the next control of the window, the page
// left behind (a nameless filler) or nothing at all.
namespace InfoPanelFocus {

// Marks `panel` as an information panel, so the parts inside it find it.
void mark(QWidget* panel);

// Shows `page` of `stack`, the keys leaving the page it replaces first.
void showPage(QStackedLayout* stack, QWidget* page);

// Call before `part` of a marked panel hides or is deleted: when it holds
// the keys, they go to the panel's first field outside it, else to the
// content. Nothing happens outside a panel or when the keys are elsewhere.
void release(QWidget* part);

} // namespace InfoPanelFocus
