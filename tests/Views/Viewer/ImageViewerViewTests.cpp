#include "Views/MainWindow/Shell/ShellTestSupport.h"
#include "App/Theme/FocusRingLook.h"
#include "App/Theme/TextContrast.h"
#include "Utilities/Localization.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"

#include "App/AppNotifications.h"
#include "App/Viewer/FakeMediaPlayer.h"
#include "App/Viewer/VideoPlaybackState.h"

#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "App/Browser/GridLayout.h"
#include "Services/ThumbnailCache.h"
#include "Views/MainWindow/Shell/FirstPaintWatch.h"
#include "Views/Viewer/ImageCanvasView.h"
#include "Services/ViewerImageLoader.h"
#include "Views/Viewer/ImageViewerView.h"
#include "Views/Viewer/VideoPlayerView.h"
#include "Views/Viewer/ViewerKeyFilter.h"
#include "Views/Viewer/ViewerPaneTestSupport.h"
#include "Views/Viewer/ViewerToolbar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <unistd.h>
#include <QVBoxLayout>

#include <atomic>

#include <mutex>

using namespace TestSupport;

namespace {

const QColor kRed(220, 40, 40);
const QColor kBlue(40, 40, 220);

// A JPEG, left half red and right half blue.
void writePhoto(const QString& path, QSize size = QSize(1200, 800))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kRed);
    QPainter(&image).fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), kBlue);
    ASSERT_TRUE(image.save(path, "JPEG", 95));
}

bool nearColor(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The real browser and viewer in the real window; stand-ins elsewhere, the
// information panel holding a text field.
class ViewerFixture : public ShellFixture {
protected:
    ViewerPanes::NoShare share;
    MainWindow* window = nullptr;
    AppState* state = nullptr;
    ImageViewerView* viewer = nullptr;
    QPointer<QLineEdit> field;
    QString folder;
    SlideshowLauncher* launcher = nullptr;
    // A test's launcher outlives the application, whose end stops it.
    FakeSlideshowLauncher slideshows;
    // The viewer's video player: a stand-in that answers as the test says.
    QPointer<FakeMediaPlayer> player;
    // The viewer's decoder when a test brings one.
    ViewerImageLoader* images = nullptr;
    std::chrono::milliseconds fullDecodeDelay{300};

    void open(const QStringList& photos, const QStringList& others = {}, ShellPanes panes = allPanes(),
              QSize photoSize = QSize(1200, 800), std::optional<ThemeKind> theme = std::nullopt)
    {
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        for (const QString& name : photos)
            writePhoto(folder + QLatin1Char('/') + name, photoSize);
        for (const QString& name : others)
            writeFile(folder + QLatin1Char('/') + name, "\xff\xd8\xff\xe0 not a picture");
        LumvexApp::Options o = viewerOptions(std::move(panes));
        if (theme) {
            o.shells = LumvexApp::themeShells();
            settings->setThemeKind(*theme);
        }
        window = start(std::move(o));
        state = app->state();
        state->navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && !state->displayedImages().isEmpty(); }));
        viewer = window->findChild<ImageViewerView*>();
        ASSERT_TRUE(viewer);
    }

    // The real browser and viewer with a stand-in player; `panes` elsewhere.
    LumvexApp::Options viewerOptions(ShellPanes panes = allPanes())
    {
        LumvexApp::Options o = options();
        o.slideshowLauncher = launcher;
        panes.browser = ViewerPanes::browser();
        panes.infoPanel = [this](const PaneContext&) -> QWidget* {
            auto* panel = new QWidget;
            field = new QLineEdit(QStringLiteral("abc"), panel);
            (new QVBoxLayout(panel))->addWidget(field);
            return panel;
        };
        panes.viewer = ViewerPanes::viewer(share, &player, [this](ImageViewerView::Services& services) {
            services.images = images;
            services.fullDecodeDelay = fullDecodeDelay;
        });
        o.panes = panes;
        return o;
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    ImageRecord record(const QString& name) const { return ViewerPanes::record(*state, name); }
    ThumbnailGridView* grid() const { return window->findChild<BrowserCoreView*>()->gridView(); }

    // The grid's thumbnails in memory: what the viewer shows at once for a
    // photo it has not decoded yet.
    [[nodiscard]] bool waitForGridThumbnails(const QStringList& names) const
    {
        const int side = GridLayout(state->thumbnailItemWidth(), 0).maxPixelSize();
        return waitUntil([&] {
            for (const QString& name : names) {
                const ImageRecord r = record(name);
                if (!ThumbnailCache::shared().memoryOnly(r.path, r.modifiedAt, side))
                    return false;
            }
            return true;
        });
    }

    void show(const QString& name)
    {
        state->openViewer(record(name));
        settle();
        ASSERT_TRUE(waitUntil([&] { return !viewer->canvasState().isLoading(); }));
    }

    // Presses a key where the keyboard is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key, modifiers);
    }
};

} // namespace

