/*
 * Checks the alerts about moving and copying files: the question before a large transfer, the one
 * about a name conflict, the choice for disks without a Trash, and the reports on failures and
 * kept copies. Most texts are built from made-up paths, but the conflict question reads dates and
 * sizes from the disk, so that test writes real files first. The no-Trash question needs a mounted
 * volume for its second half. Chinese is the language expected throughout, except where the last
 * test installs other catalogs in turn and then restores it.
 */
#include "App/Texts/AlertTexts.h"
#include "Services/FileOperationsFixture.h"
#include "TestSupport.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using FileOperations::Failure;
using FileOperations::OperationError;

namespace {

// Each failure carries its own name in its error, so the descriptions differ from item to item.
// That lets the tests see which failure a report quotes: the first one.
QList<Failure> failures(int count)
{
    QList<Failure> out;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("f%1.jpg").arg(i);
        out.append({QStringLiteral("/pics/Trip/") + name, OperationError::destinationExists(name)});
    }
    return out;
}

} // namespace

TEST(AlertTextsTransfers, BulkConfirmation)
{
    // The second argument chooses between move and copy, in the title as well as on the first
    // button. The destination is shown by its last part, "Trip".
    const auto move = AlertTexts::confirmBulkTransfer(51, true, QStringLiteral("/pics/Trip"));
    EXPECT_EQ(move.title, QStringLiteral("要把这 51 个项目移动到“Trip”吗？"));
    EXPECT_EQ(move.informative, QStringLiteral("一次处理的项目较多。完成后可以按 Ctrl+Z 撤销。"));
    EXPECT_EQ(move.buttons, (QStringList{QStringLiteral("移动"), QStringLiteral("取消")}));
    const auto copy = AlertTexts::confirmBulkTransfer(60, false, QStringLiteral("/pics/Trip"));
    EXPECT_EQ(copy.title, QStringLiteral("要把这 60 个项目复制到“Trip”吗？"));
    EXPECT_EQ(copy.buttons.first(), QStringLiteral("复制"));
}

TEST(AlertTextsTransfers, ConflictQuestionDescribesBothItems)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in/a.jpg"));
    const QString existing = dir.filePath(QStringLiteral("Trip/a.jpg"));
    // 1500 bytes read as 1.5 whether a kilobyte is taken as 1000 bytes or as 1024, which gives
    // about 1.46. The check below accepts both spellings of the unit.
    TestSupport::writeFile(source, QByteArray(1500, 'x'));
    TestSupport::writeFile(existing, "x");
    QDir().mkpath(dir.filePath(QStringLiteral("in/Sub")));
    QDir().mkpath(dir.filePath(QStringLiteral("Trip/Sub")));

    const auto alert = AlertTexts::askConflict(source, existing);
    EXPECT_EQ(alert.title, QStringLiteral("“Trip”里已经有名为“a.jpg”的项目"));
    const QStringList lines = alert.informative.split(QLatin1Char('\n'));
    // Two lines describe the items, one is blank and three explain the choices. This has to be an
    // ASSERT, because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("要放入的：修改于 "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("，1.5 kB")) || lines[0].endsWith(QStringLiteral("，1.5 KB")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("已有的：修改于 ")));
    // From index 2 on the first line is the blank one, which is why the expected text begins with
    // a line break.
    EXPECT_EQ(lines.mid(2).join(QLatin1Char('\n')),
              QStringLiteral("\n替换：已有的项目移到废纸篓（可 Ctrl+Z 撤销）。\n跳过：这一项不处理。\n保留两者：要放入的项目自动改名为“名称 (2)”。"));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("保留两者"), QStringLiteral("跳过"), QStringLiteral("替换"),
                                          QStringLiteral("取消")}));
    // Index 2 is the replacement, which moves the existing item to the Trash. Escape is index 3,
    // to cancel, and not index 1, which would skip just this item.
    EXPECT_EQ(alert.destructiveButton, 2);
    EXPECT_EQ(alert.escapeButton, 3);
    EXPECT_EQ(alert.checkbox, QStringLiteral("之后的同名冲突都这样处理"));

    // Folders by date only; an item that cannot be read by nothing.
    const auto folders = AlertTexts::askConflict(dir.filePath(QStringLiteral("in/Sub")), dir.filePath(QStringLiteral("Trip/Sub")));
    const QString first = folders.informative.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(first.startsWith(QStringLiteral("要放入的：修改于 ")));
    // The size follows the date after a "，", so a line without that comma shows no size.
    EXPECT_FALSE(first.contains(QStringLiteral("，")));
    // The missing item keeps its label with nothing behind it, and the existing one is still
    // described on the next line.
    const auto gone = AlertTexts::askConflict(dir.filePath(QStringLiteral("nothing")), existing);
    EXPECT_TRUE(gone.informative.startsWith(QStringLiteral("要放入的：\n已有的：修改于 ")));
}

