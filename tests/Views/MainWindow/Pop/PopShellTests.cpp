#include "Views/MainWindow/Pop/PopTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "App/Theme/PopPalette.h"
#include "Utilities/Localization.h"
#include "Views/Common/Appearance.h"
#include "Views/Compare/CompareView.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Pop/PopCellStyle.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <optional>

using namespace TestSupport;

// Band, 1-px handle, content column and panel meet edge to edge; without the
// band the bars move 66 right; the window buttons take the dark-ground look
// over the band and the stage and their usual one over cream.
TEST_F(PopFixture, RegionsAndWindowButtonsFollowTheSidebarAndTheGround)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    EXPECT_EQ(layout->shownTheme(), ThemeKind::pop);
    open(folder, 2);
    AppState& state = *app->state();
    const ImageRecord a = *record(state, folder + QStringLiteral("/a.jpg"));
    const int bandWidth = qRound(layout->sidebarWidth());
    auto* sidebar = qobject_cast<SidebarView*>(window->content()->panes().sidebar.data());
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(sidebar->parentWidget(), shell->band());
    EXPECT_EQ(window->content()->panes().browser->parentWidget(), shell->contentColumn());

    struct Case {
        const char* name;
        bool sidebar;
        bool viewing;
        int columnLeft;
        int barInset;
        bool buttonsOnDark;
    } cases[] = {
        {"band, browsing", true, false, bandWidth + 1, 0, true},
        {"no band, browsing", false, false, 0, 66, false},
        {"no band, viewing", false, true, 0, 66, true},
        {"band, viewing", true, true, bandWidth + 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout->setSidebarVisible(c.sidebar);
        if (c.viewing)
            state.openViewer(a);
        else
            state.setViewerImage(std::nullopt);
        settle();
        EXPECT_EQ(shell->band()->isVisible(), c.sidebar);
        EXPECT_EQ(shell->resizeHandle()->isVisible(), c.sidebar);
        if (c.sidebar) {
            EXPECT_EQ(shell->band()->geometry(), QRect(0, 0, bandWidth, shell->height()));
            EXPECT_NEAR(shell->resizeHandle()->geometry().center().x(), bandWidth, 1);
        }
        const QRect column = shell->contentColumn()->geometry();
        EXPECT_EQ(column.left(), c.columnLeft);
        EXPECT_EQ(column.top(), 0);
        // The panel at its ideal width, at the window's right edge.
        EXPECT_EQ(shell->infoPanel()->width(), 236);
        EXPECT_EQ(shell->infoPanel()->geometry().right(), shell->width() - 1);
        EXPECT_EQ(column.right() + 1, shell->infoPanel()->x());
        if (c.viewing) {
            // The back sticker 14 after the band, or 80 from the window's edge.
            EXPECT_EQ(shell->viewerBar()->leadingInset(), c.barInset);
            EXPECT_EQ(shell->viewerBar()->backButton()->x(), c.barInset + 14);
        } else {
            EXPECT_EQ(shell->header()->leadingInset(), c.barInset);
            EXPECT_EQ(shell->header()->navigationButton(0)->x(), 18 + c.barInset);
        }
        EXPECT_EQ(shell->buttonsOnDark(), c.buttonsOnDark);
        EXPECT_EQ(shell->windowButtons()->darkGround().has_value(), c.buttonsOnDark);
        // Inside the 66-px room.
        EXPECT_GE(shell->windowButtons()->x(), 0);
        EXPECT_LE(shell->windowButtons()->x() + WindowButtons::roomWidth, 66);
    }
    state.setViewerImage(std::nullopt);
    layout->setSidebarVisible(true);
    settle();
    EXPECT_EQ(shell->windowButtons()->verticalCentre(), 25);
    EXPECT_TRUE(qobject_cast<WindowDragArea*>(shell->band()->brandRow()));

    // A narrow window: the panel gives way down to 180, never less.
    window->resize(QSize(900, 700));
    settle();
    EXPECT_GE(shell->infoPanel()->width(), 180);
    EXPECT_LT(shell->infoPanel()->width(), 236);
}

