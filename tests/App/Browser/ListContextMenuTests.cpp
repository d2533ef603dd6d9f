/*
 * Builds context menus from a set of clicked paths over a fixed list of two folders and five
 * files, then checks which entries appear, what they act on and which are disabled. The fixture's
 * menu() fills the inputs and calls entries(); titles() flattens the result for whole-menu
 * comparison, while find() picks out one entry by its command. Titles are compared literally,
 * counts included, so a changed wording or a moved separator fails the tests.
 */
#include "App/Browser/ListContextMenu.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ListContextMenu;

namespace {

ImageRecord file(const QString& name)
{
    return TestSupport::recordAt(QStringLiteral("/f/") + name);
}

// Flattens a menu to one string per entry. The separator test comes first, so a separator's
// command is not looked at, and the albums entry gets a fixed marker in place of its title.
QStringList titles(const QList<Entry>& entries)
{
    QStringList out;
    for (const Entry& e : entries)
        out << (e.separator ? QStringLiteral("-") : e.command == Command::Albums ? QStringLiteral("[albums]") : e.title);
    return out;
}

// Returns the first entry with the command, or null if the menu has none. The pointer leads into
// the caller's list, so that list must stay alive and unchanged while it is used; the tests
// therefore keep the menu in a local variable.
const Entry* find(const QList<Entry>& entries, Command command)
{
    for (const Entry& e : entries) {
        if (!e.separator && e.command == command)
            return &e;
    }
    return nullptr;
}

// The titles are not Latin-1, so the literal has to be read as UTF-8.
QStringList split(const char* titles)
{
    return QString::fromUtf8(titles).split(QLatin1Char('|'));
}

} // namespace

class ListContextMenuTest : public ::testing::Test {
protected:
    const QStringList folders{QStringLiteral("/f/Trip"), QStringLiteral("/f/Pinned")};
    // b.jpg stands before a.jpg on purpose: it tells display order apart from name order when a
    // test asks which file opens first.
    const QList<ImageRecord> images{file(QStringLiteral("b.jpg")), file(QStringLiteral("a.jpg")),
                                    file(QStringLiteral("c.gif")), file(QStringLiteral("v.mp4")),
                                    file(QStringLiteral("notes.txt"))};

    QList<Entry> menu(const QSet<QString>& clicked, bool albums = true,
                      MenuCommands::Features features = MenuCommands::Features::all()) const
    {
        // A folder counts as pinned when its path ends in "Pinned", which holds for the second of
        // the two folders only.
        return entries({clicked, folders, images, [](const QString& f) { return f.endsWith(QLatin1String("Pinned")); },
                        albums, features});
    }
};

TEST_F(ListContextMenuTest, EntriesForEachKindOfClick)
{
    // Each case spells out the full menu, with "-" for a separator. Counts appear from two items
    // up and cover only what the entry takes: for a folder and a file, cut and copy say 2, while
    // trash takes just the file and shows no count.
    struct Case {
        const char* name;
        QSet<QString> clicked;
        // When false, the albums entry disappears together with its separator.
        bool albums;
        const char* expected;
    } cases[] = {
        {"one folder", {QStringLiteral("/f/Trip")}, true,
         "打开|在文件管理器中显示|-|剪切|拷贝|粘贴|-|固定到快速访问"},
        {"one pinned folder", {QStringLiteral("/f/Pinned")}, true,
         "打开|在文件管理器中显示|-|剪切|拷贝|粘贴|-|从快速访问取消固定"},
        {"a folder and a file", {QStringLiteral("/f/Trip"), QStringLiteral("/f/notes.txt")}, true,
         "打开|在文件管理器中显示|-|剪切（2 项）|拷贝（2 项）|粘贴|-|[albums]|-|移到废纸篓"},
        {"one JPEG", {QStringLiteral("/f/a.jpg")}, true,
         "打开|在文件管理器中显示|-|剪切|拷贝|粘贴|重命名…|标注…|-|转换 / 调整大小…|添加水印…|批量添加水印…|-|[albums]|-|移到废纸篓"},
        {"one GIF", {QStringLiteral("/f/c.gif")}, false,
         "打开|在文件管理器中显示|-|剪切|拷贝|粘贴|重命名…|-|转换 / 调整大小…|批量添加水印…|-|移到废纸篓"},
        {"an image and a video", {QStringLiteral("/f/a.jpg"), QStringLiteral("/f/v.mp4")}, false,
         "打开|在文件管理器中显示|-|剪切（2 项）|拷贝（2 项）|粘贴|-|转换 / 调整大小…|添加水印…|批量添加水印…|-|压缩视频…|-|移到废纸篓（2 项）"},
        {"two images", {QStringLiteral("/f/a.jpg"), QStringLiteral("/f/b.jpg")}, false,
         "打开|在文件管理器中显示|-|剪切（2 项）|拷贝（2 项）|粘贴|-|批量处理（2 张）…|批量添加水印（2 张）…|对比所选两张图片|-|移到废纸篓（2 项）"},
        {"an image and a file that is neither", {QStringLiteral("/f/a.jpg"), QStringLiteral("/f/notes.txt")}, false,
         "打开|在文件管理器中显示|-|剪切（2 项）|拷贝（2 项）|粘贴|-|转换 / 调整大小…|添加水印…|批量添加水印…|-|移到废纸篓（2 项）"},
        {"a video alone", {QStringLiteral("/f/v.mp4")}, false,
         "打开|在文件管理器中显示|-|剪切|拷贝|粘贴|重命名…|-|压缩视频…|-|移到废纸篓"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(menu(c.clicked, c.albums)).join(QLatin1Char('|')).toStdString(),
                  split(c.expected).join(QLatin1Char('|')).toStdString())
            << c.name;
    }
    EXPECT_TRUE(menu({}).isEmpty()) << "empty space has no menu";
}

