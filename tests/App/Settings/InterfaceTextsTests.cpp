/*
 * Checks the wording of alerts, menus and status lines, the names given to created files and the
 * written form of times, in English and in both Chinese scripts. Most tests walk a table: they
 * apply a language, carry out the action again and compare the result with that row's texts. The
 * language is applied before the action because the texts are looked up as they are made, while
 * objects such as AppState may be older than the language. Undo steps and album changes finish
 * later, so those tests wait before they read a result. Steps and files left by one row are
 * cleared, or undone, before the next.
 */
#include "App/Settings/InterfaceLanguage.h"

#include "App/Browser/DetailsRows.h"
#include "App/Header/CommandBarModel.h"
#include "App/Info/InfoPanelContent.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Shell/MenuCommands.h"
#include "App/State/AppStateTestSupport.h"
#include "App/Texts/AlertTexts.h"
#include "App/UndoManager.h"
#include "Editing/AdjustmentExporter.h"
#include "Platform/PosixFile.h"
#include "Services/DiagnosticsExporter.h"
#include "Services/FileOperations.h"
#include "Services/VideoCompressor.h"
#include "Services/VideoExporter.h"
#include "TestSupport.h"
#include "Utilities/DerivedName.h"
#include "Utilities/InfoFormatters.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

using Language = SettingsManager::AppLanguage;

namespace {

// The real catalogs, installed as a launch installs them.
class InterfaceTexts : public AppStateFixture {
protected:
    // The language and the default locale outlive the fixture, so both are put back for the tests
    // that follow. apply changes the default locale too, which is why setDefault comes after it.
    void TearDown() override
    {
        InterfaceLanguage::apply(Language::zhHans, QLocale::c());
        QLocale::setDefault(QLocale::c());
        AppStateFixture::TearDown();
    }
};

} // namespace

// Each name lands in its own place, whichever order the language puts them in.
TEST_F(InterfaceTexts, TheAlbumAlertNamesThePhotoAndTheAlbumInTheirPlaces)
{
    const QStringList photo{path(QStringLiteral("photo2.jpg"))};
    // English names the photo first, both Chinese texts name the album first. A title that filled
    // its places in order of appearance would swap the two names in one or the other.
    const struct {
        Language language;
        const char* title;
    } cases[] = {
        {Language::en, "Remove \"photo2.jpg\" from the album \"Taipei Trip\", or move the file to the Trash?"},
        {Language::zhHant, "要從相簿「Taipei Trip」移除「photo2.jpg」，還是把檔案移到垃圾桶？"},
        {Language::zhHans, "要从相册“Taipei Trip”移除“photo2.jpg”，还是把文件移到废纸篓？"},
    };
    for (const auto& c : cases) {
        InterfaceLanguage::apply(c.language, QLocale::c());
        EXPECT_EQ(AlertTexts::askAlbumDelete(photo, QStringLiteral("Taipei Trip")).title, QString::fromUtf8(c.title))
            << int(c.language);
    }
}

// A new album is offered a name, not the command's title: Traditional
// Chinese names it 新相簿 under the title 新增相簿.
TEST_F(InterfaceTexts, ANewAlbumIsOfferedANameNotTheCommand)
{
    // Made once, before any language is applied: the prompt's texts have to be looked up when it
    // opens, not when the state is made.
    AppState state(dependencies());
    const struct {
        Language language;
        const char* title;
        const char* name;
    } cases[] = {
        {Language::en, "New Album", "New Album"},
        {Language::zhHant, "新增相簿", "新相簿"},
        {Language::zhHans, "新建相册", "新建相册"},
    };
    for (const auto& c : cases) {
        InterfaceLanguage::apply(c.language, QLocale::c());
        // One answer is queued for each prompt; nullopt stands for no name given.
        prompts.nameAnswers.push_back(std::nullopt);
        state.promptNewAlbum({});
        ASSERT_EQ(prompts.calls.last().kind, QStringLiteral("promptAlbumName"));
        // The recorded prompt keeps its texts in `paths`: the title at 0 and the offered name at
        // 2. value() gives an empty string for a missing index, so a shorter list fails the
        // comparison instead of crashing.
        const QStringList asked = prompts.calls.last().paths;
        EXPECT_EQ(asked.value(0), QString::fromUtf8(c.title)) << int(c.language);
        EXPECT_EQ(asked.value(2), QString::fromUtf8(c.name)) << int(c.language);
    }
}

