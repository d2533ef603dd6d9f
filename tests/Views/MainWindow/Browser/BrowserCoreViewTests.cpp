/*
 * Checks which page the browser shows, where the focus goes after a selection, and how the list is
 * coloured under each theme, using real state over folders made on disk. Some tests build the
 * state, layout and view by hand, others let open() do it. Listing runs on its own time, so a test
 * navigates, waits for the scan and calls refreshNow() before it reads the page. The theme tests
 * change settings shared by the whole process and send the theme notification themselves.
 */
#include "Views/MainWindow/Browser/ListTestSupport.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include "App/AppNotifications.h"
#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/Appearance.h"

#include <algorithm>

#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace TestSupport;

// Which page the browser shows for the folder's content and the search.
TEST_F(ListFixture, PagesFollowTheFolder)
{
    const QString empty = makeFolder(QStringLiteral("empty"));
    const QString onlyFolders = makeFolder(QStringLiteral("parent/child"));
    const QString files = makeFolder(QStringLiteral("files"), {QStringLiteral("a.jpg")});
    // Adds a subfolder beside a.jpg, so this folder has two entries, while "parent" has a folder
    // and no file and must still count as not empty.
    makeFolder(QStringLiteral("files/sub"));

    // The order matters: the view is built from the state and the layout, so both must exist
    // first.
    state = std::make_unique<AppState>(dependencies());
    layout = std::make_unique<MainWindowLayout>(settings.get());
    view = std::make_unique<BrowserCoreView>(*state, *layout, *settings, 0);
    EXPECT_EQ(view->page(), BrowserCoreView::Page::Start);

    // "zzz" matches neither a.jpg nor sub, so the last case tells a search without hits from a
    // folder without content.
    const struct {
        QString folder;
        QString search;
        BrowserCoreView::Page page;
    } cases[] = {
        {empty, {}, BrowserCoreView::Page::EmptyFolder},
        {path(QStringLiteral("parent")), {}, BrowserCoreView::Page::Grid},
        {files, {}, BrowserCoreView::Page::Grid},
        {files, QStringLiteral("zzz"), BrowserCoreView::Page::NoMatch},
    };
    for (const auto& c : cases) {
        navigateAndWait(*state, c.folder);
        state->setSearchText(c.search);
        QCoreApplication::processEvents();
        view->refreshNow();
        EXPECT_EQ(view->page(), c.page) << c.folder.toStdString() << " " << c.search.toStdString();
    }
    // The grid holds the subfolder and the file; list mode shows the list.
    state->setSearchText({});
    // The last case left its search text behind; with it still set the grid would have nothing to
    // count.
    view->refreshNow();
    EXPECT_EQ(view->gridView()->count(), 2);
    state->setViewMode(AppState::ViewMode::List);
    view->refreshNow();
    EXPECT_EQ(view->page(), BrowserCoreView::Page::List);
    (void)onlyFolders;
}

// A folder that cannot be listed shows why, not the empty-folder page, and
// the files come back with a listing that succeeds.
TEST_F(ListFixture, AFolderThatCannotBeListedSaysSo)
{
    // Only the path is formed here. The folder is not created until later, so the first listing
    // fails.
    const QString folder = path(QStringLiteral("近期照片"));
    state = std::make_unique<AppState>(dependencies());
    layout = std::make_unique<MainWindowLayout>(settings.get());
    view = std::make_unique<BrowserCoreView>(*state, *layout, *settings, 0);
    navigateAndWait(*state, folder);
    view->refreshNow();
    EXPECT_EQ(view->page(), BrowserCoreView::Page::NotListed);
    QStringList texts;
    // Looks only at the page on show, so a label on another page cannot satisfy the check.
    for (QLabel* label : view->currentWidget()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("文件夹已不存在：近期照片"))) << texts.join(QLatin1Char('|')).toStdString();

    makeFolder(QStringLiteral("近期照片"), {QStringLiteral("a.jpg")});
    // The path is the same as before, so a fresh listing has to be asked for.
    state->reload();
    waitForScan(*state);
    view->refreshNow();
    EXPECT_EQ(view->page(), BrowserCoreView::Page::Grid);
}

