/*
 * Builds the scene for the edit mode tests and gives them ways to question it. A test calls
 * startIn, which writes the files, launches the window and fills in the fixture's pointers, and
 * then showInViewer, which relies on those pointers. The free functions read the result as a
 * reader or an eye would: through the accessibility tree, or by counting pixels in a grabbed
 * image. Buttons are found by their accessible names, so the names given must be in the language
 * the window was started in.
 */
#pragma once

// The whole application in each look and language, with a viewer on a
// folder holding a 640 × 480 photo and a clip a stand-in player plays, for
// tests of what a reader hears of the edit modes.
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Editor/ViewerEditController.h"
#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/AppearanceMode.h"
#include "App/Theme/LumvexTheme.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "Views/Viewer/FakePlayerViewer.h"
#include "App/Viewer/ImageCanvasState.h"
#include "Editing/MarkupTool.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/Appearance.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Viewer/CropOverlayView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/MarkupToolbarView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QPointer>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace TestSupport;

namespace hearsEdit {

// A failed assertion here leaves only this function: the caller carries on, with the test already
// marked as failed.
inline void writePicture(const QString& path)
{
    QImage image(QSize(640, 480), QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

// Qt keeps ownership of the interface, so callers must not delete it.
inline QAccessibleInterface* of(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every shown control under `root` (a button, a slider, whatever Tab
// reaches) whose description only repeats its name, as "name: class".
inline QStringList repeated(QWidget* root)
{
    QStringList found;
    // The callback gathers as a side effect and returns false throughout, so that no match ends
    // the search early.
    AccessibilityTest::find(of(root), [&](QAccessibleInterface* i) {
        auto* widget = qobject_cast<QWidget*>(i->object());
        // The focus policy is tested as a bit: StrongFocus includes TabFocus and counts,
        // ClickFocus alone doesn't.
        const bool control = widget
                             && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget)
                                 || (widget->focusPolicy() & Qt::TabFocus));
        if (!control || !widget->isVisible())
            return false;
        const QString name = i->text(QAccessible::Name);
        // Without the check for an empty name, a control with neither name nor description would
        // count as repeating itself.
        if (!name.isEmpty() && i->text(QAccessible::Description) == name)
            found << name + QStringLiteral(": ") + QString::fromLatin1(i->object() ? i->object()->metaObject()->className() : "?");
        return false;
    });
    return found;
}

// Pixels of `image` within a few steps of `colour`.
inline int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limit holds for each channel and includes its ends: for a red of 120, 114 to 126
            // match and 127 doesn't.
            if (std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6
                && std::abs(c.blue() - colour.blue()) <= 6)
                ++count;
        }
    }
    return count;
}

} // namespace hearsEdit

using namespace hearsEdit;

class ReaderHearsEditTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;
    // Empty until the viewer makes its player, so a test waits for it after opening the clip.
    QPointer<FakeMediaPlayer> player;

    void TearDown() override
    {
        Appearance::apply(AppearanceMode::light);
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    // May run again within a test once `app` is reset: the files are written over and the pointers
    // set anew. It hides the base class's startIn, hence the qualified call below.
    void startIn(SettingsManager::AppLanguage language, ThemeKind theme = ThemeKind::classic)
    {
        InterfaceLanguage::apply(language, QLocale::c());
        folder = root.filePath(QStringLiteral("Pictures"));
        QDir().mkpath(folder);
        writePicture(folder + QStringLiteral("/a.jpg"));
        QFile clip(folder + QStringLiteral("/clip.mp4"));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write("played by a fake player");
        clip.close();
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = viewerWithFakePlayer(player);
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        open(folder, 2);
    }

    // `name` must be in the folder, as its record is dereferenced unchecked. A timeout is recorded
    // without stopping the test, so callers check the result for null.
    ImageViewerView* showInViewer(const QString& name)
    {
        state->openViewer(*recordNamed(*state, name));
        ImageViewerView* viewer = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            viewer = window->findChild<ImageViewerView*>();
            return viewer && viewer->isVisible() && !viewer->canvasState().isLoading();
        }));
        settle();
        // Qt reports a focus widget only in the active window, and the tests send their keys
        // there.
        QApplication::setActiveWindow(window);
        return viewer;
    }

    // The shown markup bar's buttons named `names`, in that order.
    static QList<QToolButton*> buttonsNamed(MarkupToolbarView* bar, const QStringList& names)
    {
        // A name with no visible button adds nothing and a shared name adds several, so callers
        // compare sizes before trusting an index.
        QList<QToolButton*> found;
        for (const QString& name : names) {
            for (QToolButton* b : bar->findChildren<QToolButton*>()) {
                if (b->isVisible() && b->accessibleName() == name)
                    found << b;
            }
        }
        return found;
    }

    // Follows the order of EnumCases, so when the sizes agree, button 2 belongs to `all[2]`.
    static QList<QToolButton*> toolButtons(MarkupToolbarView* bar)
    {
        QStringList names;
        for (MarkupTool tool : EnumCases<MarkupTool>::all)
            names << title(tool);
        return buttonsNamed(bar, names);
    }
};