// A command offered both as a button's tooltip and as a menu item speaks
// each place's English: a sentence in the tooltip, header capitals in the
// menu, and "…" there as it opens a sheet.
TEST_F(InterfaceTexts, TheMoreMenuTitlesItsCommandsLikeAMenu)
{
    AppState state(dependencies());
    MainWindowLayout layout(settings.get());
    MenuCommands commands(state, layout, MenuCommands::Features::all(), {});
    InterfaceLanguage::apply(Language::en, QLocale::c());
    const CommandBarModel bar(state, commands, {});
    // An id that isn't in the menu gives an empty title, which shows up as a failed comparison
    // below.
    auto title = [&](const QString& id) {
        for (const MenuEntry& e : bar.moreMenu())
            if (e.id == id)
                return e.title;
        return QString();
    };
    // The same command is read from two places: its menu title here, and its button's tooltip in
    // the last check.
    EXPECT_EQ(title(QStringLiteral("batch")), QStringLiteral("Batch Process All Images in This Folder…"));
    EXPECT_EQ(title(QStringLiteral("videoCompress")), QStringLiteral("Compress All Videos in This Folder…"));
    EXPECT_EQ(bar.item(QStringLiteral("batch"))->toolTip, QStringLiteral("Batch process every image in this folder"));
}

// The Edit menu names the step in one sentence: "Undo Add to Album", never
// "UndoAdd to album".
TEST_F(InterfaceTexts, TheUndoItemIsOneSentenceAfterAnAlbumChange)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg")});
    const Album album = database->createAlbum(QStringLiteral("Taipei Trip"));
    // Declared before the state that receives its address, so it is destroyed after the state.
    UndoManager undo;
    AppState state(dependencies());
    state.setUndoManager(&undo);
    MainWindowLayout layout(settings.get());
    const struct {
        Language language;
        const char* undoTitle;
        const char* redoTitle;
    } cases[] = {
        {Language::en, "Undo Add to Album", "Redo Add to Album"},
        {Language::zhHant, "復原加入相簿", "重做加入相簿"},
        {Language::zhHans, "撤销添加到相册", "重做添加到相册"},
    };
    for (const auto& c : cases) {
        InterfaceLanguage::apply(c.language, QLocale::c());
        // Drops the steps of the language before, so canUndo turns true only through the addition
        // that follows.
        undo.removeAllActions();
        state.addToAlbum(album, QStringList{folder + QStringLiteral("/a.jpg")});
        // The addition finishes after addToAlbum returns, and its step is registered only then.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return undo.canUndo(); }));
        MenuCommands commands(state, layout, MenuCommands::Features::all(), {});
        EXPECT_EQ(commands.entry(QStringLiteral("edit.undo"))->title, QString::fromUtf8(c.undoTitle));
        // Also takes the photo out of the album again, so the next language's addition is a real
        // change with a step to name.
        undo.undo();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return undo.canRedo(); }));
        // The same `commands` object answered for the undo title a moment ago: entry() has to
        // follow the undo manager as it stands now.
        EXPECT_EQ(commands.entry(QStringLiteral("edit.redo"))->title, QString::fromUtf8(c.redoTitle));
        // Nothing to name: the word alone.
        undo.removeAllActions();
        // Localization::text is given the Simplified wording and returns the applied language's
        // word for it, so this one line serves all three rows.
        EXPECT_EQ(commands.entry(QStringLiteral("edit.undo"))->title, Localization::text("撤销"));
    }
}

