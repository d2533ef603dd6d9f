#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Theme/ThemeKind.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "Views/Viewer/FakePlayerViewer.h"
#include "App/Viewer/VideoPlaybackState.h"
#include "App/Viewer/ViewerTexts.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Aurora/ActionDock.h"
#include "Views/MainWindow/Clay/ClayTopBar.h"
#include "Views/MainWindow/Header/CommandBarView.h"
#include "Views/MainWindow/Pop/PopActionRow.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/VideoSeekBar.h"
#include "Views/Viewer/VideoToolbar.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

// Named: in a batched build these helpers meet their namesakes of the other reader tests.
namespace readerViewer {

void writePhoto(const QString& path)
{
    QImage image(QSize(320, 240), QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

// One red pixel: the smallest whole GIF.
void writeGif(const QString& path)
{
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                        0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    writeFile(path, QByteArray(reinterpret_cast<const char*>(gif), sizeof gif));
}

QString nameOf(const QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QObject*>(object));
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString descriptionOf(const QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QObject*>(object));
    return iface ? iface->text(QAccessible::Description) : QString();
}

QString describe(const Heard& h)
{
    const QString kind = h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("?");
    return kind + QStringLiteral(" \"") + h.name + QStringLiteral("\" \"") + h.description + QStringLiteral("\"")
           + (h.shown ? QString() : QStringLiteral(" hidden"));
}

// Whether an object a reader heard is still there to be asked (a heard
// object is kept as a plain pointer).
bool alive(const QObject* object)
{
    if (!object)
        return false;
    for (QWidget* top : QApplication::allWidgets()) {
        if (top == object)
            return true;
    }
    return false;
}

// An event a reader speaks: a focus, or a new name, description or value.
bool tells(const Heard& h)
{
    return h.type == QAccessible::Focus || h.type == QAccessible::NameChanged
           || h.type == QAccessible::DescriptionChanged || h.type == QAccessible::ValueChanged;
}

QList<Heard> heardOf(const AccessibilityTest::Listener& listener, QAccessible::Event type)
{
    QList<Heard> found;
    for (const Heard& h : listener.heard()) {
        if (h.type == type)
            found << h;
    }
    return found;
}

// What each widget of `in` reads as now: the name and description a reader
// that stays keeps for it.
struct Reading {
    QHash<const QObject*, QString> names;
    QHash<const QObject*, QString> descriptions;

    static Reading of(QWidget* in)
    {
        Reading r;
        for (QWidget* w : in->findChildren<QWidget*>()) {
            r.names.insert(w, nameOf(w));
            r.descriptions.insert(w, descriptionOf(w));
        }
        return r;
    }

    // Every name and description change heard since brings a new text.
    void expectOnlyNews(const AccessibilityTest::Listener& listener)
    {
        for (const Heard& h : listener.heard()) {
            QHash<const QObject*, QString>* kept = h.type == QAccessible::NameChanged          ? &names
                                                   : h.type == QAccessible::DescriptionChanged ? &descriptions
                                                                                               : nullptr;
            if (!kept || !kept->contains(h.object))
                continue;
            const QString text = h.type == QAccessible::NameChanged ? h.name : h.description;
            EXPECT_NE(text, kept->value(h.object)) << "told again: " << describe(h).toStdString();
            kept->insert(h.object, text);
        }
    }
};

// The folder: a photo, a GIF, a RAW and two videos.
constexpr qsizetype kFiles = 5;

// The real window, its browser and viewer; the viewer's player a stand-in
// that loads whatever it is given.
class ViewerReaderTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;
    QPointer<FakeMediaPlayer> player;
    QWidget* grid = nullptr;

    void startIn(ThemeKind theme)
    {
        folder = root.filePath(QStringLiteral("Mixed"));
        QDir().mkpath(folder);
        writePhoto(file(QStringLiteral("b_photo.jpg")));
        writeGif(file(QStringLiteral("c_anim.gif")));
        // A camera's RAW name over a JPEG's bytes: shown as its preview.
        writePhoto(file(QStringLiteral("e_shot.dng")));
        for (const char* video : {"a_clip.mp4", "d_movie.mov"})
            writeFile(file(QString::fromLatin1(video)), "not read: the stand-in player plays anything");
        LumvexApp::Options o = themeOptions();
        o.panes.viewer = viewerWithFakePlayer(player);
        window = ThemeShellFixture::startIn(theme, QSize(1200, 800), std::move(o));
        state = app->state();
        open(folder, kFiles);
        QApplication::setActiveWindow(window);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }

    ImageViewerView* viewer() const { return qobject_cast<ImageViewerView*>(window->content()->panes().viewer); }

    static bool isVideo(const QString& name) { return name.endsWith(QLatin1String(".mp4")) || name.endsWith(QLatin1String(".mov")); }

    // Where the keys belong while `name` is shown.
    QWidget* keyHome(const QString& name) const
    {
        ImageViewerView* v = viewer();
        if (!v)
            return nullptr;
        return isVideo(name) ? static_cast<QWidget*>(v->videoPlayer()) : static_cast<QWidget*>(v->canvas());
    }

    bool shows(const QString& name) const
    {
        return state->viewerImage() && state->viewerImage()->filename == name && keyHome(name)
               && QApplication::focusWidget() == keyHome(name) && !viewer()->canvasState().isLoading();
    }

    // `name` chosen in the grid, which has the keys, and opened with Return.
    ImageViewerView* openByKey(const QString& name)
    {
        state->setSelection({file(name)});
        state->setFocusedID(file(name));
        window->content()->focusBrowser();
        settle();
        grid = QApplication::focusWidget();
        if (!grid)
            return nullptr;
        key(Qt::Key_Return);
        if (!waitUntil([&] { return shows(name); }))
            return nullptr;
        settle();
        return viewer();
    }

    QLineEdit* searchField() const
    {
        for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
            if (field->isVisible() && nameOf(field) == Localization::text("搜索文件名"))
                return field;
        }
        return nullptr;
    }
};