// Editing removes the panel without touching isInfoPanelVisible and disables
// the toggle; the sticker leaves a comparison first, then the viewer; a
// comparison alone has no toggle.
TEST_F(PopFixture, ViewerBarBackTwiceAndTheToggleWhileEditing)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    const ImageRecord a = *record(state, folder + QStringLiteral("/a.jpg"));
    const ImageRecord b = *record(state, folder + QStringLiteral("/b.jpg"));
    PopViewerBar* bar = shell->viewerBar();

    state.openViewer(a);
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(shell->header()->isVisible());
    EXPECT_EQ(bar->backTitle(), QStringLiteral("Trip"));
    EXPECT_TRUE(bar->infoToggle()->isVisible());
    EXPECT_TRUE(bar->infoToggle()->isOnDark());
    EXPECT_EQ(bar->infoToggle()->toolTip(), QStringLiteral("隐藏信息面板"));
    EXPECT_TRUE(shell->infoPanel()->isVisible());

    state.setEditingImage(true);
    settle();
    EXPECT_FALSE(shell->infoPanel()->isVisible());
    EXPECT_TRUE(state.isInfoPanelVisible());
    EXPECT_FALSE(bar->infoToggle()->isEnabled());
    EXPECT_EQ(bar->infoToggle()->toolTip(), QStringLiteral("编辑时信息面板自动收起"));
    state.setEditingImage(false);
    settle();
    EXPECT_TRUE(shell->infoPanel()->isVisible());
    QTest::mouseClick(bar->infoToggle(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(state.isInfoPanelVisible());
    EXPECT_FALSE(shell->infoPanel()->isVisible());
    EXPECT_EQ(bar->infoToggle()->toolTip(), QStringLiteral("显示信息面板"));
    state.setInfoPanelVisible(true);

    state.setCompareImages(AppState::ComparePair{a, b});
    settle();
    PopStickerButton* back = bar->backButton();
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(10, 14));
    settle();
    EXPECT_FALSE(state.compareImages().has_value());
    EXPECT_TRUE(state.viewerImage().has_value());
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(10, 14));
    settle();
    EXPECT_FALSE(state.viewerImage().has_value());
    EXPECT_TRUE(shell->header()->isVisible());

    state.setCompareImages(AppState::ComparePair{a, b});
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->infoToggle()->isVisible());
    EXPECT_TRUE(shell->infoPanel()->isVisible());
    state.setCompareImages(std::nullopt);
    settle();
}

// A long back title narrows the sticker up to 8 before the toggle, or to the
// bar's padding when a comparison alone shows no toggle, but never below
// the sticker's minimum.
TEST_F(PopFixture, ViewerBarBackStickerNarrowsBeforeTheToggle)
{
    const QString longName = QStringLiteral("二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城随手记录的合集");
    const QString folder = makeFolder(longName, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startPop(QSize(1040, 640));
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    const ImageRecord a = *record(state, folder + QStringLiteral("/a.jpg"));
    const ImageRecord b = *record(state, folder + QStringLiteral("/b.jpg"));
    PopViewerBar* bar = shell->viewerBar();
    PopStickerButton* back = bar->backButton();

    state.openViewer(a);
    settle();
    ASSERT_TRUE(bar->infoToggle()->isVisible());
    ASSERT_GT(back->sizeHint().width(), bar->infoToggle()->x() - 8 - back->x()) << "the title must not fit";
    EXPECT_EQ(back->x(), 14);
    EXPECT_EQ(back->geometry().right() + 1 + 8, bar->infoToggle()->x());
    EXPECT_EQ(bar->infoToggle()->geometry().right() + 1 + 14, bar->width());

    state.setCompareImages(AppState::ComparePair{a, b});
    state.setViewerImage(std::nullopt);
    settle();
    ASSERT_FALSE(bar->infoToggle()->isVisible());
    bar->resize(400, bar->height());
    EXPECT_EQ(back->geometry().right() + 1 + 14, 400);

    bar->resize(60, bar->height());
    EXPECT_EQ(back->width(), back->minimumSizeHint().width());
    state.setCompareImages(std::nullopt);
    settle();
}

// The star counts the records and is gone while scanning and in an empty
// folder; a long title loses its middle.
TEST_F(PopFixture, HeaderTitleStatisticsAndTheStar)
{
    const QString longName = QStringLiteral("二零二四年夏天和家人一起在云南大理洱海边骑行拍下的照片以及后来在丽江古城随手记录的合集");
    const QString folder = makeFolder(longName, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                 QStringLiteral("c.mp4"), QStringLiteral("sub/x.jpg")});
    const QString empty = makeFolder(QStringLiteral("Empty"));
    MainWindow* window = startPop(QSize(1040, 640));
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 3);
    AppState& state = *app->state();
    PopContentHeader* header = shell->header();
    header->refreshNow();
    EXPECT_EQ(header->titleText(), longName);
    EXPECT_TRUE(header->statsText().startsWith(QStringLiteral("1 个文件夹 · 2 张照片 · 1 个视频 · 共 ")));
    EXPECT_TRUE(header->star()->isVisible());
    EXPECT_EQ(header->star()->text(), QStringLiteral("共 3 项"));
    const QString shown = header->shownTitle();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(longName.left(2)));
    EXPECT_TRUE(shown.endsWith(longName.right(2)));
    // The star overhangs its 50-px slot by 6 above and below, left of the round controls.
    EXPECT_EQ(header->star()->geometry().top(), header->starSlot().top() - 6);
    EXPECT_EQ(header->star()->height(), 62);
    EXPECT_LT(header->star()->geometry().right(), header->sortButton()->x());
    EXPECT_EQ(header->height(), header->heightForWidth(header->width()));

    // A reload scans again: no star until it ends, whatever the counts were.
    state.reload();
    ASSERT_TRUE(state.isScanning());
    header->refreshNow();
    EXPECT_FALSE(header->star()->isVisible());
    EXPECT_EQ(header->statsText(), QStringLiteral("正在扫描…"));
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning(); }));
    header->refreshNow();
    EXPECT_TRUE(header->star()->isVisible());

    open(empty, 0);
    header->refreshNow();
    EXPECT_FALSE(header->star()->isVisible());
    EXPECT_EQ(header->statsText(), QStringLiteral("共 0 项"));
    EXPECT_EQ(header->navigationButton(0)->isEnabled(), state.canGoBack());
    EXPECT_TRUE(header->navigationButton(2)->isEnabled());
    EXPECT_EQ(header->settingsButton()->symbol(), QStringLiteral("slider.horizontal.3"));
}

