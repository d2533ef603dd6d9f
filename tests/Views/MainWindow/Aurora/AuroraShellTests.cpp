#include "Views/MainWindow/Aurora/AuroraTestSupport.h"

#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Aurora/AuroraScrollBars.h"
#include "Views/MainWindow/Browser/ImageListView.h"
#include "Views/Common/ThemeColor.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>

using namespace TestSupport;

namespace {

// Now on the clock the backdrop times its resizes by.
qint64 steadyNow()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

} // namespace

// A fresh profile opens in Aurora; the regions sit 6 from the window's
// edges, the card keeps 170 and the panel takes the rest; with the sidebar
// hidden the panel starts at 6 and the bars' controls move 62 right.
TEST_F(AuroraFixture, RegionsFollowTheSidebarAndTheWidth)
{
    MainWindow* window = start(themeOptions()); // the stored theme is left at its default
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    EXPECT_EQ(layout->shownTheme(), ThemeKind::aurora);

    struct Case {
        QSize size;
        bool sidebar;
    };
    const Case cases[] = {{{1200, 800}, true}, {{1600, 1000}, true}, {{1200, 800}, false}, {{1600, 1000}, false}};
    const int sidebarWidth = qRound(layout->sidebarWidth());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1×%2 sidebar %3").arg(c.size.width()).arg(c.size.height()).arg(c.sidebar).toStdString());
        layout->setSidebarVisible(c.sidebar);
        window->resize(c.size);
        settle();
        const QRect area = shell->rect();
        const QRect panel = shell->contentPanel()->geometry();
        const int left = c.sidebar ? 6 + sidebarWidth + 8 : 6;
        EXPECT_EQ(panel.left(), left);
        EXPECT_EQ(panel.top(), 6);
        EXPECT_EQ(panel.bottom(), area.bottom() - 6);
        EXPECT_EQ(shell->sidebarPanel()->isVisible(), c.sidebar);
        EXPECT_EQ(shell->resizeHandle()->isVisible(), c.sidebar);
        if (c.sidebar) {
            EXPECT_EQ(shell->sidebarPanel()->geometry(), QRect(6, 6, sidebarWidth, area.height() - 12));
            EXPECT_NEAR(shell->resizeHandle()->geometry().center().x(), 6 + sidebarWidth + 4, 1);
        }
        const QRect card = shell->infoCard()->geometry();
        EXPECT_EQ(card.width(), 170);
        EXPECT_EQ(card.right(), area.right() - 6);
        EXPECT_EQ(panel.right(), card.left() - 8 - 1);
        // The header's first control: 16 into the panel, 62 more without the sidebar.
        EXPECT_EQ(shell->header()->navigationButton(0)->x(), 16 + (c.sidebar ? 0 : 62));
        EXPECT_EQ(shell->header()->leadingInset(), c.sidebar ? 0 : 62);
    }
    EXPECT_DOUBLE_EQ(AuroraBackground::reach(QSizeF(1200, 800)), 744);
    EXPECT_DOUBLE_EQ(AuroraBackground::reach(QSizeF(1600, 1000)), 992);

    // The margins, the brand row and the header's empty parts move the window.
    layout->setSidebarVisible(true);
    settle();
    EXPECT_TRUE(qobject_cast<WindowDragArea*>(shell->childAt(QPoint(3, 300))));
    const QPoint gap = shell->resizeHandle()->geometry().center();
    EXPECT_TRUE(qobject_cast<SidebarResizeHandle*>(shell->childAt(gap)));
    QWidget* brand = shell->sidebarPanel()->brandRow();
    EXPECT_TRUE(qobject_cast<WindowDragArea*>(brand));
    AuroraContentHeader* header = shell->header();
    const QPoint title(header->width() / 2, header->height() - 40);
    EXPECT_EQ(header->childAt(title), nullptr);
}