TEST_F(ViewerFixture, TheGridsThumbnailShowsAtOnceThenThePicture)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    ASSERT_TRUE(waitUntil([&] { return grid()->cellImage(1) == ThumbnailGridView::CellImage::Thumbnail; }));

    state->openViewer(record(QStringLiteral("b.jpg")));
    // In the same turn: the thumbnail in the picture's place, never nothing.
    ImageCanvasView* canvas = viewer->canvas();
    EXPECT_EQ(canvas->phase(), ImageCanvasView::Phase::placeholder);
    EXPECT_NEAR(canvas->pictureSize().width() / canvas->pictureSize().height(), 1.5, 0.01);
    EXPECT_TRUE(viewer->canvasState().isLoading());

    ASSERT_TRUE(waitUntil([&] { return canvas->phase() == ImageCanvasView::Phase::picture; }));
    EXPECT_FALSE(viewer->canvasState().isLoading());
    EXPECT_FALSE(viewer->canvasState().loadFailed());
    ASSERT_TRUE(canvas->picture());
    EXPECT_EQ(canvas->picture()->documentSize(), QSizeF(1200, 800));
    EXPECT_TRUE(canvas->zoom().isFitMode());
    // A moment later the full picture replaces the one fitted to the
    // canvas, the zoom kept.
    ASSERT_TRUE(waitUntil([&] { return canvas->picture()->image().size() == QSize(1200, 800); }));
    EXPECT_TRUE(canvas->zoom().isFitMode());
    settle();
    EXPECT_EQ(viewer->shownName(), QStringLiteral("b.jpg"));
    EXPECT_EQ(viewer->shownPosition(), QStringLiteral("2 / 3"));
    // A screen reader hears the file from the focused picture.
    EXPECT_EQ(canvas->accessibleName(), QStringLiteral("b.jpg"));
    EXPECT_EQ(canvas->accessibleDescription(), QStringLiteral("2 / 3"));
    const QImage shot = canvas->viewport()->grab().toImage();
    const QPoint centre = shot.rect().center();
    EXPECT_TRUE(nearColor(shot.pixelColor(centre - QPoint(60, 0)), kRed));
    EXPECT_TRUE(nearColor(shot.pixelColor(centre + QPoint(60, 0)), kBlue));

    // The toolbar steps and zooms; the edit entries wait for their modes.
    ViewerToolbar* toolbar = viewer->toolbar();
    toolbar->button(QStringLiteral("下一张（→ 或 空格）"))->click();
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("c.jpg"));
    ASSERT_TRUE(waitUntil([&] { return canvas->phase() == ImageCanvasView::Phase::picture; }));
    EXPECT_EQ(canvas->accessibleName(), QStringLiteral("c.jpg"));
    toolbar->button(QStringLiteral("原始大小"))->click();
    EXPECT_DOUBLE_EQ(canvas->zoom().magnification(), 1);
    toolbar->button(QStringLiteral("适应窗口"))->click();
    EXPECT_TRUE(canvas->zoom().isFitMode());
    EXPECT_FALSE(toolbar->button(QStringLiteral("裁剪"))->isEnabled());
}

// Quick steps: each photo passed shows its placeholder or its fitted
// picture and is never decoded in full; the one stepped to is, once it stays
// or once a zoom needs more pixels than the fitted picture holds.
TEST_F(ViewerFixture, QuickStepsSkipTheFullDecodesOfWhatTheyPass)
{
    std::mutex mutex;
    QStringList fullDecodes;
    ViewerImageLoader::Options options;
    options.beforeDecode = [&](const ViewerImageKey& key, ViewerImageLoader::Stage stage) {
        const std::lock_guard lock(mutex);
        if (stage == ViewerImageLoader::Stage::full)
            fullDecodes << QFileInfo(key.path).fileName();
    };
    ViewerImageLoader loader(options);
    images = &loader;
    // Long enough that no step here waits that long on a loaded machine;
    // a photo that stays still gets its full decode within the test's wait.
    fullDecodeDelay = std::chrono::seconds(4);
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                            QStringLiteral("d.jpg"), QStringLiteral("e.jpg")};
    open(names, {}, allPanes(), QSize(2400, 1600));
    // A step to a photo not decoded ahead shows its thumbnail; under load the
    // grid may not have made them all yet.
    ASSERT_TRUE(waitForGridThumbnails(names));
    show(QStringLiteral("a.jpg"));
    ImageCanvasView* canvas = viewer->canvas();
    ASSERT_TRUE(canvas->picture());
    ASSERT_TRUE(canvas->picture()->isReduced()) << "the canvas is smaller than the photo";

    // Four steps, each taken as soon as the photo's fitted picture is drawn:
    // the three passed ones never stay.
    const auto showsFitted = [&](const QString& name) {
        return canvas->phase() == ImageCanvasView::Phase::picture && canvas->picture()
               && canvas->picture()->key().path == file(name);
    };
    for (int i = 1; i < names.size(); ++i) {
        press(Qt::Key_Right);
        EXPECT_NE(canvas->phase(), ImageCanvasView::Phase::empty) << "never nothing between steps";
        if (i < names.size() - 1) {
            ASSERT_TRUE(waitUntil([&] { return showsFitted(names[i]); })) << names[i].toStdString();
        }
    }
    ASSERT_EQ(state->viewerImage()->filename, QStringLiteral("e.jpg"));
    ASSERT_TRUE(waitUntil([&] { return canvas->picture() && !canvas->picture()->isReduced(); }));
    EXPECT_EQ(canvas->picture()->key().path, file(QStringLiteral("e.jpg")));
    EXPECT_TRUE(canvas->zoom().isFitMode());
    settle();
    {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(fullDecodes.contains(QStringLiteral("e.jpg")));
        for (int i = 1; i < names.size() - 1; ++i)
            EXPECT_FALSE(fullDecodes.contains(names[i])) << names[i].toStdString() << " passed, yet decoded in full";
    }

    // Back to a passed one and straight to 100 %: its fitted picture,
    // scaled, until the full one arrives.
    press(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] {
        return canvas->phase() == ImageCanvasView::Phase::picture
               && canvas->picture()->key().path == file(QStringLiteral("d.jpg"));
    }));
    viewer->toolbar()->button(QStringLiteral("原始大小"))->click();
    EXPECT_EQ(canvas->phase(), ImageCanvasView::Phase::picture);
    ASSERT_TRUE(waitUntil([&] { return !canvas->picture()->isReduced(); }));
    EXPECT_DOUBLE_EQ(canvas->zoom().magnification(), 1);
    EXPECT_EQ(canvas->picture()->image().size(), QSize(2400, 1600));
}

