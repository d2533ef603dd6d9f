#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/ThemeKind.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/ViewerTexts.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/ReaderFolderFixture.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Slideshow/SlideshowWindow.h"
#include "Views/Viewer/FakePlayerViewer.h"
#include "Views/Viewer/FullScreenCover.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerCommands {

QString nameOf(const QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QObject*>(object));
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString describe(const Heard& h)
{
    const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
    return kind + QStringLiteral(" \"") + h.name + QStringLiteral("\" \"") + h.description + QStringLiteral("\"")
           + (h.shown ? QString() : QStringLiteral(" hidden"));
}

QList<Heard> focusEvents(const AccessibilityTest::Listener& listener)
{
    QList<Heard> found;
    for (const Heard& h : listener.heard()) {
        if (h.type == QAccessible::Focus)
            found << h;
    }
    return found;
}

QString trail(const QList<Heard>& heard)
{
    QStringList out;
    for (const Heard& h : heard)
        out << describe(h);
    return out.join(QStringLiteral(" → "));
}

// No focus a reader hears lands on a part that is hidden, gone or has no name.
void expectEveryFocusNamedAndShown(const AccessibilityTest::Listener& listener)
{
    const QList<Heard> focus = focusEvents(listener);
    for (const Heard& h : focus) {
        EXPECT_TRUE(h.shown) << "hidden: " << trail(focus).toStdString();
        EXPECT_FALSE(h.name.isEmpty()) << "unnamed or gone: " << trail(focus).toStdString();
    }
}

// Where the name event of `object` falls against the first event of `type`
// (a menu's end): -1 when no name came.
qsizetype indexOf(const AccessibilityTest::Listener& listener, QAccessible::Event type, const QObject* object = nullptr)
{
    const QList<Heard>& heard = listener.heard();
    for (qsizetype i = 0; i < heard.size(); ++i) {
        if (heard[i].type == type && (!object || heard[i].object == object))
            return i;
    }
    return -1;
}

// A folder of two clips and two photos with a folder of two more photos in
// it, in the real window; the viewer plays clips with a stand-in player.
class ReaderHearsCommandTest : public ReaderFolderFixture {
protected:
    QPointer<FakeMediaPlayer> player;

    void startIn(ThemeKind theme)
    {
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = viewerWithFakePlayer(player);
        startOver(theme, std::move(o), QStringLiteral("mixed"), {QStringLiteral("b_photo.jpg"), QStringLiteral("c_photo.jpg")},
                  {QStringLiteral("a_clip.mp4"), QStringLiteral("d_movie.mov")}, QColor(90, 120, 60));
        open(folder, 4);
    }

    // `name` chosen in the browser, which has the keys, and opened with Return.
    ImageViewerView* openByKey(const QString& name)
    {
        state->setSelection({file(name)});
        state->setFocusedID(file(name));
        window->content()->focusBrowser();
        settle();
        key(Qt::Key_Return);
        const bool video = name.endsWith(QLatin1String(".mp4")) || name.endsWith(QLatin1String(".mov"));
        if (!waitUntil([&] {
                ImageViewerView* v = viewer();
                return v && state->viewerImage() && state->viewerImage()->filename == name
                       && QApplication::focusWidget()
                              == (video ? static_cast<QWidget*>(v->videoPlayer()) : static_cast<QWidget*>(v->canvas()))
                       && !v->canvasState().isLoading();
            }))
            return nullptr;
        settle();
        return viewer();
    }

    // Tab until the control named `name` has the keys.
    QWidget* tabTo(const QString& name)
    {
        for (int i = 0; i < 16 && nameOf(QApplication::focusWidget()) != name; ++i) {
            key(Qt::Key_Tab);
            settle();
        }
        return nameOf(QApplication::focusWidget()) == name ? QApplication::focusWidget() : nullptr;
    }