// Editing removes the card without touching isInfoPanelVisible and disables
// the viewer bar's toggle; the back capsule closes the comparison first,
// then the viewer, and the toggle belongs to the viewer alone.
TEST_F(AuroraFixture, ViewerBarAndCardFollowTheViewer)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    const ImageRecord a = *record(state, folder + QStringLiteral("/a.jpg"));
    const ImageRecord b = *record(state, folder + QStringLiteral("/b.jpg"));
    AuroraViewerBar* bar = shell->viewerBar();

    state.openViewer(a);
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(shell->header()->isVisible());
    EXPECT_FALSE(shell->dock()->isActive());
    EXPECT_EQ(bar->backTitle(), QStringLiteral("Trip"));
    EXPECT_TRUE(bar->infoToggle()->isVisible());
    EXPECT_EQ(bar->infoToggle()->toolTip(), QStringLiteral("隐藏信息面板"));
    EXPECT_TRUE(shell->infoCard()->isVisible());

    state.setEditingImage(true);
    settle();
    EXPECT_FALSE(shell->infoCard()->isVisible());
    EXPECT_TRUE(state.isInfoPanelVisible());
    EXPECT_FALSE(bar->infoToggle()->isEnabled());
    EXPECT_EQ(bar->infoToggle()->toolTip(), QStringLiteral("编辑时信息面板自动收起"));
    state.setEditingImage(false);
    settle();
    EXPECT_TRUE(shell->infoCard()->isVisible());
    QTest::mouseClick(bar->infoToggle(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(state.isInfoPanelVisible());
    EXPECT_FALSE(shell->infoCard()->isVisible());
    EXPECT_EQ(bar->infoToggle()->toolTip(), QStringLiteral("显示信息面板"));
    state.setInfoPanelVisible(true);

    // Compare over the viewer: back twice.
    state.setCompareImages(AppState::ComparePair{a, b});
    settle();
    EXPECT_TRUE(bar->infoToggle()->isVisible());
    QTest::mouseClick(bar->backButton(), Qt::LeftButton, {}, bar->backButton()->rect().center());
    settle();
    EXPECT_FALSE(state.compareImages().has_value());
    EXPECT_TRUE(state.viewerImage().has_value());
    QTest::mouseClick(bar->backButton(), Qt::LeftButton, {}, bar->backButton()->rect().center());
    settle();
    EXPECT_FALSE(state.viewerImage().has_value());
    EXPECT_TRUE(shell->header()->isVisible());
    EXPECT_TRUE(shell->dock()->isActive());

    // A comparison alone has no toggle.
    state.setCompareImages(AppState::ComparePair{a, b});
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->infoToggle()->isVisible());
    // The viewer fills the panel's width; the browser is inset 6 while browsing.
    EXPECT_EQ(window->content()->panes().compare->geometry().width(), shell->contentPanel()->width());
    state.setCompareImages(std::nullopt);
    settle();
    EXPECT_EQ(window->content()->panes().browser->geometry().left(), 6);
}

// A folder's name that fits is shown whole, whatever its letters' widths;
// only a narrow window shortens it.
TEST_F(AuroraFixture, TheBackKeyShowsAShortFolderNameWhole)
{
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    AppState& state = *app->state();
    AuroraViewerBar* bar = shell->viewerBar();
    for (const QString& name : {QStringLiteral("mix"), QStringLiteral("alpha"), QStringLiteral("mixed photos"),
                                QStringLiteral("iiiil"), QStringLiteral("WWMW"), QStringLiteral("照片 2024")}) {
        const QString folder = makeFolder(name, {QStringLiteral("a.jpg")});
        open(folder, 1);
        state.openViewer(*record(state, folder + QStringLiteral("/a.jpg")));
        settle();
        ASSERT_TRUE(bar->isVisible()) << name.toStdString();
        EXPECT_EQ(bar->shownBackTitle(), name) << name.toStdString();
        state.setViewerImage(std::nullopt);
        settle();
    }
    const QString longName(200, QLatin1Char('m'));
    const QString folder = makeFolder(longName, {QStringLiteral("a.jpg")});
    open(folder, 1);
    state.openViewer(*record(state, folder + QStringLiteral("/a.jpg")));
    settle();
    EXPECT_TRUE(bar->shownBackTitle().endsWith(QChar(0x2026)));
    EXPECT_LE(bar->backButton()->geometry().right(), bar->infoToggle()->geometry().left());
}

