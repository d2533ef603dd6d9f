/*
 * Lets tests start the real main window in the Aurora theme and reach its shell. startAurora()
 * passes the theme and a default 1200 by 800 size to the shared fixture. aurora() then casts the
 * current shell, giving null when it is of another type; window and content must exist.
 */
#pragma once

#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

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
class AuroraFixture : public ThemeShellFixture {
protected:
    MainWindow* startAurora(const QSize& size = QSize(1200, 800))
    {
        return startIn(ThemeKind::aurora, size, themeOptions());
    }

    static AuroraShell* aurora(MainWindow* window)
    {
        return qobject_cast<AuroraShell*>(window->content()->shell());
    }
};