    // Opens `button`'s menu from the keys and chooses `entry` with Return.
    static void chooseFromMenu(QToolButton* button, const std::function<QAction*(QMenu*)>& entry)
    {
        bool chose = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* action = menu ? entry(menu) : nullptr;
            if (!action) {
                if (menu)
                    menu->close();
                return;
            }
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            chose = true;
        });
        QTest::keyClick(button, Qt::Key_Space);
        settle();
        ASSERT_TRUE(chose) << "the menu did not open or had no such entry";
    }
};

// Ctrl+L, a path and Return from the grid and from the Details table: the
// first focus a reader hears is the view, or its row, already named for the
// folder now shown, and nothing before it: neither the control the keys had
// before Ctrl+L nor a row of the table the new folder replaced; no part out
// of sight is renamed for the new folder.
TEST_F(ReaderHearsCommandTest, AFolderTypedInTheAddressBarIsHeardByItsOwnName)
{
    for (AppState::ViewMode mode : {AppState::ViewMode::Grid, AppState::ViewMode::Details}) {
        SCOPED_TRACE(int(mode));
        AccessibilityTest::Listener listener;
        startIn(ThemeKind::classic);
        state->setViewMode(mode);
        settle();
        window->content()->focusBrowser();
        settle();
        QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(before && before == browserKeys());

        key(Qt::Key_L, Qt::ControlModifier);
        settle();
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(field) << "Ctrl+L gave the keys to no field";
        QTest::keyClicks(field, trip);
        listener.clear();
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return !state->isScanning() && state->displayedImages().size() == 2 && browserKeys()
                   && QApplication::focusWidget() == browserKeys();
        }));
        settle();

        const QList<Heard> focus = focusEvents(listener);
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.first().object, browserKeys()) << trail(focus).toStdString();
        const QStringList newNames{QStringLiteral("trip"), QStringLiteral("d.jpg"), QStringLiteral("e.jpg")};
        EXPECT_TRUE(newNames.contains(focus.first().name)) << trail(focus).toStdString();
        for (const Heard& h : focus)
            EXPECT_EQ(h.object, browserKeys()) << trail(focus).toStdString();
        expectEveryFocusNamedAndShown(listener);
        // No part out of sight renamed (the comparison's two sides were).
        const QList<QWidget*> widgets = QApplication::allWidgets();
        for (const Heard& h : listener.heard()) {
            if (h.shown || (h.type != QAccessible::NameChanged && h.type != QAccessible::DescriptionChanged))
                continue;
            for (QWidget* w : widgets) {
                if (w == h.object && !w->isVisible() && window->isAncestorOf(w))
                    ADD_FAILURE() << "renamed out of sight: " << w->metaObject()->className() << " \""
                                  << h.name.toStdString() << "\"";
            }
        }
    }
}

// A view switch from the menu bar (F10, View, View Mode) is heard from the
// new view only, as its current file: neither the table nor the grid tells
// itself, named for its folder, before its file.
TEST_F(ReaderHearsCommandTest, AViewSwitchFromTheMenuIsHeardFromTheNewViewOnly)
{
    const struct {
        AppState::ViewMode from;
        const char* action;
        AppState::ViewMode to;
    } switches[] = {
        {AppState::ViewMode::Grid, "view.mode.list", AppState::ViewMode::List},
        {AppState::ViewMode::List, "view.mode.details", AppState::ViewMode::Details},
        {AppState::ViewMode::Details, "view.mode.grid", AppState::ViewMode::Grid},
    };
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    QMenuBar* bar = window->menuBar();
    ASSERT_TRUE(bar && bar->isVisible());
    for (const auto& s : switches) {
        SCOPED_TRACE(s.action);
        state->setViewMode(s.from);
        settle();
        state->setSelection({file(QStringLiteral("b_photo.jpg"))});
        state->setFocusedID(file(QStringLiteral("b_photo.jpg")));
        QApplication::setActiveWindow(window);
        window->content()->focusBrowser();
        settle();
        QAction* choice = window->action(QString::fromLatin1(s.action));
        ASSERT_TRUE(choice);
        QMenu* modes = nullptr;
        for (QObject* o : choice->associatedObjects())
            modes = modes ? modes : qobject_cast<QMenu*>(o);
        ASSERT_TRUE(modes);

        key(Qt::Key_F10);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
        // Across to the menu holding the view modes, down into them.
        for (int i = 0; i < 8; ++i) {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (open && open->actions().contains(modes->menuAction()))
                break;
            key(Qt::Key_Right);
            settle();
        }
        auto* viewMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(viewMenu && viewMenu->actions().contains(modes->menuAction()));
        // Made current, it opens its submenu.
        viewMenu->setActiveAction(modes->menuAction());
        ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == modes; }));
        modes->setActiveAction(choice);
        listener.clear();
        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return state->viewMode() == s.to && !QApplication::activePopupWidget(); }));
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([&] { return browserKeys() && QApplication::focusWidget() == browserKeys(); }))
            << "the keys are on " << QApplication::focusWidget();
        settle();
        // One landing, the new view's file.
        const QList<Heard> focus = focusEvents(listener);
        ASSERT_EQ(focus.size(), 1) << trail(focus).toStdString();
        EXPECT_EQ(focus.first().object, browserKeys()) << trail(focus).toStdString();
        EXPECT_EQ(focus.first().name, QStringLiteral("b_photo.jpg")) << trail(focus).toStdString();
        expectEveryFocusNamedAndShown(listener);
    }
}

