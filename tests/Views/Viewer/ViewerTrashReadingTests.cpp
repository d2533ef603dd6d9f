#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/ViewerPaneTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTest>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

namespace {

void writePicture(const QString& path)
{
    QImage image(QSize(320, 240), QImage::Format_RGB32);
    image.fill(QColor(90, 120, 60));
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The real browser and viewer in the real window; the Trash question a
// window of its own that takes the keys and, closing, gives them back before
// the answer reaches the state, as a dialog does.
class TrashReadingFixture : public ShellFixture {
protected:
    ViewerPanes::NoShare share;
    QPointer<FakeMediaPlayer> player;
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    QString folder;
    const QObject* asked = nullptr; // the question, gone once answered

    void open(const QStringList& names)
    {
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        for (const QString& name : names)
            writePicture(folder + QLatin1Char('/') + name);
        LumvexApp::Options o = options();
        ShellPanes panes = allPanes();
        panes.browser = ViewerPanes::browser();
        panes.viewer = ViewerPanes::viewer(share, &player);
        o.panes = panes;
        window = start(std::move(o));
        state = app->state();
        state->navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && !state->displayedImages().isEmpty(); }));
        QApplication::setActiveWindow(window);
        prompts.whileAskingTrash = [this] {
            QDialog question(window);
            asked = &question;
            question.setFocusPolicy(Qt::StrongFocus);
            question.show();
            QApplication::setActiveWindow(&question);
            question.setFocus();
            question.hide();
            QCoreApplication::processEvents();
            // The window active again: its control with the keys is told.
            QApplication::setActiveWindow(window);
        };
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    ImageViewerView* viewer() const { return window->findChild<ImageViewerView*>(); }
    BrowserCoreView* browser() const { return window->findChild<BrowserCoreView*>(); }

    ImageRecord record(const QString& name) const { return ViewerPanes::record(*state, name); }

    // What was heard landing in the window, the question aside.
    QList<Heard> focusesOf(const AccessibilityTest::Listener& listener) const
    {
        QList<Heard> found;
        for (const Heard& h : listener.heard()) {
            if (h.type == QAccessible::Focus && h.object != asked)
                found << h;
        }
        return found;
    }
};

} // namespace

// The keys the question gives back land on the picture while it still reads
// as the file going: that focus waits until the picture after it is shown,
// and the viewer handing the keys on is never told itself, by no name.
TEST_F(TrashReadingFixture, AfterTheTrashQuestionThePictureAfterIsHeardFirst)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    state->openViewer(record(QStringLiteral("b.jpg")));
    ImageViewerView* v = viewer();
    ASSERT_TRUE(waitUntil([&] {
        return v->isVisible() && !v->canvasState().isLoading() && QApplication::focusWidget() == v->canvas()
               && nameOf(v->canvas()) == QStringLiteral("b.jpg");
    }));
    settle();
    prompts.trashAnswers = {true};
    AccessibilityTest::Listener listener;

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] {
        return !state->isTrashingFiles() && state->viewerImage()
               && state->viewerImage()->filename == QStringLiteral("c.jpg") && !v->canvasState().isLoading()
               && nameOf(v->canvas()) == QStringLiteral("c.jpg");
    }));
    settle();
    ASSERT_FALSE(QFileInfo::exists(file(QStringLiteral("b.jpg"))));

    const QList<Heard> focuses = focusesOf(listener);
    ASSERT_FALSE(focuses.isEmpty());
    for (const Heard& h : focuses) {
        EXPECT_NE(h.object, static_cast<QObject*>(v)) << "the viewer itself was told, as \"" << h.name.toStdString() << "\"";
        EXPECT_NE(h.name, QStringLiteral("b.jpg")) << "the file going was heard";
    }
    EXPECT_EQ(focuses.first().object, static_cast<QObject*>(v->canvas()));
    EXPECT_EQ(focuses.first().name, QStringLiteral("c.jpg"));
}

