/*
 * Puts a live state object under a shown browser view so that tests can reach the table by row.
 * open() builds the state, then the layout, then the view, and the other helpers dereference what
 * it made, so it has to run first. TearDown() undoes this from the view downwards.
 */
#pragma once

#include "App/AppStateTestSupport.h"
#include "App/MainWindowLayout.h"
#include "App/UndoManager.h"
#include "Views/MainWindow/BrowserCoreView.h"
#include "Views/MainWindow/BrowserRowsModel.h"
#include "Views/MainWindow/BrowserTableView.h"
#include "Views/MainWindow/ImageListView.h"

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
        // The view was built on the state and the layout, so it goes before them. The state is
        // null when a test never called open().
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
        view->resize(700, 500);
        view->show();
        settle();
    }

    void settle()
    {
        // The first pass delivers pending events ahead of the refresh, the second those the
        // refresh posted.
        QCoreApplication::processEvents();
        view->refreshNow();
        QCoreApplication::processEvents();
    }

    static bool exists(const QString& p) { return TestSupport::entryExists(p); }

    BrowserTableView* table() const { return view->listView()->table(); }
    BrowserRowsModel* rows() const { return view->listView()->rows(); }

    QPoint rowCenter(int row) const
    {
        return table()->visualRect(rows()->index(row, 0)).center();
    }
};