// A button that shows a value (the video's rate in Classic and Aurora,
// Clay's sort order) has its new name before its menu gives the keys back,
// told once.
TEST_F(ReaderHearsCommandTest, AValueChosenFromAButtonsMenuIsItsNameWhenTheKeysComeBack)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
        ASSERT_TRUE(v);
        ASSERT_TRUE(player);
        player->answerLoaded();
        settle();
        const QString before = Localization::format("播放速度：%@", ViewerTexts::rateLabel(1.0f));
        auto* rate = qobject_cast<QToolButton*>(tabTo(before));
        ASSERT_TRUE(rate) << "Tab never reached the rate";
        const QString after = Localization::format("播放速度：%@", ViewerTexts::rateLabel(0.5f));
        listener.clear();
        chooseFromMenu(rate, [](QMenu* menu) -> QAction* {
            for (QAction* a : menu->actions()) {
                if (qFuzzyCompare(a->data().toDouble(), 0.5))
                    return a;
            }
            return nullptr;
        });
        ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
        // What the window manager does for the window a menu leaves.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == rate && nameOf(rate) == after; }));
        settle();
        QList<Heard> named;
        for (const Heard& h : listener.heard()) {
            if (h.type == QAccessible::NameChanged && h.object == rate)
                named << h;
        }
        ASSERT_EQ(named.size(), 1) << trail(named).toStdString();
        EXPECT_EQ(named.first().name, after);
        const qsizetype menuEnd = indexOf(listener, QAccessible::PopupMenuEnd);
        EXPECT_LT(indexOf(listener, QAccessible::NameChanged, rate), menuEnd) << "named after the menu closed";
        for (const Heard& h : focusEvents(listener)) {
            if (h.object == rate) {
                EXPECT_EQ(h.name, after) << trail(focusEvents(listener)).toStdString();
            }
        }
    }

    AccessibilityTest::Listener listener;
    startIn(ThemeKind::clay);
    auto* header = window->findChild<ClayContentHeader*>();
    ASSERT_TRUE(header);
    QToolButton* sort = header->sortButton();
    ASSERT_TRUE(sort && sort->isVisible());
    sort->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(nameOf(sort), QStringLiteral("Name, ascending"));
    listener.clear();
    chooseFromMenu(sort, [](QMenu* menu) -> QAction* {
        for (QAction* a : menu->actions()) {
            if (a->text().remove(u'&') == AppState::title(AppState::SortKey::ModifiedAt))
                return a;
        }
        return nullptr;
    });
    const QString after = QStringLiteral("Date Modified, ascending");
    ASSERT_TRUE(waitUntil([&] { return state->sortKey() == AppState::SortKey::ModifiedAt; }));
    settle();
    EXPECT_EQ(nameOf(sort), after);
    QList<Heard> named;
    for (const Heard& h : listener.heard()) {
        if (h.type == QAccessible::NameChanged && h.object == sort)
            named << h;
    }
    ASSERT_EQ(named.size(), 1) << trail(named).toStdString();
    EXPECT_EQ(named.first().name, after);
    EXPECT_LT(indexOf(listener, QAccessible::NameChanged, sort), indexOf(listener, QAccessible::PopupMenuEnd))
        << "named after the menu closed";
    for (const Heard& h : focusEvents(listener)) {
        if (h.object == sort) {
            EXPECT_EQ(h.name, after);
        }
    }
}

