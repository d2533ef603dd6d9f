/*
 * Checks the menus GridMenus builds for a secondary click in a grid of folders and files: which
 * entries appear, in which order, with which counts, which are greyed, and what the click writes
 * to the selection. Each test passes the rules of one fixed grid, the selection bindings, the
 * clicked index (no value for the background) and the inputs to contextMenu, then reads the
 * returned menu. Entries are reduced to title lists, so a whole menu is compared at once.
 * GoogleTest builds the fixture anew for each test, so no test depends on another.
 */
#include "App/Browser/GridMenus.h"

#include "App/Browser/GridTestSupport.h"

#include <gtest/gtest.h>

using namespace GridTestSupport;

namespace {

// Titles in order: "---" for a separator, "[albums]" for the album
// entries, "(off)" after a disabled entry.
QStringList titles(const GridMenus::Menu& menu)
{
    QStringList out;
    for (const GridMenus::Entry& e : menu.entries) {
        // There is no default case, so an entry of a kind added later would vanish from the list,
        // and the order checks would not notice it, until it gets a case here.
        switch (e.kind) {
        case GridMenus::Entry::Kind::Separator:
            out << QStringLiteral("---");
            break;
        case GridMenus::Entry::Kind::AlbumItems:
            out << QStringLiteral("[albums]");
            break;
        case GridMenus::Entry::Kind::Command:
            out << (e.enabled ? e.title : e.title + QStringLiteral("(off)"));
            break;
        }
    }
    return out;
}

// Indexes count folders first, so 1.jpg is 2, 4.png is 5 and the file named 9 is 10, eleven items
// in all. The files cover the kinds the menus tell apart: images, a RAW file, text, videos and a
// name without an extension.
class GridMenusTest : public ::testing::Test {
protected:
    // Folders A, B at 0, 1; files from index 2.
    GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")},
                           {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg"),
                            QStringLiteral("4.png"), QStringLiteral("5.cr2"), QStringLiteral("6.txt"),
                            QStringLiteral("7.mov"), QStringLiteral("8.mp4"), QStringLiteral("9")});
    // Filled by position: album entries wanted, a pin lookup that is true for folder A only, and
    // the full feature set. canPaste and canAddFolder keep their defaults, which leave paste and
    // new folder enabled in the tests that do not set them.
    GridMenus::Inputs inputs{true, [](const QString& f) { return f == folder(QStringLiteral("A")); },
                             MenuCommands::Features::all()};

    // Dereferences the optional without a check, so the name must be one of the fixture's files;
    // any other is undefined behaviour, not a failed expectation.
    int at(const QString& name) const { return *rules.indexOfFile(file(name)); }
    static QSet<QString> files(const QStringList& names)
    {
        QSet<QString> out;
        for (const QString& n : names)
            out << file(n);
        return out;
    }
};

} // namespace