QString placeOf(const QString& name, int place)
{
    const QString position = ViewerTexts::positionText(place - 1, kFiles);
    return name.endsWith(QLatin1String(".mp4")) || name.endsWith(QLatin1String(".mov"))
               ? Localization::format("视频，%@", position)
               : position;
}


// Each step through the folder lands the keys on the file now shown: the
// focus event a photo, GIF or RAW picture's canvas or a video's area sends
// already names the new file and its place, whichever kind it comes from. A
// step tells only what changed, and nothing from a part it hides.
TEST_F(ViewerReaderTest, EachStepIsHeardWithTheFileNowShownOnce)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
    ASSERT_TRUE(v);
    EXPECT_EQ(nameOf(v->canvas()), QStringLiteral("b_photo.jpg"));
    EXPECT_EQ(descriptionOf(v->canvas()), placeOf(QStringLiteral("b_photo.jpg"), 2));

    const struct {
        const char* what;
        int key;
        const char* file;
        int place;
    } steps[] = {
        {"photo to video", Qt::Key_Left, "a_clip.mp4", 1},   {"video to photo", Qt::Key_Right, "b_photo.jpg", 2},
        {"photo to GIF", Qt::Key_Right, "c_anim.gif", 3},    {"GIF to video", Qt::Key_Right, "d_movie.mov", 4},
        {"video to RAW", Qt::Key_Right, "e_shot.dng", 5},    {"RAW to video", Qt::Key_Left, "d_movie.mov", 4},
        {"video to GIF", Qt::Key_Left, "c_anim.gif", 3},     {"GIF to photo", Qt::Key_Left, "b_photo.jpg", 2},
        {"photo to RAW", Qt::Key_End, "e_shot.dng", 5},      {"RAW to video", Qt::Key_Home, "a_clip.mp4", 1},
        {"video to RAW", Qt::Key_End, "e_shot.dng", 5},
    };
    QString before = QStringLiteral("b_photo.jpg");
    for (const auto& s : steps) {
        const QString name = QString::fromLatin1(s.file);
        const QString place = placeOf(name, s.place);
        SCOPED_TRACE(std::string(s.what) + ": " + s.file);
        Reading reading = Reading::of(window);
        listener.clear();
        key(s.key);
        ASSERT_TRUE(waitUntil([&] { return shows(name); }));
        settle();
        QWidget* home = keyHome(name);

        const QList<Heard> focus = heardOf(listener, QAccessible::Focus);
        if (isVideo(name) != isVideo(before)) {
            ASSERT_FALSE(focus.isEmpty()) << "the keys moved without a word";
        }
        if (!focus.isEmpty()) {
            EXPECT_EQ(focus.first().object, home) << describe(focus.first()).toStdString();
            EXPECT_EQ(focus.first().name, name) << describe(focus.first()).toStdString();
            EXPECT_EQ(focus.first().description, place) << describe(focus.first()).toStdString();
        }
        // What a reader that stays says for the control with the keys now.
        std::optional<Heard> told;
        for (const Heard& h : listener.heard()) {
            if (h.object == home && (h.type == QAccessible::Focus || h.type == QAccessible::NameChanged)) {
                told = h;
                // A reader told the new name reads the place with it: never the old one.
                EXPECT_EQ(h.description, place) << describe(h).toStdString();
            }
        }
        ASSERT_TRUE(told) << "nothing told of " << s.file;
        EXPECT_EQ(told->name, name);
        EXPECT_EQ(nameOf(home), name);
        EXPECT_EQ(descriptionOf(home), place);

        reading.expectOnlyNews(listener);
        for (const Heard& h : listener.heard()) {
            // Only parts still there: a step may have deleted what spoke.
            auto* part = alive(h.object) ? qobject_cast<QWidget*>(h.object) : nullptr;
            if (!h.shown && tells(h) && part && (part == v || v->isAncestorOf(part))) {
                ADD_FAILURE() << "heard from a hidden part: " << describe(h).toStdString();
            }
        }
        before = name;
    }
}

