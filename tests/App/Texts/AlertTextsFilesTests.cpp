/*
 * Checks the Chinese, English and Taiwanese wording of the alerts about trashing, albums,
 * watermarks, new folders, batch undo and unreadable folders. Each test passes counts, paths or
 * errors to a builder from AlertTexts and compares the Alert's title, body, button labels and
 * button indexes. The two helpers supply numbered paths and failures, so the expected names can be
 * worked out from a count. The plain tests expect the Chinese sentences, while those on the
 * fixture install another catalog first. That catalog outlives the call that installs it, so the
 * fixture has to put Chinese back after each of its tests.
 */
#include "App/Texts/AlertTexts.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cerrno>

using namespace AlertTexts;

namespace {

// Numbers the paths from 1, so files(3) gives /tmp/f1.jpg to /tmp/f3.jpg and a count of 0 gives an
// empty list. No test here creates them: the expected texts show just the last part of the path.
QStringList files(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("/tmp/f%1.jpg").arg(i);
    return out;
}

// Gives every path from files() the same EACCES error, so a report on several failures has one
// reason to state and the expected text doesn't depend on which failure it was taken from.
QList<FileOperations::Failure> failures(int count)
{
    QList<FileOperations::Failure> out;
    for (const QString& f : files(count))
        out.append({f, FileOperations::SystemError(EACCES)});
    return out;
}

// The paragraph that ends each confirmTrash text. With a single file it is the whole body, because
// the name already stands in the title.
const QString kTrashClosing = QStringLiteral("移到废纸篓后，可以按 Ctrl+Z 撤销，或在废纸篓里用“放回原处”恢复。");

} // namespace

TEST(AlertTextsFiles, ConfirmTrashShortensTheNameList)
{
    // The counts sit around the limit of five names. One file is named in the title, five are all
    // listed, and six show f1 to f5 followed by the total, "等 6 项". Moving the limit means
    // changing the last two rows.
    struct Case {
        int count;
        QString title;
        QString informative;
    } cases[] = {
        {1, QStringLiteral("要将“f1.jpg”移到废纸篓吗？"), kTrashClosing},
        {5, QStringLiteral("要将这 5 个项目移到废纸篓吗？"),
         QStringLiteral("f1.jpg、f2.jpg、f3.jpg、f4.jpg、f5.jpg。\n\n") + kTrashClosing},
        {6, QStringLiteral("要将这 6 个项目移到废纸篓吗？"),
         QStringLiteral("f1.jpg、f2.jpg、f3.jpg、f4.jpg、f5.jpg 等 6 项。\n\n") + kTrashClosing},
    };
    for (const Case& c : cases) {
        const Alert alert = confirmTrash(files(c.count));
        EXPECT_EQ(alert.title, c.title);
        EXPECT_EQ(alert.informative, c.informative);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces. Lists with a single label can do without them.
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("移到废纸篓"), QStringLiteral("取消")}));
        // Button indexes count from 0 in the order of the labels, so 0 is the move to the Trash.
        // Reordering the labels means changing the indexes with them.
        EXPECT_EQ(alert.destructiveButton, 0);
        EXPECT_EQ(alert.escapeButton, -1);
    }
}

TEST(AlertTextsFiles, AlbumDeleteOffersThreeChoices)
{
    // The album's name is passed as plain text and quoted by the sentence, while the file comes as
    // a path and is shown by its last part.
    const Alert one = askAlbumDelete(files(1), QStringLiteral("旅行"));
    EXPECT_EQ(one.title, QStringLiteral("要从相册“旅行”移除“f1.jpg”，还是把文件移到废纸篓？"));
    EXPECT_EQ(one.informative, QStringLiteral("从相册移除：只是不再显示在这个相册里，文件保持不动。\n\n"
                                              "移到废纸篓：文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。\n\n"
                                              "两种操作都可以按 Ctrl+Z 撤销。"));
    EXPECT_EQ(one.buttons,
              (QStringList{QStringLiteral("从相册移除"), QStringLiteral("移到废纸篓"), QStringLiteral("取消")}));
    // Index 1 is the move to the Trash: taking a photo out of the album leaves the file alone and
    // isn't marked destructive. Escape goes to index 2, the cancel button.
    EXPECT_EQ(one.destructiveButton, 1);
    EXPECT_EQ(one.escapeButton, 2);
    // From two files on, the title gives a number instead of a name, and both explanations change
    // to the plural. The list of names that confirmTrash shows has no place here.
    const Alert several = askAlbumDelete(files(3), QStringLiteral("旅行"));
    EXPECT_EQ(several.title, QStringLiteral("要从相册“旅行”移除这 3 项，还是把文件移到废纸篓？"));
    EXPECT_EQ(several.informative, QStringLiteral("从相册移除：这些项目只是不再显示在这个相册里，文件都保持不动。\n\n"
                                                  "移到废纸篓：这些文件会从原来的文件夹移到废纸篓，所有相册里都不再显示。\n\n"
                                                  "两种操作都可以按 Ctrl+Z 撤销。"));
}