// Full screen from its button is heard as the video, its file and its place,
// once, and Shift+Tab goes round its controls without the cover; Escape from
// Mute on it lands on a control that shows, heard once.
TEST_F(ReaderHearsCommandTest, FullScreenIsHeardAsTheVideoAndLeavingItLandsOnAShownControl)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
    ASSERT_TRUE(v);
    ASSERT_TRUE(player);
    player->answerLoaded();
    settle();
    VideoPlayerView* video = v->videoPlayer();
    ASSERT_TRUE(tabTo(Localization::text("全屏")));

    listener.clear();
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return video->isFullScreenShown() && QApplication::focusWidget() == video; }))
        << "the keys are on " << nameOf(QApplication::focusWidget()).toStdString();
    settle();
    QList<Heard> focus = focusEvents(listener);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.size(), 1) << trail(focus).toStdString();
    EXPECT_EQ(focus.first().object, video) << trail(focus).toStdString();
    EXPECT_EQ(focus.first().name, QStringLiteral("a_clip.mp4")) << trail(focus).toStdString();
    EXPECT_EQ(focus.first().description, Localization::format("视频，%@", ViewerTexts::positionText(0, 4)))
        << trail(focus).toStdString();
    expectEveryFocusNamedAndShown(listener);

    // Round the controls on the cover and back: never onto the cover itself.
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_Backtab);
        settle();
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_FALSE(dynamic_cast<FullScreenCover*>(QApplication::focusWidget())) << "Shift+Tab reached the cover";
    }
    ASSERT_TRUE(tabTo(Localization::text("静音")));
    listener.clear();
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !video->isFullScreenShown(); }));
    settle();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(QApplication::focusWidget()->isVisible());
    focus = focusEvents(listener);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.size(), 1) << trail(focus).toStdString();
    EXPECT_EQ(focus.first().object, QApplication::focusWidget()) << trail(focus).toStdString();
    for (const Heard& h : focus)
        EXPECT_EQ(h.object, QApplication::focusWidget()) << trail(focus).toStdString();
    expectEveryFocusNamedAndShown(listener);
}

// Stepping off a clip that cannot play: the viewer that has the keys keeps
// its words until the keys have moved on to the picture shown, which is the
// first focus heard.
TEST_F(ReaderHearsCommandTest, SteppingOffABrokenClipNeverBlanksWhatHasTheKeys)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
    ASSERT_TRUE(v);
    ASSERT_TRUE(player);
    player->answerUnplayable();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == v; }));
    settle();
    listener.clear();
    key(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] {
        return state->viewerImage() && state->viewerImage()->filename == QStringLiteral("b_photo.jpg")
               && QApplication::focusWidget() == v->canvas();
    }));
    settle();
    for (const Heard& h : listener.heard()) {
        if (h.object == v && h.hadKeys && (h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged)) {
            EXPECT_FALSE(h.name.isEmpty() && h.type == QAccessible::NameChanged) << "blanked while it had the keys";
        }
        if (h.object == v && h.hadKeys && h.type == QAccessible::DescriptionChanged) {
            EXPECT_FALSE(h.description.isEmpty()) << "blanked while it had the keys";
        }
    }
    const QList<Heard> focus = focusEvents(listener);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.first().object, v->canvas()) << trail(focus).toStdString();
    EXPECT_EQ(focus.first().name, QStringLiteral("b_photo.jpg")) << trail(focus).toStdString();
}

