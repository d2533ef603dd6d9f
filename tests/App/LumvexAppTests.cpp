#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "App/WindowRegistry.h"
#include "Models/BatchProcessModel.h"
#include "Services/BatchProcessor.h"
#include "Views/BatchProcess/BatchProcessSheet.h"
#include "Editing/EditSaveRunner.h"
#include "Services/FolderScanner.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/StartupNotices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace TestSupport;

TEST(WindowRegistry, OpensOncePerKeyAndClosesMainLast)
{
    WindowRegistry registry;
    int made = 0;
    auto factory = [&made] {
        ++made;
        return new QWidget;
    };
    QWidget* first = registry.open(QStringLiteral("settings"), factory);
    EXPECT_EQ(registry.open(QStringLiteral("settings"), factory), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(registry.open(QStringLiteral("none"), [] { return static_cast<QWidget*>(nullptr); }), nullptr);

    QStringList destroyed;
    QWidget* main = registry.open(QStringLiteral("main"), factory);
    QWidget* editor = registry.open(WindowRegistry::watermarkEditorKey(QStringLiteral("/p/a.jpg")), factory);
    QObject::connect(main, &QObject::destroyed, [&] { destroyed << QStringLiteral("main"); });
    QObject::connect(editor, &QObject::destroyed, [&] { destroyed << QStringLiteral("editor"); });
    EXPECT_EQ(registry.keys(), (QStringList{"main", "settings", "watermarkEditor:/p/a.jpg"}));
    registry.closeAll();
    EXPECT_EQ(destroyed.last(), QStringLiteral("main"));
    EXPECT_TRUE(registry.keys().isEmpty());

    // A window closed by the user is gone from the registry; a new one is made.
    QWidget* again = registry.open(QStringLiteral("settings"), factory);
    delete again;
    registry.open(QStringLiteral("settings"), factory);
    EXPECT_EQ(made, 5);
}

// Closing the main window quits: windows go, the state stops its work.
// Settings and watermark windows open over the window they came from; the main window,
// which places itself, is left where it put itself.
TEST(WindowRegistry, NewWindowsOpenCentredOnTheirOpener)
{
    WindowRegistry registry;
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect mainFrame(room.left() + 40, room.top() + 30, 500, 400);
    QWidget* main = registry.open(QStringLiteral("main"), [&] {
        auto* w = new QWidget;
        w->setGeometry(mainFrame);
        return w;
    });
    EXPECT_EQ(main->geometry(), mainFrame);

    QWidget* settings = registry.open(QStringLiteral("settings"), [] {
        auto* w = new QWidget;
        w->resize(200, 100);
        return w;
    });
    // Within the frame's margins, which the window has only once shown.
    const QPoint offset = settings->frameGeometry().center() - main->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();

    // Opened from a window in the screen's corner: kept on the screen.
    delete settings;
    main->setGeometry(QRect(room.topLeft(), QSize(100, 80)));
    QWidget* editor = registry.open(WindowRegistry::watermarkEditorKey(QStringLiteral("/p/a.jpg")), [] {
        auto* w = new QWidget;
        w->resize(300, 200);
        return w;
    });
    EXPECT_EQ(editor->frameGeometry().topLeft(), room.topLeft());
    registry.closeAll();
}

// The window manager frames a new window after it is shown, perhaps with a
// title bar its frameless opener did not have, and may leave it reaching
// past the screen's bottom: it comes back inside, shrunk when it must be.
TEST(WindowRegistry, NewWindowsComeBackOnScreenOnceFramed)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QSize size;
        QPoint framedAt; // where the window manager put its frame
    } cases[] = {
        {"below the bottom", QSize(300, 200), QPoint(room.left() + 20, room.bottom() - 100)},
        {"past the right edge", QSize(300, 200), QPoint(room.right() - 50, room.top() + 10)},
        {"taller than the room", QSize(300, room.height() + 40), QPoint(room.left(), room.top() + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRegistry registry;
        QWidget* settings = registry.open(QStringLiteral("settings"), [&] {
            auto* w = new QWidget;
            w->setMinimumSize(100, 100);
            w->resize(c.size);
            return w;
        });
        settings->move(c.framedAt);
        EXPECT_TRUE(waitUntil([&] { return room.contains(settings->frameGeometry()); }))
            << settings->frameGeometry().y() << "+" << settings->frameGeometry().height();
        EXPECT_GE(settings->height(), settings->minimumHeight());
        registry.closeAll();
    }
}

// A new window is placed once, when first framed: moved by the person after
// that, past the screen's edge even, it stays where it was put, also when it
// is exposed again (restored from a minimise, uncovered).
TEST(WindowRegistry, AWindowMovedAfterItWasPlacedStaysWhereItWasPut)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    WindowRegistry registry;
    QWidget* settings = registry.open(QStringLiteral("settings"), [&] {
        auto* w = new QWidget;
        w->setMinimumSize(100, 100);
        w->resize(300, 200);
        return w;
    });
    // The window manager's frame, below the screen's bottom.
    settings->move(room.left() + 20, room.bottom() - 60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    ASSERT_TRUE(waitUntil([&] { return room.contains(settings->frameGeometry()); }));

    const QPoint put(room.right() - 120, room.top() + 10);
    settings->move(put);
    // Exposed again: a placement waiting for any expose would act now.
    QExposeEvent exposed(QRegion(QRect(QPoint(), settings->size())));
    QCoreApplication::sendEvent(settings->windowHandle(), &exposed);
    bool turned = false;
    QMetaObject::invokeMethod(settings, [&] { turned = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_EQ(settings->pos(), put);
    registry.closeAll();
}

TEST_F(ShellFixture, ClosingTheMainWindowQuits)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg")});
    MainWindow* window = start(options());
    app->state()->navigateTo(folder);
    QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
    QPointer<MainWindow> watched = window;
    window->close();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(app->state()->isShutDown());
    EXPECT_TRUE(app->windows().keys().isEmpty());
    app->quit(); // a second request does nothing
    EXPECT_EQ(finished.count(), 1);
}

// A quit while a question is open answers it as cancel: nothing changes,
// then the quit completes.
TEST_F(ShellFixture, QuitDuringAQuestionAnswersCancel)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg")});
    start(options());
    AppState& s = *app->state();
    s.navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return s.displayedImages().size() == 1; }));
    QSignalSpy finished(app.get(), &LumvexApp::quitFinished);

    bool answered = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { app->quit(0); });
        QMessageBox box(QMessageBox::Question, QStringLiteral("移到废纸篓？"), QStringLiteral("a.jpg"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setWindowModality(Qt::ApplicationModal);
        answered = box.exec() == QMessageBox::Ok;
        // The question returns before the state goes.
        EXPECT_FALSE(app->hasQuit());
    });
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(answered);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.jpg")));
}

