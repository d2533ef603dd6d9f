#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Services/FolderScanner.h"
#include "Views/Slideshow/SlideshowController.h"
#include "Views/Slideshow/SlideshowWindow.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace TestSupport;

namespace {

void writePhoto(const QString& path, QColor colour)
{
    QImage image(QSize(640, 480), QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "JPEG", 90));
}

bool cursorHidden()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
}

// The application's own slideshow over a folder of real JPEGs.
class SlideshowFixture : public ShellFixture {
protected:
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    SlideshowController* slideshow = nullptr;
    QString folder;

    void SetUp() override
    {
        ShellFixture::SetUp();
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        writePhoto(file(QStringLiteral("a.jpg")), QColor(200, 40, 40));
        writePhoto(file(QStringLiteral("b.jpg")), QColor(40, 200, 40));
        writePhoto(file(QStringLiteral("c.jpg")), QColor(40, 40, 200));
        writePhoto(file(QStringLiteral("d.jpg")), QColor(200, 200, 40));
        LumvexApp::Options o = options();
        o.panes = allPanes();
        window = start(std::move(o));
        state = app->state();
        state->navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && state->displayedImages().size() == 4; }));
        slideshow = dynamic_cast<SlideshowController*>(app->slideshow());
        ASSERT_TRUE(slideshow);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    ImageRecord record(const QString& name) const
    {
        for (const ImageRecord& r : state->displayedImages())
            if (r.filename == name)
                return r;
        return {};
    }

    bool showing(const QString& name)
    {
        return waitUntil([&] {
            return slideshow->shownPath() == file(name) && slideshow->window()->picture() != nullptr;
        });
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(slideshow->window(), k, modifiers);
    }

    // A show of our own, counting its ends.
    void startOwn(double interval, int startIndex = 0)
    {
        SlideshowLauncher::Request request;
        request.paths = {file(QStringLiteral("a.jpg")), file(QStringLiteral("b.jpg")), file(QStringLiteral("c.jpg")),
                         file(QStringLiteral("d.jpg"))};
        request.startIndex = startIndex;
        request.interval = interval;
        request.hint = QStringLiteral("start hint");
        request.onFinish = [this](const QString& path) { finishes << path; };
        ASSERT_TRUE(slideshow->start(std::move(request)));
    }
    QStringList finishes;
};

} // namespace

// From the viewer: it starts at the shown file, takes the screen and hides
// the cursor; after Esc the viewer shows and the grid focuses the last slide.
TEST_F(SlideshowFixture, StartsFromTheViewerAndEndsAtTheLastSlide)
{
    state->openViewer(record(QStringLiteral("b.jpg")));
    ASSERT_TRUE(state->canStartSlideshow());
    state->startSlideshow();
    ASSERT_TRUE(slideshow->isRunning());
    EXPECT_TRUE(state->isSlideshowRunning());
    ASSERT_TRUE(showing(QStringLiteral("b.jpg")));
    EXPECT_TRUE(slideshow->window()->isVisible());
    EXPECT_TRUE(slideshow->window()->isFullScreen());
    EXPECT_TRUE(cursorHidden());
    EXPECT_EQ(slideshow->window()->hint(), QStringLiteral("空格暂停　← / → 切换　Esc 退出"));

    key(Qt::Key_Right);
    ASSERT_TRUE(showing(QStringLiteral("c.jpg")));
    key(Qt::Key_Escape);
    EXPECT_FALSE(slideshow->isRunning());
    EXPECT_FALSE(slideshow->window()->isVisible());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("c.jpg"));
    EXPECT_EQ(state->focusedID(), file(QStringLiteral("c.jpg")));
}