// Writing a selection moves the focus onto the first selected file in
// display order, never a hash-order pick; the properties key toggles twice back.
TEST_F(ListFixture, SelectionWriteMovesFocusInDisplayOrder)
{
    QStringList names;
    // Padding to two digits makes name order match number order: f02 comes before f10.
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("f"), names);
    open(folder, AppState::ViewMode::List);
    const BrowserCallbacks cb = view->makeCallbacks();
    QSet<QString> chosen;
    // Filled from f29 down to f10. QSet keeps no order, so f10 can only be found by going through
    // the displayed order.
    for (int i = 29; i >= 10; --i)
        chosen.insert(folder + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    cb.setSelection(chosen);
    EXPECT_EQ(state->focusedID(), folder + QStringLiteral("/f10.jpg"));

    // The starting state is read, not assumed, so the test holds whether the panel begins open or
    // closed.
    const bool visible = state->isInfoPanelVisible();
    cb.onKeyCommand({BrowserKeyCommand::Kind::Properties});
    EXPECT_NE(state->isInfoPanelVisible(), visible);
    cb.onKeyCommand({BrowserKeyCommand::Kind::Properties});
    EXPECT_EQ(state->isInfoPanelVisible(), visible);
}

// The list draws its own background only under Classic, and follows a
// theme switch.
TEST_F(ListFixture, ListBackgroundOnlyUnderClassic)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg")});
    // Set before open() so that the view is built under Classic.
    LumvexTheme::setActiveKind(ThemeKind::classic);
    open(folder, AppState::ViewMode::List);
    EXPECT_TRUE(table()->viewport()->autoFillBackground());
    LumvexTheme::setActiveKind(ThemeKind::aurora);
    Q_EMIT AppNotifications::instance().themeDidChange();
    EXPECT_FALSE(table()->viewport()->autoFillBackground());
    LumvexTheme::setActiveKind(ThemeKind::classic);
    Q_EMIT AppNotifications::instance().themeDidChange();
    EXPECT_TRUE(table()->viewport()->autoFillBackground());
}

// Under Clay the rows lie on the content column's ground, light and dark,
// their stripes the window palette's step off it; Classic keeps the window's
// own colours after a round trip.
TEST_F(ListFixture, ClayRowsTakeTheContentGround)
{
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << QStringLiteral("f%1.jpg").arg(i);
    const QString folder = makeFolder(QStringLiteral("f"), names);
    // The palette belongs to the whole application and is replaced in each pass below, so it is
    // kept here and put back at the end.
    const QPalette original = QApplication::palette();
    LumvexTheme::setActiveKind(ThemeKind::classic);
    open(folder, AppState::ViewMode::Details);
    const QColor classicBase = table()->palette().color(QPalette::Base);
    const QColor classicAlternate = table()->palette().color(QPalette::AlternateBase);

    // The colour shown at the right end of a row, past every text.
    const auto shownAt = [&](int row) {
        // A fixed size comes before the grab; the sample is then taken three pixels in from the
        // right edge, at the row's middle height.
        table()->resize(600, 300);
        const QImage image = table()->viewport()->grab().toImage();
        const QRect r = table()->visualRect(rows()->index(row, 0));
        return QColor(image.pixel(table()->viewport()->width() - 3, r.center().y()));
    };
    // Adds the window's step from base to alternate to the ground, channel by channel. With base
    // 255, alternate 245 and ground 240 the result is 230; a ground of 5 would give -5 and is held
    // at 0.
    const auto stepped = [](const QColor& ground, const QPalette& window) {
        const QColor b = window.color(QPalette::Base), a = window.color(QPalette::AlternateBase);
        return QColor(std::clamp(ground.red() + a.red() - b.red(), 0, 255),
                      std::clamp(ground.green() + a.green() - b.green(), 0, 255),
                      std::clamp(ground.blue() + a.blue() - b.blue(), 0, 255));
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette window = dark ? Appearance::darkPalette() : Appearance::lightPalette();
        // The palette changes before the notification goes out, so whatever answers it already
        // sees the new colours.
        QApplication::setPalette(window);
        LumvexTheme::setActiveKind(ThemeKind::clay);
        Q_EMIT AppNotifications::instance().themeDidChange();
        QCoreApplication::processEvents();
        const QColor ground = ClayPalette::base(dark);
        EXPECT_TRUE(table()->viewport()->autoFillBackground());
        EXPECT_EQ(table()->palette().color(QPalette::Base), ground);
        EXPECT_EQ(shownAt(0), ground);
        EXPECT_EQ(shownAt(1), stepped(ground, window));
        // If the window's two colours were equal, the expected stripe would equal the ground and
        // the check above would pass without any stripe.
        EXPECT_NE(shownAt(1), ground);
    }
    QApplication::setPalette(original);
    LumvexTheme::setActiveKind(ThemeKind::classic);
    Q_EMIT AppNotifications::instance().themeDidChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(table()->palette().color(QPalette::Base), classicBase);
    EXPECT_EQ(table()->palette().color(QPalette::AlternateBase), classicAlternate);
}

