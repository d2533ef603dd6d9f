#pragma once

#include "App/Viewer/FakeMediaPlayer.h"
#include "Views/MainWindow/Shell/ShellPanes.h"
#include "Views/Viewer/ImageViewerView.h"

#include <QPointer>

#include <chrono>
#include <memory>

// The real viewer over the window, playing videos with a stand-in player
// that `player` names once the viewer makes it.
// `answerWait`: how long the keys wait for the player's answer to a clip.
inline ShellPanes::PaneFactory viewerWithFakePlayer(QPointer<FakeMediaPlayer>& player,
                                                    std::chrono::milliseconds answerWait = std::chrono::hours(1))
{
    return [&player, answerWait](const PaneContext& c) -> QWidget* {
        ImageViewerView::Services services;
        services.settings = c.settings;
        services.panes = c.panes;
        services.images = c.viewerImages;
        services.editSaves = c.editSaves;
        services.editPrompts = c.editPrompts;
        services.exportLog = c.exportLog;
        services.videoAnswerWait = answerWait;
        services.makePlayer = [&player] {
            auto made = std::make_unique<FakeMediaPlayer>();
            player = made.get();
            return made;
        };
        return new ImageViewerView(c.state, services);
    };
}
