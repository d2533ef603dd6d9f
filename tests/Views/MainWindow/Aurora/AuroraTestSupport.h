#pragma once

#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Views/Common/WindowChrome.h"

#include "Views/MainWindow/Aurora/ActionDock.h"
#include "Views/MainWindow/Aurora/AuroraBackground.h"
#include "Views/MainWindow/Aurora/AuroraContentHeader.h"
#include "Views/MainWindow/Aurora/AuroraInfoCard.h"
#include "Views/MainWindow/Aurora/AuroraShell.h"
#include "Views/MainWindow/Aurora/AuroraSidebarPanel.h"
#include "Views/MainWindow/Aurora/AuroraViewerBar.h"
#include "Views/MainWindow/Aurora/RoundIconButton.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"

#include <QGraphicsEffect>
#include <QMenuBar>

// The real window with the real panes, opening in Aurora.
class AuroraFixture : public ShellFixture {
protected:
    LumvexApp::Options auroraOptions()
    {
        LumvexApp::Options o = options();
        o.panes = LumvexApp::classicPanes();
        o.shells = LumvexApp::themeShells();
        return o;
    }

    MainWindow* startAurora(const QSize& size = QSize(1200, 800))
    {
        settings->setThemeKind(ThemeKind::aurora);
        MainWindow* window = start(auroraOptions());
        window->resize(size);
        settle();
        return window;
    }

    static AuroraShell* aurora(MainWindow* window)
    {
        return qobject_cast<AuroraShell*>(window->content()->shell());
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