// An album without present items shows its message with a button for the
// missing ones (none without them), and the list gets no background drop.
TEST_F(ListFixture, EmptyAlbumOffersToCleanMissingItems)
{
    const QString folder = makeFolder(QStringLiteral("p"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    Album album = database->createAlbum(QStringLiteral("A"));
    std::vector<AlbumItem> items;
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}) {
        // The album keeps its entry while the file is deleted, which makes all three items missing
        // by the time the album is opened.
        items.push_back(AlbumItem{*album.id, folder + QLatin1Char('/') + name, std::nullopt, 1000});
        QFile::remove(folder + QLatin1Char('/') + name);
    }
    database->insertAlbumItems(items);
    Album empty = database->createAlbum(QStringLiteral("B"));

    state = std::make_unique<AppState>(dependencies());
    layout = std::make_unique<MainWindowLayout>(settings.get());
    view = std::make_unique<BrowserCoreView>(*state, *layout, *settings, 0);
    state->openAlbum(album);
    // Waits for the missing items as well as the end of the scan, since the button's text depends
    // on their number.
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && state->albumMissingItems().size() == 3; }));
    view->refreshNow();
    EXPECT_EQ(view->page(), BrowserCoreView::Page::EmptyAlbum);
    QStringList buttons;
    for (QPushButton* b : view->findChildren<QPushButton*>()) {
        // The view is never shown here, so isVisible() would be false for every button; isHidden()
        // tells only whether a button was hidden on purpose.
        if (!b->isHidden())
            buttons << b->text();
    }
    EXPECT_TRUE(buttons.contains(QStringLiteral("清理找不到的照片（3 项）"))) << buttons.join(QLatin1Char('|')).toStdString();
    // An empty callback tests as false, which is how the list learns that it takes no dropped
    // files.
    EXPECT_FALSE(view->makeCallbacks().onDropFilesHere);

    state->openAlbum(empty);
    // The three missing items of the first album must be gone from the state before the page is
    // read again.
    ASSERT_TRUE(waitUntil([&] { return !state->isScanning() && state->albumMissingItems().isEmpty(); }));
    view->refreshNow();
    EXPECT_EQ(view->page(), BrowserCoreView::Page::EmptyAlbum);
    // The button may still exist from the first album, so it has to be hidden; having no such
    // button passes too. Only the start of the text is compared because the rest carries the
    // count.
    for (QPushButton* b : view->findChildren<QPushButton*>()) {
        if (b->text().startsWith(QStringLiteral("清理"))) {
            EXPECT_TRUE(b->isHidden());
        }
    }
}