// A clip going to the Trash: the keys the question gives back land on its
// area while it still reads as the clip going. That focus waits as a
// picture's does, and the clip after it is heard first, with its place: on
// its area when it plays, on the viewer, with why, when it can't.
TEST_F(TrashReadingFixture, AfterTheTrashQuestionTheClipAfterIsHeardFirst)
{
    open({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4"), QStringLiteral("d.mp4")});
    state->openViewer(record(QStringLiteral("b.mp4")));
    ImageViewerView* v = viewer();
    auto* area = v->findChild<VideoPlayerView*>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return v->isVisible() && QApplication::focusWidget() == area && nameOf(area) == QStringLiteral("b.mp4");
    }));
    settle();
    struct ReadsAtOnce {
        ~ReadsAtOnce() { FakeMediaPlayer::readsAtOnce = true; }
    } restore;

    struct Case {
        QString going;
        QString after;
        bool plays;
        QString place;
    };
    for (const Case& c : {Case{QStringLiteral("b.mp4"), QStringLiteral("c.mp4"), true, QStringLiteral("2 / 3")},
                          Case{QStringLiteral("c.mp4"), QStringLiteral("d.mp4"), false, QStringLiteral("2 / 2")}}) {
        SCOPED_TRACE(c.going.toStdString());
        FakeMediaPlayer::readsAtOnce = c.plays;
        QWidget* reads = c.plays ? static_cast<QWidget*>(area) : static_cast<QWidget*>(v);
        prompts.trashAnswers = {true};
        AccessibilityTest::Listener listener;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        if (!c.plays) {
            ASSERT_TRUE(waitUntil([&] { return player && !player->loads.isEmpty() && player->loads.last() == file(c.after); }));
            player->answerUnplayable();
        }
        ASSERT_TRUE(waitUntil([&] {
            return !state->isTrashingFiles() && state->viewerImage() && state->viewerImage()->filename == c.after
                   && QApplication::focusWidget() == reads && nameOf(reads) == c.after;
        }));
        settle();
        ASSERT_FALSE(QFileInfo::exists(file(c.going)));

        const QList<Heard> focuses = focusesOf(listener);
        ASSERT_FALSE(focuses.isEmpty());
        for (const Heard& h : focuses)
            EXPECT_NE(h.name, c.going) << "the clip going was heard";
        EXPECT_EQ(focuses.first().object, static_cast<QObject*>(reads));
        EXPECT_EQ(focuses.first().name, c.after);
        EXPECT_TRUE(focuses.first().description.endsWith(c.place)) << focuses.first().description.toStdString();
        EXPECT_EQ(focuses.size(), 1);
    }
}

// A question answered No gives the keys back to the file that stays: heard once.
TEST_F(TrashReadingFixture, AQuestionAnsweredNoGivesTheKeysBackToTheFileThatStays)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    state->openViewer(record(QStringLiteral("b.jpg")));
    ImageViewerView* v = viewer();
    ASSERT_TRUE(waitUntil([&] {
        return v->isVisible() && !v->canvasState().isLoading() && QApplication::focusWidget() == v->canvas();
    }));
    settle();
    prompts.trashAnswers = {false};
    AccessibilityTest::Listener listener;

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    settle();
    EXPECT_FALSE(state->isTrashingFiles());
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("b.jpg"))));
    const QList<Heard> focuses = focusesOf(listener);
    ASSERT_EQ(focuses.size(), 1);
    EXPECT_EQ(focuses.first().object, static_cast<QObject*>(v->canvas()));
    EXPECT_EQ(focuses.first().name, QStringLiteral("b.jpg"));
}