TEST(AlertTextsTransfers, NoTrashMoveModeQuestion)
{
    QTemporaryDir dir;
    // Nothing exists at this path, so there is no volume name to show, and the sentences fall back
    // to "这个磁盘".
    const auto alert = AlertTexts::askNoTrashMoveMode(dir.filePath(QStringLiteral("missing/a.jpg")));
    EXPECT_EQ(alert.title, QStringLiteral("这个磁盘是网络磁盘，没有废纸篓。移动后，那里的原件怎么处理？"));
    EXPECT_TRUE(alert.informative.startsWith(QStringLiteral("直接删除：文件复制到目标位置、核对大小一致后，从这个磁盘删除原件")));
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("（和文件管理器的移动一致）")));
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("先把原件复制一份到这台电脑的废纸篓，再从这个磁盘删除。")));
    EXPECT_TRUE(alert.informative.endsWith(QStringLiteral("两种方式都可以按 Ctrl+Z 撤销。这个选择会记住，可以在“设置 › 文件操作”里修改。")));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("移动，并删除原件"), QStringLiteral("移动，原件备份到本机废纸篓"),
                                          QStringLiteral("取消")}));
    EXPECT_EQ(alert.escapeButton, 2);

    // A volume that can be read is named in quotes.
    TmpfsMount share(dir.filePath(QStringLiteral("Share")));
    REQUIRE_TMPFS(share);
    const auto named = AlertTexts::askNoTrashMoveMode(share.path());
    EXPECT_TRUE(named.title.startsWith(QStringLiteral("“Share”是网络磁盘"))) << named.title.toStdString();
    EXPECT_TRUE(named.informative.contains(QStringLiteral("从“Share”删除原件")));
}

TEST(AlertTextsTransfers, TransferFailureReports)
{
    // One item is named in the title and gets no list, five are all listed, and seven show five
    // names and "等".
    struct Case {
        int count;
        bool move;
        QString title;
        QString list; // empty: no list paragraph
    } cases[] = {
        {1, true, QStringLiteral("“f1.jpg”没有移动成功"), {}},
        {1, false, QStringLiteral("“f1.jpg”没有复制成功"), {}},
        {5, false, QStringLiteral("有 5 个项目没有复制成功"), QStringLiteral("f1.jpg、f2.jpg、f3.jpg、f4.jpg、f5.jpg。")},
        {7, true, QStringLiteral("有 7 个项目没有移动成功"), QStringLiteral("f1.jpg、f2.jpg、f3.jpg、f4.jpg、f5.jpg 等。")},
    };
    for (const Case& c : cases) {
        const auto list = failures(c.count);
        const auto alert = AlertTexts::reportTransferFailures(list, c.move);
        EXPECT_EQ(alert.title, c.title);
        QStringList paragraphs;
        if (!c.list.isEmpty())
            paragraphs << c.list;
        // Quotes the first failure alone, however many there are. For seven items the reason
        // speaks of f1.jpg.
        paragraphs << QStringLiteral("原因：") + list.first().description() + QStringLiteral("。")
                   << QStringLiteral("其余项目不受影响。Lumvex 不会覆盖或永久删除已有文件。");
        EXPECT_EQ(alert.informative, paragraphs.join(QStringLiteral("\n\n")));
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("好")});
    }
}