// A file half rewritten by another program when its full decode reads it:
// the fitted picture already shown stays rather than a blank canvas.
TEST_F(ViewerFixture, AFailedFullDecodeKeepsTheFittedPicture)
{
    std::atomic<bool> fullTried{false};
    QByteArray original;
    ViewerImageLoader::Options options;
    options.beforeDecode = [&](const ViewerImageKey& key, ViewerImageLoader::Stage stage) {
        if (stage != ViewerImageLoader::Stage::full || fullTried)
            return;
        // Same length and time: to the folder's watcher the file is unchanged.
        QFile f(key.path);
        if (f.open(QIODevice::ReadWrite)) {
            const QDateTime time = f.fileTime(QFileDevice::FileModificationTime);
            original = f.readAll();
            f.seek(0);
            f.write(QByteArray(original.size(), '\0'));
            f.flush();
            f.setFileTime(time, QFileDevice::FileModificationTime);
        }
        fullTried = true;
    };
    ViewerImageLoader loader(options);
    images = &loader;
    open({QStringLiteral("a.jpg")}, {}, allPanes(), QSize(2400, 1600));
    show(QStringLiteral("a.jpg"));
    ImageCanvasView* canvas = viewer->canvas();
    ASSERT_TRUE(canvas->picture());
    ASSERT_TRUE(canvas->picture()->isReduced());
    viewer->toolbar()->button(QStringLiteral("原始大小"))->click();
    ASSERT_TRUE(waitUntil([&] { return fullTried.load(); }));
    // The failed decode has ended and its answer has been handled.
    ASSERT_TRUE(waitUntilQuiet([&] { return loader.runningDecodes() == 0; }));
    EXPECT_EQ(canvas->phase(), ImageCanvasView::Phase::picture);
    ASSERT_TRUE(canvas->picture());
    EXPECT_TRUE(canvas->picture()->isReduced());
    EXPECT_FALSE(viewer->canvasState().loadFailed());
}

TEST_F(ViewerFixture, ABrokenFileClearsThePictureAndStillSteps)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}, {QStringLiteral("b.jpg")});
    show(QStringLiteral("a.jpg"));
    ImageCanvasView* canvas = viewer->canvas();
    ASSERT_EQ(canvas->phase(), ImageCanvasView::Phase::picture);

    press(Qt::Key_Right);
    // Not a moment of a.jpg under b.jpg's name.
    EXPECT_NE(canvas->phase(), ImageCanvasView::Phase::picture);
    ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().loadFailed(); }));
    settle();
    EXPECT_EQ(canvas->phase(), ImageCanvasView::Phase::empty);
    EXPECT_TRUE(viewer->showsFailure());
    EXPECT_EQ(viewer->shownName(), QStringLiteral("b.jpg"));
    const QImage shot = canvas->viewport()->grab().toImage();
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            ASSERT_FALSE(nearColor(shot.pixelColor(x, y), kRed) || nearColor(shot.pixelColor(x, y), kBlue)) << x << "," << y;

    // Stepping goes on from it, and the next picture replaces the message.
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return canvas->phase() == ImageCanvasView::Phase::picture; }));
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("c.jpg"));
    EXPECT_FALSE(viewer->showsFailure());
}