// A click on an unselected file is about that file alone; a click on a selected one is about the
// whole selection. Counts appear from two targets on, and each entry counts its own kind: cut and
// copy take files and folders, trash files only, the batch entries images or videos.
TEST_F(GridMenusTest, FileMenuEntriesAndCountsFollowTheSelection)
{
    const QString a = folder(QStringLiteral("A"));
    const QStringList head{QStringLiteral("打开"), QStringLiteral("在文件管理器中显示"), QStringLiteral("---")};
    // The form for a single target. With several, the titles take counts and rename disappears, so
    // those cases spell out their entries.
    const QStringList plainEdit{QStringLiteral("剪切"), QStringLiteral("拷贝"), QStringLiteral("粘贴"),
                                QStringLiteral("重命名…")};
    const QStringList trashOne{QStringLiteral("[albums]"), QStringLiteral("---"), QStringLiteral("移到废纸篓")};

    struct Case {
        const char* name;
        GridBindings bindings;
        QString clicked;
        QStringList entries;
    };
    // Bindings are given as selected files, selected folders, focused file. In the third case
    // 1.jpg, 4.png and folder A make 3 to cut or copy, but only 2 to trash and 2 to batch; two
    // images, no more and no fewer, also bring the compare entry. In the last case two files are
    // selected but only one is an image, so the batch titles lose their count while the
    // single-file watermark stays away.
    const Case cases[] = {
        {"an unselected file while three others are selected",
         {files({QStringLiteral("2.jpg"), QStringLiteral("3.jpg"), QStringLiteral("4.png")}), {}, {}},
         QStringLiteral("1.jpg"),
         head + plainEdit + QStringList{QStringLiteral("标注…"), QStringLiteral("---"), QStringLiteral("转换 / 调整大小…"),
                                        QStringLiteral("添加水印…"), QStringLiteral("批量添加水印…")} + trashOne},
        {"one of three selected files",
         {files({QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")}), {}, file(QStringLiteral("1.jpg"))},
         QStringLiteral("2.jpg"),
         head + QStringList{QStringLiteral("剪切（3 项）"), QStringLiteral("拷贝（3 项）"), QStringLiteral("粘贴"),
                            QStringLiteral("---"), QStringLiteral("批量处理（3 张）…"), QStringLiteral("批量添加水印（3 张）…"),
                            QStringLiteral("[albums]"), QStringLiteral("---"), QStringLiteral("移到废纸篓（3 项）")}},
        {"two images and a folder: cut and copy count 3, trash 2, compare offered",
         {files({QStringLiteral("1.jpg"), QStringLiteral("4.png")}), {a}, {}},
         QStringLiteral("4.png"),
         head + QStringList{QStringLiteral("剪切（3 项）"), QStringLiteral("拷贝（3 项）"), QStringLiteral("粘贴"),
                            QStringLiteral("---"), QStringLiteral("批量处理（2 张）…"), QStringLiteral("批量添加水印（2 张）…"),
                            QStringLiteral("对比所选两张图片"), QStringLiteral("[albums]"), QStringLiteral("---"),
                            QStringLiteral("移到废纸篓（2 项）")}},
        {"two videos: compression, no batch, no compare",
         {files({QStringLiteral("7.mov"), QStringLiteral("8.mp4")}), {}, {}},
         QStringLiteral("8.mp4"),
         head + QStringList{QStringLiteral("剪切（2 项）"), QStringLiteral("拷贝（2 项）"), QStringLiteral("粘贴"),
                            QStringLiteral("---"), QStringLiteral("批量压缩视频（2）…"), QStringLiteral("[albums]"),
                            QStringLiteral("---"), QStringLiteral("移到废纸篓（2 项）")}},
        {"a single PNG", {}, QStringLiteral("4.png"),
         head + plainEdit + QStringList{QStringLiteral("标注…"), QStringLiteral("---"), QStringLiteral("转换 / 调整大小…"),
                                        QStringLiteral("添加水印…"), QStringLiteral("批量添加水印…")} + trashOne},
        {"a single RAW file: markup and watermark shown but off", {}, QStringLiteral("5.cr2"),
         head + plainEdit + QStringList{QStringLiteral("标注…(off)"), QStringLiteral("---"), QStringLiteral("转换 / 调整大小…"),
                                        QStringLiteral("添加水印…(off)"), QStringLiteral("批量添加水印…")} + trashOne},
        {"a single text file", {}, QStringLiteral("6.txt"), head + plainEdit + trashOne},
        {"a file without extension", {}, QStringLiteral("9"), head + plainEdit + trashOne},
        {"one video", {}, QStringLiteral("7.mov"),
         head + plainEdit + QStringList{QStringLiteral("---"), QStringLiteral("压缩视频…")} + trashOne},
        {"one image among other files: single batch title, no single watermark",
         {files({QStringLiteral("1.jpg"), QStringLiteral("6.txt")}), {}, {}},
         QStringLiteral("6.txt"),
         head + QStringList{QStringLiteral("剪切（2 项）"), QStringLiteral("拷贝（2 项）"), QStringLiteral("粘贴"),
                            QStringLiteral("---"), QStringLiteral("转换 / 调整大小…"), QStringLiteral("批量添加水印…"),
                            QStringLiteral("[albums]"), QStringLiteral("---"), QStringLiteral("移到废纸篓（2 项）")}},
    };
    for (const Case& c : cases) {
        const std::optional<GridMenus::Menu> menu = GridMenus::contextMenu(rules, c.bindings, at(c.clicked), inputs);
        // A fatal check, since the lines after it dereference the menu; the EXPECT lines let the
        // remaining cases run.
        ASSERT_TRUE(menu) << c.name;
        EXPECT_EQ(menu->kind, GridMenus::Menu::Kind::File) << c.name;
        EXPECT_EQ(titles(*menu), c.entries) << c.name;
        EXPECT_FALSE(menu->menuFolder) << c.name;
    }
}

// An entry whose pane or window is missing is shown disabled; opening a file
// the viewer does not show needs none.
TEST_F(GridMenusTest, EntriesWaitForTheirPanes)
{
    struct Case {
        const char* name;
        QStringList selected;
        QString clicked;
        MenuCommands::Features features;
        QStringList off;
    };
    MenuCommands::Features viewerOnly;
    viewerOnly.viewer = viewerOnly.markup = true;
    // The image commands that need a pane. Cut, copy, paste, rename and trash are not among them,
    // so they must stay enabled with no features at all.
    const QStringList imageEntries{QStringLiteral("打开"), QStringLiteral("标注…"), QStringLiteral("转换 / 调整大小…"),
                                   QStringLiteral("添加水印…"), QStringLiteral("批量添加水印…")};
    const Case cases[] = {
        {"an image without any window", {QStringLiteral("1.jpg")}, QStringLiteral("1.jpg"), {}, imageEntries},
        {"an image with the viewer alone", {QStringLiteral("1.jpg")}, QStringLiteral("1.jpg"), viewerOnly,
         {QStringLiteral("转换 / 调整大小…"), QStringLiteral("添加水印…"), QStringLiteral("批量添加水印…")}},
        {"two images without compare", {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}, QStringLiteral("1.jpg"), viewerOnly,
         {QStringLiteral("批量处理（2 张）…"), QStringLiteral("批量添加水印（2 张）…"), QStringLiteral("对比所选两张图片")}},
        {"a video without the sheet", {QStringLiteral("7.mov")}, QStringLiteral("7.mov"), {},
         {QStringLiteral("打开"), QStringLiteral("压缩视频…")}},
        {"a text file opens anyway", {QStringLiteral("6.txt")}, QStringLiteral("6.txt"), {}, {}},
        {"everything built", {QStringLiteral("1.jpg")}, QStringLiteral("1.jpg"), MenuCommands::Features::all(), {}},
    };
    for (const Case& c : cases) {
        GridMenus::Inputs in = inputs;
        in.features = c.features;
        const auto menu = GridMenus::contextMenu(rules, {files(c.selected), {}, {}}, at(c.clicked), in);
        ASSERT_TRUE(menu) << c.name;
        QStringList off;
        for (const GridMenus::Entry& e : menu->entries)
            if (e.kind == GridMenus::Entry::Kind::Command && !e.enabled)
                off << e.title;
        // Joined to one std::string because GoogleTest itself has no printer for QString; a
        // failure then shows readable titles.
        EXPECT_EQ(off.join(QLatin1Char('|')).toStdString(), c.off.join(QLatin1Char('|')).toStdString()) << c.name;
    }
}

// The change is returned in `write`, where a field without a value leaves its binding alone.
TEST_F(GridMenusTest, SecondaryClickMakesTheClickedFilePartOfTheSelection)
{
    const QString one = file(QStringLiteral("1.jpg"));
    const QString two = file(QStringLiteral("2.jpg"));
    const QString a = folder(QStringLiteral("A"));

    // Unselected: it alone, focused; the folders go.
    GridMenus::Menu menu = *GridMenus::contextMenu(rules, {{two}, {a}, two}, at(QStringLiteral("1.jpg")), inputs);
    EXPECT_EQ(menu.write, SelectionWrite::focus(one));

    // Selected: only the focus moves; selection and folders stay.
    menu = *GridMenus::contextMenu(rules, {{one, two}, {a}, two}, at(QStringLiteral("1.jpg")), inputs);
    // The focus is an optional inside an optional: the outer one says that it is written, the
    // inner one holds the path, so writing "no focus" differs from writing nothing. Here it moves
    // from 2.jpg to 1.jpg.
    EXPECT_EQ(menu.write, (SelectionWrite{std::nullopt, std::nullopt, std::optional<QString>(one)}));
    menu = *GridMenus::contextMenu(rules, {{one, two}, {}, one}, at(QStringLiteral("1.jpg")), inputs);
    EXPECT_TRUE(menu.write.isEmpty());

    // Without the album input there is no album place.
    menu = *GridMenus::contextMenu(rules, {}, at(QStringLiteral("1.jpg")), {false, {}});
    EXPECT_FALSE(titles(menu).contains(QStringLiteral("[albums]")));
}

TEST_F(GridMenusTest, FolderMenuPinTitleAndCounts)
{
    const QString a = folder(QStringLiteral("A"));
    const QString b = folder(QStringLiteral("B"));
    const QString one = file(QStringLiteral("1.jpg"));

    // A is pinned.
    GridMenus::Menu menu = *GridMenus::contextMenu(rules, {{one}, {}, one}, 0, inputs);
    EXPECT_EQ(menu.kind, GridMenus::Menu::Kind::Folder);
    EXPECT_EQ(menu.menuFolder, a);
    EXPECT_EQ(menu.write, SelectionWrite::folderOnly(a));
    // The title says unpin because the fixture's lookup is true for A. A single folder gets no
    // counts, and its menu has no paste, rename or trash.
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("打开"), QStringLiteral("在文件管理器中显示"), QStringLiteral("---"),
                                         QStringLiteral("剪切"), QStringLiteral("拷贝"), QStringLiteral("---"),
                                         QStringLiteral("从快速访问取消固定")}));

    // Two folders and a file selected, B clicked: counted titles, selection kept.
    menu = *GridMenus::contextMenu(rules, {{one}, {a, b}, one}, 1, inputs);
    EXPECT_TRUE(menu.write.isEmpty());
    EXPECT_EQ(menu.menuFolder, b);
    // The 3 is A, B and 1.jpg. Reveal is counted here, unlike in the file menu; open and pin stay
    // uncounted.
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("打开"), QStringLiteral("在文件管理器中显示（3 项）"),
                                         QStringLiteral("---"), QStringLiteral("剪切（3 项）"), QStringLiteral("拷贝（3 项）"),
                                         QStringLiteral("---"), QStringLiteral("固定到快速访问")}));
    EXPECT_EQ(menu.entries.front().command, GridMenus::Command::OpenFolder);
    EXPECT_EQ(menu.entries.back().command, GridMenus::Command::TogglePin);

    // No pin lookup: taken as unpinned.
    menu = *GridMenus::contextMenu(rules, {}, 0, {true, {}});
    // The fixture's lookup would call A pinned; with an empty one the same folder gets the pin
    // title, so the lookup must be tested before it is called.
    EXPECT_EQ(menu.entries.back().title, QStringLiteral("固定到快速访问"));
}