// The names of files the app makes follow the interface language; the
// Simplified names are the ones the first versions wrote.
TEST_F(InterfaceTexts, CreatedNamesFollowTheInterfaceLanguage)
{
    const QString folder = makeFolder(QStringLiteral("Copies"), {QStringLiteral("photo1.jpg")});
    // Only names are derived from this path; the test makes no such video.
    const QString video = QStringLiteral("/videos/clip.mp4");
    using Made = DerivedName::Made;
    // The 0 asks for the plain name without a number, as in photo1-cropped.jpg.
    auto made = [](Made kind) { return DerivedName::candidate(QStringLiteral("photo1"), DerivedName::suffix(kind), 0,
                                                              QStringLiteral("jpg")); };
    // Looks into the real folder for a free name but creates nothing, so calling it twice in a row
    // gives the same name.
    auto copy = [&] { return PosixFile::nameOf(FileOperations::uniqueURL(folder, QStringLiteral("photo1.jpg"), true)); };
    // The position of an action is the index of its name in each row below, and the order counts:
    // the first action finds "photo1 copy.jpg" free, the second writes that file and is then
    // offered "photo1 copy 2.jpg". A new action needs a name at the same place in every language,
    // and the 12 in the table and in the loop raised.
    const std::function<QString()> actions[] = {
        copy,
        [&] {
            // The first copy is there: the next free name is numbered.
            TestSupport::writeFile(folder + QLatin1Char('/') + copy());
            return copy();
        },
        [&] { return made(Made::crop); },
        [&] { return made(Made::adjustment); },
        [&] { return made(Made::markup); },
        [&] { return made(Made::watermark); },
        [&] { return PosixFile::nameOf(VideoCompressor::outputName(video, 0)); },
        [&] { return PosixFile::nameOf(VideoExporter::exportName(video, DerivedName::suffix(Made::trimmed), 0)); },
        [&] { return PosixFile::nameOf(VideoExporter::exportName(video, DerivedName::suffix(Made::rotated), 0)); },
        [&] { return PosixFile::nameOf(VideoExporter::captureName(video, 75.25, 0)); },
        // A saved adjustment that only turns the picture is named for the turn.
        [&] {
            ImageAdjustments turn;
            turn.rotationQuarterTurns = 1;
            return DerivedName::candidate(QStringLiteral("photo1"), AdjustmentExporter::suffixFor(turn), 0,
                                          QStringLiteral("jpg"));
        },
        [&] {
            // With a flip besides the turn the picture is no longer just rotated, so the general
            // name for an adjustment is expected.
            ImageAdjustments turnAndFlip;
            turnAndFlip.rotationQuarterTurns = 1;
            turnAndFlip.flipHorizontal = true;
            return DerivedName::candidate(QStringLiteral("photo1"), AdjustmentExporter::suffixFor(turnAndFlip), 0,
                                          QStringLiteral("jpg"));
        },
    };
    // The captured frame's name holds its position in the video: 75.25 seconds is 1 minute, 15
    // seconds and 250 milliseconds, hence 01-15-250 in all three languages.
    const struct {
        Language language;
        const char* names[12];
    } cases[] = {
        {Language::en,
         {"photo1 copy.jpg", "photo1 copy 2.jpg", "photo1-cropped.jpg", "photo1-adjusted.jpg", "photo1-annotated.jpg",
          "photo1-watermarked.jpg", "clip-compressed.mp4", "clip-trimmed.mp4", "clip-rotated.mp4",
          "clip frame 01-15-250.jpg", "photo1-rotated.jpg", "photo1-adjusted.jpg"}},
        {Language::zhHant,
         {"photo1 - 複製.jpg", "photo1 - 複製 (2).jpg", "photo1-裁切.jpg", "photo1-調整.jpg", "photo1-標註.jpg",
          "photo1-浮水印.jpg", "clip-壓縮.mp4", "clip-修剪.mp4", "clip-旋轉.mp4", "clip 影格 01-15-250.jpg",
          "photo1-旋轉.jpg", "photo1-調整.jpg"}},
        {Language::zhHans,
         {"photo1 - 副本.jpg", "photo1 - 副本 (2).jpg", "photo1-裁剪.jpg", "photo1-调整.jpg", "photo1-标注.jpg",
          "photo1-水印.jpg", "clip-压缩.mp4", "clip-剪辑.mp4", "clip-旋转.mp4", "clip 截帧 01-15-250.jpg",
          "photo1-旋转.jpg", "photo1-调整.jpg"}},
    };
    for (const auto& c : cases) {
        InterfaceLanguage::apply(c.language, QLocale::c());
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(actions[i](), QString::fromUtf8(c.names[i])) << int(c.language) << " action " << i;
        }
        // The next language starts from the one original.
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (name != QLatin1String("photo1.jpg"))
                QFile::remove(folder + QLatin1Char('/') + name);
    }
}