// Classic → Aurora → Classic with 10,000 files keeps the selection, the
// scroll position, the icon size, the maximised state and the very same
// panes: Classic comes back with its own header, information panel and
// status bar. While an image is edited a switch only beeps.
TEST_F(AuroraFixture, SwitchingKeepsTheWindowAndClassicComesBackWhole)
{
    const QString folder = root.filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    for (int i = 0; i < 10000; ++i) {
        QFile f(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    settings->setThemeKind(ThemeKind::classic);
    MainWindow* window = start(themeOptions());
    window->resize(1200, 800);
    window->showMaximized();
    settle();
    open(folder, 10000);
    AppState& state = *app->state();
    state.setThumbnailItemWidth(150);
    ContentView* content = window->content();
    const BuiltPanes panes = content->panes();
    ASSERT_TRUE(panes.header && panes.infoPanel && panes.statusBar && panes.browser && panes.sidebar);
    auto* browser = qobject_cast<BrowserCoreView*>(panes.browser.data());
    ThumbnailGridView* grid = browser->gridView();
    const QString picked = folder + QStringLiteral("/IMG_05000.jpg");
    state.setSelection({picked});
    state.setFocusedID(picked);
    grid->scrollToItem(5000);
    settle();
    auto firstVisible = [&] {
        return grid->layout().visibleRange(grid->verticalScrollBar()->value(), grid->viewport()->height(), 10000).first;
    };
    auto pickedVisible = [&] { return grid->viewport()->rect().intersects(grid->visualRect(5000)); };
    const int first = firstVisible();
    ASSERT_GT(first, 0);

    settings->setThemeKind(ThemeKind::aurora);
    content->reopenWithSelectedTheme();
    settle();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    EXPECT_EQ(content->panes().browser, panes.browser);
    EXPECT_TRUE(shell->isAncestorOf(panes.browser));
    EXPECT_TRUE(shell->sidebarPanel()->isAncestorOf(panes.sidebar));
    EXPECT_EQ(state.selection(), QSet<QString>{picked});
    EXPECT_EQ(state.thumbnailItemWidth(), 150);
    EXPECT_TRUE(pickedVisible());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(browser->bottomInset(), AuroraShell::bottomInset);
    // The Classic panes wait, hidden, for Classic's return.
    for (QWidget* pane : {panes.header.data(), panes.infoPanel.data(), panes.statusBar.data()}) {
        ASSERT_TRUE(pane);
        EXPECT_FALSE(pane->isVisible());
        EXPECT_FALSE(shell->isAncestorOf(pane));
    }

    // Editing blocks the switch.
    state.setEditingImage(true);
    settings->setThemeKind(ThemeKind::classic);
    content->reopenWithSelectedTheme();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(content->shell(), shell);
    state.setEditingImage(false);

    content->reopenWithSelectedTheme();
    settle();
    ClassicShell* back = classic(window);
    ASSERT_TRUE(back);
    EXPECT_EQ(beeps, 1);
    for (QWidget* pane : {panes.header.data(), panes.infoPanel.data(), panes.statusBar.data(), panes.browser.data()}) {
        ASSERT_TRUE(pane);
        EXPECT_TRUE(back->isAncestorOf(pane));
        EXPECT_TRUE(pane->isVisible());
    }
    EXPECT_EQ(state.selection(), QSet<QString>{picked});
    // The item that was at the top is in the top row again.
    EXPECT_LE(firstVisible(), first);
    EXPECT_LT(first, firstVisible() + grid->layout().columns());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(browser->bottomInset(), 0);

    // A new header does not count the 10,000 records again.
    const int passes = BrowsingSummary(state).countPasses();
    EXPECT_EQ(passes, 1);
    settings->setThemeKind(ThemeKind::aurora);
    content->reopenWithSelectedTheme();
    settle();
    ASSERT_TRUE(aurora(window));
    EXPECT_TRUE(aurora(window)->header()->statsText().startsWith(QStringLiteral("10000 张照片")));
    EXPECT_EQ(BrowsingSummary(state).countPasses(), passes);
}

// Without a title bar or a shown menu bar the window keeps its shortcuts and
// its own buttons, which stay in the room the bars leave at the top left.
TEST_F(AuroraFixture, ShortcutsAndWindowButtonsWithoutTheTitleBar)
{
    const QString folder = makeFolder(QStringLiteral("Chosen"), {QStringLiteral("a.jpg")});
    MainWindow* window = startAurora();
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->menuBar()->isHidden());

    desktop.folderAnswers = {folder};
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return app->state()->currentFolder() == folder; }));

    for (bool sidebar : {true, false}) {
        layout->setSidebarVisible(sidebar);
        settle();
        WindowButtons* buttons = shell->windowButtons();
        ASSERT_TRUE(buttons && buttons->isVisible());
        const QRect close = buttons->button(WindowButtons::Role::close)->geometry().translated(buttons->pos());
        const QRect zoom = buttons->button(WindowButtons::Role::maximize)->geometry().translated(buttons->pos());
        // Inside the room before the header's first control, level with it.
        const QRect first = shell->header()->navigationButton(0)->geometry().translated(
            shell->header()->mapTo(shell, QPoint()));
        EXPECT_LT(zoom.right(), first.left());
        EXPECT_NEAR(close.center().y(), first.center().y(), 1);
    }
}