// No index means the background, which still has a menu; an index outside the list means no menu
// at all.
TEST_F(GridMenusTest, BackgroundMenuLeavesTheSelectionAndBeyondTheListThereIsNone)
{
    const GridBindings selected{{file(QStringLiteral("1.jpg"))}, {folder(QStringLiteral("A"))}, file(QStringLiteral("1.jpg"))};
    const GridMenus::Menu menu = *GridMenus::contextMenu(rules, selected, std::nullopt, inputs);
    EXPECT_EQ(menu.kind, GridMenus::Menu::Kind::Background);
    EXPECT_TRUE(menu.write.isEmpty());
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("粘贴"), QStringLiteral("---"), QStringLiteral("新建文件夹…")}));

    // count() is 2 folders and 9 files, 11, the first index past the end.
    EXPECT_FALSE(GridMenus::contextMenu(rules, selected, rules.count(), inputs));
    EXPECT_FALSE(GridMenus::contextMenu(rules, selected, -1, inputs));
}

// singleTarget returns a pointer to the record, or null. The focus stands in when nothing is
// selected; a selected file that is not listed gives null, and a selected folder keeps the focus
// from standing in.
TEST_F(GridMenusTest, SingleTargetIsTheShownFileOfTheCurrentSelection)
{
    EXPECT_EQ(GridMenus::singleTarget(rules, {{}, {}, file(QStringLiteral("4.png"))})->filename, QStringLiteral("4.png"));
    EXPECT_EQ(GridMenus::singleTarget(rules, {{file(QStringLiteral("gone.jpg"))}, {}, {}}), nullptr);
    EXPECT_EQ(GridMenus::singleTarget(rules, {{}, {folder(QStringLiteral("A"))}, file(QStringLiteral("4.png"))}), nullptr);
}