// The sort and view menus: exclusive choices under section headings, the
// view symbol following the mode.
TEST_F(PopFixture, SortAndViewMenusHoldExclusiveChoices)
{
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    AppState& state = *app->state();
    PopContentHeader* header = shell->header();
    header->fillSortMenu();
    QStringList sections;
    int checked = 0;
    QList<QAction*> choices;
    for (QAction* a : header->sortMenu()->actions()) {
        if (a->isSeparator()) {
            sections << a->text();
            continue;
        }
        choices << a;
        checked += a->isChecked();
        EXPECT_TRUE(a->actionGroup() && a->actionGroup()->isExclusive());
    }
    EXPECT_EQ(sections, (QStringList{QStringLiteral("排序方式"), QStringLiteral("顺序")}));
    EXPECT_EQ(checked, 2);
    // Descending.
    choices.last()->trigger();
    EXPECT_FALSE(state.sortAscending());

    header->fillViewMenu();
    const QList<QAction*> modes = header->viewMenu()->actions();
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(modes[1]->text(), QStringLiteral("列表"));
    modes[1]->trigger();
    settle();
    EXPECT_EQ(state.viewMode(), AppState::ViewMode::List);
    header->refreshNow();
    EXPECT_EQ(header->viewButton()->symbol(), QStringLiteral("list.bullet"));
    EXPECT_EQ(header->viewButton()->popupMode(), QToolButton::InstantPopup);
}

// Reusing the grid's cells for another folder recolours the card by the new name.
TEST_F(PopFixture, AFolderCardTakesTheTileOfItsName)
{
    const QString first = makeFolder(QStringLiteral("one/a"));
    const QString second = makeFolder(QStringLiteral("two/b"));
    Q_UNUSED(first);
    Q_UNUSED(second);
    MainWindow* window = startPop();
    ASSERT_TRUE(pop(window));
    auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data());
    ASSERT_TRUE(browser);
    ThumbnailGridView* grid = browser->gridView();
    const bool dark = LumvexTheme::isDark(grid->palette());
    struct Case {
        const char* folder;
        int tile;
    } cases[] = {{"one", 1}, {"two", 2}, {"one", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        AppState& state = *app->state();
        state.navigateTo(root.filePath(QString::fromLatin1(c.folder)));
        ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.subfolders().size() == 1; }));
        settle();
        const QRect cell = grid->visualRect(0);
        const QImage picture = grid->viewport()->grab().toImage();
        // Inside the card, left of the icon, above the name.
        const QPoint inside(cell.left() + 5, cell.top() + cell.height() / 3);
        EXPECT_EQ(picture.pixelColor(inside * picture.devicePixelRatio()).rgb(), PopPalette::tile(c.tile, dark).rgb());
    }
}