// The glows are rendered once per size and lightness, the surfaces composed
// once per layout: repaints and a scroll reuse both.
TEST_F(AuroraFixture, BackdropIsRenderedOncePerSizeAndLayout)
{
    // Sizes that fit the screen: a first window reaching past it is fitted
    // again a while after it is shown, which would render once more.
    MainWindow* window = startAurora(QSize(800, 680));
    ASSERT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    AuroraBackground* background = shell->background();
    QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
    // The window may still take its final size from the platform: counted
    // from a settled frame. Two sizes close together on a busy machine count
    // as a drag, whose stretched glows are rendered again once it ends.
    settle();
    ASSERT_TRUE(waitUntil([&] { return !background->isResizing(); }));
    window->render(&frame);
    settle();
    window->render(&frame);
    const int renders = background->renderCount();
    const int composes = background->composeCount();
    ASSERT_GE(renders, 1);
    for (int i = 0; i < 3; ++i)
        window->render(&frame);
    EXPECT_EQ(background->renderCount(), renders);
    EXPECT_EQ(background->composeCount(), composes);

    // Another layout of the same size: composed again, not rendered.
    layout->setSidebarVisible(false);
    settle();
    window->render(&frame);
    EXPECT_EQ(background->renderCount(), renders);
    EXPECT_EQ(background->composeCount(), composes + 1);
    EXPECT_TRUE(background->surfaces().sidebar.isEmpty());

    // Another size or lightness: rendered again, once the size holds.
    window->resize(800, 720);
    settle();
    ASSERT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    window->render(&frame);
    ASSERT_TRUE(waitUntil([&] {
        window->render(&frame);
        return background->renderCount() == renders + 1;
    }));
    window->render(&frame);
    EXPECT_EQ(background->renderCount(), renders + 1);

    // A drag of the window's edge: sizes in quick succession stretch the
    // last glows, rendered at most at its start and once where it stops, and
    // then the backdrop is the one of that size.
    // The drag's pace is this clock's: a step every 16 ms, however long the
    // machine takes over each.
    const int beforeDrag = background->renderCount();
    qint64 now = steadyNow();
    AuroraBackground::setClock([&now] { return now; });
    struct RestoreClock {
        ~RestoreClock() { AuroraBackground::setClock({}); }
    } restoreClock;
    // (In height: the test screen is as wide as the window's least width.)
    for (int h = 640; h <= 760; h += 8) {
        now += 16;
        window->resize(800, h);
        QCoreApplication::processEvents();
        window->render(&frame);
    }
    EXPECT_LE(background->renderCount(), beforeDrag + 1);
    // The size holds.
    now += AuroraBackground::settleMs;
    // What a backdrop made at that size shows.
    const auto exact = [&] {
        AuroraBackground fresh;
        fresh.resize(background->size());
        fresh.setSurfaces(background->surfaces());
        return fresh.grab().toImage();
    };
    ASSERT_TRUE(waitUntil([&] {
        window->render(&frame);
        return background->renderCount() >= beforeDrag + 1 && background->grab().toImage() == exact();
    }));
    EXPECT_LE(background->renderCount(), beforeDrag + 2);
    const int afterDrag = background->renderCount();
    window->render(&frame);
    EXPECT_EQ(background->renderCount(), afterDrag);
    AuroraBackground::setClock({});
    const int renders2 = afterDrag - 1;
    Appearance::install(*settings);
    settings->setAppearanceMode(AppearanceMode::dark);
    settle();
    window->render(&frame);
    // The palette reaches the panes in more than one step, so the switch
    // may render once on the way; once dark, it is kept.
    const int dark = background->renderCount();
    EXPECT_GE(dark, renders2 + 2);
    window->render(&frame);
    EXPECT_EQ(background->renderCount(), dark);
    settings->setAppearanceMode(AppearanceMode::light);
    settle();
    settings->setAppearanceHandler({});

    // Over the viewer, which paints to the panel's edges, the corners show
    // what lies outside the rounded outline.
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg")});
    open(folder, 1);
    app->state()->openViewer(*record(*app->state(), folder + QStringLiteral("/a.jpg")));
    settle();
    frame = QImage(window->size(), QImage::Format_ARGB32_Premultiplied);
    window->render(&frame);
    const QImage under = background->grab().toImage();
    const QRect panel = shell->contentPanel()->geometry();
    for (const QPoint& corner : {panel.bottomLeft(), panel.bottomRight(), panel.topRight()}) {
        SCOPED_TRACE(corner.x());
        EXPECT_EQ(QColor(frame.pixel(shell->mapTo(window, corner))).rgb(), QColor(under.pixel(corner)).rgb());
    }
}