// Every place a time is written, in each language's own form: 上午/下午 in
// Traditional Chinese, 24 hours in Simplified, AM/PM in American English;
// never Qt's short form, which prints Taiwan's day period as a literal "B".
TEST_F(InterfaceTexts, EveryTimeIsWrittenInTheLanguagesOwnForm)
{
    // The two times tell the forms apart: 8:10 shows whether the hour is padded (08:10 in
    // Simplified only), and 15:25 whether the clock runs to 12 or to 24.
    const QDateTime morning(QDate(2026, 12, 14), QTime(8, 10));
    const QDateTime afternoon(QDate(2026, 12, 14), QTime(15, 25));
    // The conflict question reads real files, so both have to exist; the test sets the
    // modification time of the incoming one only.
    const QString incoming = path(QStringLiteral("in/a.jpg")), existing = path(QStringLiteral("out/a.jpg"));
    for (const QString& file : {incoming, existing})
        TestSupport::writeFile(file);

    using Place = std::function<QString(const QDateTime&)>;
    // Each place turns a moment into the text it would show, so one loop can check them all.
    // `mediumDate` picks which of the language's two date forms to look for.
    const struct {
        const char* name;
        Place written;
        bool mediumDate; // the information panel's, with the month's name
    } places[] = {
        {"information panel",
         [](const QDateTime& t) {
             // Only the fields needed for a details panel are filled in; the moment goes in as
             // seconds since the epoch.
             ImageRecord r;
             r.path = QStringLiteral("/p/a.jpg");
             r.filename = QStringLiteral("a.jpg");
             r.format = QStringLiteral("jpg");
             r.modifiedAt = double(t.toSecsSinceEpoch());
             const InfoPanelContent::Content content = InfoPanelContent::make(1, r);
             // Null if the content isn't a details panel. The loop then runs over an empty list
             // and the empty string returned fails the checks for date and time.
             const auto* d = std::get_if<InfoPanelContent::Details>(&content);
             for (const InfoPanelContent::Row& row : d ? d->rows : QList<InfoPanelContent::Row>{})
                 if (row.label == Localization::text("修改时间")) // as copied from the panel
                     return InfoFormatters::withoutJoiners(row.value).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
             return QString();
         },
         true},
        {"details table", [](const QDateTime& t) { return DetailsRows::dateText(double(t.toSecsSinceEpoch())); },
         false},
        {"paste-conflict question",
         [&](const QDateTime& t) {
             // setFileTime works only on an open file, and ReadWrite leaves the contents as they
             // are. The file is closed before the question is made, which then finds the new time
             // on disk.
             QFile file(incoming);
             EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(t, QFileDevice::FileModificationTime));
             file.close();
             // The first line is the one that must show the incoming file's time, the only time
             // set here. The rest is cut off so that nothing in it can satisfy the checks.
             return AlertTexts::askConflict(incoming, existing).informative.section(QLatin1Char('\n'), 0, 0);
         },
         false},
    };
    // The same day is 12/14/26 in the English short form, with a two-digit year, and 2026/12/14 in
    // both Chinese ones.
    const struct {
        Language language;
        const char* shortDate;
        const char* mediumDate;
        const char* morning;
        const char* afternoon;
    } languages[] = {
        {Language::zhHant, "2026/12/14", "2026年12月14日", "上午8:10", "下午3:25"},
        {Language::zhHans, "2026/12/14", "2026年12月14日", "08:10", "15:25"},
        {Language::en, "12/14/26", "Dec 14, 2026", "8:10\u202FAM", "3:25\u202FPM"},
    };
    for (const auto& language : languages) {
        InterfaceLanguage::apply(language.language, QLocale::c());
        for (const auto& place : places) {
            const std::pair<QDateTime, const char*> times[] = {{morning, language.morning},
                                                               {afternoon, language.afternoon}};
            for (const auto& [moment, time] : times) {
                const QString written = place.written(moment);
                const std::string where = std::string(place.name) + ", " + QLocale().name().toStdString();
                // Looks for the date and the time inside the text instead of comparing all of it,
                // because each place may put other words around them.
                EXPECT_TRUE(written.contains(QString::fromUtf8(place.mediumDate ? language.mediumDate
                                                                                 : language.shortDate)))
                    << where << ": " << written.toStdString();
                EXPECT_TRUE(written.contains(QString::fromUtf8(time))) << where << ": " << written.toStdString();
                EXPECT_FALSE(written.contains(QLatin1Char('B'))) << where << ": " << written.toStdString();
            }
        }
        // A name the app gives a file carries digits only, the same in every
        // language.
        EXPECT_EQ(DiagnosticsExporter::suggestedFileName(afternoon), QStringLiteral("Lumvex-Diagnostics-20261214-152500.zip"));
    }
}