// Where paste and new folder cannot act (an album, a copy running) they are
// greyed, in the file menu and on the background alike; nothing else is.
TEST_F(GridMenusTest, PasteAndNewFolderAreGreyedWhereTheyCannotAct)
{
    // The expected texts are narrow literals compared with toStdString, which returns UTF-8, so
    // the literals must be compiled as UTF-8 too.
    const struct {
        const char* name;
        bool canPaste;
        bool canAddFolder;
        const char* fileOff;
        const char* backgroundOff;
    } cases[] = {
        {"a folder", true, true, "", ""},
        {"an album", false, false, "粘贴", "粘贴|新建文件夹…"},
        {"a copy running", false, true, "粘贴", "粘贴"},
    };
    const auto off = [](const GridMenus::Menu& menu) {
        QStringList out;
        for (const GridMenus::Entry& e : menu.entries)
            if (e.kind == GridMenus::Entry::Kind::Command && !e.enabled)
                out << e.title;
        return out.join(QLatin1Char('|')).toStdString();
    };
    for (const auto& c : cases) {
        GridMenus::Inputs in = inputs;
        in.features = MenuCommands::Features::all();
        in.canPaste = c.canPaste;
        in.canAddFolder = c.canAddFolder;
        const auto onFile = GridMenus::contextMenu(rules, {files({QStringLiteral("1.jpg")}), {}, {}},
                                                   at(QStringLiteral("1.jpg")), in);
        ASSERT_TRUE(onFile) << c.name;
        // The file menu has no new-folder entry, so an album greys only paste here and both on the
        // background.
        EXPECT_EQ(off(*onFile), c.fileOff) << c.name;
        const auto onBackground = GridMenus::contextMenu(rules, {}, std::nullopt, in);
        ASSERT_TRUE(onBackground) << c.name;
        EXPECT_EQ(off(*onBackground), c.backgroundOff) << c.name;
    }
}