TEST_F(SlideshowFixture, KeysPauseStepAndSwallow)
{
    startOwn(60, 0);
    ASSERT_TRUE(showing(QStringLiteral("a.jpg")));

    // Letters are swallowed; Ctrl with a key is left to the window.
    key(Qt::Key_A);
    key(Qt::Key_Right, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(slideshow->schedule()->index(), 0);
    EXPECT_TRUE(slideshow->isRunning());

    key(Qt::Key_Left); // wraps to the last
    ASSERT_TRUE(showing(QStringLiteral("d.jpg")));
    key(Qt::Key_PageDown);
    ASSERT_TRUE(showing(QStringLiteral("a.jpg")));

    key(Qt::Key_Space);
    EXPECT_TRUE(slideshow->schedule()->isPaused());
    EXPECT_EQ(slideshow->window()->hint(), QStringLiteral("已暂停　空格继续　Esc 退出"));
    key(Qt::Key_Space);
    EXPECT_FALSE(slideshow->schedule()->isPaused());
    EXPECT_EQ(slideshow->window()->hint(), QStringLiteral("继续播放"));

    key(Qt::Key_Return);
    EXPECT_FALSE(slideshow->isRunning());
    slideshow->stop();
    EXPECT_EQ(finishes, QStringList{file(QStringLiteral("a.jpg"))});
}

// The next two slides are decoded while this one shows, at the screen's
// size, so a step shows one without another decode, even with a decoder
// slower than the steps.
TEST_F(SlideshowFixture, TheNextTwoSlidesAreReadyAhead)
{
    std::atomic<int> entered{0};
    std::atomic<int> decoding{0};
    std::atomic<int> together{0};
    slideshow->setBeforeDecode([&](const ViewerImageKey& key) {
        ++entered;
        // The slide on screen decodes alone; the two ahead start once it shows.
        if (key.path.endsWith(QStringLiteral("/a.jpg")))
            return;
        // Counting how many run at once; the first one waits (up to a
        // ceiling) until the other is in, so side by side means at once
        // however busy the machine is, and one at a time shows as one.
        const int now = ++decoding;
        int seen = together.load();
        while (now > seen && !together.compare_exchange_weak(seen, now)) {
        }
        QElapsedTimer waited;
        waited.start();
        while (together.load() < 2 && waited.elapsed() < 5000)
            QThread::msleep(1);
        --decoding;
    });
    slideshow->setDecodeSizeOverride(QSize(320, 200));
    startOwn(60, 0);
    ASSERT_TRUE(showing(QStringLiteral("a.jpg")));
    // Fitted to the screen: 640 × 480 into 320 × 200.
    EXPECT_EQ(slideshow->window()->picture()->image().size(), QSize(267, 200));
    // Started is counted when a decode is queued; entered once its thread runs it.
    ASSERT_TRUE(waitUntil([&] { return slideshow->decodesStarted() == 3 && entered == 3 && decoding == 0; }));
    EXPECT_EQ(together.load(), 2) << "the two ahead decode side by side";
    key(Qt::Key_Right);
    ASSERT_TRUE(showing(QStringLiteral("b.jpg")));
    key(Qt::Key_Right);
    ASSERT_TRUE(showing(QStringLiteral("c.jpg")));
    // b and c came from memory; only d, now two ahead, was decoded since.
    ASSERT_TRUE(waitUntil([&] { return slideshow->decodesStarted() == 4 && entered == 4; }));
    ASSERT_TRUE(waitUntilQuiet([&] { return decoding == 0; }));
    EXPECT_EQ(slideshow->decodesStarted(), 4);
    key(Qt::Key_Escape);
}

// A click ends it once; the moving mouse brings the cursor back at once.
TEST_F(SlideshowFixture, AClickEndsItOnce)
{
    startOwn(60, 2);
    ASSERT_TRUE(showing(QStringLiteral("c.jpg")));
    EXPECT_TRUE(cursorHidden());
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slideshow->window(), &move);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    QTest::mouseClick(slideshow->window(), Qt::LeftButton);
    QTest::mouseClick(slideshow->window(), Qt::LeftButton);
    EXPECT_FALSE(slideshow->isRunning());
    EXPECT_EQ(finishes, QStringList{file(QStringLiteral("c.jpg"))});
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// It steps by itself, and a file deleted meanwhile is skipped, not shown black.
TEST_F(SlideshowFixture, StepsOnItsOwnAndSkipsDeletedFiles)
{
    startOwn(0.2, 0);
    ASSERT_TRUE(showing(QStringLiteral("a.jpg")));
    ASSERT_TRUE(showing(QStringLiteral("b.jpg")));
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("d.jpg"))));
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("a.jpg"))));
    ASSERT_TRUE(showing(QStringLiteral("c.jpg")));
    // d and a are gone: c again, never black.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 700) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(slideshow->window()->picture() != nullptr);
        ASSERT_TRUE(slideshow->shownPath() == file(QStringLiteral("b.jpg"))
                    || slideshow->shownPath() == file(QStringLiteral("c.jpg")));
    }
    EXPECT_EQ(slideshow->schedule()->paths().size(), 2);
    key(Qt::Key_Escape);
}

TEST_F(SlideshowFixture, AnotherFolderAndQuittingStopIt)
{
    state->startSlideshow();
    ASSERT_TRUE(slideshow->isRunning());
    state->navigateTo(makeFolder(QStringLiteral("elsewhere"), {QStringLiteral("x.jpg")}));
    EXPECT_FALSE(slideshow->isRunning());
    EXPECT_FALSE(slideshow->window()->isVisible());
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    startOwn(60, 1);
    ASSERT_TRUE(slideshow->isRunning());
    QPointer<SlideshowWindow> shown = slideshow->window();
    app->quit(0);
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_EQ(finishes.size(), 1);
}