// After an undo or a redo the status line names what was undone or redone
// and offers the other key; it never repeats the action's own message.
TEST_F(InterfaceTexts, TheStatusAfterUndoAndRedoNamesTheStepAndTheOtherKey)
{
    const QString folder = makeFolder(QStringLiteral("Steps"), {QStringLiteral("a.jpg")});
    UndoManager undo;
    AppState state(dependencies());
    state.setUndoManager(&undo);
    // The renames below happen in the folder on display, so it has to be loaded first.
    navigateAndWait(state, folder);
    // The texts stand in the order in which the steps below produce them: rename, its undo, its
    // redo, then the undo and the redo of the saved copy.
    const struct {
        Language language;
        const char* renamed;
        const char* undidRename;
        const char* redidRename;
        const char* undidAdjust;
        const char* redidAdjust;
    } cases[] = {
        {Language::en, "Renamed to \"b.jpg\". Ctrl+Z to undo",
         "Undid \"Rename\": the name is \"a.jpg\" again. Ctrl+Shift+Z to redo",
         "Redid \"Rename\": renamed to \"b.jpg\". Ctrl+Z to undo", "Undid \"Adjust\". Ctrl+Shift+Z to redo",
         "Redid \"Adjust\". Ctrl+Z to undo"},
        {Language::zhHant, "已重新命名為「b.jpg」，Ctrl+Z 復原", "已復原「重新命名」：名稱改回「a.jpg」，Ctrl+Shift+Z 重做",
         "已重做「重新命名」：改名為「b.jpg」，Ctrl+Z 復原", "已復原「調整」，Ctrl+Shift+Z 重做",
         "已重做「調整」，Ctrl+Z 復原"},
        {Language::zhHans, "已重命名为 b.jpg，Ctrl+Z 撤销", "已撤销“重命名”：名称改回“a.jpg”，Ctrl+Shift+Z 重做",
         "已重做“重命名”：已重命名为“b.jpg”，Ctrl+Z 撤销", "已撤销“调整”，Ctrl+Shift+Z 重做",
         "已重做“调整”，Ctrl+Z 撤销"},
    };
    // No message at all reads as an empty string, which matches none of the expected texts.
    auto status = [&] { return state.statusMessage().value_or(QString()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        InterfaceLanguage::apply(c.language, QLocale::c());
        undo.removeAllActions();

        // Assigned, not appended, so each language starts with exactly one answer waiting.
        prompts.textAnswers = {QStringLiteral("b.jpg")};
        state.promptRename(folder + QStringLiteral("/a.jpg"));
        // A rename and its undo and redo are done when the call returns, so their messages are
        // read at once. The steps that go through the Trash further down need a wait.
        EXPECT_EQ(status(), QString::fromUtf8(c.renamed));
        undo.undo();
        EXPECT_TRUE(PosixFile::exists(folder + QStringLiteral("/a.jpg")));
        EXPECT_EQ(status(), QString::fromUtf8(c.undidRename));
        undo.redo();
        EXPECT_EQ(status(), QString::fromUtf8(c.redidRename));
        // Gives the file its first name back, because the next language renames a.jpg again.
        undo.undo();

        // A saved copy: its undo moves the copy to the Trash, its redo puts it back.
        const QString copy = folder + QStringLiteral("/a-copy.jpg");
        TestSupport::writeFile(copy);
        // The step's name is translated here, under the language now applied, and comes back
        // inside the message: Adjust in 'Undid "Adjust"'.
        ASSERT_TRUE(state.registerEditSaveUndo(copy, std::nullopt, Localization::text("调整")));
        // Undoing the save asks before the copy goes to the Trash; this is the answer that lets it
        // go on.
        prompts.trashAnswers.push_back(true);
        undo.undo();
        // The redo step appears only once the copy has been moved, so after this wait both the
        // missing file and the message can be checked.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return undo.canRedo(); }));
        EXPECT_FALSE(PosixFile::exists(copy));
        EXPECT_EQ(status(), QString::fromUtf8(c.undidAdjust));
        undo.redo();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return undo.canUndo(); }));
        EXPECT_TRUE(PosixFile::exists(copy));
        EXPECT_EQ(status(), QString::fromUtf8(c.redidAdjust));
        // The redo has put the copy back; it is removed so that the next language starts with
        // a.jpg alone.
        QFile::remove(copy);
    }
}

