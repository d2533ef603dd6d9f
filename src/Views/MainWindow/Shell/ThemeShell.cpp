/*
 * Moves the keyboard focus through a shell and switches its content panes. A Tab arrives at
 * focusNextPrevChild(), directly or through walkTab(), which gathers the stops from the window's
 * focus chain, sorts them by region and then by chain position, and focuses the neighbour of the
 * current place, wrapping at the ends. The stops are gathered anew for each walk, so panes shown,
 * hidden or moved since the last Tab need no bookkeeping. Where the focus has no place in the
 * walk, Qt's own order takes over.
 */
#include "Views/MainWindow/Shell/ThemeShell.h"

#include "App/Shell/MainWindowLayout.h"
#include "App/State/AppState.h"
#include "Views/Common/RevealNotice.h"
#include "Views/MainWindow/Shell/ContentView.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// Where a widget comes in the shell's reading order: its region, then its
// place in the window's focus chain.
struct ShellTabPlace {
    int region = 0;
    int chain = 0;
    bool operator<(const ShellTabPlace& other) const
    {
        // The region decides first: {0, 50} comes before {1, 3}, though its chain position is
        // higher.
        return std::tie(region, chain) < std::tie(other.region, other.chain);
    }
};

struct ShellTabStop {
    ShellTabPlace place;
    QWidget* target = nullptr; // what takes the focus there
};

// Tab's stops in `shell` in reading order, one per control, then those of
// `after` (what floats over the window outside the shell), and the place of
// `focus` among them (its stop's, else its own).
std::vector<ShellTabStop> shellTabStops(QWidget* shell, QList<QWidget*> regions, const QList<QWidget*>& after,
                                        const QWidget* focus, std::optional<ShellTabPlace>& focusPlace)
{
    // The searches below call isAncestorOf() on each region, so null entries have to go first.
    regions.removeAll(nullptr);
    // The first matching region wins, so the shell itself must follow its own regions: placed
    // earlier, it would claim the controls inside them.
    regions << shell << after;
    // StrongFocus holds more bits than TabFocus, and the test below wants all of them, so without
    // full keyboard access a control with plain TabFocus is no stop.
    const Qt::FocusPolicy flag = QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
                                     ? Qt::TabFocus
                                     : Qt::StrongFocus;
    QWidget* top = shell->window();
    std::vector<ShellTabStop> stops;
    int chain = 0;
    // The chain is a ring, so the walk ends when it is back at the window; the count bounds it
    // should it never get there.
    for (QWidget* w = top->nextInFocusChain(); w && w != top && chain < 1000000; w = w->nextInFocusChain(), ++chain) {
        const auto region = std::find_if(regions.cbegin(), regions.cend(),
                                         [w](QWidget* r) { return r == w || r->isAncestorOf(w); });
        if (region == regions.cend())
            continue;
        const ShellTabPlace place{int(region - regions.cbegin()), chain};
        // Noted before the filters below, so a focused widget that is no stop itself still gives
        // the walk a place to start from.
        if (w == focus)
            focusPlace = place;
        QWidget* target = w;
        // Focusing `w` would land on the end of its proxy chain, so that widget is the target,
        // while the stop keeps the place of `w`.
        while (target->focusProxy())
            target = target->focusProxy();
        // A viewport hands the focus to its scroll area, itself a stop.
        if (target != w && target->isAncestorOf(w))
            continue;
        if ((target->focusPolicy() & flag) != flag || !w->isVisibleTo(top) || !target->isVisibleTo(top)
            || !target->isEnabled()
            || std::none_of(regions.cbegin(), regions.cend(),
                            [target](QWidget* r) { return r == target || r->isAncestorOf(target); }))
            continue;
        stops.push_back({place, target});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ShellTabStop& a, const ShellTabStop& b) { return a.place < b.place; });
    // A control reached through a proxy too stops once, where it comes first.
    std::vector<ShellTabStop> once;
    for (const ShellTabStop& stop : stops) {
        if (std::none_of(once.cbegin(), once.cend(), [&](const ShellTabStop& s) { return s.target == stop.target; }))
            once.push_back(stop);
    }
    // A focused target may have been reached first through a proxy. With the proxy at chain 4 and
    // the target at 9, the walk must go on from 4, where the stop was kept, not from 9.
    for (const ShellTabStop& stop : once) {
        if (stop.target == focus)
            focusPlace = stop.place;
    }
    return once;
}

} // namespace

