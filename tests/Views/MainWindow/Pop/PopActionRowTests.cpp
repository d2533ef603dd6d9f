#include "Views/MainWindow/Pop/PopTestSupport.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace TestSupport;

namespace {

QStringList enabledPills(PopActionRow* row)
{
    QStringList out;
    for (const char* id : {"open", "copy", "cut", "rename", "trash", "batch"}) {
        if (row->pill(QString::fromLatin1(id))->isEnabled())
            out << QString::fromLatin1(id);
    }
    return out;
}

QStringList titles(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& e : entries)
        out << (e.isSeparator() ? QStringLiteral("-") : e.title);
    return out;
}

} // namespace

// What the pills allow by selection; the count counts files and folders.
TEST_F(PopFixture, PillsFollowTheSelection)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                            QStringLiteral("one/x.jpg"), QStringLiteral("two/y.jpg")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    state.setSelection({});
    state.setFocusedID(std::nullopt);
    PopActionRow* row = shell->header()->actionRow();
    row->refreshNow();

    struct Case {
        const char* name;
        QSet<QString> files;
        QSet<QString> folders;
        QString count;
        QStringList enabled;
    } cases[] = {
        {"nothing", {}, {}, QString(), {QStringLiteral("batch")}},
        {"two folders", {}, {folder + QStringLiteral("/one"), folder + QStringLiteral("/two")},
         QStringLiteral("已选 2 项"), {QStringLiteral("copy"), QStringLiteral("cut"), QStringLiteral("batch")}},
        {"one file", {folder + QStringLiteral("/a.jpg")}, {}, QStringLiteral("已选 1 项"),
         {QStringLiteral("copy"), QStringLiteral("cut"), QStringLiteral("rename"), QStringLiteral("trash"),
          QStringLiteral("batch")}},
        {"two files", {folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/b.jpg")}, {},
         QStringLiteral("已选 2 项"),
         {QStringLiteral("copy"), QStringLiteral("cut"), QStringLiteral("trash"), QStringLiteral("batch")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.setSelectedFolders(c.folders);
        state.setSelection(c.files);
        state.setFocusedID(std::nullopt);
        row->refreshNow();
        EXPECT_EQ(row->countLabel()->isVisible(), !c.count.isEmpty());
        if (!c.count.isEmpty())
            EXPECT_EQ(row->countLabel()->text(), c.count);
        EXPECT_EQ(enabledPills(row), c.enabled);
    }
    state.setSelection({});
    state.setSelectedFolders({});
    row->refreshNow();
    EXPECT_EQ(row->pill(QStringLiteral("batch"))->toolTip(), QStringLiteral("批量处理当前文件夹的全部图片"));
    EXPECT_TRUE(row->pill(QStringLiteral("batch"))->isPrimary());
}

// The focus may lie on another file than the one selected: the selected one is renamed.
TEST_F(PopFixture, RenameTakesTheSelectedFileNotTheFocus)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    state.setSelection({folder + QStringLiteral("/a.jpg")});
    state.setFocusedID(folder + QStringLiteral("/b.jpg"));
    PopActionRow* row = shell->header()->actionRow();
    row->refreshNow();
    prompts.textAnswers = {QStringLiteral("renamed.jpg")};
    PopPillButton* rename = row->pill(QStringLiteral("rename"));
    ASSERT_TRUE(rename->isEnabled());
    QTest::mouseClick(rename, Qt::LeftButton, {}, QPoint(rename->width() / 2, 13));
    ASSERT_TRUE(waitUntil([&] { return entryExists(folder + QStringLiteral("/renamed.jpg")); }));
    EXPECT_FALSE(entryExists(folder + QStringLiteral("/a.jpg")));
    EXPECT_TRUE(entryExists(folder + QStringLiteral("/b.jpg")));
}

// Titles while the titled group fits, symbols below that, titles again
// when it fits again; a long message is elided in the middle and the pills
// keep their size.
TEST_F(PopFixture, NarrowingTurnsPillsIntoSymbolsAndTheMessageGivesWay)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 1);
    AppState& state = *app->state();
    PopActionRow* row = shell->header()->actionRow();
    row->refreshNow();
    const int titled = row->titledWidth();
    struct Case {
        int width;
        bool titles;
    } cases[] = {{titled + 200, true}, {titled, true}, {titled - 1, false}, {120, false}, {titled, true}};
    for (const Case& c : cases) {
        row->resize(c.width, row->height());
        EXPECT_EQ(row->showsTitles(), c.titles) << c.width;
        for (PopPillButton* pill : row->pills())
            EXPECT_EQ(pill->showsTitle(), c.titles);
        // The choice never depends on what is shown now.
        EXPECT_EQ(row->titledWidth(), titled);
    }

    row->resize(titled + 140, row->height());
    QList<QRect> before;
    for (PopPillButton* pill : row->pills())
        before << pill->geometry();
    const QString message = QStringLiteral("开头") + QString(200, QChar(u'长')) + QStringLiteral("结尾");
    state.showStatus(message);
    row->refreshNow();
    EXPECT_EQ(row->statusText(), message);
    const QString shown = row->shownStatus();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("开头")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("结尾")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(row->statusRect().right(), row->width() - 1);
    EXPECT_TRUE(row->showsTitles());
    QList<QRect> after;
    for (PopPillButton* pill : row->pills())
        after << pill->geometry();
    EXPECT_EQ(after, before);
    ASSERT_TRUE(waitUntil([&] { return row->statusOpacity() == 1; }));
}