TEST(AlertTextsFiles, DeletingAnAlbumSaysWhatItHolds)
{
    // An empty album has a sentence of its own, not "the 0 items".
    EXPECT_EQ(albumDelete(QStringLiteral("旅行"), 0).informative, QStringLiteral("相册是空的，删除后不能撤销。"));
    // One and three share a sentence in Chinese, with just the number put in, so a single expected
    // text serves both counts.
    for (const qsizetype count : {1, 3}) {
        const Alert alert = albumDelete(QStringLiteral("旅行"), count);
        EXPECT_EQ(alert.title, QStringLiteral("要删除相册“旅行”吗？"));
        EXPECT_EQ(alert.informative, QStringLiteral("相册里的 %1 项不会被删除，照片仍在原来的文件夹里。删除相册后不能撤销。")
                                         .arg(count));
        EXPECT_EQ(alert.defaultButton, 1);
    }
}

TEST(AlertTextsFiles, DiscardingWatermarksOffersToKeepEditing)
{
    // The title is the same for one layer and for three. Only the body changes, from "这个水印" to
    // "这些水印".
    for (const qsizetype layers : {1, 3}) {
        const Alert alert = discardAddedWatermarks(layers);
        EXPECT_EQ(alert.title, QStringLiteral("放弃添加的水印？"));
        EXPECT_EQ(alert.informative, layers == 1 ? QStringLiteral("关闭水印编辑后，这个水印不会保存到图片。")
                                                 : QStringLiteral("关闭水印编辑后，这些水印不会保存到图片。"));
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("放弃"), QStringLiteral("继续编辑")}));
        EXPECT_EQ(alert.destructiveButton, 0);
        // The default is index 1, to go on editing, so accepting the default doesn't throw the
        // layers away. The destructive button is the other one, index 0.
        EXPECT_EQ(alert.defaultButton, 1);
    }
}

