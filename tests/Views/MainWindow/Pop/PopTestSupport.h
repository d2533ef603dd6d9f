#pragma once

#include "Views/MainWindow/Shell/ShellTestSupport.h"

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
class PopFixture : public ShellFixture {
protected:
    LumvexApp::Options popOptions()
    {
        LumvexApp::Options o = options();
        o.panes = LumvexApp::classicPanes();
        // A sheet exists, so the batch pill can be enabled.
        o.panes.batchSheet = [](const PaneContext& c) -> QDialog* { return new QDialog(c.window); };
        o.shells = LumvexApp::themeShells();
        return o;
    }

    MainWindow* startPop(const QSize& size = QSize(1200, 800))
    {
        settings->setThemeKind(ThemeKind::pop);
        MainWindow* window = start(popOptions());
        window->resize(size);
        settle();
        return window;
    }

    static PopShell* pop(MainWindow* window)
    {
        return qobject_cast<PopShell*>(window->content()->shell());
    }

    // Opens `folder` and waits for its listing.
    void open(const QString& folder, qsizetype files)
    {
        AppState& state = *app->state();
        state.navigateTo(folder);
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return !state.isScanning() && state.displayedImages().size() == files; }));
        settle();
    }

    static std::optional<ImageRecord> record(const AppState& state, const QString& path)
    {
        for (const ImageRecord& r : state.images()) {
            if (r.path == path)
                return r;
        }
        return std::nullopt;
    }
};