// A damaged picture says it cannot be shown; one this user may not read says
// that instead.
TEST_F(ViewerFixture, AnUnreadablePictureSaysItLacksPermission)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("locked.jpg")}, {QStringLiteral("b.jpg")});
    const QString locked = folder + QStringLiteral("/locked.jpg");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    ASSERT_TRUE(TestSupport::permissionsBind()) << "the test program drops the capabilities that override permissions";
    auto said = [&]() -> QString {
        for (QWidget* child : viewer->findChildren<QWidget*>()) {
            const QString name = child->accessibleName();
            if (child->isVisible() && (name == QStringLiteral("无法预览该文件") || name == QStringLiteral("没有权限读取该文件")))
                return name;
        }
        return {};
    };
    struct Row {
        const char* name;
        QString file;
        QString text;
    } rows[] = {
        {"damaged", QStringLiteral("b.jpg"), QStringLiteral("无法预览该文件")},
        {"unreadable", QStringLiteral("locked.jpg"), QStringLiteral("没有权限读取该文件")},
    };
    show(QStringLiteral("a.jpg"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        show(row.file);
        ASSERT_TRUE(waitUntil([&] { return viewer->canvasState().loadFailed(); }));
        settle();
        EXPECT_TRUE(viewer->showsFailure());
        EXPECT_EQ(said(), row.text);
    }
    // The reason is the one the decode met, not a second look at the file
    // from the interface (which a hung mount would freeze): readable again,
    // the shown failure still says why it failed until it is loaded anew.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Q_EMIT state->displayedImagesChanged();
    settle();
    EXPECT_TRUE(viewer->showsFailure());
    EXPECT_EQ(said(), QStringLiteral("没有权限读取该文件"));
}

TEST_F(ViewerFixture, DeleteTrashesTheShownFileOnceWithUndo)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    // The menu's trash is bound to Delete and Ctrl+Backspace too.
    ASSERT_TRUE(window->action(QStringLiteral("file.trash"))->shortcuts().contains(QKeySequence(Qt::Key_Delete)));
    show(QStringLiteral("b.jpg"));
    prompts.trashAnswers = {true, true, true};

    press(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return !entryExists(file(QStringLiteral("b.jpg"))); }));
    // The trash finishes on the file-work queue; the viewer moves on when its
    // result and the rescan arrive.
    ASSERT_TRUE(waitUntil([&] {
        return !state->isTrashing() && state->viewerImage()
            && state->viewerImage()->filename != QStringLiteral("b.jpg");
    }));
    settle();
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 1);
    for (const char* name : {"a.jpg", "c.jpg", "d.jpg"})
        EXPECT_TRUE(entryExists(file(QString::fromLatin1(name)))) << name;

    // Held: nothing more goes.
    ASSERT_TRUE(waitUntil([&] { return !viewer->canvasState().isLoading(); }));
    const QString shown = state->viewerImage()->filename;
    QTest::simulateEvent(QApplication::focusWidget(), true, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(QApplication::focusWidget(), true, Qt::Key_Backspace, Qt::ControlModifier, QString(), true);
    settle();
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 1);
    EXPECT_TRUE(entryExists(file(shown)));

    // Undo puts it back.
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] {
        return entryExists(file(QStringLiteral("b.jpg"))) && !state->isTrashing() && !state->isScanning();
    }));
    settle();
    ASSERT_TRUE(state->viewerImage());
    const QString again = state->viewerImage()->filename;

    // Ctrl+Backspace trashes the shown file once as well.
    press(Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !entryExists(file(again)) && !state->isTrashing(); }));
    settle();
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

TEST_F(ViewerFixture, TextFieldsAndDialogsKeepTheirKeys)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    state->setInfoPanelVisible(true);
    show(QStringLiteral("b.jpg"));
    prompts.trashAnswers = {true};
    ASSERT_TRUE(field && field->isVisible());

    field->setFocus();
    field->setCursorPosition(1);
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Right, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(field, key);
    // Escape ended there: the viewer stays; the field gave up the keys, so take them back.
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("b.jpg"));
    field->setFocus();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Home, Qt::Key_End, Qt::Key_0})
        QTest::keyClick(field, key);
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("b.jpg"));
    EXPECT_TRUE(entryExists(file(QStringLiteral("b.jpg"))));
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0);
    // Delete took the "b", Space and 0 were typed, Ctrl+Backspace took the "0".
    EXPECT_EQ(field->text(), QStringLiteral("ac "));
    EXPECT_TRUE(viewer->canvas()->zoom().isFitMode());

    // A window-modal dialog over the window takes the keys too.
    viewer->canvas()->setFocus();
    QDialog dialog(window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    settle();
    QTest::keyClick(viewer->canvas(), Qt::Key_Right);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("b.jpg"));
    dialog.close();
    settle();

    // Another window's keys are its own.
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("x"), &other);
    other.show();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Right);
    QTest::keyClick(button, Qt::Key_Delete);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("b.jpg"));
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0);

    QTest::keyClick(viewer->canvas(), Qt::Key_Right);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("c.jpg"));
}

