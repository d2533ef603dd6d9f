#include "Views/MainWindow/Aurora/AuroraTestSupport.h"

#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Header/SearchFieldView.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>

using namespace TestSupport;

// The card's three contents and the details' parts for the kinds of files
// a folder holds.
TEST_F(AuroraFixture, InfoCardShowsWhatIsFocused)
{
    const QString longName =
        QStringLiteral("在大理洱海边骑行时拍下的日落与晚霞以及远处苍山上的积雪和湖面倒影全景照片第一张.jpg");
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("noext"),
                                                            QStringLiteral("v.mp4"), longName,
                                                            QStringLiteral("x.averyveryverylongextension"),
                                                            QStringLiteral("sub/y.jpg")});
    MainWindow* window = startAurora();
    AuroraInfoCard* card = aurora(window)->infoCard();
    ASSERT_TRUE(card);
    open(folder, 5);
    AppState& state = *app->state();
    auto path = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
    EXPECT_EQ(card->placeholderText(), QStringLiteral("未选择文件"));

    struct Case {
        QString focus;
        QSet<QString> files;
        QSet<QString> folders;
        QString placeholder; // empty: details
        QString firstTag;
        qsizetype tags;
        bool location;
    };
    const Case cases[] = {
        {QStringLiteral("a.jpg"), {path(QStringLiteral("a.jpg")), path(QStringLiteral("v.mp4"))}, {},
         QStringLiteral("已选 2 项"), {}, 0, false},
        {QStringLiteral("a.jpg"), {path(QStringLiteral("a.jpg"))}, {path(QStringLiteral("sub"))}, {},
         QStringLiteral("JPG"), 2, true},
        {QStringLiteral("noext"), {path(QStringLiteral("noext"))}, {}, {}, QStringLiteral("文件"), 2, false},
        {QStringLiteral("v.mp4"), {path(QStringLiteral("v.mp4"))}, {}, {}, QStringLiteral("MP4"), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus.toStdString());
        state.setSelection(c.files);
        state.setSelectedFolders(c.folders);
        state.setFocusedID(path(c.focus));
        settle();
        EXPECT_EQ(card->placeholderText(), c.placeholder);
        if (!c.placeholder.isEmpty())
            continue;
        const QStringList tags = card->tags();
        ASSERT_EQ(tags.size(), c.tags);
        EXPECT_EQ(tags.first(), c.firstTag);
        EXPECT_EQ(bool(card->locationSection()), c.location);
        const auto rows = card->rows();
        EXPECT_EQ(rows.first().first, QStringLiteral("修改时间"));
        EXPECT_EQ(rows.last(), qMakePair(QStringLiteral("路径"), path(c.focus)));
    }

    // A long Chinese name: two lines, the middle elided, the extension kept.
    state.setSelection({path(longName)});
    state.setFocusedID(path(longName));
    settle();
    const QStringList lines = card->nameLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.join(QString()).contains(QChar(0x2026)));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(".jpg")));

    // At 170 the tags that do not fit side by side make a column.
    EXPECT_EQ(card->width(), 170);
    state.setSelection({path(QStringLiteral("x.averyveryverylongextension"))});
    state.setFocusedID(path(QStringLiteral("x.averyveryverylongextension")));
    settle();
    EXPECT_TRUE(card->tagsStacked());
    state.setSelection({path(QStringLiteral("noext"))});
    state.setFocusedID(path(QStringLiteral("noext")));
    settle();
    EXPECT_FALSE(card->tagsStacked());

    // The focused file removed from outside: after the rescan nothing is focused.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("noext"))));
    state.reload();
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.images().size() == 4; }));
    settle();
    EXPECT_EQ(card->placeholderText(), QStringLiteral("未选择文件"));
}