// The slideshow's window is named for its first slide before it takes the
// keys: a reader never keeps a name it no longer has.
TEST_F(ReaderHearsCommandTest, TheSlideshowOpensNamedForItsFirstSlide)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ASSERT_TRUE(openByKey(QStringLiteral("b_photo.jpg")));
    listener.clear();
    state->startSlideshow();
    SlideshowWindow* slideshow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* s = qobject_cast<SlideshowWindow*>(w); s && s->isVisible())
                slideshow = s;
        }
        return slideshow && slideshow->hasFocus() && nameOf(slideshow).startsWith(QStringLiteral("b_photo.jpg"));
    }));
    settle();
    const QString live = nameOf(slideshow);
    QList<Heard> focus;
    for (const Heard& h : focusEvents(listener)) {
        if (h.object == slideshow)
            focus << h;
    }
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.first().name, live) << trail(focus).toStdString();
    QTest::keyClick(slideshow, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !state->isSlideshowRunning(); }));
    settle();
}

// Leaving a slideshow brings the keys back where it was started from. Over
// a clip it begins at the next photo, which the viewer then shows: its
// picture takes the keys, named for that photo. From the grid, the grid
// does. The first focus heard is that control, never a header button the
// window fell back on.
TEST_F(ReaderHearsCommandTest, LeavingTheSlideshowLandsWhereItWasStarted)
{
    for (bool overClip : {true, false}) {
        SCOPED_TRACE(overClip ? "over a clip" : "from the grid");
        AccessibilityTest::Listener listener;
        startIn(ThemeKind::classic);
        ImageViewerView* v = nullptr;
        if (overClip) {
            v = openByKey(QStringLiteral("a_clip.mp4"));
            ASSERT_TRUE(v);
        } else {
            state->setSelection({file(QStringLiteral("b_photo.jpg"))});
            state->setFocusedID(file(QStringLiteral("b_photo.jpg")));
            window->content()->focusBrowser();
            settle();
            ASSERT_EQ(QApplication::focusWidget(), browserKeys());
        }
        QWidget* expected = overClip ? static_cast<QWidget*>(v->canvas()) : browserKeys();
        state->startSlideshow();
        SlideshowWindow* slideshow = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* s = qobject_cast<SlideshowWindow*>(w); s && s->isVisible())
                    slideshow = s;
            }
            return slideshow && slideshow->hasFocus();
        }));
        settle();
        listener.clear();
        QTest::keyClick(slideshow, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] {
            return !state->isSlideshowRunning() && QApplication::activeWindow() == window
                   && QApplication::focusWidget();
        }));
        settle();
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << QApplication::focusWidget()->metaObject()->className() << " \""
            << nameOf(QApplication::focusWidget()).toStdString() << "\"";
        const QList<Heard> focus = focusEvents(listener);
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.first().object, expected) << trail(focus).toStdString();
        if (overClip) {
            EXPECT_EQ(focus.first().name, QStringLiteral("b_photo.jpg")) << trail(focus).toStdString();
        }
        expectEveryFocusNamedAndShown(listener);
    }
}