TEST_F(ListContextMenuTest, EntriesCarryWhatTheyActOn)
{
    // A folder and a file: open the file, not the folder; cut both.
    QList<Entry> m = menu({QStringLiteral("/f/Trip"), QStringLiteral("/f/a.jpg")});
    // Stops the test here if there is no record, because the next line dereferences it.
    ASSERT_TRUE(find(m, Command::Open)->record);
    EXPECT_EQ(find(m, Command::Open)->record->path, QStringLiteral("/f/a.jpg"));
    EXPECT_FALSE(find(m, Command::Open)->folder);
    // Files and folders travel in separate sets: ids holds the file, folders the folder.
    EXPECT_EQ(find(m, Command::Cut)->ids, QSet<QString>{QStringLiteral("/f/a.jpg")});
    EXPECT_EQ(find(m, Command::Cut)->folders, QSet<QString>{QStringLiteral("/f/Trip")});
    EXPECT_EQ(find(m, Command::Albums)->ids, QSet<QString>{QStringLiteral("/f/a.jpg")});

    // One folder: open navigates into it; the pin entry names it.
    m = menu({QStringLiteral("/f/Trip")});
    EXPECT_EQ(find(m, Command::Open)->folder, QStringLiteral("/f/Trip"));
    EXPECT_EQ(find(m, Command::TogglePin)->folder, QStringLiteral("/f/Trip"));
    // A null result means the entry is absent, not merely disabled: a folder alone offers neither
    // trash nor rename.
    EXPECT_FALSE(find(m, Command::Trash));
    EXPECT_FALSE(find(m, Command::Rename));

    // Two files: open the first in display order; compare both.
    m = menu({QStringLiteral("/f/a.jpg"), QStringLiteral("/f/b.jpg")});
    EXPECT_EQ(find(m, Command::Open)->record->path, QStringLiteral("/f/b.jpg"));
    EXPECT_EQ(find(m, Command::Compare)->ids.size(), 2);

    // Counts are of different sets: batch counts images only, trash all files.
    m = menu({QStringLiteral("/f/a.jpg"), QStringLiteral("/f/v.mp4"), QStringLiteral("/f/Trip")});
    // Of the three clicked items, batch takes the one image, compression the one video, trash both
    // files and cut all three.
    EXPECT_EQ(find(m, Command::Batch)->ids, QSet<QString>{QStringLiteral("/f/a.jpg")});
    EXPECT_EQ(find(m, Command::CompressVideo)->ids, QSet<QString>{QStringLiteral("/f/v.mp4")});
    EXPECT_EQ(find(m, Command::Trash)->title, QStringLiteral("移到废纸篓（2 项）"));
    EXPECT_EQ(find(m, Command::Cut)->title, QStringLiteral("剪切（3 项）"));

    // Ids of files gone since the listing still go to trash as they are, but
    // open finds nothing to open.
    m = menu({QStringLiteral("/f/gone.jpg")});
    EXPECT_FALSE(find(m, Command::Open)->record);
    EXPECT_FALSE(find(m, Command::Open)->folder);
    EXPECT_EQ(find(m, Command::Trash)->ids, QSet<QString>{QStringLiteral("/f/gone.jpg")});
    EXPECT_EQ(find(m, Command::Rename)->ids, QSet<QString>{QStringLiteral("/f/gone.jpg")});
    // Markup is left out altogether for a file that is not in the list, whereas rename is still
    // offered by id alone.
    EXPECT_FALSE(find(m, Command::Markup));
}