// What start-up found (a stored file set aside, a database held in memory)
// is told once, after the window shows.
TEST_F(ShellFixture, StartupNoticesAndAnInMemoryDatabaseAreToldOnce)
{
    StartupNotices::shared().clear();
    StartupNotices::shared().post([] { return QStringLiteral("设置文件无法读取，已另存为 settings.json.unreadable"); });
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/lumvex.sqlite")); // a folder where the file should be
    database = std::make_unique<DatabaseManager>(blocked + QStringLiteral("/lumvex.sqlite"));
    ASSERT_FALSE(database->isOnDisk());

    MainWindow* window = start(options());
    ASSERT_TRUE(waitUntil([&] { return prompts.count(QStringLiteral("showWarning")) == 1; }));
    const QString told = prompts.calls.last().paths.value(1);
    EXPECT_TRUE(told.contains(QStringLiteral("settings.json.unreadable")));
    EXPECT_TRUE(told.contains(QStringLiteral("只保存在内存里")));
    EXPECT_TRUE(StartupNotices::shared().notices().isEmpty());

    window->hide();
    window->show();
    settle();
    EXPECT_EQ(prompts.count(QStringLiteral("showWarning")), 1);
}

// Quitting during a large copy stops it at its next chunk, joins it, and
// leaves no partial file behind: only whole files carry their names.
TEST_F(ShellFixture, QuitDuringACopyLeavesNothingHalfWritten)
{
    const QString source = makeFolder(QStringLiteral("Source"));
    const QString target = makeFolder(QStringLiteral("Target"));
    {
        // Real bytes (a sparse file could be copied without writing).
        QFile big(source + QStringLiteral("/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        const QByteArray chunk(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(big.write(chunk), chunk.size());
    }
    start(options());
    AppState& s = *app->state();
    s.navigateTo(target);
    ASSERT_TRUE(waitUntil([&] { return !s.isScanning(); }));
    QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
    s.dropFiles({QUrl::fromLocalFile(source + QStringLiteral("/big.bin"))}, target, true);
    ASSERT_TRUE(waitUntil([&] { return s.isTransferring(); })); // planned first, off the main thread

    app->quit();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    const QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Either the whole copy made it before the quit or nothing did.
    if (!left.isEmpty()) {
        EXPECT_EQ(left, QStringList{QStringLiteral("big.bin")});
        EXPECT_EQ(QFileInfo(target + QStringLiteral("/big.bin")).size(), qint64(64) << 20);
    }
    EXPECT_EQ(QFileInfo(source + QStringLiteral("/big.bin")).size(), qint64(64) << 20);
}

// The panes get the application's edit-save runner and viewer decoder;
// quitting stops and joins a decode and a save under way (both before the
// state stops, and long before libvips shuts down).
TEST_F(ShellFixture, QuitStopsAViewerDecodeAndAnEditSave)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    const QString big = folder + QStringLiteral("/big.jpg");
    QImage noise(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    ASSERT_TRUE(noise.save(big, "JPEG", 92));

    EditSaveRunner* givenSaves = nullptr;
    ViewerImageLoader* givenImages = nullptr;
    LumvexApp::Options o = options();
    o.panes.viewer = [&](const PaneContext& context) -> QWidget* {
        givenSaves = context.editSaves;
        givenImages = context.viewerImages;
        return new QWidget;
    };
    start(std::move(o));
    EXPECT_EQ(givenSaves, &app->editSaves());
    EXPECT_EQ(givenImages, &app->viewerImages());

    std::atomic_bool saving = false;
    std::atomic_bool saveStopped = false;
    app->editSaves().run(
        [&](const CancellationToken& token) {
            saving = true;
            while (!token.isCancelled())
                QThread::msleep(2);
            saveStopped = true;
            return EditSaveResult::failure(QStringLiteral("cancelled"));
        },
        {});
    ASSERT_TRUE(waitUntil([&] { return saving.load(); }));
    // Last, right before the quit: the decode is still under way however
    // slowly the save's thread started.
    ViewerImageLoader& images = app->viewerImages();
    bool answered = false;
    images.show(ViewerImageKey::of(*FolderScanner::recordFor(big)), nullptr,
                [&](const ViewerImageLoader::Image&) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return images.runningDecodes() == 1; }));

    QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
    app->quit();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // Cancelled, not waited for: the save would run on until cancelled.
    EXPECT_TRUE(saveStopped);
    EXPECT_TRUE(images.isShutDown());
    EXPECT_EQ(images.runningDecodes(), 0);
    EXPECT_TRUE(app->state()->isShutDown());
    EXPECT_FALSE(answered);
}