void ThemeShell::setShown(QWidget* widget, bool shown)
{
    // isVisibleTo() the parent tells the widget's own state even while the parent is hidden, where
    // isVisible() would be false for both cases.
    if (widget && widget->isVisibleTo(widget->parentWidget()) != shown)
        widget->setVisible(shown);
}

void ThemeShell::showContentPanes(const BuiltPanes& panes, bool comparing, bool viewing)
{
    setShown(panes.compare, comparing);
    setShown(panes.viewer, viewing && !comparing);
    setShown(panes.browser, !comparing && !viewing);
}

void ThemeShell::scheduleOnLayoutChanges(AppState& state, MainWindowLayout& layout,
                                         const std::function<void()>& schedule)
{
    // `this` as the context ends these connections with the shell, so a shell replaced on a theme
    // switch is not called again.
    for (auto signal : {&AppState::viewerImageChanged, &AppState::compareImagesChanged,
                        &AppState::isInfoPanelVisibleChanged, &AppState::isEditingImageChanged})
        connect(&state, signal, this, schedule);
    connect(&layout, &MainWindowLayout::isSidebarVisibleChanged, this, schedule);
    connect(&layout, &MainWindowLayout::sidebarWidthChanged, this, schedule);
}


QList<QWidget*> ThemeShell::windowRegions() const
{
    // The reveal notice floats at the window's foot: the last region.
    QList<QWidget*> out;
    if (auto* notice = window()->findChild<RevealNotice*>(QString(), Qt::FindDirectChildrenOnly);
        notice && notice->isVisible())
        out << notice;
    return out;
}

bool ThemeShell::walkTab(bool next)
{
    return focusNextPrevChild(next);
}

bool ThemeShell::focusNextPrevChild(bool next)
{
    // When the keys are held, the Tab counts as handled and the walk does not run.
    if (ContentView::holdKeysWhileHiding(this))
        return true;
    QWidget* focus = window()->focusWidget();
    const QList<QWidget*> after = windowRegions();
    const bool inWindowRegion
        = focus && std::any_of(after.cbegin(), after.cend(), [focus](QWidget* r) { return r->isAncestorOf(focus); });
    if (!focus || (!isAncestorOf(focus) && !inWindowRegion))
        return QWidget::focusNextPrevChild(next);
    std::optional<ShellTabPlace> at;
    const std::vector<ShellTabStop> stops = shellTabStops(this, tabRegions(), after, focus, at);
    if (stops.empty() || !at)
        return QWidget::focusNextPrevChild(next);
    const ShellTabStop* pick = nullptr;
    if (next) {
        // With stops at (0,4), (1,2) and (2,7) and the focus at (1,2), Tab picks (2,7) and
        // Shift+Tab (0,4); Tab from (2,7) finds none after it and wraps to (0,4).
        const auto after = std::find_if(stops.cbegin(), stops.cend(), [&](const ShellTabStop& s) { return *at < s.place; });
        pick = after != stops.cend() ? &*after : &stops.front();
    } else {
        // Searching from the back finds the nearest stop before the focus, not the first one of
        // the shell.
        const auto before = std::find_if(stops.crbegin(), stops.crend(), [&](const ShellTabStop& s) { return s.place < *at; });
        pick = before != stops.crend() ? &*before : &stops.back();
    }
    if (pick->target != focus)
        pick->target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