TEST_F(ViewerFixture, EscapeReturnsToTheGridWithTheFileFocused)
{
    QStringList names;
    for (int i = 0; i < 90; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    open(names, {}, allPanes(), QSize(120, 80));
    show(QStringLiteral("p03.jpg"));
    EXPECT_TRUE(viewer->keyFilter()->isInstalled());

    press(Qt::Key_End);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("p89.jpg"));
    EXPECT_EQ(viewer->shownPosition(), QStringLiteral("90 / 90"));
    press(Qt::Key_Left);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("p88.jpg"));
    // A held Escape closes nothing (the grid would open the file again).
    QTest::simulateEvent(QApplication::focusWidget(), true, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(state->viewerImage());

    press(Qt::Key_Escape);
    EXPECT_FALSE(state->viewerImage());
    settle();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FALSE(viewer->keyFilter()->isInstalled());
    EXPECT_EQ(state->focusedID(), file(QStringLiteral("p88.jpg")));
    ThumbnailGridView* g = grid();
    ASSERT_TRUE(g->isVisible());
    EXPECT_TRUE(g->viewport()->rect().contains(g->visualRect(88)));
    EXPECT_EQ(QApplication::focusWidget(), g);
    // The closed viewer is reset: nothing of it stays.
    EXPECT_EQ(viewer->canvas()->phase(), ImageCanvasView::Phase::empty);
    EXPECT_FALSE(viewer->record());

    // The grid has the keys again: Return opens the focused file.
    press(Qt::Key_Return);
    settle();
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("p88.jpg"));
}

TEST_F(ViewerFixture, TheContextMenuOffersWhatExists)
{
    ShellPanes panes = allPanes();
    open({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, {QStringLiteral("c.gif")}, panes);
    show(QStringLiteral("a.jpg"));
    auto titles = [&] {
        std::unique_ptr<QMenu> menu(viewer->makeContextMenu());
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    };
    // No batch sheet, crop mode or watermark editor yet; the application's
    // own slideshow is there.
    EXPECT_EQ(titles(), (QStringList{"在文件管理器中显示", "拷贝", "重命名…", "-", "-", "从这张开始幻灯片放映",
                                     "设为桌面壁纸", "打印…", "-", "移到废纸篓"}));

    std::unique_ptr<QMenu> menu(viewer->makeContextMenu());
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("在文件管理器中显示"))
            a->trigger();
    }
    EXPECT_EQ(desktop.revealed, QStringList{file(QStringLiteral("a.jpg"))});
    prompts.trashAnswers = {true};
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("移到废纸篓"))
            a->trigger();
    }
    ASSERT_TRUE(waitUntil([&] { return !entryExists(file(QStringLiteral("a.jpg"))); }));
    EXPECT_TRUE(entryExists(file(QStringLiteral("b.jpg"))));
}

TEST_F(ViewerFixture, WatermarkBatchAndSlideshowEntriesFollowTheirWindows)
{
    launcher = &slideshows;
    ShellPanes panes = allPanes();
    panes.watermarkEditor = [](const PaneContext&, const QString&) -> QWidget* { return new QWidget; };
    panes.batchSheet = [](const PaneContext&) -> QDialog* { return new QDialog; };
    open({QStringLiteral("a.jpg")}, {QStringLiteral("c.gif")}, panes);
    show(QStringLiteral("a.jpg"));
    auto titles = [&] {
        std::unique_ptr<QMenu> menu(viewer->makeContextMenu());
        QStringList out;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                out << a->text() + (a->isEnabled() ? "" : " (off)");
        }
        return out;
    };
    EXPECT_EQ(titles().mid(0, 6),
              (QStringList{"转换 / 调整大小…", "在文件管理器中显示", "拷贝", "重命名…", "添加水印…", "从这张开始幻灯片放映"}));
    show(QStringLiteral("c.gif"));
    EXPECT_TRUE(titles().contains(QStringLiteral("添加水印… (off)")));

    // While a slideshow runs the viewer takes no key.
    slideshows.running = true;
    press(Qt::Key_Left);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("c.gif"));
    slideshows.running = false;
    press(Qt::Key_Left);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("a.jpg"));
}