// Stepping onto a clip that cannot play and off it again before the event
// loop has caught up (its failure before, with or after the next step, or
// told twice): the keys end on the picture shown, and no focus a reader
// hears is the viewer unnamed or a part hidden.
TEST_F(ReaderHearsCommandTest, SteppingOnAndOffABrokenClipQuicklyNeverFocusesTheViewerUnnamed)
{
    enum class Order { failThenStep, stepThenFail, failSettledStep, failStepSettled, failEventsStep, failTwiceStep };
    for (Order order : {Order::failThenStep, Order::stepThenFail, Order::failSettledStep, Order::failStepSettled,
                        Order::failEventsStep, Order::failTwiceStep}) {
        SCOPED_TRACE(int(order));
        AccessibilityTest::Listener listener;
        startIn(ThemeKind::classic);
        ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
        ASSERT_TRUE(v);
        listener.clear();
        key(Qt::Key_Left);
        ASSERT_TRUE(waitUntil([&] { return bool(player); }));
        switch (order) {
        case Order::failThenStep:
            player->answerUnplayable();
            key(Qt::Key_Right);
            break;
        case Order::stepThenFail:
            key(Qt::Key_Right);
            player->answerUnplayable();
            break;
        case Order::failSettledStep:
            QCoreApplication::processEvents();
            player->answerUnplayable();
            QCoreApplication::processEvents();
            key(Qt::Key_Right);
            break;
        case Order::failStepSettled:
            QCoreApplication::processEvents();
            player->answerUnplayable();
            key(Qt::Key_Right);
            break;
        case Order::failEventsStep:
            player->answerUnplayable();
            QCoreApplication::processEvents();
            key(Qt::Key_Right);
            break;
        case Order::failTwiceStep:
            player->answerUnplayable();
            QCoreApplication::processEvents();
            player->answerUnplayable();
            key(Qt::Key_Right);
            player->answerUnplayable();
            break;
        }
        ASSERT_TRUE(waitUntil([&] {
            return state->viewerImage() && state->viewerImage()->filename == QStringLiteral("b_photo.jpg")
                   && QApplication::focusWidget() == v->canvas() && !v->canvasState().isLoading();
        }));
        settle();
        const QList<Heard> focus = focusEvents(listener);
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.last().object, v->canvas()) << trail(focus).toStdString();
        EXPECT_EQ(focus.last().name, QStringLiteral("b_photo.jpg")) << trail(focus).toStdString();
        expectEveryFocusNamedAndShown(listener);
    }
}

// An arrow key from a button of the photo bar steps the viewer, as it does
// from the picture. The edit buttons go off while the next photo loads: the
// keys go straight to the picture, already named for it, instead of walking
// through each next button of the bar as it goes off; a step to a clip and
// back lands on the clip, then on the photo.
TEST_F(ReaderHearsCommandTest, SteppingFromAPhotoBarButtonLandsOnTheFileShownWithoutWalkingTheBar)
{
    for (const char* buttonName : {"裁剪", "标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"}) {
        SCOPED_TRACE(buttonName);
        AccessibilityTest::Listener listener;
        startIn(ThemeKind::classic);
        ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
        ASSERT_TRUE(v);
        auto* bar = v->findChild<ViewerToolbar*>();
        ASSERT_TRUE(bar);
        const struct {
            int key;
            const char* file;
            bool fromBar;
        } steps[] = {{Qt::Key_Right, "c_photo.jpg", true},
                     {Qt::Key_Right, "d_movie.mov", true},
                     {Qt::Key_Left, "c_photo.jpg", false}};
        for (const auto& step : steps) {
            const QString name = QString::fromLatin1(step.file);
            SCOPED_TRACE(step.file);
            if (step.fromBar) {
                QToolButton* button = bar->button(Localization::text(buttonName));
                ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
                button->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == button; }));
                settle();
            }
            listener.clear();
            key(step.key);
            const bool video = name.endsWith(QLatin1String(".mov"));
            QWidget* home = video ? static_cast<QWidget*>(v->videoPlayer()) : static_cast<QWidget*>(v->canvas());
            ASSERT_TRUE(waitUntil([&] {
                return state->viewerImage() && state->viewerImage()->filename == name && !v->canvasState().isLoading()
                       && (video || bar->button(Localization::text(buttonName))->isEnabled());
            }));
            settle();
            EXPECT_EQ(QApplication::focusWidget(), home) << "the keys are on " << nameOf(QApplication::focusWidget()).toStdString();

            const QList<Heard> focus = focusEvents(listener);
            ASSERT_FALSE(focus.isEmpty()) << "the keys stayed on the bar";
            EXPECT_EQ(focus.first().object, home) << trail(focus).toStdString();
            EXPECT_EQ(focus.first().name, name) << trail(focus).toStdString();
            const QList<QObject*> barParts = bar->findChildren<QObject*>();
            for (const Heard& h : focus)
                EXPECT_FALSE(barParts.contains(h.object)) << "walked the bar: " << trail(focus).toStdString();
            expectEveryFocusNamedAndShown(listener);
        }
    }
}