// A folder with nothing to show: its pane takes the keys, read as the place
// with its message, once; a relisting of the folder doesn't pass them through
// the grid, and the last file trashed, from the grid or the viewer, isn't
// heard first.
TEST_F(TrashReadingFixture, AnEmptiedFolderIsHeardOnceAsThePlaceWithItsMessage)
{
    for (const bool fromViewer : {false, true}) {
        SCOPED_TRACE(fromViewer ? "from the viewer" : "from the grid");
        open({QStringLiteral("only.jpg")});
        BrowserCoreView* pane = browser();
        if (fromViewer) {
            ImageViewerView* v = viewer();
            state->openViewer(record(QStringLiteral("only.jpg")));
            ASSERT_TRUE(waitUntil([&] {
                return v->isVisible() && !v->canvasState().isLoading() && QApplication::focusWidget() == v->canvas();
            }));
        } else {
            state->setSelection({file(QStringLiteral("only.jpg"))});
            state->setFocusedID(file(QStringLiteral("only.jpg")));
            window->content()->focusBrowser();
            settle();
            ASSERT_TRUE(pane->isAncestorOf(QApplication::focusWidget()));
        }
        settle();
        prompts.trashAnswers = {true};
        AccessibilityTest::Listener listener;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        ASSERT_TRUE(waitUntil([&] { return !state->isTrashingFiles() && QApplication::focusWidget() == pane; }));
        settle();
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("only.jpg"))));
        // Listed again, as the watcher does after a change.
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();

        const QList<Heard> focuses = focusesOf(listener);
        QString told;
        for (const Heard& h : listener.heard())
            if (h.object != asked)
                told += QString::number(int(h.type)) + QLatin1Char(' ')
                        + (h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("-"))
                        + QStringLiteral(" \"") + h.name + QStringLiteral("\"\n");
        ASSERT_EQ(focuses.size(), 1) << told.toStdString();
        EXPECT_EQ(focuses.first().object, static_cast<QObject*>(pane));
        EXPECT_EQ(focuses.first().name, QStringLiteral("photos"));
        EXPECT_EQ(focuses.first().description, Localization::text("此文件夹是空的"));
        EXPECT_EQ(QApplication::focusWidget(), pane);
        app.reset();
    }
}

// Going into a folder with nothing in it, the keys in the grid: the grid is
// not heard while the folder is listed, nor a bare page as it hides; the
// pane is, once, as the place with its message.
TEST_F(TrashReadingFixture, AnEmptyFolderOpenedFromTheGridIsHeardOnceAsThePlaceWithItsMessage)
{
    open({QStringLiteral("a.jpg")});
    const QString empty = root.filePath(QStringLiteral("nothing here"));
    ASSERT_TRUE(QDir().mkpath(empty));
    BrowserCoreView* pane = browser();
    state->setSelection({file(QStringLiteral("a.jpg"))});
    state->setFocusedID(file(QStringLiteral("a.jpg")));
    window->content()->focusBrowser();
    settle();
    ASSERT_TRUE(pane->isAncestorOf(QApplication::focusWidget()));
    AccessibilityTest::Listener listener;

    state->navigateTo(empty);
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && QApplication::focusWidget() == pane; }));
    settle();

    const QList<Heard> focuses = focusesOf(listener);
    ASSERT_EQ(focuses.size(), 1);
    EXPECT_EQ(focuses.first().object, static_cast<QObject*>(pane));
    EXPECT_EQ(focuses.first().name, QStringLiteral("nothing here"));
    EXPECT_EQ(focuses.first().description, Localization::text("此文件夹是空的"));
}

#include "App/Viewer/ViewerTexts.h"

namespace {

// Every event heard, one a line, for a failure's message (by what it read:
// its object may be gone by now).
std::string toldOf(const QList<Heard>& heard)
{
    QString told;
    for (const Heard& h : heard)
        told += QString::number(int(h.type)) + (h.shown ? QString() : QStringLiteral(" (hidden)")) + QStringLiteral(" \"") + h.name
                + QStringLiteral("\" \"") + h.description + QStringLiteral("\"\n");
    return told.toStdString();
}

} // namespace