// Mid-drag the backdrop takes a quicker way: its glows stretched from the
// last size, the surfaces painted in full only near their edges. It may
// differ from the backdrop made at that size by what stretched glows do, a
// level or two, never by a seam where an edge meets an inside.
TEST_F(AuroraFixture, BackdropMidDragDiffersOnlyByTheGlows)
{
    MainWindow* window = startAurora(QSize(900, 640));
    AuroraShell* shell = aurora(window);
    ASSERT_TRUE(shell);
    app->state()->setInfoPanelVisible(true);
    settle();
    const AuroraBackground::Surfaces surfaces = shell->background()->surfaces();
    ASSERT_FALSE(surfaces.panel.isEmpty());
    ASSERT_FALSE(surfaces.sidebar.isEmpty());
    ASSERT_FALSE(surfaces.card.isEmpty());
    const QSize size = shell->background()->size();
    Appearance::install(*settings);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings->setAppearanceMode(mode);
        settle();
        SCOPED_TRACE(mode == AppearanceMode::light ? "light" : "dark");
        AuroraBackground exact;
        exact.resize(size);
        exact.setSurfaces(surfaces);
        const QImage expected = exact.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Three sizes 16 ms apart on the backdrop's clock, however long the
        // machine takes over them.
        qint64 now = steadyNow();
        AuroraBackground::setClock([&now] { return now; });
        struct RestoreClock {
            ~RestoreClock() { AuroraBackground::setClock({}); }
        } restoreClock;
        AuroraBackground dragged;
        dragged.setSurfaces(surfaces);
        dragged.show();
        dragged.resize(size - QSize(12, 0));
        QCoreApplication::processEvents();
        dragged.grab();
        now += 16;
        dragged.resize(size - QSize(6, 0));
        now += 16;
        dragged.resize(size);
        QCoreApplication::processEvents();
        ASSERT_EQ(dragged.size(), size);
        ASSERT_TRUE(dragged.isResizing());
        const QImage quick = dragged.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(quick.size(), expected.size());
        int worst = 0;
        QPoint where;
        for (int y = 0; y < quick.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(quick.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < quick.width(); ++x) {
                const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x]))});
                if (d > worst) {
                    worst = d;
                    where = QPoint(x, y);
                }
            }
        }
        EXPECT_LE(worst, 3) << "at " << where.x() << "," << where.y();
    }
    settings->setAppearanceMode(AppearanceMode::light);
    settle();
    settings->setAppearanceHandler({});
}

