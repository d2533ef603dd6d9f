#pragma once

#include "App/State/AppStateTestSupport.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QApplication>

// Volumes the test sets, and changes as a mount or unmount would.
class FakeVolumes : public VolumeSource {
public:
    QList<VolumeMount> list;
    QList<VolumeMount> mounts() const override { return list; }
    void change(QList<VolumeMount> mounts)
    {
        list = std::move(mounts);
        Q_EMIT mountsChanged();
    }
};

// A sidebar over a real state object in a temporary home with the real
// Trash; each test's SetUp makes the state and the view.
class SidebarFixture : public TrashHomeFixture {
protected:
    FakeVolumes volumes;
    std::unique_ptr<FolderChildrenCache> cache = std::make_unique<FolderChildrenCache>();
    std::unique_ptr<AppState> state;
    std::unique_ptr<SidebarView> view;

    void makeState()
    {
        state = std::make_unique<AppState>(dependencies());
        state->setUndoManager(&undo);
    }

    void makeView(int height)
    {
        view = std::make_unique<SidebarView>(*state, SidebarStyle::classic, *settingsManager,
                                             SidebarView::Services{&volumes, cache.get()});
        view->resize(240, height);
        view->show();
    }

    void TearDown() override
    {
        view.reset();
        if (state)
            state->shutdown();
        state.reset();
        TrashHomeFixture::TearDown();
    }

    void settle()
    {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return view->isSettled(); }));
        QApplication::processEvents();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return view->isSettled(); }));
    }
};