// A hung mount must not freeze the show: every look at a slide's file, its
// version before the decode and its presence after a failed one, runs on a
// pool thread while the keys go on working.
TEST_F(SlideshowFixture, LooksAtTheSlidesFilesOffTheMainThread)
{
    // Shared with the pool's tasks, which may still run when the test ends.
    struct Counts {
        std::atomic<int> asked{0};
        std::atomic<int> onMain{0};
    };
    const auto counts = std::make_shared<Counts>();
    auto hang = [counts] {
        ++counts->asked;
        if (QThread::currentThread() == qApp->thread())
            ++counts->onMain;
        QThread::msleep(100);
    };
    slideshow->setFileChecks({[hang](const QString& path) {
                                  hang();
                                  return FolderScanner::recordFor(path);
                              },
                              [hang](const QString& path) {
                                  hang();
                                  return QFileInfo::exists(path);
                              }});
    // b.jpg decodes to nothing, so whether it is still there is asked too.
    writeFile(file(QStringLiteral("b.jpg")), "not a picture");
    startOwn(60, 0);
    ASSERT_TRUE(showing(QStringLiteral("a.jpg")));
    for (const char* next : {"b.jpg", "c.jpg", "d.jpg"}) {
        key(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return slideshow->shownPath() == file(QString::fromUtf8(next)); })) << next;
    }
    EXPECT_GE(counts->asked.load(), 5);
    EXPECT_EQ(counts->onMain.load(), 0);
    key(Qt::Key_Escape);
}

// Two steps whose file lookups answer out of order: the later step's slide
// shows; the earlier, slower answer is dropped instead of taking the place
// of the later decode (which left the show waiting for a picture that never
// came).
TEST_F(SlideshowFixture, ALookupAnsweringLateNeverReplacesTheStepAfterIt)
{
    writePhoto(file(QStringLiteral("e.jpg")), QColor(40, 200, 200));
    writePhoto(file(QStringLiteral("f.jpg")), QColor(200, 40, 200));
    // Shared with the pool's tasks and the decoding thread.
    struct Gates {
        std::mutex mutex;
        std::condition_variable changed;
        QSet<QString> held;       // lookups that wait while their name is here
        QSet<QString> looking;    // lookups waiting now
        bool holdDecodeOfE = false;
        bool decodingE = false;
    };
    const auto gates = std::make_shared<Gates>();
    slideshow->setFileChecks({[gates](const QString& path) {
                                  const QString name = QFileInfo(path).fileName();
                                  std::unique_lock lock(gates->mutex);
                                  if (gates->held.contains(name)) {
                                      gates->looking.insert(name);
                                      gates->changed.wait(lock, [&] { return !gates->held.contains(name); });
                                      gates->looking.remove(name);
                                  }
                                  return FolderScanner::recordFor(path);
                              },
                              {}});
    slideshow->setBeforeDecode([gates](const ViewerImageKey& key) {
        if (QFileInfo(key.path).fileName() != QStringLiteral("e.jpg"))
            return;
        std::unique_lock lock(gates->mutex);
        gates->decodingE = true;
        gates->changed.notify_all();
        gates->changed.wait(lock, [&] { return !gates->holdDecodeOfE; });
    });
    const auto release = [gates](const QString& name) {
        {
            std::lock_guard lock(gates->mutex);
            gates->held.remove(name);
        }
        gates->changed.notify_all();
    };
    SlideshowLauncher::Request request;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
        request.paths << file(QString::fromUtf8(name));
    request.interval = 60;
    request.onFinish = [this](const QString& path) { finishes << path; };
    ASSERT_TRUE(slideshow->start(std::move(request)));
    ASSERT_TRUE(showing(QStringLiteral("a.jpg")));
    // Nothing ahead of a.jpg backwards: f.jpg and e.jpg are not decoded yet.
    {
        std::lock_guard lock(gates->mutex);
        gates->held = {QStringLiteral("f.jpg"), QStringLiteral("e.jpg")};
        gates->holdDecodeOfE = true;
    }
    key(Qt::Key_Left); // f.jpg: its lookup waits
    key(Qt::Key_Left); // e.jpg: its lookup waits too
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(gates->mutex);
        return gates->looking.size() == 2;
    }));
    // e.jpg's answer first: its decode starts (and is held there).
    release(QStringLiteral("e.jpg"));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(gates->mutex);
        return gates->decodingE;
    }));
    // Then f.jpg's, late; once it has reached the main thread, e.jpg's decode goes on.
    release(QStringLiteral("f.jpg"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    {
        std::lock_guard lock(gates->mutex);
        gates->holdDecodeOfE = false;
    }
    gates->changed.notify_all();
    EXPECT_TRUE(showing(QStringLiteral("e.jpg")));
    key(Qt::Key_Escape);
}