// The grid's, the list's and the card's scroll bars take the glass look in
// Aurora, light and dark: no track, a thin translucent thumb, a press beside
// it pages. Classic gets its own bars back, and Aurora its look again.
TEST_F(AuroraFixture, ScrollBarsTakeTheGlassLookAndGiveItBack)
{
    const QString folder = root.filePath(QStringLiteral("bars"));
    QDir().mkpath(folder);
    for (int i = 0; i < 400; ++i) {
        QFile f(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MainWindow* window = startAurora(QSize(1200, 800));
    open(folder, 400);
    auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data());
    ASSERT_TRUE(browser);
    QScrollBar* grid = browser->gridView()->verticalScrollBar();
    auto expectGlass = [&] {
        AuroraShell* shell = aurora(window);
        ASSERT_TRUE(shell);
        const QList<QScrollBar*> bars =
            browser->findChildren<QScrollBar*>() + shell->infoCard()->findChildren<QScrollBar*>();
        ASSERT_TRUE(bars.contains(grid));
        ASSERT_TRUE(bars.contains(browser->listView()->findChild<QAbstractScrollArea*>()->verticalScrollBar()));
        for (QScrollBar* bar : bars)
            EXPECT_EQ(bar->style(), shell->scrollBars()->style());
        ASSERT_TRUE(grid->isVisible());
        EXPECT_EQ(grid->width(), AuroraScrollBarStyle::extent);
    };
    expectGlass();

    ContentView* content = window->content();
    settings->setThemeKind(ThemeKind::classic);
    content->reopenWithSelectedTheme();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QScrollBar* bar : browser->findChildren<QScrollBar*>())
        EXPECT_EQ(bar->style(), QApplication::style());
    EXPECT_GT(grid->sizeHint().width(), AuroraScrollBarStyle::extent);
    settings->setThemeKind(ThemeKind::aurora);
    content->reopenWithSelectedTheme();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    expectGlass();
    ASSERT_GT(grid->maximum(), 0);

    Appearance::install(*settings);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(int(mode));
        settings->setAppearanceMode(mode);
        settle();
        grid->setValue(0);
        QImage alone(grid->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        grid->render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
        QStyleOptionSlider option;
        option.initFrom(grid);
        option.orientation = Qt::Vertical;
        option.minimum = grid->minimum();
        option.maximum = grid->maximum();
        option.pageStep = grid->pageStep();
        option.sliderPosition = option.sliderValue = grid->value();
        const QRect thumb =
            grid->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, grid);
        ASSERT_LT(thumb.bottom(), grid->height() - 10);
        // No track below the thumb; a thumb narrower than the bar, the
        // surface showing through it.
        EXPECT_EQ(qAlpha(alone.pixel(grid->width() / 2, grid->height() - 5)), 0);
        const QRgb middle = alone.pixel(grid->width() - 5, thumb.center().y());
        EXPECT_GT(qAlpha(middle), 40);
        EXPECT_LT(qAlpha(middle), 160);
        EXPECT_EQ(qAlpha(alone.pixel(1, thumb.center().y())), 0);
        // Its ink is the text's: dark on light, light on dark.
        const QColor ink = QColor::fromRgba(qUnpremultiply(middle));
        EXPECT_EQ(ink.lightness() > 128, mode == AppearanceMode::dark);

        // A press below the thumb pages down.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->width() / 2, grid->height() - 5));
        EXPECT_EQ(grid->value(), std::min(grid->maximum(), grid->pageStep()));
    }
    settings->setAppearanceMode(AppearanceMode::light);
    settings->setAppearanceHandler({});
}