// "更多": paste, new folder, the video entry; in the grid the icon sizes,
// which step by 30 between 90 and 240.
TEST_F(PopFixture, MoreMenuEntriesAndIconSizes)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg")});
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 1);
    AppState& state = *app->state();
    PopActionRow* row = shell->header()->actionRow();
    EXPECT_EQ(row->moreButton()->toolTip(), QStringLiteral("更多"));

    state.setViewMode(AppState::ViewMode::Grid);
    EXPECT_EQ(titles(row->moreEntries()),
              (QStringList{QStringLiteral("粘贴"), QStringLiteral("新建文件夹…"), QStringLiteral("-"),
                           QStringLiteral("批量压缩当前文件夹的全部视频"), QStringLiteral("-"), QStringLiteral("图标放大"),
                           QStringLiteral("图标缩小")}));
    state.setViewMode(AppState::ViewMode::List);
    EXPECT_EQ(titles(row->moreEntries()),
              (QStringList{QStringLiteral("粘贴"), QStringLiteral("新建文件夹…"), QStringLiteral("-"),
                           QStringLiteral("批量压缩当前文件夹的全部视频")}));
    state.setViewMode(AppState::ViewMode::Grid);

    auto step = [&](const char* title) {
        std::unique_ptr<QMenu> menu(row->makeMoreMenu(nullptr));
        for (QAction* a : menu->actions()) {
            if (a->text() == QString::fromUtf8(title))
                a->trigger();
        }
    };
    struct Case {
        double from;
        const char* entry;
        double to;
    } cases[] = {{100, "图标缩小", 90}, {90, "图标缩小", 90}, {240, "图标放大", 240}, {150, "图标放大", 180}};
    for (const Case& c : cases) {
        state.setThumbnailItemWidth(c.from);
        step(c.entry);
        EXPECT_EQ(state.thumbnailItemWidth(), c.to) << c.from << " " << c.entry;
    }
}