// The photo shown is written again by another program while a button of
// the photo bar has the keys: its edits go off while it is read again, and
// the keys go to the picture instead of walking on through each next button
// as it goes off.
TEST_F(ReaderHearsCommandTest, APhotoReadAgainWhileABarButtonHasTheKeysNeverWalksTheBar)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
    ASSERT_TRUE(v);
    auto* bar = v->findChild<ViewerToolbar*>();
    ASSERT_TRUE(bar);
    QToolButton* crop = bar->button(Localization::text("裁剪"));
    ASSERT_TRUE(crop && crop->isEnabled());
    crop->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == crop; }));
    settle();
    const double before = state->viewerImage()->modifiedAt;
    listener.clear();
    QImage image(QSize(200, 150), QImage::Format_RGB32);
    image.fill(QColor(30, 60, 150));
    ASSERT_TRUE(image.save(file(QStringLiteral("b_photo.jpg")), "JPEG", 90));
    {
        QFile written(file(QStringLiteral("b_photo.jpg")));
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(waitUntil([&] {
        return state->viewerImage() && state->viewerImage()->modifiedAt != before && !v->canvasState().isLoading()
               && crop->isEnabled();
    }));
    settle();
    const QList<Heard> focus = focusEvents(listener);
    const QList<QObject*> barParts = bar->findChildren<QObject*>();
    for (const Heard& h : focus)
        EXPECT_FALSE(barParts.contains(h.object)) << "walked the bar: " << trail(focus).toStdString();
    if (!focus.isEmpty()) {
        EXPECT_EQ(focus.first().object, v->canvas()) << trail(focus).toStdString();
        EXPECT_EQ(focus.first().name, QStringLiteral("b_photo.jpg")) << trail(focus).toStdString();
    }
    expectEveryFocusNamedAndShown(listener);
}


// In every look, the information panel's toggle (in the browser and in the
// viewer) is heard only from what shows: the button kept for the other
// place, the browser's or the viewer's, keeps still until it shows. A folder
// typed in the address bar renames nothing out of sight (the viewer's back
// button, a bar's parts).
TEST_F(ReaderHearsCommandTest, TheInfoToggleAndAFolderTypedInTheAddressBarAreHeardOnlyFromWhatShows)
{
    auto toggleInfo = [this] {
        const bool shown = state->isInfoPanelVisible();
        state->setInfoPanelVisible(!shown);
        settle();
        return state->isInfoPanelVisible() != shown;
    };
    // Everything heard from a hidden part, or only its renaming.
    auto hiddenParts = [this](const AccessibilityTest::Listener& listener, bool renamesOnly) {
        QStringList found;
        for (const QString& line : AccessibilityTest::heardFromHiddenParts(listener, window)) {
            if (!renamesOnly || line.startsWith(QStringLiteral("0x800c ")) || line.startsWith(QStringLiteral("0x800d ")))
                found << line;
        }
        return found;
    };
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        auto check = [&](const char* step, const std::function<bool()>& act, bool renamesOnly) {
            SCOPED_TRACE(step);
            listener.clear();
            ASSERT_TRUE(act());
            settle();
            const QStringList hidden = hiddenParts(listener, renamesOnly);
            EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " from hidden parts:\n"
                                          << hidden.join(QLatin1Char('\n')).toStdString();
        };
        check("info panel in the browser", toggleInfo, false);
        check("info panel in the browser, back", toggleInfo, false);
        ASSERT_TRUE(openByKey(QStringLiteral("b_photo.jpg")));
        check("info panel in the viewer", toggleInfo, false);
        check("info panel in the viewer, back", toggleInfo, false);
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage() && QApplication::focusWidget() == browserKeys(); }));
        check("a folder typed in the address bar", [&] { return typeFolder(trip, 2); }, true);
        check("its parent typed in the address bar", [&] { return typeFolder(folder, 4); }, true);
        app.reset();
    }
}

} // namespace readerCommands