// The header: history buttons dimmed without history, the sort chips, the
// view-mode well, "更多" and the title and statistics line.
TEST_F(AuroraFixture, HeaderControlsActOnTheState)
{
    MainWindow* window = startAurora();
    AuroraContentHeader* header = aurora(window)->header();
    ASSERT_TRUE(header);
    AppState& state = *app->state();
    EXPECT_EQ(header->titleText(), QStringLiteral("Lumvex"));
    EXPECT_EQ(header->statsText(), QStringLiteral("共 0 项"));
    EXPECT_FALSE(header->navigationButton(0)->isEnabled());
    EXPECT_FALSE(header->navigationButton(1)->isEnabled());
    EXPECT_DOUBLE_EQ(header->navigationButton(0)->look().opacity, 0.4);
    EXPECT_TRUE(header->navigationButton(2)->isEnabled());
    EXPECT_TRUE(header->navigationButton(3)->isEnabled());

    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.mov"),
                                                               QStringLiteral("sub/c.jpg")});
    open(folder, 2);
    EXPECT_EQ(header->titleText(), QStringLiteral("Trip"));
    EXPECT_TRUE(header->statsText().startsWith(QStringLiteral("1 个文件夹 · 1 张照片 · 1 个视频 · 共 ")));

    // Sort chips: the active one flips the direction, another takes the key and keeps it.
    const QList<QAbstractButton*> chips = header->sortChips();
    ASSERT_EQ(chips.size(), 5);
    state.setSortKey(AppState::SortKey::Filename);
    state.setSortAscending(true);
    settle();
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("升序"));
    QTest::mouseClick(chips[0], Qt::LeftButton, {}, chips[0]->rect().center());
    settle();
    EXPECT_FALSE(state.sortAscending());
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("降序"));
    QTest::mouseClick(chips[3], Qt::LeftButton, {}, chips[3]->rect().center());
    settle();
    EXPECT_EQ(state.sortKey(), AppState::SortKey::FileSize);
    EXPECT_FALSE(state.sortAscending());
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("文件名"));

    // The view-mode well, and "更多" with the icon steps only in the grid.
    QTest::mouseClick(header->modeSegments()[1], Qt::LeftButton, {}, QPoint(13, 11));
    EXPECT_EQ(state.viewMode(), AppState::ViewMode::List);
    auto titles = [&] {
        std::unique_ptr<QMenu> menu(header->makeMoreMenu(nullptr));
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_FALSE(titles().contains(QStringLiteral("图标放大")));
    QTest::mouseClick(header->modeSegments()[0], Qt::LeftButton, {}, QPoint(13, 11));
    settle();
    const QStringList grid = titles();
    ASSERT_GE(grid.size(), 3) << grid.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(grid.mid(grid.size() - 3), (QStringList{QStringLiteral("-"), QStringLiteral("图标放大"), QStringLiteral("图标缩小")}));
    EXPECT_EQ(grid.first(), QStringLiteral("打开文件夹…"));
    // A reader's toggle (also voice control's and a switch's) chooses a
    // mode as a click does; the chosen segment toggled again keeps it.
    for (const int i : {1, 1, 0}) {
        QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(header->modeSegments().at(i));
        ASSERT_TRUE(segment && segment->actionInterface());
        ASSERT_TRUE(segment->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        segment->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        settle();
        EXPECT_EQ(state.viewMode(), i == 1 ? AppState::ViewMode::List : AppState::ViewMode::Grid);
        EXPECT_TRUE(header->modeSegments().at(i)->isChecked());
    }
}

// As the header narrows the address bar gives up its width first (to 60),
// then the search field (180 → 100).
TEST_F(AuroraFixture, AddressBarNarrowsBeforeTheSearchField)
{
    MainWindow* window = startAurora();
    AuroraContentHeader* header = aurora(window)->header();
    ASSERT_TRUE(header);
    // 16 + 4×26 + 3×2 + 6 before the address bar; 6 + 82 + 6 + 28 + 6 + 26 + 6 + 26 + 16 after the search field.
    const int fixed = 16 + 110 + 6 + 6 + 6 + 82 + 6 + 28 + 6 + 26 + 6 + 26 + 16;
    struct Case {
        int width;
        int address;
        int search;
    };
    const Case cases[] = {
        {fixed + 400, 400 - 180, 180},
        {fixed + 60 + 180, 60, 180},
        {fixed + 60 + 140, 60, 140},
        {fixed + 60 + 100, 60, 100},
        {fixed + 100, 60, 100}, // below both minimums nothing shrinks further
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        header->resize(c.width, header->height());
        EXPECT_EQ(header->addressBar()->width(), c.address);
        EXPECT_EQ(header->searchField()->width(), c.search);
    }
}

// A capsule takes clicks on its face and ends, not in the corners its
// rounded ends leave; narrower than tall, it is rounded by half its width.
TEST(AuroraSurfaces, CapsuleTakesClicksInsideItsOutlineOnly)
{
    struct Case {
        QSize size;
        QPoint pos;
        bool inside;
    };
    const Case cases[] = {
        {{100, 28}, {50, 14}, true},  // middle
        {{100, 28}, {50, 0}, true},   // top edge of the straight part
        {{100, 28}, {0, 14}, true},   // tip of the left end
        {{100, 28}, {99, 14}, true},  // tip of the right end
        {{100, 28}, {0, 0}, false},   // corners
        {{100, 28}, {99, 27}, false},
        {{100, 28}, {3, 3}, false},
        {{20, 28}, {10, 14}, true},   // narrower than tall
        {{20, 28}, {10, 0}, true},
        {{20, 28}, {0, 14}, true},
        {{20, 28}, {0, 0}, false},
        {{20, 28}, {19, 27}, false},
    };
    for (const Case& c : cases) {
        QWidget w;
        w.resize(c.size);
        EXPECT_EQ(capsuleContains(&w, c.pos), c.inside) << c.size.width() << "x" << c.size.height() << " at "
                                                        << c.pos.x() << "," << c.pos.y();
    }
}