TEST_F(ViewerFixture, AnUnplayableVideoOffersItsApplication)
{
    open({QStringLiteral("a.jpg")}, {QStringLiteral("clip.mp4")});
    state->openViewer(record(QStringLiteral("clip.mp4")));
    settle();
    EXPECT_FALSE(viewer->canvas()->isVisible());
    EXPECT_FALSE(viewer->toolbar()->isVisible());
    ASSERT_TRUE(player);
    player->answerUnplayable();
    settle();
    QPushButton* openDefault = nullptr;
    for (QPushButton* b : viewer->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("用默认应用打开"))
            openDefault = b;
    }
    ASSERT_TRUE(openDefault && openDefault->isVisible());
    openDefault->click();
    EXPECT_EQ(desktop.opened, QStringList{file(QStringLiteral("clip.mp4"))});

    // No application takes it: said under the button, in every theme (the
    // status line is not over the viewer in all of them), and told to a
    // reader on the button.
    const auto saidInPlace = [&] {
        for (QLabel* label : viewer->videoFailure()->findChildren<QLabel*>()) {
            if (label->isVisibleTo(viewer->videoFailure()) && label->text().startsWith(QStringLiteral("无法打开")))
                return label->text();
        }
        return QString();
    };
    EXPECT_EQ(saidInPlace(), QString());
    desktop.openSucceeds = false;
    desktop.openAnswersLater = true;
    openDefault->click();
    EXPECT_EQ(saidInPlace(), QString()) << "before the desktop answered";
    ASSERT_EQ(desktop.openAnswers.size(), 1u);
    desktop.openAnswers.front()();
    desktop.openAnswers.clear();
    settle();
    EXPECT_EQ(saidInPlace(), QStringLiteral("无法打开：clip.mp4"));
    EXPECT_EQ(openDefault->accessibleDescription(), QStringLiteral("无法打开：clip.mp4"));
    EXPECT_NE(state->statusMessage(), std::optional<QString>(QStringLiteral("无法打开：clip.mp4")));
    const QRect column = viewer->videoFailure()->geometry();
    EXPECT_TRUE(viewer->rect().contains(column));
    for (QLabel* label : viewer->videoFailure()->findChildren<QLabel*>())
        EXPECT_TRUE(QRect(QPoint(), column.size()).contains(label->geometry())) << label->text().toStdString();

    // Space plays (nothing to play) instead of stepping.
    press(Qt::Key_Space);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("clip.mp4"));
    press(Qt::Key_Left);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("a.jpg"));
    EXPECT_TRUE(viewer->toolbar()->isVisible());
    // What was said of the clip goes with it.
    EXPECT_EQ(saidInPlace(), QString());
    EXPECT_EQ(openDefault->accessibleDescription(), QString());

    // An answer for a clip no longer on screen says nothing.
    state->openViewer(record(QStringLiteral("clip.mp4")));
    settle();
    player->answerUnplayable();
    settle();
    openDefault->click();
    ASSERT_EQ(desktop.openAnswers.size(), 1u);
    press(Qt::Key_Left);
    desktop.openAnswers.front()();
    desktop.openAnswers.clear();
    settle();
    EXPECT_EQ(saidInPlace(), QString());
}

// A player that cannot play at all (its library is missing) says so in
// place of blaming the file's encoding.
TEST_F(ViewerFixture, AVideoFailureNamesThePlayersOwnReason)
{
    open({QStringLiteral("a.jpg")}, {QStringLiteral("clip.mp4"), QStringLiteral("movie.mov")});
    const auto shownText = [&] {
        QStringList texts;
        for (QLabel* label : viewer->videoFailure()->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    };
    state->openViewer(record(QStringLiteral("clip.mp4")));
    settle();
    ASSERT_TRUE(player);
    player->answerUnplayable();
    settle();
    EXPECT_EQ(shownText(), QStringList{QStringLiteral("这个视频的编码无法在应用内播放")});

    // Its library fails as the next video loads (a player that had failed
    // already would be replaced by a new one).
    state->openViewer(record(QStringLiteral("movie.mov")));
    settle();
    player->reason = QStringLiteral("无法载入视频播放组件 libmpv.so.2，应用内不能播放视频");
    player->answerUnplayable();
    settle();
    EXPECT_TRUE(viewer->videoFailure()->isVisible());
    EXPECT_EQ(shownText(), QStringList{player->reason});
}

TEST_F(ViewerFixture, TheViewerLoadsEachVideoAndNothingElse)
{
    open({QStringLiteral("a.jpg")}, {QStringLiteral("clip.mp4"), QStringLiteral("movie.mov")});
    const QString clip = file(QStringLiteral("clip.mp4"));
    const QString movie = file(QStringLiteral("movie.mov"));
    state->openViewer(record(QStringLiteral("clip.mp4")));
    settle();
    ASSERT_TRUE(player);
    player->answerLoaded();
    VideoPlaybackState& video = viewer->videoState();
    EXPECT_EQ(video.currentPath(), clip);
    EXPECT_FALSE(player->isPaused());

    // Space plays and pauses; the slideshow pauses it.
    press(Qt::Key_Space);
    EXPECT_TRUE(player->isPaused());
    press(Qt::Key_Space);
    EXPECT_FALSE(player->isPaused());
    AppNotifications::instance().post(AppNotifications::slideshowWillStartName);
    EXPECT_TRUE(player->isPaused());

    // Turned, Return saves and Escape drops the turn.
    video.applyTurns(1);
    press(Qt::Key_Escape);
    EXPECT_EQ(video.quarterTurns(), 0);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("clip.mp4"));

    press(Qt::Key_Right);
    EXPECT_EQ(video.currentPath(), movie);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("a.jpg"));
    EXPECT_FALSE(video.currentPath());
    EXPECT_EQ(player->loads, (QStringList{clip, movie, clip}));

    state->openViewer(record(QStringLiteral("movie.mov")));
    settle();
    EXPECT_EQ(video.currentPath(), movie);
    state->setViewerImage(std::nullopt);
    settle();
    EXPECT_FALSE(video.currentPath());
    EXPECT_GE(player->unloads, 2);
}

TEST_F(ViewerFixture, EntryActionsAreDroppedUntilTheEditModesExist)
{
    open({QStringLiteral("a.jpg")});
    EXPECT_TRUE(window->commands().features().viewer);
    EXPECT_FALSE(window->action(QStringLiteral("image.markup"))->isEnabled());
    state->setSelection({file(QStringLiteral("a.jpg"))});
    window->refreshMenus();
    EXPECT_FALSE(window->action(QStringLiteral("image.flipHorizontal"))->isEnabled());

    state->openMarkup(record(QStringLiteral("a.jpg")));
    settle();
    ASSERT_TRUE(state->viewerImage());
    EXPECT_FALSE(state->pendingViewerAction().has_value());
    EXPECT_FALSE(state->isEditingImage());
}