// Copies kept after an undo are counted: one copy, or several.
TEST_F(InterfaceTexts, KeptCopiesAreCountedInEnglish)
{
    InterfaceLanguage::apply(Language::en, QLocale::c());
    // Stands for a copy kept for a reason other than a name already taken: here an input/output
    // error from the system.
    const FileOperations::Failure failure{QStringLiteral("/dst/c.jpg"), FileOperations::SystemError(EIO)};
    // One conflict, two conflicts, and no conflict but one other failure. The first two differ
    // only in number, which has to show in the title, the first line and the closing sentence; the
    // third has a title and a closing sentence of its own.
    const struct {
        QStringList conflicts;
        QList<FileOperations::Failure> others;
        const char* title;
        const char* firstLine;
        const char* last;
    } cases[] = {
        {{QStringLiteral("/dst/a.jpg")}, {},
         "A file of the same name is in the original place, so this can't be fully undone; the copy stays at the "
         "destination.",
         "Copy kept: a.jpg", "The original wasn't restored; please keep this copy."},
        {{QStringLiteral("/dst/a.jpg"), QStringLiteral("/dst/b.jpg")}, {},
         "Files of the same names are in the original places, so this can't be fully undone; the copies stay at the "
         "destination.",
         "Copies kept: a.jpg, b.jpg", "The originals weren't restored; please keep these copies."},
        {{}, {failure}, "The original couldn't be restored, so this can't be fully undone; the copy stays at the destination.",
         "Copy kept: c.jpg", "Lumvex doesn't delete this copy."},
    };
    for (const auto& c : cases) {
        const AlertTexts::Alert alert = AlertTexts::reportKeptCopies(c.conflicts, c.others);
        EXPECT_EQ(alert.title, QString::fromUtf8(c.title));
        // The line break is part of the comparison, so the first line has to end there: "Copy
        // kept: a.jpg" followed by a second name would not pass.
        EXPECT_TRUE(alert.informative.startsWith(QString::fromUtf8(c.firstLine) + QLatin1Char('\n')))
            << alert.informative.toStdString();
        EXPECT_TRUE(alert.informative.contains(QString::fromUtf8(c.last))) << alert.informative.toStdString();
    }
}

// Adding what an album already holds says so for one item or for several.
TEST_F(InterfaceTexts, AnAlbumThatHoldsTheItemsAlreadyCountsThem)
{
    const QString folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const Album album = database->createAlbum(QStringLiteral("Trip 2024"));
    AppState state(dependencies());
    const QStringList one{folder + QStringLiteral("/a.jpg")};
    const QStringList two{folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/b.jpg")};
    // Puts both items into the album first, so the additions in the loop are repeats.
    state.addToAlbum(album, two);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return state.statusMessage().has_value(); }));
    const struct {
        Language language;
        const char* one;
        const char* several;
    } cases[] = {
        {Language::en, "This item is already in \"Trip 2024\"", "These items are already in \"Trip 2024\""},
        {Language::zhHant, "這個項目已經在「Trip 2024」裡了", "這些項目已經在「Trip 2024」裡了"},
        {Language::zhHans, "这一项已经在“Trip 2024”里了", "这些项目已经在“Trip 2024”里了"},
    };
    for (const auto& c : cases) {
        InterfaceLanguage::apply(c.language, QLocale::c());
        // Each language is tried with one path and then with two, since the wording depends on how
        // many were given. Capturing `expected`, a structured binding, in the lambda below needs
        // C++20.
        for (const auto& [paths, expected] : {std::pair{one, c.one}, std::pair{two, c.several}}) {
            // Clears the message of the round before, so what the wait finds was said by this
            // addition.
            state.showStatus(QString());
            state.addToAlbum(album, paths);
            // A slow addition says it is adding first: wait for the last word.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return state.statusMessage() == QString::fromUtf8(expected); }))
                << int(c.language) << " " << state.statusMessage().value_or(QString()).toStdString();
        }
    }
}