// How the pills, the round buttons and the sticker press and fade.
TEST(PopControls, PressHoverAndDisable)
{
    QWidget host;
    host.resize(400, 100);
    auto* primary = new PopPillButton(QStringLiteral("批处理"), QStringLiteral("wand.and.stars"), true, &host);
    auto* plain = new PopPillButton(QStringLiteral("打开"), QStringLiteral("arrow.up.forward.square"), false, &host);
    auto* round = new PopRoundButton(QStringLiteral("sidebar.trailing"), 30, false, &host);
    auto* sticker = new PopStickerButton(QStringLiteral("返回"), QStringLiteral("chevron.left"), &host);
    for (QWidget* w : {static_cast<QWidget*>(primary), static_cast<QWidget*>(plain), static_cast<QWidget*>(sticker)})
        w->resize(w->sizeHint());
    round->resize(30, 30);
    host.show();

    struct Case {
        const char* name;
        PopPillButton* pill;
        bool enabled;
        bool down;
        bool shadow;
        qreal offset;
        qreal opacity;
    } cases[] = {
        {"primary", primary, true, false, true, 0, 1},
        {"primary pressed drops onto its shadow", primary, true, true, true, 2, 1},
        {"primary disabled: no shadow, no movement", primary, false, true, false, 0, 0.4},
        {"plain pressed fades", plain, true, true, false, 0, 0.7},
        {"plain disabled", plain, false, false, false, 0, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pill->setEnabled(c.enabled);
        c.pill->setDown(c.down);
        EXPECT_EQ(c.pill->drawsShadow(), c.shadow);
        EXPECT_EQ(c.pill->pillRect().topLeft(), QPointF(c.offset, c.offset));
        EXPECT_DOUBLE_EQ(c.pill->opacity(), c.opacity);
        EXPECT_EQ(c.pill->pillRect().height(), 26);
        c.pill->setDown(false);
        c.pill->setEnabled(true);
    }
    // Symbols alone: narrower, same height.
    const QSize titledSize = plain->sizeHint();
    plain->setShowsTitle(false);
    EXPECT_LT(plain->sizeHint().width(), titledSize.width());
    EXPECT_EQ(plain->sizeHint().height(), titledSize.height());

    round->setDown(true);
    EXPECT_TRUE(round->isHighlighted());
    round->setEnabled(false);
    EXPECT_FALSE(round->isHighlighted());

    sticker->setEnabled(false);
    sticker->setDown(true);
    EXPECT_EQ(sticker->capsuleRect().topLeft(), QPointF(2, 2));
    sticker->setDown(false);
    EXPECT_EQ(sticker->capsuleRect().topLeft(), QPointF(0, 0));
}

// The star shrinks a long count to 60 % before eliding it, always 62 × 62.
TEST(PopControls, StarShrinksThenElides)
{
    PopStarSticker star;
    QFont full = star.font();
    full.setPixelSize(11);
    full.setWeight(QFont::Black);
    const qreal room = 62 - 2 * 10;
    // A count that is too wide at 11 px but fits at 60 %, whatever the font.
    QString medium = QStringLiteral("共 1 项");
    for (int digits = 1; digits < 20 && QFontMetricsF(full).horizontalAdvance(medium) <= room * 1.1; ++digits)
        medium = QStringLiteral("共 %1 项").arg(QString(digits, QChar(u'8')));
    ASSERT_GT(QFontMetricsF(full).horizontalAdvance(medium), room);
    ASSERT_LT(QFontMetricsF(full).horizontalAdvance(medium) * 0.6, room);
    struct Case {
        QString text;
        bool shrinks;
        bool elides;
    } cases[] = {
        {QStringLiteral("共 9 项"), false, false},
        {medium, true, false},
        {QStringLiteral("共 1000000000000000 项"), true, true},
        // English is longer: two lines before eliding.
        {QStringLiteral("10000000 items"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        star.setText(c.text);
        EXPECT_EQ(star.size(), QSize(62, 62));
        EXPECT_EQ(star.textScale() < 1, c.shrinks);
        EXPECT_GE(star.textScale(), 0.6);
        // Whole, on one line or broken at a space, unless elided.
        EXPECT_EQ(QString(star.shownText()).replace(QLatin1Char('\n'), QLatin1Char(' ')) != c.text, c.elides);
        if (c.elides)
            EXPECT_DOUBLE_EQ(star.textScale(), 0.6);
    }
}

// At its own size the back sticker shows a short folder name whole: its
// width is the title's rounded up, not down.
TEST(PopControls, TheStickerShowsAShortTitleWhole)
{
    for (const QString& title : {QStringLiteral("work"), QStringLiteral("Wim"), QStringLiteral("photos"),
                                 QStringLiteral("iii"), QStringLiteral("2024"), QStringLiteral("照片"),
                                 QStringLiteral("Mw.jpg"), QStringLiteral("返回")}) {
        PopStickerButton sticker(title, QStringLiteral("chevron.left"));
        sticker.resize(sticker.sizeHint());
        EXPECT_EQ(sticker.shownTitle(), title);
    }
}