// Stepping between a video and a photo is heard only from what shows, in
// every look: the information panel beside the viewer keeps the rows and
// the location it does not need for the file, hidden, instead of making
// them again (new labels tell their names before they show).
TEST_F(ViewerReaderTest, SteppingBetweenAVideoAndAPhotoIsNotHeardFromHiddenPanelParts)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
        ASSERT_TRUE(v);
        const struct {
            int key;
            const char* file;
        } steps[] = {{Qt::Key_Left, "a_clip.mp4"}, {Qt::Key_Right, "b_photo.jpg"}, {Qt::Key_Left, "a_clip.mp4"},
                     {Qt::Key_Right, "b_photo.jpg"}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.file);
            listener.clear();
            key(step.key);
            ASSERT_TRUE(waitUntil([&] { return shows(QString::fromLatin1(step.file)); }));
            settle();
            for (const Heard& h : listener.heard()) {
                auto* part = alive(h.object) ? qobject_cast<QWidget*>(h.object) : nullptr;
                // A value field's own scroll bar, turned off for good, is no
                // part a reader can reach (Qt moves it as the text changes).
                const auto* field = part ? qobject_cast<QAbstractScrollArea*>(part->parentWidget() ? part->parentWidget()->parentWidget() : nullptr) : nullptr;
                if (qobject_cast<QScrollBar*>(part) && field && field->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                    && field->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                    continue;
                if (!h.shown && tells(h) && part && window->isAncestorOf(part))
                    ADD_FAILURE() << "heard from a hidden part: " << describe(h).toStdString();
            }
        }
        app.reset();
    }
}