// Return with nothing current opens the first file. The view the keys were
// in goes out of sight without a word; the picture is heard once, with the
// file and its place, in each of the browser's views.
TEST_F(TrashReadingFixture, ReturnWithNothingCurrentIsHeardOnceAsThePictureWithItsPlace)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    BrowserCoreView* pane = browser();
    ImageViewerView* v = viewer();
    for (const AppState::ViewMode mode : {AppState::ViewMode::Grid, AppState::ViewMode::List, AppState::ViewMode::Details}) {
        SCOPED_TRACE(int(mode));
        state->setViewMode(mode);
        state->setSelection({});
        state->setSelectedFolders({});
        state->setFocusedID(std::nullopt);
        settle();
        // The keys arrive in the view anew, as after the folder opened.
        if (QWidget* keys = QApplication::focusWidget())
            keys->clearFocus();
        window->content()->focusBrowser();
        settle();
        ASSERT_TRUE(pane->isAncestorOf(QApplication::focusWidget()));
        AccessibilityTest::Listener listener;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return v->isVisible() && !v->canvasState().isLoading() && QApplication::focusWidget() == v->canvas()
                   && nameOf(v->canvas()) == QStringLiteral("a.jpg");
        }));
        settle();

        const QList<Heard> focuses = focusesOf(listener);
        ASSERT_EQ(focuses.size(), 1) << toldOf(listener.heard());
        EXPECT_EQ(focuses.first().object, static_cast<QObject*>(v->canvas()));
        EXPECT_EQ(focuses.first().name, QStringLiteral("a.jpg"));
        EXPECT_EQ(focuses.first().description, ViewerTexts::positionText(0, 3));
        for (const Heard& h : listener.heard()) {
            auto* widget = qobject_cast<QWidget*>(h.object);
            const bool fromBrowser = widget && (widget == pane || pane->isAncestorOf(widget));
            EXPECT_FALSE(fromBrowser && (h.type == QAccessible::Focus || h.type == QAccessible::NameChanged))
                << "the browser was heard going\n" << toldOf(listener.heard());
        }

        state->setViewerImage(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return !v->isVisible() && pane->isAncestorOf(QApplication::focusWidget()); }));
        settle();
    }
}

// The only file of a folder trashed, from the grid or from the viewer, leaves
// the keys on the pane, read as the emptied place; Ctrl+Z puts the file back
// and it is heard once, as the grid's item, nothing before it.
TEST_F(TrashReadingFixture, UndoingTheTrashOfTheOnlyFileIsHeardOnceAsTheFileBack)
{
    open({QStringLiteral("only.jpg")});
    const QString only = file(QStringLiteral("only.jpg"));
    BrowserCoreView* pane = browser();
    ImageViewerView* v = viewer();
    for (const bool fromViewer : {false, true}) {
        SCOPED_TRACE(fromViewer ? "from the viewer" : "from the grid");
        if (fromViewer) {
            state->openViewer(record(QStringLiteral("only.jpg")));
            ASSERT_TRUE(waitUntil([&] {
                return v->isVisible() && !v->canvasState().isLoading() && QApplication::focusWidget() == v->canvas();
            }));
        } else {
            state->setSelection({only});
            state->setFocusedID(only);
            window->content()->focusBrowser();
        }
        settle();
        prompts.trashAnswers = {true};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        ASSERT_TRUE(waitUntil([&] {
            return !state->isTrashingFiles() && !state->isScanning() && QApplication::focusWidget() == pane;
        }));
        settle();
        ASSERT_FALSE(QFileInfo::exists(only));
        ASSERT_EQ(pane->accessibleDescription(), Localization::text("此文件夹是空的"));
        AccessibilityTest::Listener listener;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] {
            return QFileInfo::exists(only) && !state->isTrashingFiles() && !state->isScanning()
                   && state->focusedID() == only && pane->isAncestorOf(QApplication::focusWidget());
        }));
        settle();
        // Listed again, as the watcher does after the file came back.
        state->reload();
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning(); }));
        settle();

        const QList<Heard> focuses = focusesOf(listener);
        ASSERT_EQ(focuses.size(), 1) << toldOf(listener.heard());
        EXPECT_EQ(focuses.first().name, QStringLiteral("only.jpg")) << toldOf(listener.heard());
        EXPECT_TRUE(pane->isAncestorOf(qobject_cast<QWidget*>(focuses.first().object)));
        for (const Heard& h : listener.heard())
            EXPECT_TRUE(h.shown || h.type != QAccessible::Focus) << toldOf(listener.heard());
    }
}