TEST(AlertTextsFiles, FailureReports)
{
    // errorDescription() comes without a label or a full stop, and the report adds both. The next
    // check pins the finished sentence, so a changed description shows up here before the longer
    // texts fail.
    const QString reason = QStringLiteral("原因：") + FileOperations::SystemError(EACCES).errorDescription() + QStringLiteral("。");
    EXPECT_EQ(reason, QStringLiteral("原因：没有权限。"));
    // With true as the second argument the description speaks of a disk without a usable Trash and
    // puts the errno's own reason in parentheses.
    EXPECT_EQ(FileOperations::SystemError(EIO, true).errorDescription(),
              QStringLiteral("所在磁盘没有可用的废纸篓（读写磁盘时出错）"));
    // The two closings differ only in their first words, "这个文件" or "这些文件". Edits to the rest have
    // to be made in both.
    const QString trashClosingOne =
        QStringLiteral("这个文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。");
    const QString trashClosing =
        QStringLiteral("这些文件保持原样，没有被删除。所在磁盘可能没有废纸篓（如部分 U 盘、网络盘），Lumvex 不会永久删除文件；如确实要删除，请在文件管理器中处理。");
    const QString putBackClosing = QStringLiteral("Lumvex 不会覆盖已有文件。如果项目还在废纸篓里，可以在文件管理器中处理。");

    // A single failure is named in the title, so the body begins directly with the reason.
    Alert alert = reportTrashFailures(failures(1));
    EXPECT_EQ(alert.title, QStringLiteral("“f1.jpg”没有移到废纸篓"));
    EXPECT_EQ(alert.informative, reason + QStringLiteral("\n\n") + trashClosingOne);
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("好")});

    // Seven failures give five names and then a bare "等。", since this list leaves the total to the
    // title. The reason is stated once for all of them.
    alert = reportTrashFailures(failures(7));
    EXPECT_EQ(alert.title, QStringLiteral("有 7 个项目没有移到废纸篓"));
    EXPECT_EQ(alert.informative, QStringLiteral("f1.jpg、f2.jpg、f3.jpg、f4.jpg、f5.jpg 等。\n\n") + reason
                                     + QStringLiteral("\n\n") + trashClosing);

    // Two names fit under the limit, so the list ends with a full stop and no "等". The closing
    // differs from the one for the Trash and doesn't change with the count.
    alert = reportPutBackFailures(failures(2));
    EXPECT_EQ(alert.title, QStringLiteral("有 2 个项目没有放回原处"));
    EXPECT_EQ(alert.informative,
              QStringLiteral("f1.jpg、f2.jpg。\n\n") + reason + QStringLiteral("\n\n") + putBackClosing);
    EXPECT_EQ(reportPutBackFailures(failures(1)).title, QStringLiteral("“f1.jpg”没有放回原处"));

    // The first argument picks the verb: false is a redo, "重做", and true an undo, "撤销". The reason
    // becomes the body as it is, and the alert sets no labels of its own.
    alert = reportEditUndoFailure(false, QStringLiteral("裁剪"), QStringLiteral("理由"));
    EXPECT_EQ(alert.title, QStringLiteral("没有重做裁剪"));
    EXPECT_EQ(alert.informative, QStringLiteral("理由"));
    EXPECT_TRUE(alert.buttons.isEmpty());
    EXPECT_EQ(reportEditUndoFailure(true, QStringLiteral("裁剪"), {}).title, QStringLiteral("没有撤销裁剪"));
}

TEST(AlertTextsFiles, PromptsAndTheBatchQuestion)
{
    // The parent folder is given as a full path but shown as "Photos". The second argument is the
    // suggested name, which goes into the text field untouched and not into the sentence.
    Alert alert = newFolderPrompt(QStringLiteral("/home/me/Photos"), QStringLiteral("新建文件夹 (3)"));
    EXPECT_EQ(alert.title, QStringLiteral("新建文件夹"));
    EXPECT_EQ(alert.informative, QStringLiteral("在“Photos”里新建文件夹，名称："));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("新建"), QStringLiteral("取消")}));
    EXPECT_TRUE(alert.hasTextField);
    EXPECT_EQ(alert.fieldText, QStringLiteral("新建文件夹 (3)"));

    // The last argument becomes the label of the first button, and the builder adds the cancel
    // button itself. The third argument fills the text field.
    alert = promptAlbumName(QStringLiteral("新建相册"), QStringLiteral("名称："), QStringLiteral("相册"), QStringLiteral("创建"));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("创建"), QStringLiteral("取消")}));
    EXPECT_EQ(alert.fieldText, QStringLiteral("相册"));

    alert = batchSwapQuestion(12);
    EXPECT_EQ(alert.title, QStringLiteral("撤销批量处理（12 张）？"));
    EXPECT_EQ(alert.informative, QStringLiteral("这批处理结果会移到废纸篓，原图从废纸篓放回原处。"));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("撤销"), QStringLiteral("取消")}));
}

TEST(AlertTextsFiles, BatchFailuresListTenLinesAndNeverClaimStrandedFilesUnchanged)
{
    // Twelve lines are two more than the report shows, which makes the cut after ten visible.
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("line %1").arg(i);
    Alert alert = batchSwapFailures(false, lines, 0);
    EXPECT_EQ(alert.title, QStringLiteral("重做批量处理时有 12 张没有处理"));
    EXPECT_EQ(alert.informative, lines.mid(0, 10).join(QLatin1Char('\n')) + QStringLiteral("\n……等 12 张\n\n这些文件保持不动。"));
    EXPECT_TRUE(alert.buttons.isEmpty());
    // One file is not "these files".
    EXPECT_EQ(batchSwapFailures(false, lines.mid(0, 1), 0).informative, QStringLiteral("line 1\n\n这个文件保持不动。"));

    // The last argument counts the files whose two versions are both in the Trash. With 1 of 2 in
    // that state, the sentence that the files stay where they are would be untrue, so it must be
    // gone and the stranded file mentioned instead.
    alert = batchSwapFailures(true, lines.mid(0, 2), 1);
    EXPECT_EQ(alert.title, QStringLiteral("撤销批量处理时有 2 张没有处理"));
    EXPECT_FALSE(alert.informative.contains(QStringLiteral("这些文件保持不动")));
    EXPECT_TRUE(alert.informative.contains(QStringLiteral("其中 1 张的两个版本都在废纸篓中")));
}