// Nothing hidden speaks at all as the viewer steps between a clip and a
// photo, in every look: not the video's bar as it hides with its player
// (its volume, mute, time and seek bar follow the player only on screen),
// nor the command bar the viewer covers, whose buttons' enabling follows
// the file shown.
TEST_F(ViewerReaderTest, SteppingBetweenAClipAndAPhotoIsHeardOnlyFromWhatShows)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
        ASSERT_TRUE(v);
        const struct {
            int key;
            const char* file;
        } steps[] = {{Qt::Key_Left, "a_clip.mp4"}, {Qt::Key_Right, "b_photo.jpg"}, {Qt::Key_Left, "a_clip.mp4"},
                     {Qt::Key_Right, "b_photo.jpg"}, {Qt::Key_End, "e_shot.dng"}, {Qt::Key_Left, "d_movie.mov"},
                     {Qt::Key_Right, "e_shot.dng"}, {Qt::Key_Left, "d_movie.mov"}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.file);
            listener.clear();
            key(step.key);
            ASSERT_TRUE(waitUntil([&] { return shows(QString::fromLatin1(step.file)); }));
            settle();
            const QStringList hidden = AccessibilityTest::heardFromHiddenParts(listener, window);
            EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " from hidden parts:\n"
                                          << hidden.join(QLatin1Char('\n')).toStdString();
            // The bar caught up as it showed: its controls work the player.
            if (isVideo(QString::fromLatin1(step.file))) {
                for (QWidget* control : v->videoPlayer()->controls()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    EXPECT_TRUE(!control->isVisible() || control->isEnabled()) << nameOf(control).toStdString();
            }
        }

        // Back in the browser from a clip, what hid catches up as it shows:
        // the grid tells that its selection changed, and the command bars'
        // buttons are what a refresh now would make them.
        listener.clear();
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
        settle();
        EXPECT_FALSE(heardOf(listener, QAccessible::SelectionWithin).isEmpty());
        QHash<QWidget*, bool> enabled;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible())
                enabled.insert(w, w->isEnabled());
        }
        for (CommandBarView* bar : window->findChildren<CommandBarView*>())
            bar->refresh();
        for (PopActionRow* row : window->findChildren<PopActionRow*>())
            row->refreshNow();
        for (ClayTopBar* bar : window->findChildren<ClayTopBar*>())
            bar->refreshNow();
        for (ActionDock* dock : window->findChildren<ActionDock*>())
            dock->refreshNow();
        for (auto it = enabled.cbegin(); it != enabled.cend(); ++it) {
            EXPECT_EQ(it.key()->isEnabled(), it.value())
                << "behind: " << it.key()->metaObject()->className() << " " << nameOf(it.key()).toStdString();
        }
        app.reset();
    }
}

// With the keys in the sidebar beside an open viewer, the arrows walk the
// sidebar's rows: the viewer keeps its file.
TEST_F(ViewerReaderTest, TheArrowsInTheSidebarBesideTheViewerWalkTheSidebar)
{
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("b_photo.jpg"));
    ASSERT_TRUE(v);
    QWidget* tree = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QAccessibleInterface* iface = w->isVisible() ? QAccessible::queryAccessibleInterface(w) : nullptr;
        if (iface && iface->role() == QAccessible::Tree && w->focusPolicy() != Qt::NoFocus)
            tree = w;
    }
    ASSERT_TRUE(tree);
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == tree; }));
    for (int k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_End, Qt::Key_Home}) {
        key(k);
        settle();
        ASSERT_TRUE(state->viewerImage());
        EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("b_photo.jpg")) << "key " << k;
        EXPECT_EQ(QApplication::focusWidget(), tree) << "key " << k;
    }
}

// Typing in the search field tells nothing from the viewer while it is
// closed, nor from the viewer's hidden parts while it shows a photo.
TEST_F(ViewerReaderTest, TypingInTheSearchFieldIsNotHeardFromHiddenViewerParts)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
    ASSERT_TRUE(v);
    // Both key homes named once, then closed.
    key(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("b_photo.jpg")); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !state->viewerImage() && QApplication::focusWidget() == grid; }));
    settle();

    QLineEdit* search = searchField();
    ASSERT_TRUE(search);
    search->setFocus(Qt::TabFocusReason);
    settle();
    listener.clear();
    QTest::keyClicks(search, QStringLiteral("photo"));
    ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 1; }));
    settle();
    for (const Heard& h : listener.heard()) {
        auto* widget = alive(h.object) ? qobject_cast<QWidget*>(h.object) : nullptr;
        EXPECT_FALSE(widget && tells(h) && (widget == v || v->isAncestorOf(widget)))
            << "the closed viewer told " << describe(h).toStdString();
    }

    // Open over the one photo left; the letters narrow nothing more.
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == kFiles; }));
    state->openViewer(*recordNamed(*state, QStringLiteral("b_photo.jpg")));
    ASSERT_TRUE(waitUntil([&] { return v->isVisible() && !v->canvasState().isLoading(); }));
    settle();
    if (!searchField())
        return; // this look hides the search field under the viewer
    search->setFocus(Qt::TabFocusReason);
    settle();
    listener.clear();
    QTest::keyClicks(search, QStringLiteral("b_p"));
    ASSERT_TRUE(waitUntil([&] { return state->displayedImages().size() == 1; }));
    settle();
    for (const Heard& h : listener.heard()) {
        auto* widget = qobject_cast<QWidget*>(h.object);
        EXPECT_FALSE(widget && !h.shown && tells(h) && v->isAncestorOf(widget))
            << "heard from a hidden part: " << describe(h).toStdString();
    }
    EXPECT_EQ(descriptionOf(v->canvas()), ViewerTexts::positionText(0, 1));
}

