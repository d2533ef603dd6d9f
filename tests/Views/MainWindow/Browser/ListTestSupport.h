/*
 * Gives browser list tests a fixture whose open() builds the state, layout and view in dependency
 * order. Its settle() then brings the view up to date before a test reads rows or aims at one.
 * Call open() first, since the helpers dereference the view unchecked.
 */
#pragma once

#include "App/State/AppStateTestSupport.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/UndoManager.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserRowsModel.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

// A browser view over a real state object in a temporary home with the
// real Trash, shown offscreen.
class ListFixture : public TrashHomeFixture {
protected:
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindowLayout> layout;
    std::unique_ptr<BrowserCoreView> view;

    void TearDown() override
    {
        // The view was built on the state, so it goes before the state shuts down; state is null
        // if open() never ran.
        view.reset();
        if (state)
            state->shutdown();
        state.reset();
        TrashHomeFixture::TearDown();
    }

    void open(const QString& folder, AppState::ViewMode mode)
    {
        state = std::make_unique<AppState>(dependencies());
        state->setUndoManager(&undo);
        state->setViewMode(mode);
        navigateAndWait(*state, folder);
        layout = std::make_unique<MainWindowLayout>(settings.get());
        view = std::make_unique<BrowserCoreView>(*state, *layout, *settings, 0);
        // As a build with every window; tests take panes away.
        view->setFeatures(MenuCommands::Features::all());
        view->resize(700, 500);
        view->show();
        settle();
    }

    void settle()
    {
        // The first pass delivers events already queued, the second those that the refresh itself
        // posts.
        QCoreApplication::processEvents();
        view->refreshNow();
        QCoreApplication::processEvents();
    }

    static bool exists(const QString& p) { return TestSupport::entryExists(p); }

    BrowserTableView* table() const { return view->listView()->table(); }
    BrowserRowsModel* rows() const { return view->listView()->rows(); }

    // Centre of the row's first column in viewport coordinates, so send mouse events to
    // table()->viewport(); a row scrolled out of sight gives a point outside it.
    QPoint rowCenter(int row) const
    {
        return table()->visualRect(rows()->index(row, 0)).center();
    }
};
