/*
 * Moves keyboard focus out of a part of an information panel before that part disappears. release
 * finds the marked panel above the part, then tries its value fields, then the content view, and
 * lastly the window itself. showPage does this for a whole page of a stack.
 */
#include "Views/MainWindow/Info/InfoPanelFocus.h"

#include "Views/Common/FocusReturn.h"
#include "Views/MainWindow/Info/InfoValueField.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QStackedLayout>
#include <QWidget>

namespace {

constexpr char kPanel[] = "lumvexInfoPanel";

bool inside(const QWidget* widget, const QWidget* part)
{
    return widget == part || part->isAncestorOf(widget);
}

QWidget* panelOf(QWidget* part)
{
    // The climb ends at the window, so a mark on a parent window is not found.
    for (QWidget* w = part; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kPanel).toBool())
            return w;
    }
    return nullptr;
}

// The panel's first value field in Tab order that stays on screen.
QWidget* firstField(QWidget* panel, const QWidget* leaving)
{
    // Qt's focus chain is a ring, so coming back to the panel means every widget was tried.
    for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && !inside(w, leaving) && dynamic_cast<InfoValueField*>(w)
            && FocusReturn::canTake(w) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

} // namespace

void InfoPanelFocus::mark(QWidget* panel)
{
    panel->setProperty(kPanel, true);
}

void InfoPanelFocus::showPage(QStackedLayout* stack, QWidget* page)
{
    // Once the old page is hidden, Qt would already have moved the focus by itself.
    if (QWidget* old = stack->currentWidget(); old && old != page)
        release(old);
    stack->setCurrentWidget(page);
}

void InfoPanelFocus::release(QWidget* part)
{
    if (!part || !part->window())
        return;
    QWidget* focus = part->window()->focusWidget();
    QWidget* panel = panelOf(part);
    if (!focus || !panel || !inside(focus, part))
        return;
    if (QWidget* field = firstField(panel, part)) {
        FocusReturn::focus(field);
        return;
    }
    if (!ContentView::focusContent(panel))
        panel->window()->setFocus(Qt::OtherFocusReason);
}