// Leaving a video lands the keys straight where they go: Escape on the
// grid's item, as from a photo, and a step on the next picture's canvas, with
// no stop on the hidden picture's canvas or on the bar's control that had
// them. In each look.
TEST_F(ViewerReaderTest, LeavingAVideoLandsStraightWhereTheKeysGo)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        startIn(theme);
        // From the video itself, and from a control of its bar the keys were tabbed to.
        for (const QString& from : {QString(), Localization::text("静音")}) {
            for (int leave : {Qt::Key_Escape, Qt::Key_Right}) {
                SCOPED_TRACE((from + (leave == Qt::Key_Escape ? QStringLiteral(" Escape") : QStringLiteral(" Right"))).toStdString());
                ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
                ASSERT_TRUE(v);
                ASSERT_TRUE(grid);
                for (int i = 0; i < 8 && !from.isEmpty() && nameOf(QApplication::focusWidget()) != from; ++i) {
                    key(Qt::Key_Tab);
                    settle();
                }
                ASSERT_TRUE(from.isEmpty() || nameOf(QApplication::focusWidget()) == from);
                listener.clear();
                key(leave);
                QWidget* lands = leave == Qt::Key_Escape ? grid : keyHome(QStringLiteral("b_photo.jpg"));
                const QString told = leave == Qt::Key_Escape ? QStringLiteral("a_clip.mp4") : QStringLiteral("b_photo.jpg");
                ASSERT_TRUE(waitUntil([&] {
                    return QApplication::focusWidget() == lands
                           && (leave == Qt::Key_Escape ? !state->viewerImage() : shows(told));
                })) << "the keys are on " << QApplication::focusWidget()->metaObject()->className();
                settle();
                const QList<Heard> focus = heardOf(listener, QAccessible::Focus);
                QStringList trail;
                for (const Heard& h : focus)
                    trail << describe(h);
                ASSERT_FALSE(focus.isEmpty());
                for (const Heard& h : focus)
                    EXPECT_EQ(h.object, lands) << trail.join(QStringLiteral(" → ")).toStdString();
                // The grid, then its item: a reader ends on the item; or on the picture shown.
                EXPECT_EQ(focus.last().name, told) << trail.join(QStringLiteral(" → ")).toStdString();
                if (leave == Qt::Key_Right) {
                    key(Qt::Key_Escape);
                    ASSERT_TRUE(waitUntil([&] { return !state->viewerImage(); }));
                    settle();
                }
            }
        }
        app.reset();
    }
}

// A video that cannot play keeps the keys in the viewer, which a reader
// hears named as the file, with why it shows no picture and its place, in
// the focus event itself; the next file takes the keys and the name away.
TEST_F(ViewerReaderTest, AVideoThatCannotPlayHandsTheKeysToTheViewerNamedAsTheFile)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
    ASSERT_TRUE(v);
    ASSERT_TRUE(player);
    listener.clear();
    player->answerUnplayable();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == v; }));
    settle();
    const QString told = Localization::format("%@，%@", Localization::text("这个视频的编码无法在应用内播放"),
                                              ViewerTexts::positionText(0, kFiles));
    const QList<Heard> focus = heardOf(listener, QAccessible::Focus);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.first().object, v) << describe(focus.first()).toStdString();
    EXPECT_EQ(focus.first().name, QStringLiteral("a_clip.mp4")) << describe(focus.first()).toStdString();
    EXPECT_EQ(focus.first().description, told) << describe(focus.first()).toStdString();

    // Tab reaches the one thing to do with it, and comes back.
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        key(Qt::Key_Tab);
        settle();
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        reached = button && nameOf(button) == Localization::text("用默认应用打开");
    }
    EXPECT_TRUE(reached) << "Tab never reached the button";
    v->setFocus(Qt::OtherFocusReason);
    settle();

    // The next picture's bar shows with its own words, told once.
    Reading reading = Reading::of(window);
    listener.clear();
    key(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("b_photo.jpg")); }));
    settle();
    reading.expectOnlyNews(listener);
    EXPECT_EQ(nameOf(v), QString());
    EXPECT_EQ(descriptionOf(v), QString());
}

