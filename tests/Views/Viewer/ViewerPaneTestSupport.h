#pragma once

#include "App/State/AppState.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "Models/ImageRecord.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Shell/ShellPanes.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/ShareServices.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>

// The real browser and viewer for a test of the viewer in the real window.
namespace ViewerPanes {

// Opens no other program and writes no mail.
class NoShare : public ShareServices {
public:
    bool canOpenWith() const override { return false; }
    void openWith(const QString&, const QString&, Done done) override { done(false); }
    bool canMail() const override { return false; }
    void mail(const QString&, Done done) override { done(false); }
};

// The real browser, with the features of the window's panes.
inline ShellPanes::PaneFactory browser()
{
    return [](const PaneContext& c) -> QWidget* {
        auto* browser = new BrowserCoreView(c.state, c.layout, c.state.userDefaults(), 0);
        browser->setFeatures(c.panes->features());
        return browser;
    };
}

// The real viewer sharing through `share`, playing clips with a stand-in
// player that `player`, when given, names once the viewer makes it. `more`
// adds the services a test brings, read when the pane is made.
inline ShellPanes::PaneFactory viewer(ShareServices& share, QPointer<FakeMediaPlayer>* player = nullptr,
                                      std::function<void(ImageViewerView::Services&)> more = {})
{
    return [&share, player, more = std::move(more)](const PaneContext& c) -> QWidget* {
        ImageViewerView::Services services;
        services.share = &share;
        services.settings = c.settings;
        services.panes = c.panes;
        if (more)
            more(services);
        services.makePlayer = [player] {
            auto made = std::make_unique<FakeMediaPlayer>();
            if (player)
                *player = made.get();
            return made;
        };
        return new ImageViewerView(c.state, services);
    };
}

// The same viewer saving its edits through the window's runner, prompts and
// export log.
inline ShellPanes::PaneFactory editingViewer(ShareServices& share)
{
    return [&share](const PaneContext& c) -> QWidget* {
        return viewer(share, nullptr, [&c](ImageViewerView::Services& services) {
            services.editSaves = c.editSaves;
            services.editPrompts = c.editPrompts;
            services.exportLog = c.exportLog;
        })(c);
    };
}

// The listed file named `name`; a failure of the test when none is.
inline ImageRecord record(const AppState& state, const QString& name)
{
    for (const ImageRecord& r : state.displayedImages()) {
        if (r.filename == name)
            return r;
    }
    ADD_FAILURE() << "no record " << name.toStdString();
    return {};
}

} // namespace ViewerPanes
