/*
 * Starts the whole app window with the real header pane and a plain focusable widget as the
 * browser, so header tests can drive state and check focus. A test calls startWithHeader first,
 * which fills the window and header pointers, then open, which returns once the folder's scan has
 * ended.
 */
#pragma once

#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/BrowserHeaderView.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Header/SearchFieldView.h"

#include <QLineEdit>

// The main window with the real header over a focusable stand-in browser.
class HeaderFixture : public ShellFixture {
protected:
    MainWindow* window = nullptr;
    BrowserHeaderView* header = nullptr;

    void startWithHeader(LumvexApp::Options o)
    {
        // Both panes are replaced whatever the caller's options held; its other options stay.
        o.panes.header = BrowserHeaderView::paneFactory();
        o.panes.browser = [](const PaneContext&) -> QWidget* {
            auto* browser = new QWidget;
            browser->setObjectName(QStringLiteral("browser"));
            browser->setFocusPolicy(Qt::StrongFocus);
            return browser;
        };
        window = start(std::move(o));
        header = window->findChild<BrowserHeaderView*>();
        ASSERT_TRUE(header);
    }
    void startWithHeader() { startWithHeader(options()); }

    AppState& state() { return *app->state(); }
    QWidget* browser() { return window->findChild<QWidget*>(QStringLiteral("browser")); }

    void open(const QString& folder)
    {
        state().navigateTo(folder);
        // The folder can change before its files are listed, hence both conditions.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return state().currentFolder() == folder && !state().isScanning(); }));
        settle();
    }
};