// Trimming a video can be followed and worked from the keyboard: entering
// it is first heard as the range with its keys, never as the video's place;
// each move of a handle (a frame, a second, ten seconds, the clip's ends)
// tells the kept range as the bar's time shows it, once, and nothing else
// repeats; Tab goes round the video, its play button, the seek bar, Cancel
// and Trim and back to the video, which tells its keys again; Cancel pressed
// from the keys hands them back to the video.
TEST_F(ViewerReaderTest, TrimmingTellsTheRangeAtEachKeyAndTabGoesRoundItsControls)
{
    AccessibilityTest::Listener listener;
    startIn(ThemeKind::classic);
    ImageViewerView* v = openByKey(QStringLiteral("a_clip.mp4"));
    ASSERT_TRUE(v);
    ASSERT_TRUE(player);
    // A minute's clip.
    player->length = 60;
    player->answerLoaded();
    settle();
    VideoPlayerView* video = v->videoPlayer();
    VideoPlaybackState& playback = v->videoState();
    QToolButton* trimTool = nullptr;
    for (QToolButton* b : v->videoToolbar()->findChildren<QToolButton*>()) {
        if (nameOf(b) == Localization::text("修剪：拖动黄色手柄选范围，另存为副本"))
            trimTool = b;
    }
    ASSERT_TRUE(trimTool);
    ASSERT_TRUE(waitUntil([&] { return trimTool->isVisible() && trimTool->isEnabled(); }));
    trimTool->setFocus(Qt::TabFocusReason);
    settle();
    listener.clear();
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return playback.isTrimming() && QApplication::focusWidget() == video; }));
    settle();
    const double frame = player->frameDuration();
    const double length = player->duration();
    ASSERT_EQ(length, 60);
    const QString entered = ViewerTexts::trimDescription(0, length, false, true);
    EXPECT_TRUE(entered.contains(ViewerTexts::trimKeys()));
    EXPECT_EQ(descriptionOf(video), entered);
    // The focus itself says trim: the keys came from the trim button, and
    // the video's own place is never heard on the way.
    const QList<Heard> focus = heardOf(listener, QAccessible::Focus);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.first().object, video) << describe(focus.first()).toStdString();
    EXPECT_EQ(focus.first().description, entered) << describe(focus.first()).toStdString();
    for (const Heard& h : listener.heard()) {
        if (h.object == video && tells(h)) {
            EXPECT_NE(h.description, placeOf(QStringLiteral("a_clip.mp4"), 1)) << describe(h).toStdString();
        }
    }

    using H = VideoPlaybackState::TrimHandle;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const struct {
        const char* what;
        H handle;
        int key;
        Qt::KeyboardModifiers modifiers;
        double start;
        double end;
    } moves[] = {
        {"start, Right", H::start, Qt::Key_Right, none, frame, length},
        {"start, Right again", H::start, Qt::Key_Right, none, 2 * frame, length},
        {"start, Left", H::start, Qt::Key_Left, none, frame, length},
        // The keys alone reach the other end: Down takes it, Up the start again.
        {"Down takes the end", H::end, Qt::Key_Down, none, frame, length},
        {"end, Left", H::end, Qt::Key_Left, none, frame, length - frame},
        {"end, Left again", H::end, Qt::Key_Left, none, frame, length - 2 * frame},
        {"Up takes the start", H::start, Qt::Key_Up, none, frame, length - 2 * frame},
        {"start, Right after Up", H::start, Qt::Key_Right, none, 2 * frame, length - 2 * frame},
        // The seek bar's keys, larger steps.
        {"start, Shift+Right: a second", H::start, Qt::Key_Right, shift, 1 + 2 * frame, length - 2 * frame},
        {"start, Page Up: ten seconds", H::start, Qt::Key_PageUp, none, 11 + 2 * frame, length - 2 * frame},
        {"start, Home", H::start, Qt::Key_Home, none, 0, length - 2 * frame},
        {"start, End: a frame before the end", H::start, Qt::Key_End, none, length - 3 * frame, length - 2 * frame},
        {"start, Page Down", H::start, Qt::Key_PageDown, none, length - 3 * frame - 10, length - 2 * frame},
        {"Down, then end, End", H::end, Qt::Key_Down, none, length - 3 * frame - 10, length - 2 * frame},
        {"end, End", H::end, Qt::Key_End, none, length - 3 * frame - 10, length},
        {"end, Shift+Left", H::end, Qt::Key_Left, shift, length - 3 * frame - 10, length - 1},
        {"end, Home: a frame after the start", H::end, Qt::Key_Home, none, length - 3 * frame - 10,
         length - 2 * frame - 10},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        settle();
        Reading reading = Reading::of(window);
        listener.clear();
        key(m.key, m.modifiers);
        EXPECT_EQ(playback.activeTrimHandle(), m.handle);
        EXPECT_NEAR(playback.trimRange().start, m.start, 1e-9);
        EXPECT_NEAR(playback.trimRange().end, m.end, 1e-9);
        const QString told =
            ViewerTexts::trimRangeReading(m.start, m.end, m.handle == VideoPlaybackState::TrimHandle::end);
        ASSERT_TRUE(waitUntil([&] { return descriptionOf(video) == told; })) << descriptionOf(video).toStdString();
        settle();
        EXPECT_EQ(video->timeText(), ViewerTexts::trimRange(m.start, m.end));
        int heard = 0;
        for (const Heard& h : heardOf(listener, QAccessible::DescriptionChanged)) {
            if (h.object == video) {
                ++heard;
                EXPECT_EQ(h.description, told);
                EXPECT_TRUE(h.hadKeys);
            }
        }
        EXPECT_EQ(heard, 1);
        reading.expectOnlyNews(listener);
    }

    // Tab and Shift+Tab go round.
    const QList<QWidget*> round{video, video->playButton(), video->seekBar(), video->cancelTrimButton(),
                                video->trimButton(), video};
    for (qsizetype i = 1; i < round.size(); ++i) {
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), round[i])
            << "Tab " << i << " landed on " << nameOf(QApplication::focusWidget()).toStdString();
    }
    for (qsizetype i = round.size() - 2; i >= 0; --i) {
        key(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), round[i])
            << "Shift+Tab landed on " << nameOf(QApplication::focusWidget()).toStdString();
    }
    EXPECT_TRUE(playback.isTrimming());
    // Back on the video, its keys are told with the range again.
    EXPECT_EQ(descriptionOf(video), ViewerTexts::trimDescription(playback.trimRange().start, playback.trimRange().end,
                                                                 true, true));

    // Cancel from the keys: the range closes and the video keeps the keys.
    video->cancelTrimButton()->setFocus(Qt::TabFocusReason);
    settle();
    listener.clear();
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !playback.isTrimming() && !video->cancelTrimButton()->isVisible(); }));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), video);
    // Heard once, as the video with its place, never with the closed range.
    const QList<Heard> back = heardOf(listener, QAccessible::Focus);
    EXPECT_EQ(back.size(), 1);
    for (const Heard& h : back) {
        EXPECT_EQ(h.object, video) << describe(h).toStdString();
        EXPECT_EQ(h.description, placeOf(QStringLiteral("a_clip.mp4"), 1)) << describe(h).toStdString();
    }
    EXPECT_EQ(descriptionOf(video), placeOf(QStringLiteral("a_clip.mp4"), 1));
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("a_clip.mp4"));
}

} // namespace readerViewer