TEST_F(ViewerFixture, AnUndoneInPlaceSaveShowsTheFileAnew)
{
    open({QStringLiteral("a.jpg"), QStringLiteral("photo.jpg")});
    // photo.jpg saved in place: the original (red and blue) in the Trash, a
    // green picture under its name.
    const QString photo = file(QStringLiteral("photo.jpg"));
    const QString trashed = FileOperations::trashOrBackupToLocalTrash(photo);
    ASSERT_FALSE(trashed.isEmpty());
    QImage green(1200, 800, QImage::Format_RGB32);
    green.fill(QColor(40, 200, 40));
    ASSERT_TRUE(green.save(photo, "JPEG"));
    show(QStringLiteral("photo.jpg"));
    ImageCanvasView* canvas = viewer->canvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->phase() == ImageCanvasView::Phase::picture; }));
    // The picture may be the one fitted to the canvas or the full one.
    auto left = [&] {
        const QImage& image = canvas->picture()->image();
        return image.pixelColor(image.width() / 4, image.height() / 2);
    };
    EXPECT_TRUE(nearColor(left(), QColor(40, 200, 40)));

    ASSERT_TRUE(state->registerEditSaveUndo(photo, trashed, QStringLiteral("裁剪")));
    app->undoManager().undo();
    ASSERT_TRUE(waitUntil([&] {
        return canvas->phase() == ImageCanvasView::Phase::picture
               && nearColor(left(), kRed);
    }));
    EXPECT_EQ(state->viewerImage()->path, photo);
}

// Full screen shows the player alone in a window of its own; Escape brings it
// back into the viewer, which stays open with the video where it was.
TEST_F(ViewerFixture, VideoFullScreenShowsThePlayerAloneAndEscapeBringsItBack)
{
    open({QStringLiteral("a.jpg")}, {QStringLiteral("clip.mp4")});
    state->openViewer(record(QStringLiteral("clip.mp4")));
    settle();
    ASSERT_TRUE(player);
    player->answerLoaded();
    player->moveTo(3.5, true);
    VideoPlayerView* playerView = viewer->videoPlayer();
    const QRect home = playerView->geometry();
    QToolButton* button = playerView->fullScreenButton();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("全屏"));

    for (const bool byDoubleClick : {false, true}) {
        if (byDoubleClick)
            QTest::mouseDClick(playerView, Qt::LeftButton, {}, playerView->rect().center());
        else
            button->click();
        settle();
        ASSERT_TRUE(playerView->isFullScreenShown());
        // The player over the whole window, and nothing of the window above it.
        EXPECT_EQ(playerView->window(), window);
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_EQ(QRect(playerView->mapTo(window, QPoint(0, 0)), playerView->size()), window->rect());
        QWidget* atCentre = window->childAt(window->rect().center());
        EXPECT_TRUE(atCentre == playerView || playerView->isAncestorOf(atCentre));
        EXPECT_EQ(button->accessibleName(), QStringLiteral("退出全屏"));

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(playerView->isFullScreenShown());
        EXPECT_EQ(playerView->window(), window);
        EXPECT_EQ(playerView->parentWidget(), viewer);
        EXPECT_EQ(playerView->geometry(), home);
        EXPECT_FALSE(window->isFullScreen());
        ASSERT_TRUE(state->viewerImage());
        EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("clip.mp4"));
        EXPECT_DOUBLE_EQ(player->position(), 3.5);
        EXPECT_FALSE(player->isPaused());
        EXPECT_EQ(button->accessibleName(), QStringLiteral("全屏"));
    }

    // Stepping to a picture (the wheel works in full screen) brings the player back.
    button->click();
    settle();
    ASSERT_TRUE(playerView->isFullScreenShown());
    state->showPreviousImage();
    settle();
    EXPECT_FALSE(playerView->isFullScreenShown());
    EXPECT_EQ(playerView->window(), window);
}

namespace {

// The first paint of the main window, as it found the viewer.
struct ViewerAtFirstPaint {
    bool viewerShown = false;
    bool browserShown = false;
    std::optional<QString> clip;
    bool poster = false;

    void look(MainWindow* window)
    {
        auto* viewer = window->findChild<ImageViewerView*>();
        auto* browser = window->findChild<BrowserCoreView*>();
        viewerShown = viewer && viewer->isVisibleTo(window);
        browserShown = browser && browser->isVisibleTo(window);
        if (VideoPlayerView* player = viewer ? viewer->videoPlayer() : nullptr; player && player->isVisibleTo(window)) {
            clip = player->posterPath();
            poster = !player->poster().isNull();
        }
    }
};

} // namespace