// A quit while an edit is being saved: asked from the menu, the window's
// close or Ctrl+Q, it asks first. "取消" leaves the save to finish (its
// completion arrives, Lumvex runs on); "停止并退出" cancels the save and
// quits. A signal's quit asks nothing and cancels it. The save stand-in runs
// until it is let go or cancelled.
TEST_F(ShellFixture, AQuitDuringAnEditSaveAsksBeforeCancellingIt)
{
    enum class Ask { menu, windowClose, quitKey, signal };
    const struct {
        const char* name;
        Ask ask;
    } rows[] = {{"menu", Ask::menu}, {"window close", Ask::windowClose}, {"Ctrl+Q", Ask::quitKey}, {"signal", Ask::signal}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        prompts.calls.clear();
        prompts.confirmAnswers.clear();
        MainWindow* window = start(options());
        struct Save {
            std::mutex mutex;
            std::condition_variable changed;
            bool running = false;
            bool release = false;
            bool cancelled = false;
        };
        // Counted apart from the test's frame: a completion may arrive as the application goes.
        const auto startSave = [&](const std::shared_ptr<int>& delivered) {
            const auto save = std::make_shared<Save>();
            app->editSaves().run(
                [save](const CancellationToken& token) {
                    std::unique_lock lock(save->mutex);
                    save->running = true;
                    save->changed.notify_all();
                    // The token has no signal of its own: looked at as a save's stages do.
                    while (!save->release && !token.isCancelled())
                        save->changed.wait_for(lock, std::chrono::milliseconds(5));
                    save->cancelled = !save->release;
                    return save->cancelled ? EditSaveResult::failure(QStringLiteral("cancelled"))
                                           : EditSaveResult::written(QStringLiteral("/photos/a-裁剪.jpg"));
                },
                [delivered](const EditSaveResult&) { ++*delivered; });
            std::unique_lock lock(save->mutex);
            EXPECT_TRUE(save->changed.wait_for(lock, std::chrono::seconds(30), [&] { return save->running; }));
            return save;
        };
        const auto askToQuit = [&] {
            switch (row.ask) {
            case Ask::menu: app->requestQuit(); break;
            case Ask::windowClose: window->close(); break;
            case Ask::quitKey:
                QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Q, Qt::ControlModifier);
                break;
            case Ask::signal: app->quit(0); break;
            }
        };
        if (row.ask != Ask::signal) {
            const auto delivered = std::make_shared<int>(0);
            const auto kept = startSave(delivered);
            prompts.confirmAnswers = {false};
            askToQuit();
            ASSERT_TRUE(waitUntil([&] { return prompts.count(QStringLiteral("confirm")) == 1; }));
            const QStringList asked = prompts.calls.last().paths;
            EXPECT_EQ(asked.value(0), QStringLiteral("要停止正在进行的工作并退出吗？"));
            EXPECT_EQ(asked.value(1), QStringLiteral("正在保存编辑。停止并退出会放弃这次保存，原文件保持原样。"));
            EXPECT_EQ(asked.value(2), QStringLiteral("停止并退出"));
            settle();
            EXPECT_FALSE(app->isQuitting());
            {
                const std::lock_guard lock(kept->mutex);
                kept->release = true;
            }
            kept->changed.notify_all();
            ASSERT_TRUE(waitUntil([&] { return *delivered == 1; }));
            EXPECT_FALSE(kept->cancelled);
            EXPECT_FALSE(app->isQuitting());
            EXPECT_FALSE(app->editSaves().isBusy());
            prompts.confirmAnswers = {true};
        }
        const auto stopped = startSave(std::make_shared<int>(0));
        QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
        const QPointer<MainWindow> asking(window);
        askToQuit();
        // The window that asked goes in a later turn, not under its own menu's call.
        if (row.ask != Ask::signal)
            EXPECT_TRUE(asking);
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(finished.front().value(0).toInt(), 0);
        EXPECT_EQ(prompts.count(QStringLiteral("confirm")), row.ask == Ask::signal ? 0 : 2);
        const std::lock_guard lock(stopped->mutex);
        EXPECT_TRUE(stopped->cancelled);
    }
}

