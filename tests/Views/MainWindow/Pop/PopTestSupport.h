/*
 * Gives the Pop tests their start: options extended from the theme fixture's, a window opened in
 * Pop with them, and typed access to its shell.
 */
#pragma once

#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Views/MainWindow/Pop/PopActionRow.h"
#include "Views/MainWindow/Pop/PopContentHeader.h"
#include "Views/MainWindow/Pop/PopInfoPanel.h"
#include "Views/MainWindow/Pop/PopMenuButton.h"
#include "Views/MainWindow/Pop/PopPillButton.h"
#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopShell.h"
#include "Views/MainWindow/Pop/PopSidebarBand.h"
#include "Views/MainWindow/Pop/PopStarSticker.h"
#include "Views/MainWindow/Pop/PopStickerButton.h"
#include "Views/MainWindow/Pop/PopViewerBar.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"

#include <QDialog>

// The real window with the real panes, opening in Pop.
class PopFixture : public ThemeShellFixture {
protected:
    LumvexApp::Options popOptions()
    {
        // Kept apart from startPop so that a test can begin under another theme with the same
        // options and switch later.
        LumvexApp::Options o = themeOptions();
        // A sheet exists, so the batch pill can be enabled.
        o.panes.batchSheet = [](const PaneContext& c) -> QDialog* { return new QDialog(c.window); };
        return o;
    }

    MainWindow* startPop(const QSize& size = QSize(1200, 800))
    {
        return startIn(ThemeKind::pop, size, popOptions());
    }

    // Null when the window currently wears another theme's shell, so tests assert the result
    // before using it. A theme switch calls for asking again.
    static PopShell* pop(MainWindow* window)
    {
        return qobject_cast<PopShell*>(window->content()->shell());
    }
};