// A folder whose listing failed: the reason by errno, with the folder's name
// on one line.
TEST(AlertTextsFiles, FolderNotListedSaysWhy)
{
    // Two pairs of errors share a sentence: EACCES with EPERM, and ENOENT with ENOTDIR. EIO stands
    // for the errors without a sentence of their own, which get the general one with the system's
    // reason in parentheses.
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EACCES, "没有权限打开这个文件夹：旅行"},
        {EPERM, "没有权限打开这个文件夹：旅行"},
        {ENOENT, "文件夹已不存在：旅行"},
        {ENOTDIR, "文件夹已不存在：旅行"},
        {EIO, "无法打开这个文件夹：旅行（读写磁盘时出错）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderNotListed(QStringLiteral("/home/u/旅行"), c.error), QString::fromUtf8(c.text)) << c.error;
    // A file name may hold a line break on Linux. It is replaced by one U+FFFD character, which
    // keeps the message on a single line and still shows that something stood there.
    EXPECT_EQ(folderNotListed(QStringLiteral("/home/u/a\nb"), EACCES),
              QStringLiteral("没有权限打开这个文件夹：a") + QChar(0xFFFD) + QStringLiteral("b"));
}

namespace {

// The sentences as English and Taiwanese readers get them from the catalogs.
class AlertTextsFilesInLanguage : public ::testing::Test {
protected:
    // Runs also when an ASSERT ends a test early, so a failed check can't leave English or
    // Taiwanese texts to the tests that compare Chinese ones.
    void TearDown() override { Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China)); }
    static QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    // The script is given along with the territory, so the locale asks for Traditional characters
    // explicitly, apart from the Chinese of mainland China that TearDown installs.
    static QLocale taiwan() { return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan); }
};

} // namespace