TEST(AlertTextsTransfers, KeptCopiesReport)
{
    // Conflicts come as plain paths, the other failures with their errors. The report puts the
    // names of both into one list, conflicts first.
    const QStringList conflicts = {QStringLiteral("/dst/a.jpg"), QStringLiteral("/dst/b.jpg")};
    const auto others = failures(1);

    const auto both = AlertTexts::reportKeptCopies(conflicts, others);
    EXPECT_EQ(both.title, QStringLiteral("由于原位置存在同名文件，无法完全撤销，副本已保留在目标位置。"));
    // The added paragraph counts only the originals that failed for another reason, 1 here, and
    // gives the first one's description.
    EXPECT_EQ(both.informative, QStringLiteral("保留的副本：a.jpg、b.jpg、f1.jpg\n位置：/dst\n\n另有 1 项原件没能放回：")
                                    + others.first().description()
                                    + QStringLiteral("\n\n原件没有放回原处，请保留这些副本。Lumvex 不会覆盖原位置已有的文件。"));
    EXPECT_EQ(both.buttons, QStringList{QStringLiteral("好")});

    // Without other failures that paragraph disappears, and the closing follows the location
    // directly.
    const auto onlyConflicts = AlertTexts::reportKeptCopies(conflicts, {});
    EXPECT_EQ(onlyConflicts.informative,
              QStringLiteral("保留的副本：a.jpg、b.jpg\n位置：/dst\n\n原件没有放回原处，请保留这些副本。Lumvex 不会覆盖原位置已有的文件。"));

    // With no conflict at all the title no longer blames a file of the same name, and the reason
    // gets a paragraph of its own. Six names are cut after f5.jpg, with the total behind them.
    const auto many = AlertTexts::reportKeptCopies({}, failures(6));
    EXPECT_EQ(many.title, QStringLiteral("原件没能放回原处，无法完全撤销，副本已保留在目标位置。"));
    EXPECT_EQ(many.informative, QStringLiteral("保留的副本：f1.jpg、f2.jpg、f3.jpg、f4.jpg、f5.jpg 等 6 项\n位置：/pics/Trip\n\n原因：")
                                    + failures(1).first().description() + QStringLiteral("。\n\nLumvex 不会删除这些副本。"));

    // One copy is "this copy", in every language: Chinese has no plural form
    // to pick, so each count has its sentence.
    const auto oneConflict = AlertTexts::reportKeptCopies({QStringLiteral("/dst/a.jpg")}, {});
    EXPECT_TRUE(oneConflict.informative.endsWith(QStringLiteral("请保留这个副本。Lumvex 不会覆盖原位置已有的文件。")))
        << oneConflict.informative.toStdString();
    const auto oneKept = AlertTexts::reportKeptCopies({}, failures(1));
    EXPECT_TRUE(oneKept.informative.endsWith(QStringLiteral("Lumvex 不会删除这个副本。"))) << oneKept.informative.toStdString();
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Each language is tried with one copy and with two, for both closings: the one after a
    // conflict and the one for other failures. In English "place" turns into "places" as well.
    const struct {
        QLocale locale;
        bool conflicts;
        int count;
        const char* ending;
    } cases[] = {
        {taiwan, false, 1, "Lumvex 不會刪除這個副本。"},
        {taiwan, false, 2, "Lumvex 不會刪除這些副本。"},
        {taiwan, true, 1, "請保留這個副本。Lumvex 不會覆蓋原位置已有的檔案。"},
        {taiwan, true, 2, "請保留這些副本。Lumvex 不會覆蓋原位置已有的檔案。"},
        {english, false, 1, "Lumvex doesn't delete this copy."},
        {english, false, 2, "Lumvex doesn't delete these copies."},
        {english, true, 1, "please keep this copy. Lumvex never overwrites files already in the original place."},
        {english, true, 2, "please keep these copies. Lumvex never overwrites files already in the original places."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        ASSERT_TRUE(Localization::installCatalog(c.locale));
        // Filled for every row but used only where the row asks for conflicts. Otherwise the same
        // count goes to failures().
        QStringList conflicting;
        for (int i = 0; i < c.count; ++i)
            conflicting << QStringLiteral("/dst/c%1.jpg").arg(i);
        const auto alert = c.conflicts ? AlertTexts::reportKeptCopies(conflicting, {})
                                       : AlertTexts::reportKeptCopies({}, failures(c.count));
        EXPECT_TRUE(alert.informative.endsWith(QString::fromUtf8(c.ending))) << alert.informative.toStdString();
    }
    // This test has no fixture to clean up after it, so it restores the Chinese texts that the
    // other tests compare with.
    Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China));
}
