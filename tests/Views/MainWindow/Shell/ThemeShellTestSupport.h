#pragma once

#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "App/Shell/WindowFrameMemory.h"

// The real window with the real panes, opening in a themed shell.
class ThemeShellFixture : public ShellFixture {
protected:
    LumvexApp::Options themeOptions()
    {
        LumvexApp::Options o = options();
        o.panes = LumvexApp::classicPanes();
        o.shells = LumvexApp::themeShells();
        return o;
    }

    // The window in `kind`, the stored theme, at `size`: a frame an earlier
    // start stored would be fitted into the small offscreen screen.
    MainWindow* startIn(ThemeKind kind, const QSize& size, LumvexApp::Options o)
    {
        defaults->remove(WindowFrameMemory::settingsKey);
        settings->setThemeKind(kind);
        MainWindow* window = start(std::move(o));
        window->resize(size);
        settle();
        return window;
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
        return recordWhere(state, [&](const ImageRecord& r) { return r.path == path; });
    }

    static std::optional<ImageRecord> recordNamed(const AppState& state, const QString& filename)
    {
        return recordWhere(state, [&](const ImageRecord& r) { return r.filename == filename; });
    }

private:
    template <typename Match>
    static std::optional<ImageRecord> recordWhere(const AppState& state, const Match& match)
    {
        for (const ImageRecord& r : state.images()) {
            if (match(r))
                return r;
        }
        return std::nullopt;
    }
};
