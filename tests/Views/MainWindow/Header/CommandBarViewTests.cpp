/*
 * Drives the header's command bar through real button clicks and menu actions, then checks the
 * effect on disk, in the shared app state and back on the bar. The fixture supplies the window,
 * the state and temporary folders; each test starts the window first and takes its bar from the
 * header afterwards. State changes are followed by settle() before a button is read, and file work
 * is awaited with waitUntil. Menus are built afresh through makeMenu whenever their ticks or items
 * must reflect a newer state.
 */
#include "Views/MainWindow/Header/HeaderTestSupport.h"

#include "Views/Common/CheckedMenuStyle.h"
#include "Views/MainWindow/Header/HeaderButtons.h"

#include <QMenu>
#include <QTest>

using namespace TestSupport;

namespace {

// Searches depth first in menu order and compares the whole text exactly. A submenu without a
// match does not end the search: the loop goes on to the next action. The result is null when
// nothing matches, which callers also use to check that an item is absent.
QAction* findAction(QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == title)
            return a;
        if (a->menu())
            if (QAction* inner = findAction(a->menu(), title))
                return inner;
    }
    return nullptr;
}

} // namespace

// Copy and paste, then cut and paste, between two folders through the bar's
// buttons; the buttons enable with the selection and the folder.
TEST_F(HeaderFixture, CommandBarCopiesAndMovesFilesBetweenFolders)
{
    const QString from = makeFolder(QStringLiteral("From"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString to = makeFolder(QStringLiteral("To"));
    startWithHeader();
    open(from);
    CommandBarView* bar = header->commandBar();
    auto enabled = [&](const char* id) { return bar->button(QString::fromLatin1(id))->isEnabled(); };
    EXPECT_FALSE(enabled("copy"));
    EXPECT_FALSE(enabled("trash"));
    // Paste does not depend on the selection: it is expected to be enabled here with nothing
    // selected.
    EXPECT_TRUE(enabled("paste"));

    state().setSelection({from + QStringLiteral("/a.jpg")});
    settle();
    ASSERT_TRUE(enabled("copy"));
    EXPECT_TRUE(enabled("rename"));
    QTest::mouseClick(bar->button(QStringLiteral("copy")), Qt::LeftButton);
    open(to);
    QTest::mouseClick(bar->button(QStringLiteral("paste")), Qt::LeftButton);
    // The copied file can appear before the transfer has ended, so both are awaited; otherwise the
    // next step could start during a running transfer.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(to + QStringLiteral("/a.jpg")) && !state().isTransferring(); }));
    EXPECT_TRUE(QFile::exists(from + QStringLiteral("/a.jpg")));

    open(from);
    // The second file is used because a.jpg already lies in the target, and moving it would run
    // into a name clash.
    state().setSelection({from + QStringLiteral("/b.jpg")});
    settle();
    QTest::mouseClick(bar->button(QStringLiteral("cut")), Qt::LeftButton);
    open(to);
    QTest::mouseClick(bar->button(QStringLiteral("paste")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(to + QStringLiteral("/b.jpg")) && !state().isTransferring(); }));
    EXPECT_FALSE(QFile::exists(from + QStringLiteral("/b.jpg")));
}

// The sort menu ticks what the 显示 menu ticks, and a choice in either shows
// in the other; the view menu's symbol follows the mode; grid adds the size
// items the next time the menu opens.
TEST_F(HeaderFixture, SortAndViewMenusFollowTheState)
{
    LumvexApp::Options o = options();
    o.panes.viewModes = {true, true, true};
    startWithHeader(std::move(o));
    CommandBarView* bar = header->commandBar();

    // The menu has no parent, so the test owns it. Actions found in it must not be used after the
    // pointer is reset.
    std::unique_ptr<QMenu> sort(bar->makeMenu(QStringLiteral("sort"), nullptr));
    QAction* modified = findAction(sort.get(), AppState::title(AppState::SortKey::ModifiedAt));
    ASSERT_TRUE(modified);
    EXPECT_FALSE(modified->isChecked());
    modified->trigger();
    EXPECT_EQ(state().sortKey(), AppState::SortKey::ModifiedAt);
    // The entry's check is optional: comparing with a filled true fails both for an unticked entry
    // and for one with no check at all.
    EXPECT_EQ(window->commands().entry(QStringLiteral("sort.") + rawValue(AppState::SortKey::ModifiedAt))->checked,
              std::optional<bool>(true));
    window->commands().trigger(QStringLiteral("sort.descending"));
    sort.reset(bar->makeMenu(QStringLiteral("sort"), nullptr));
    EXPECT_TRUE(findAction(sort.get(), AppState::title(AppState::SortKey::ModifiedAt))->isChecked());
    EXPECT_TRUE(findAction(sort.get(), QStringLiteral("降序"))->isChecked());

    state().setViewMode(AppState::ViewMode::List);
    settle();
    EXPECT_EQ(bar->button(QStringLiteral("view"))->symbolName(), QStringLiteral("list.bullet"));
    std::unique_ptr<QMenu> view(bar->makeMenu(QStringLiteral("view"), nullptr));
    EXPECT_FALSE(findAction(view.get(), QStringLiteral("图标放大")));
    // A clear check at the end of the current mode's row, none on the others.
    {
        // The menu is never shown, so it is sized here before the row rectangles are read. Each
        // row's background is sampled just left of its check column, then differing pixels inside
        // the column are counted; up to 10 still count as no check.
        view->adjustSize();
        const QImage drawn = view->grab().toImage();
        for (const char* title : {"大图标", "列表", "详细信息"}) {
            const QRect row = view->actionGeometry(findAction(view.get(), QString::fromUtf8(title)));
            const QColor background = drawn.pixelColor(row.right() - CheckedMenuStyle::checkWidth - 2, row.center().y());
            int marked = 0;
            for (int y = row.top() + 2; y <= row.bottom() - 2; ++y)
                for (int x = row.right() - CheckedMenuStyle::checkWidth; x < row.right() - 2; ++x)
                    marked += drawn.pixelColor(x, y) != background;
            EXPECT_EQ(marked > 10, QString::fromUtf8(title) == QStringLiteral("列表")) << title << " " << marked;
        }
    }
    findAction(view.get(), QStringLiteral("大图标"))->trigger();
    settle();
    EXPECT_EQ(state().viewMode(), AppState::ViewMode::Grid);
    EXPECT_EQ(bar->button(QStringLiteral("view"))->symbolName(), QStringLiteral("square.grid.2x2"));

    struct Step {
        double from;
        const char* item;
        double to;
    };
    // Covers both ends of the range: 230 enlarges to 240 and 100 shrinks to 90, while 240 and 90
    // stay put.
    for (const Step& s : {Step{240, "图标放大", 240}, Step{230, "图标放大", 240}, Step{90, "图标缩小", 90},
                          Step{100, "图标缩小", 90}}) {
        state().setThumbnailItemWidth(s.from);
        view.reset(bar->makeMenu(QStringLiteral("view"), nullptr));
        QAction* item = findAction(view.get(), QString::fromUtf8(s.item));
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_EQ(state().thumbnailItemWidth(), s.to) << s.from << " " << s.item;
    }
}

// The info toggle flips the panel and its tooltip; a tooltip shows only the
// selection's emptiness.
TEST_F(HeaderFixture, CommandBarTooltipsFollowTheState)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg"), QStringLiteral("v.mp4")});
    LumvexApp::Options o = options();
    o.panes.infoPanel = standIn(QStringLiteral("infoPanel"));
    startWithHeader(std::move(o));
    open(folder);
    CommandBarView* bar = header->commandBar();
    CommandButton* info = bar->button(QStringLiteral("info"));
    // Read from the state rather than assumed, so the test holds whichever way the panel starts.
    const bool shown = state().isInfoPanelVisible();
    EXPECT_EQ(info->toolTip(), shown ? QStringLiteral("隐藏信息面板") : QStringLiteral("显示信息面板"));
    QTest::mouseClick(info, Qt::LeftButton);
    settle();
    EXPECT_EQ(state().isInfoPanelVisible(), !shown);
    EXPECT_EQ(info->toolTip(), !shown ? QStringLiteral("隐藏信息面板") : QStringLiteral("显示信息面板"));

    EXPECT_EQ(bar->button(QStringLiteral("batch"))->toolTip(), QStringLiteral("批量处理当前文件夹的全部图片"));
    // A video is selected on purpose: the batch tooltip switches to the selection wording although
    // no image is selected.
    state().setSelection({folder + QStringLiteral("/v.mp4")});
    settle();
    EXPECT_EQ(bar->button(QStringLiteral("batch"))->toolTip(), QStringLiteral("批量处理选中的图片"));
    EXPECT_EQ(bar->button(QStringLiteral("videoCompress"))->toolTip(), QStringLiteral("批量压缩选中的视频"));
    EXPECT_EQ(bar->button(QStringLiteral("open"))->toolTip(), QStringLiteral("打开"));
}