// A quit while a batch run converts pictures never cuts off the one under
// way: asked from the menu, the window's close or Ctrl+Q on the batch's
// sheet (which holds the main window's keys), it asks first, and keeping on
// working leaves the run alone; a signal's quit asks nothing. Either way the
// run stops after the picture under way, which is written whole, and the
// quit ends once it is: no picture after it starts, the originals are as
// they were and no temporary is left. The encoder stand-in holds the first
// picture until the test lets it go, as a large one takes longer than the
// quit's limit.
TEST_F(ShellFixture, QuitDuringABatchStopsAfterThePictureUnderWay)
{
    enum class Ask { menu, windowClose, quitKey, signal };
    const struct {
        const char* name;
        Ask ask;
    } rows[] = {{"menu", Ask::menu}, {"window close", Ask::windowClose}, {"Ctrl+Q", Ask::quitKey}, {"signal", Ask::signal}};
    const auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The last row's application goes (the fixture's own end, early).
        TearDown();
        prompts.calls.clear();
        prompts.confirmAnswers.clear();
        const QString folder = makeFolder(QStringLiteral("Pics%1").arg(++made));
        const QStringList names{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")};
        QHash<QString, QByteArray> originals;
        for (const QString& name : names) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor(40, 90, 160));
            ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + name, "PNG"));
            originals.insert(name, readAll(folder + QLatin1Char('/') + name));
        }

        struct Gate {
            std::mutex mutex;
            std::condition_variable changed;
            QString encoding;
            bool release = false;
            QStringList startedAfterStop;
        };
        const auto gate = std::make_shared<Gate>();
        const auto releaseGate = qScopeGuard([gate] {
            std::lock_guard lock(gate->mutex);
            gate->release = true;
            gate->changed.notify_all();
        });
        BatchProcessModel::Runner runner = [gate](const QList<ImageRecord>& list, const BatchSettings& settings,
                                                  const BatchProcessor::Progress& progress, std::stop_token stop,
                                                  std::stop_token abort, const BatchProcessor::Activity& activity,
                                                  const BatchProcessor::LongEncode& longEncode) {
            BatchProcessor::Options options;
            options.workers = 1;
            options.abort = abort;
            options.activity = activity;
            options.longEncode = longEncode;
            options.hook = [gate, stop](BatchProcessor::Stage stage, const QString& source) {
                std::unique_lock lock(gate->mutex);
                if (stage == BatchProcessor::Stage::decoding && stop.stop_requested())
                    gate->startedAfterStop << QFileInfo(source).fileName();
                if (stage == BatchProcessor::Stage::encoding && gate->encoding.isEmpty()) {
                    gate->encoding = QFileInfo(source).fileName();
                    gate->changed.notify_all();
                    gate->changed.wait(lock, [&] { return gate->release; });
                }
            };
            return BatchProcessor::run(list, settings, progress, stop, options);
        };
        QPointer<BatchProcessSheet> sheet;
        LumvexApp::Options o = options();
        o.panes = allPanes();
        o.panes.batchSheet = [&](const PaneContext& c) -> QDialog* {
            BatchProcessSheet::Environment env;
            env.defaults = &c.state.userDefaults();
            env.settingsManager = &c.state.settingsManager();
            env.exportLog = c.exportLog;
            env.runner = runner;
            sheet = new BatchProcessSheet(c.state.batchTargets(), false, {}, env, c.window);
            return sheet;
        };
        MainWindow* window = start(std::move(o));
        AppState& s = *app->state();
        s.navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return s.displayedImages().size() == 3; }));
        QSet<QString> ids;
        for (const QString& name : names)
            ids.insert(folder + QLatin1Char('/') + name);
        s.openBatchSheet(ids, false);
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
        sheet->model().updateSettings([](BatchSettings& b) { b.format = BatchSettings::OutputFormat::jpeg; });
        sheet->model().start();
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(gate->mutex);
            return !gate->encoding.isEmpty();
        }));
        QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
        const auto askToQuit = [&] {
            switch (row.ask) {
            case Ask::menu: app->requestQuit(); break;
            case Ask::windowClose: window->close(); break;
            case Ask::quitKey: {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == sheet ? focus : sheet.data(), Qt::Key_Q,
                                Qt::ControlModifier);
                break;
            }
            case Ask::signal: app->quit(0); break;
            }
        };
        if (row.ask != Ask::signal) {
            // Kept on working: nothing changes.
            prompts.confirmAnswers = {false};
            askToQuit();
            ASSERT_TRUE(waitUntil([&] { return prompts.count(QStringLiteral("confirm")) == 1; }));
            settle();
            EXPECT_FALSE(app->isQuitting());
            EXPECT_TRUE(sheet->model().isRunning());
            EXPECT_FALSE(sheet->model().isStopping());
            prompts.confirmAnswers = {true};
        }
        askToQuit();
        ASSERT_TRUE(waitUntil([&] { return app->isQuitting(); }));
        EXPECT_EQ(prompts.count(QStringLiteral("confirm")), row.ask == Ask::signal ? 0 : 2);
        // The picture under way holds the quit, and its sheet says it stops.
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->model().isStopping());
        settle();
        EXPECT_FALSE(app->hasQuit());
        EXPECT_EQ(finished.count(), 0);
        {
            std::lock_guard lock(gate->mutex);
            gate->release = true;
            gate->changed.notify_all();
        }
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(finished.front().value(0).toInt(), 0);
        EXPECT_TRUE(gate->startedAfterStop.isEmpty()) << gate->startedAfterStop.join(QLatin1Char(' ')).toStdString();
        QStringList expected = names;
        expected << QFileInfo(gate->encoding).completeBaseName() + QStringLiteral(".jpg");
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        for (const QString& name : names)
            EXPECT_EQ(readAll(folder + QLatin1Char('/') + name), originals.value(name)) << name.toStdString();
    }
}