// A video opened from outside is on screen from the window's first paint,
// on its first frame or its name, never after the start page or the folder's
// grid; the folder's listing then puts it among its neighbours without
// closing it. One that is not there closes once that is known.
TEST_F(ViewerFixture, AVideoOpenedFromOutsideShowsFromTheFirstPaint)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // scripts/install-deps.sh installs it: a missing one is a fault of the machine, not a pass.
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg not installed";
    folder = root.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    writePhoto(file(QStringLiteral("a.jpg")));
    const QString clip = file(QStringLiteral("clip.mp4"));
    QProcess made;
    made.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                        QStringLiteral("-i"), QStringLiteral("testsrc=size=160x90:rate=25:duration=1"),
                        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    ASSERT_TRUE(made.waitForFinished(60000));
    ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().toStdString();

    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "a clip" : "a clip that is not there");
        app.reset();
        ViewerAtFirstPaint first;
        FirstPaintWatch watch([&](MainWindow* painted) { first.look(painted); });
        LumvexApp::Options o = viewerOptions();
        const QString opened = there ? clip : file(QStringLiteral("gone.mp4"));
        o.paths = {opened};
        window = start(std::move(o));
        state = app->state();
        int closed = 0;
        QObject::connect(state, &AppState::viewerImageChanged, window, [&] { closed += state->viewerImage() ? 0 : 1; });
        ASSERT_TRUE(waitUntil([&] { return watch.painted(); }));
        EXPECT_TRUE(first.viewerShown);
        EXPECT_FALSE(first.browserShown) << "the folder's page showed first";
        EXPECT_EQ(first.clip, opened) << "no poster nor name at the first paint";
        if (there && !first.poster)
            std::printf("note: the first frame took longer than the first paint's budget\n");

        ASSERT_TRUE(waitUntil([&] { return state->currentFolder() == folder && !state->isScanning(); }));
        settle();
        if (there) {
            ASSERT_TRUE(state->viewerImage());
            EXPECT_EQ(state->viewerImage()->path, clip);
            EXPECT_GT(state->viewerImage()->fileSize, 0) << "still the record made before the listing";
            EXPECT_EQ(state->viewerPosition().total, 2);
            EXPECT_EQ(closed, 0) << "the viewer closed while the folder listed";
            viewer = window->findChild<ImageViewerView*>();
            EXPECT_TRUE(waitUntil([&] { return !viewer->videoPlayer()->poster().isNull(); }));
            EXPECT_EQ(QApplication::focusWidget(), viewer->videoPlayer()) << "the keys are not the video's";
        } else {
            EXPECT_FALSE(state->viewerImage()) << "a clip that is not there stays on screen";
        }
    }
}

// A video's area holds the keys as a photo's canvas does: named after the
// file, described in the interface's language, heard again at each step,
// and ringed when a key brought it there, at 3 : 1 or more against the
// stage around it (Clay's light look, where it showed no ring).
TEST_F(ViewerFixture, AVideosAreaIsNamedAndRingedAsAPhotosCanvasIs)
{
    open({QStringLiteral("a.jpg")}, {QStringLiteral("clip.mp4"), QStringLiteral("movie.mov")}, allPanes(),
         QSize(1200, 800), ThemeKind::clay);
    const QString clip = file(QStringLiteral("clip.mp4"));
    state->setSelection({clip});
    state->setFocusedID(clip);
    grid()->setFocus(Qt::TabFocusReason);
    settle();
    press(Qt::Key_Return);
    settle();
    ASSERT_TRUE(state->viewerImage());
    ASSERT_EQ(state->viewerImage()->path, clip);
    VideoPlayerView* area = viewer->videoPlayer();
    EXPECT_EQ(QApplication::focusWidget(), area);
    EXPECT_TRUE(area->showsFocusRing());
    const QImage shot = window->grab().toImage();
    const QPoint topLeft = area->mapTo(window, QPoint());
    for (const QPoint& along : {QPoint(0, area->height() / 2), QPoint(area->width() / 2, 0)}) {
        const QPoint inside = topLeft + along;
        const QPoint outside = inside - QPoint(along.x() ? 0 : 2, along.y() ? 0 : 2);
        EXPECT_GE(TextContrast::ratio(shot.pixelColor(inside), shot.pixelColor(outside)), FocusRingLook::kAim)
            << shot.pixelColor(inside).name().toStdString() << " on " << shot.pixelColor(outside).name().toStdString();
    }
    // A click puts the keys there without a ring.
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    area->clearFocus();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    EXPECT_FALSE(area->showsFocusRing());

    AccessibilityTest::TreeReader reader;
    static QList<QObject*> renamed;
    renamed.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::NameChanged)
            renamed << event->object();
    });
    const struct {
        QLocale language;
        const char* description;
    } languages[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Video, 3 / 3"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "影片，3 / 3"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language.name().toStdString());
        Localization::installCatalog(language.language);
        state->openViewer(record(QStringLiteral("clip.mp4")));
        settle();
        renamed.clear();
        press(Qt::Key_Right);
        settle();
        ASSERT_EQ(state->viewerImage()->filename, QStringLiteral("movie.mov"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::Animation);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("movie.mov"));
        EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(language.description));
        EXPECT_TRUE(renamed.contains(area)) << "no name change heard for the step";
        EXPECT_EQ(QApplication::focusWidget(), area);
    }
    QAccessible::installUpdateHandler(previous);
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
}