// A switch to Pop and back keeps the selection and the grid's scroll position.
TEST_F(PopFixture, SwitchingKeepsSelectionAndScroll)
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << QStringLiteral("f%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("many"), files);
    settings->setThemeKind(ThemeKind::aurora);
    MainWindow* window = start(popOptions());
    window->resize(1200, 800);
    settle();
    open(folder, 300);
    AppState& state = *app->state();
    auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data());
    ASSERT_TRUE(browser);
    ThumbnailGridView* grid = browser->gridView();
    const QString picked = folder + QStringLiteral("/f150.jpg");
    state.setSelection({picked});
    settle();
    // The shells differ in width, so the columns may change: the row at the
    // top stays in view, not the pixel offset.
    auto firstVisible = [&] {
        return grid->layout().visibleRange(grid->verticalScrollBar()->value(), grid->viewport()->height(), 300).first;
    };
    // Wide, both shells show five columns; narrower, Pop shows one more than
    // Aurora, and a switch there and back must not move the top row. (A window
    // larger than the screen is also fitted to it once, within a second.)
    for (const QSize size : {QSize(1200, 800), QSize(800, 760)}) {
        window->resize(size);
        settle();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
        const int first = firstVisible();
        ASSERT_GT(first, 0);
        for (ThemeKind kind : {ThemeKind::pop, ThemeKind::aurora, ThemeKind::pop, ThemeKind::aurora}) {
            settings->setThemeKind(kind);
            window->content()->reopenWithSelectedTheme();
            settle();
            EXPECT_EQ(window->content()->shell()->kind(), kind);
            EXPECT_EQ(state.selection(), QSet<QString>{picked});
            EXPECT_LE(firstVisible(), first) << rawValue(kind).toStdString() << " " << size.width();
            EXPECT_LT(first, firstVisible() + grid->layout().columns()) << rawValue(kind).toStdString() << " "
                                                                        << size.width();
        }
    }
}

// Comparing shows the pictures on the stage, as viewing does, dark in both
// appearances, with light names and controls on it; under another theme the
// comparison has the window's ground again, and back in Pop the stage.
TEST_F(PopFixture, ComparingOnTheStage)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startPop();
    ASSERT_TRUE(pop(window));
    open(folder, 2);
    AppState& state = *app->state();
    const ImageRecord a = *record(state, folder + QStringLiteral("/a.jpg"));
    const ImageRecord b = *record(state, folder + QStringLiteral("/b.jpg"));
    auto* compare = qobject_cast<CompareView*>(window->content()->panes().compare.data());
    ASSERT_TRUE(compare);
    state.setCompareImages(AppState::ComparePair{a, b});
    settle();
    ASSERT_TRUE(compare->isVisible());
    QWidget* leftName = nullptr;
    for (QWidget* w : compare->findChildren<QWidget*>()) {
        if (w->toolTip() == QStringLiteral("a.jpg"))
            leftName = w;
    }
    ASSERT_TRUE(leftName);
    QToolButton* exit = nullptr;
    QToolButton* zoomIn = nullptr;
    for (QToolButton* button : compare->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("退出对比（ESC）"))
            exit = button;
        if (button->toolTip() == QStringLiteral("放大（+）"))
            zoomIn = button;
    }
    ASSERT_TRUE(exit);
    ASSERT_TRUE(zoomIn);
    // The lightest of the opaque pixels.
    auto lightest = [](const QImage& image) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128)
                    most = std::max(most, c.lightness());
            }
        }
        return most;
    };

    const QPalette light = QApplication::palette();
    struct Case {
        const char* name;
        ThemeKind kind;
        bool dark;
        std::optional<QColor> stage; // none: the window's ground
    } cases[] = {
        {"pop, light", ThemeKind::pop, false, PopPalette::stage(false)},
        {"pop, dark", ThemeKind::pop, true, PopPalette::stage(true)},
        {"classic", ThemeKind::classic, false, std::nullopt},
        {"aurora", ThemeKind::aurora, false, std::nullopt},
        {"pop again", ThemeKind::pop, false, PopPalette::stage(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.dark ? Appearance::darkPalette() : light);
        settle();
        if (window->content()->shell()->kind() != c.kind) {
            settings->setThemeKind(c.kind);
            window->content()->reopenWithSelectedTheme();
        }
        settle();
        ASSERT_TRUE(compare->isVisible());
        const QImage shot = compare->grab().toImage();
        // The header's corner and the middle of an empty side of a canvas.
        const QColor ground = c.stage.value_or(window->palette().color(QPalette::Window));
        EXPECT_EQ(shot.pixelColor(QPoint(2, 2) * shot.devicePixelRatio()).rgb(), ground.rgb());
        EXPECT_EQ(compare->testAttribute(Qt::WA_SetPalette), c.stage.has_value());
        if (!c.stage)
            continue;
        // Names, texts and symbols read on the stage.
        EXPECT_GT(lightest(leftName->grab().toImage()), 200);
        EXPECT_GT(exit->palette().color(QPalette::ButtonText).lightness(), 200);
        EXPECT_GT(lightest(zoomIn->icon().pixmap(zoomIn->iconSize()).toImage()), 200);
    }
    QApplication::setPalette(light);
    state.setCompareImages(std::nullopt);
    settle();
}