// Removing one item from an album or four: the question and both choices
// speak of one file or of several, in each language.
TEST_F(AlertTextsFilesInLanguage, RemovingFromAnAlbumSpeaksOfOneFileOrSeveral)
{
    // Counts 1 and 4 are tried in each language. English changes verbs and pronouns along with the
    // noun, "it's" to "they're" and "leaves" to "leave", so whole sentences are compared.
    const struct {
        QLocale locale;
        int count;
        const char* title;
        const char* remove;
        const char* trash;
        const char* closing;
    } cases[] = {
        {english(), 1, "Remove \"f1.jpg\" from the album \"Trip\", or move the file to the Trash?",
         "Remove from Album: it's no longer shown in this album; the file stays where it is.",
         "Move to Trash: the file moves from its folder to the Trash and leaves every album.",
         "Both can be undone with Ctrl+Z."},
        {english(), 4, "Remove these 4 items from the album \"Trip\", or move the files to the Trash?",
         "Remove from Album: they're no longer shown in this album; the files stay where they are.",
         "Move to Trash: the files move from their folders to the Trash and leave every album.",
         "Both can be undone with Ctrl+Z."},
        {taiwan(), 1, "要從相簿「Trip」移除「f1.jpg」，還是把檔案移到垃圾桶？",
         "從相簿移除：只是不再顯示在這個相簿裡，檔案保持不動。",
         "移到垃圾桶：檔案會從原來的資料夾移到垃圾桶，所有相簿裡都不再顯示。", "兩種操作都可以按 Ctrl+Z 復原。"},
        {taiwan(), 4, "要從相簿「Trip」移除這 4 項，還是把檔案移到垃圾桶？",
         "從相簿移除：這些項目只是不再顯示在這個相簿裡，檔案都保持不動。",
         "移到垃圾桶：這些檔案會從原來的資料夾移到垃圾桶，所有相簿裡都不再顯示。", "兩種操作都可以按 Ctrl+Z 復原。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Stops the test if the catalog can't be installed, since the rows would otherwise be
        // compared with sentences in the wrong language.
        ASSERT_TRUE(Localization::installCatalog(c.locale));
        const Alert alert = askAlbumDelete(files(c.count), QStringLiteral("Trip"));
        EXPECT_EQ(alert.title, QString::fromUtf8(c.title));
        // The body is exactly three paragraphs with blank lines between them. An extra paragraph
        // or a missing one fails as well as a changed word.
        EXPECT_EQ(alert.informative, QStringList({QString::fromUtf8(c.remove), QString::fromUtf8(c.trash),
                                                  QString::fromUtf8(c.closing)})
                                         .join(QStringLiteral("\n\n")));
    }
}

// One file the Trash refused (a read-only folder) is "the file", several
// are "these files"; the reason is a sentence with its full stop.
TEST_F(AlertTextsFilesInLanguage, ATrashFailureCallsOneFileTheFile)
{
    const struct {
        QLocale locale;
        int count;
        const char* title;
        const char* reason;
        const char* closing;
    } cases[] = {
        {english(), 1, "\"f1.jpg\" wasn't moved to the Trash", "Reason: no permission.",
         "The file was left as it is, not deleted. Its disk might have no Trash (some USB sticks and network disks); "
         "Lumvex never deletes files permanently. To delete it anyway, use the file manager."},
        {english(), 4, "4 items weren't moved to the Trash", "Reason: no permission.",
         "These files were left as they are, not deleted. Their disk might have no Trash (some USB sticks and network "
         "disks); Lumvex never deletes files permanently. To delete them anyway, use the file manager."},
        {taiwan(), 1, "「f1.jpg」沒有移到垃圾桶", "原因：沒有權限。",
         "這個檔案保持原樣，沒有被刪除。所在磁碟可能沒有垃圾桶（如部分隨身碟、網路磁碟），Lumvex 不會永久刪除檔案；"
         "如確實要刪除，請在檔案管理員中處理。"},
        {taiwan(), 4, "有 4 個項目沒有移到垃圾桶", "原因：沒有權限。",
         "這些檔案保持原樣，沒有被刪除。所在磁碟可能沒有垃圾桶（如部分隨身碟、網路磁碟），Lumvex 不會永久刪除檔案；"
         "如確實要刪除，請在檔案管理員中處理。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(Localization::installCatalog(c.locale));
        const Alert alert = reportTrashFailures(failures(c.count));
        EXPECT_EQ(alert.title, QString::fromUtf8(c.title));
        // The part common to both counts: the reason, a blank line and the closing.
        const QString tail = QString::fromUtf8(c.reason) + QStringLiteral("\n\n") + QString::fromUtf8(c.closing);
        // One file has nothing before the reason. Four have a list of names first, and that
        // paragraph is checked only by its full stop, "." in English or "。" in Taiwanese Chinese,
        // so the separators between names aren't tested here.
        if (c.count == 1)
            EXPECT_EQ(alert.informative, tail);
        else
            EXPECT_TRUE(alert.informative.endsWith(QStringLiteral(".\n\n") + tail)
                        || alert.informative.endsWith(QStringLiteral("。\n\n") + tail))
                << alert.informative.toStdString();
    }
}

// One watermark layer is "this watermark", several "these watermarks".
TEST_F(AlertTextsFilesInLanguage, DiscardingOneWatermarkOrSeveral)
{
    // In English the title has a plural too, "watermark" and "watermarks". In Taiwanese Chinese
    // both counts share the title, and only the message tells them apart.
    const struct {
        QLocale locale;
        qsizetype layers;
        const char* title;
        const char* message;
    } cases[] = {
        {english(), 1, "Discard the added watermark?",
         "If you close the watermark editor, this watermark won't be saved to the image."},
        {english(), 2, "Discard the added watermarks?",
         "If you close the watermark editor, these watermarks won't be saved to the image."},
        {taiwan(), 1, "要放棄新增的浮水印嗎？", "關閉浮水印編輯器後，這個浮水印不會儲存到圖片。"},
        {taiwan(), 2, "要放棄新增的浮水印嗎？", "關閉浮水印編輯器後，這些浮水印不會儲存到圖片。"},
    };
    for (const auto& c : cases) {
        // Traces by message because the two Taiwanese rows have the same title, which wouldn't
        // show which of them failed.
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(Localization::installCatalog(c.locale));
        const Alert alert = discardAddedWatermarks(c.layers);
        EXPECT_EQ(alert.title, QString::fromUtf8(c.title));
        EXPECT_EQ(alert.informative, QString::fromUtf8(c.message));
    }
}

// A system reason stands inside the sentence that gives it: in English it
// starts in lower case, also between parentheses.
TEST_F(AlertTextsFilesInLanguage, ASystemReasonReadsAsPartOfItsSentence)
{
    ASSERT_TRUE(Localization::installCatalog(english()));
    // EXDEV has no sentence of its own in folderNotListed, so its reason lands in the parentheses,
    // where a capital letter would look wrong.
    EXPECT_EQ(folderNotListed(QStringLiteral("/home/u/Trip"), EXDEV),
              QStringLiteral("Couldn't open this folder: Trip (can't do this between two disks)"));
    EXPECT_EQ(FileOperations::SystemError(EIO, true).errorDescription(),
              QStringLiteral("its disk has no usable Trash (error reading or writing the disk)"));
    // Changes the catalog in the middle of the test: texts built from here on are Taiwanese, with
    // full-width parentheses around the reason.
    ASSERT_TRUE(Localization::installCatalog(taiwan()));
    EXPECT_EQ(folderNotListed(QStringLiteral("/home/u/Trip"), EXDEV), QStringLiteral("無法開啟這個資料夾：Trip（不能在兩個磁碟之間這樣做）"));
}

// A file operation's reason stands inside the sentence that gives it, after a
// colon or "Reason:", so in English it starts in lower case; the name it
// quotes keeps its own capitals.
TEST_F(AlertTextsFilesInLanguage, AReasonReadsInsideTheSentenceThatGivesIt)
{
    using FileOperations::OperationError;
    using FileOperations::SystemError;
    ASSERT_TRUE(Localization::installCatalog(english()));
    // Begins with a capital on purpose. Lowering the case of the whole reason, and not just of its
    // first word, would turn it into "a-red.jpg" and fail.
    const QString name = QStringLiteral("A-red.jpg");
    // The Chinese sentence is the key that the catalog translates, and the reason is put in for
    // %@. A key that differs from the catalog's would not give the English text.
    EXPECT_EQ(Localization::format("重命名失败：%@", OperationError::destinationExists(name).errorDescription()),
              QStringLiteral("Couldn't rename: an item named \"A-red.jpg\" already exists"));
    EXPECT_EQ(Localization::format("原因：%@。", SystemError(EIO, true).errorDescription()),
              QStringLiteral("Reason: its disk has no usable Trash (error reading or writing the disk)."));
    // Only the beginnings are compared, as far as the quoted name or the system's reason, because
    // the case of the first word is the point. The rest of each description may change without
    // touching this table.
    const struct {
        OperationError error;
        const char* starts;
    } reasons[] = {
        {OperationError::destinationExists(name), "an item named \"A-red.jpg\""},
        {OperationError::originalNotTrashed(name), "copied to the destination, but the original \"A-red.jpg\""},
        {OperationError::verifyFailed(name), "the copied \"A-red.jpg\" doesn't match"},
        {OperationError::originalNotRemoved(name, SystemError(EACCES).errorDescription()),
         "copied to the destination, but the original \"A-red.jpg\" wasn't deleted from its disk: no permission. "},
        {OperationError::transferFailed(name, SystemError(ENOSPC).errorDescription(), std::nullopt, false),
         "not enough disk space. The original \"A-red.jpg\""},
    };
    for (const auto& r : reasons) {
        const QString said = r.error.errorDescription();
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(r.starts))) << said.toStdString();
        // The report has to quote the description unchanged between "Reason: " and a full stop, so
        // the lower-case start checked above is what the user reads in the alert.
        const Alert alert = reportTransferFailures({{QStringLiteral("/p/A-red.jpg"), r.error}}, true);
        EXPECT_TRUE(alert.informative.contains(QStringLiteral("Reason: ") + said + QLatin1Char('.')))
            << alert.informative.toStdString();
    }
}