// An entry whose window is missing is disabled, never a silent no-op; an open
// with nothing to open is too.
TEST_F(ListContextMenuTest, EntriesWaitForTheirWindows)
{
    // Joins the titles of the disabled entries, so an empty string means that the whole menu is
    // usable. Separators are skipped, since whether they are enabled says nothing.
    const auto off = [](const QList<Entry>& entries) {
        QStringList out;
        for (const Entry& e : entries)
            if (!e.separator && !e.enabled)
                out << e.title;
        return out.join(QLatin1Char('|')).toStdString();
    };
    MenuCommands::Features viewerOnly;
    viewerOnly.viewer = viewerOnly.markup = true;
    // Without any window, only the entries that need one are disabled; cut, copy, rename and trash
    // stay usable.
    EXPECT_EQ(off(menu({QStringLiteral("/f/a.jpg")}, true, {})), "打开|标注…|转换 / 调整大小…|添加水印…|批量添加水印…");
    EXPECT_EQ(off(menu({QStringLiteral("/f/a.jpg")}, true, viewerOnly)), "转换 / 调整大小…|添加水印…|批量添加水印…");
    EXPECT_EQ(off(menu({QStringLiteral("/f/a.jpg"), QStringLiteral("/f/b.jpg")}, true, viewerOnly)),
              "批量处理（2 张）…|批量添加水印（2 张）…|对比所选两张图片");
    EXPECT_EQ(off(menu({QStringLiteral("/f/v.mp4")}, true, {})), "打开|压缩视频…");
    // A file that is neither image nor video can be opened even with no viewer, and so can a
    // single folder.
    EXPECT_EQ(off(menu({QStringLiteral("/f/notes.txt")}, true, {})), "");
    EXPECT_EQ(off(menu({QStringLiteral("/f/Trip")}, true, {})), "");
    EXPECT_EQ(off(menu({QStringLiteral("/f/a.jpg")})), "");
    // Two folders: "打开" has no one folder to open.
    EXPECT_EQ(off(menu({QStringLiteral("/f/Trip"), QStringLiteral("/f/Pinned")})), "打开");
    EXPECT_EQ(off(menu({QStringLiteral("/f/gone.jpg")})), "打开");
}

// Where paste cannot act (an album, a copy running) it is greyed, whatever
// was clicked.
TEST_F(ListContextMenuTest, PasteIsGreyedWhereItCannotAct)
{
    for (const QSet<QString>& clicked : {QSet<QString>{QStringLiteral("/f/a.jpg")}, QSet<QString>{QStringLiteral("/f/Trip")},
                                         QSet<QString>{QStringLiteral("/f/a.jpg"), QStringLiteral("/f/v.mp4")}}) {
        for (const bool canPaste : {true, false}) {
            // No pin test is supplied here, even for the clicked folder, so entries() must manage
            // without one.
            ListContextMenu::Inputs in{clicked, folders, images, {}, true, MenuCommands::Features::all()};
            // menu() leaves this at its default, under which the tests above expect paste to be
            // enabled.
            in.canPaste = canPaste;
            // Without this flag, a menu that lacks paste would pass, as the check inside the loop
            // would never run.
            bool found = false;
            for (const Entry& e : entries(in)) {
                if (!e.separator && e.command == ListContextMenu::Command::Paste) {
                    found = true;
                    EXPECT_EQ(e.enabled, canPaste) << clicked.size();
                }
            }
            EXPECT_TRUE(found);
        }
    }
}