// The card outlives its shell: a switch away parks it, a switch back moves
// the same card into the new shell, showing the file focused meanwhile in
// the colours of the appearance chosen meanwhile.
TEST_F(AuroraFixture, SwitchingBackTakesTheKeptCard)
{
    const QString folder = root.filePath(QStringLiteral("few"));
    QDir().mkpath(folder);
    for (const char* name : {"a.jpg", "b.jpg"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MainWindow* window = startAurora();
    open(folder, 2);
    AppState& state = *app->state();
    auto focus = [&](const char* name) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        state.setSelection({path});
        state.setFocusedID(path);
        settle();
    };
    focus("a.jpg");
    ContentView* content = window->content();
    const QPointer<AuroraInfoCard> card = aurora(window)->infoCard();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->nameLines(), QStringList{QStringLiteral("a.jpg")});

    auto switchTo = [&](ThemeKind kind) {
        settings->setThemeKind(kind);
        content->reopenWithSelectedTheme();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(content->shell()->kind(), kind);
    };
    switchTo(ThemeKind::clay);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->parentWidget(), content->paneHolder());
    EXPECT_FALSE(card->isVisible());
    focus("b.jpg");
    settings->setAppearanceMode(AppearanceMode::dark);
    Appearance::install(*settings);
    settle();

    switchTo(ThemeKind::aurora);
    ASSERT_TRUE(card);
    EXPECT_EQ(aurora(window)->infoCard(), card.data());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->nameLines(), QStringList{QStringLiteral("b.jpg")});
    const QList<QTextEdit*> values = card->findChildren<QTextEdit*>();
    ASSERT_FALSE(values.isEmpty());
    const QColor primary = ThemeColor::color(LumvexTheme::Token::textPrimary, card);
    EXPECT_GT(primary.lightness(), 150); // light text: the dark look
    for (QTextEdit* value : values)
        EXPECT_EQ(value->palette().color(QPalette::Text), primary);
    // Only one card per theme is kept: a second round leaves one on the holder.
    switchTo(ThemeKind::clay);
    switchTo(ThemeKind::aurora);
    EXPECT_EQ(aurora(window)->infoCard(), card.data());
    EXPECT_TRUE(content->paneHolder()->findChildren<AuroraInfoCard*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(content->paneHolder()->findChildren<ThemeInfoPanel*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    settings->setAppearanceMode(AppearanceMode::light);
    settle();
    settings->setAppearanceHandler({});
}

// A switch, with or without a change of the window's frame, leaves the
// keyboard in the browser: arrows and type-to-select act at once.
TEST_F(AuroraFixture, SwitchingKeepsTheKeyboardInTheBrowser)
{
    settings->setThemeKind(ThemeKind::classic);
    MainWindow* window = start(themeOptions());
    settle();
    ContentView* content = window->content();
    content->focusBrowser();
    settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    ASSERT_TRUE(focused == content->panes().browser || content->panes().browser->isAncestorOf(focused));
    for (ThemeKind kind : {ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay, ThemeKind::classic}) {
        settings->setThemeKind(kind);
        content->reopenWithSelectedTheme();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(content->shell()->kind(), kind);
        // The window's own: a change of frame may leave the window inactive here.
        EXPECT_EQ(window->focusWidget(), focused) << rawValue(kind).toStdString();
    }

    // Viewing a picture, the keys stay with the viewer.
    const QString folder = root.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/a.png")));
    open(folder, 1);
    AppState& state = *app->state();
    state.setViewerImage(record(state, folder + QStringLiteral("/a.png")));
    settle();
    QWidget* viewer = content->panes().viewer;
    ASSERT_TRUE(viewer && viewer->isVisible());
    QWidget* keys = window->focusWidget();
    ASSERT_TRUE(keys && (keys == viewer || viewer->isAncestorOf(keys)));
    for (ThemeKind kind : {ThemeKind::aurora, ThemeKind::clay, ThemeKind::classic}) {
        settings->setThemeKind(kind);
        content->reopenWithSelectedTheme();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(window->focusWidget(), keys) << rawValue(kind).toStdString();
    }
}