// Every file tile of a look paints from one kept image, whatever its column:
// selecting all and scrolling through draws no image after the first screen.
TEST_F(PopFixture, TilesOfOneLookShareTheirImages)
{
    QStringList files;
    for (int i = 0; i < 120; ++i)
        files << QStringLiteral("f%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("many"), files);
    MainWindow* window = startPop();
    open(folder, 120);
    AppState& state = *app->state();
    auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data());
    ASSERT_TRUE(browser);
    ThumbnailGridView* grid = browser->gridView();
    QSet<QString> all;
    for (const ImageRecord& r : state.displayedImages())
        all.insert(r.path);
    state.setSelection(all);
    settle();
    grid->viewport()->grab();
    const int drawn = PopCellStyle::cellImagesDrawn();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + grid->viewport()->height() / 2);
        grid->viewport()->grab();
    }
    EXPECT_EQ(PopCellStyle::cellImagesDrawn(), drawn);
}

// A palette change still on its way when Classic's shell is made reaches it
// while the window's frame is set up, before its toolbar exists.
TEST_F(PopFixture, SwitchingToClassicDuringAPaletteChange)
{
    settings->setThemeKind(ThemeKind::pop);
    MainWindow* window = start(popOptions());
    settle();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(changed);
    settings->setThemeKind(ThemeKind::classic);
    window->content()->reopenWithSelectedTheme();
    settle();
    EXPECT_EQ(window->content()->shell()->kind(), ThemeKind::classic);
    QApplication::setPalette(before);
    settle();
}

// The tilted tag of a selected file in the first row lies wholly inside the
// grid, in each language's words and font: nothing of it is cut at the top.
TEST_F(PopFixture, TheSelectedTagOfTheFirstRowIsNotCut)
{
    const QFont original = QApplication::font();
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    for (auto language : {SettingsManager::AppLanguage::en, SettingsManager::AppLanguage::zhHant}) {
        const QLocale interface = InterfaceLanguage::apply(language, QLocale::c());
        QFont font(InterfaceLanguage::fontFamily(interface));
        font.setPixelSize(13);
        QApplication::setFont(font);
        SCOPED_TRACE(interface.name().toStdString());
        MainWindow* window = startPop(QSize(1280, 720));
        open(folder, 2);
        app->state()->setSelection({folder + QStringLiteral("/a.jpg")});
        settle();
        ThumbnailGridView* grid = nullptr;
        for (ThumbnailGridView* g : window->findChildren<ThumbnailGridView*>()) {
            if (g->isVisible())
                grid = g;
        }
        ASSERT_TRUE(grid);
        const QRect frame = grid->visualRect(0);
        const qreal dpr = grid->devicePixelRatioF();
        const ThumbnailCellLook look = ThumbnailCellLook::make(ThemeKind::pop, true, false, grid->palette());
        ASSERT_TRUE(look.tag);
        EXPECT_EQ(look.tag->text, Localization::text("已选 ✓"));
        QPoint offset;
        const QImage turned = PopCellStyle::turnedTag(frame.size(), *look.tag, dpr, &offset);
        // The first row of the turned tag that shows anything.
        int firstInk = -1;
        for (int y = 0; y < turned.height() && firstInk < 0; ++y) {
            for (int x = 0; x < turned.width(); ++x) {
                if (qAlpha(turned.pixel(x, y)) > 0) {
                    firstInk = y;
                    break;
                }
            }
        }
        ASSERT_GE(firstInk, 0);
        EXPECT_GE(frame.top() + offset.y() + firstInk / dpr, 0.0);
        app.reset();
    }
    QApplication::setFont(original);
    InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
}
