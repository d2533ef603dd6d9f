/*
 * Checks the action row in the Pop window's header, the controls it is built from and how it fits
 * status messages. The fixture tests start a window, open a folder, change the shared state object
 * and call refreshNow() on the row before they read what it shows. The PopControls tests need no
 * window of the application: they build single widgets or call the row's static text functions
 * with a font and a width. Expected texts are Simplified Chinese unless a test sets another
 * language, so that test has to put language and font back.
 */
#include "Views/MainWindow/Pop/PopTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Utilities/Localization.h"

#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QFontMetricsF>
#include <QXmlStreamReader>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace TestSupport;

namespace {

// The ids come out in the order of this list, not in the order of the row, and the result is
// compared as a list. Expected values therefore have to follow open, copy, cut, rename, trash,
// batch. The pills are dereferenced unchecked, so the row must have one for every id here.
QStringList enabledPills(PopActionRow* row)
{
    QStringList out;
    for (const char* id : {"open", "copy", "cut", "rename", "trash", "batch"}) {
        if (row->pill(QString::fromLatin1(id))->isEnabled())
            out << QString::fromLatin1(id);
    }
    return out;
}

// A separator becomes "-", so a comparison covers the grouping of the entries as well as their
// titles and order.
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
    // The 2 matches the two images directly in the folder; x.jpg and y.jpg lie a level deeper.
    open(folder, 2);
    AppState& state = *app->state();
    state.setSelection({});
    state.setFocusedID(std::nullopt);
    PopActionRow* row = shell->header()->actionRow();
    row->refreshNow();

    // An empty `count` means the label must be hidden. Rename is expected for exactly one file, so
    // it goes again with the second; trash is expected for files but not for the two folders.
    // "open" stays disabled in all four rows, where nothing has the focus.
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
        // The focus is cleared in every round, after the selection is set, so a pill that is
        // enabled owes it to the selection alone.
        state.setFocusedID(std::nullopt);
        row->refreshNow();
        // isVisible() is true only while every ancestor is shown too, so this check depends on the
        // window from startPop() being on screen.
        EXPECT_EQ(row->countLabel()->isVisible(), !c.count.isEmpty());
        if (!c.count.isEmpty()) {
            EXPECT_EQ(row->countLabel()->text(), c.count);
        }
        EXPECT_EQ(enabledPills(row), c.enabled);
    }
    // With the selection gone again, the batch pill has to speak of the whole folder, and it keeps
    // its primary look.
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
    // Selection and focus are set apart on purpose: had the row used the focus, b.jpg would be the
    // file that disappears below.
    state.setFocusedID(folder + QStringLiteral("/b.jpg"));
    PopActionRow* row = shell->header()->actionRow();
    row->refreshNow();
    // The answer is laid out before the click, because the click may ask for the new name straight
    // away.
    prompts.textAnswers = {QStringLiteral("renamed.jpg")};
    PopPillButton* rename = row->pill(QStringLiteral("rename"));
    ASSERT_TRUE(rename->isEnabled());
    // The pill is 26 pixels high, as PressHoverAndDisable checks, so y = 13 hits its middle. The x
    // comes from the widget, whose width changes with its title.
    QTest::mouseClick(rename, Qt::LeftButton, {}, QPoint(rename->width() / 2, 13));
    ASSERT_TRUE(waitUntil([&] { return entryExists(folder + QStringLiteral("/renamed.jpg")); }));
    EXPECT_FALSE(entryExists(folder + QStringLiteral("/a.jpg")));
    EXPECT_TRUE(entryExists(folder + QStringLiteral("/b.jpg")));
}

// Titles while the titled group fits, symbols below that, titles again
// when it fits again; a message too long for any room takes all of it from
// the pills' titles and is elided in the middle.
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
    // Both sides of the limit are tried. If the titled group needed 500 pixels, the widths would
    // be 700, 500, 499, 120 and 500, with titles at 700 and 500 and symbols at 499 and 120. The
    // last row returns to the limit itself, so a row that stayed with symbols once it had changed
    // would fail.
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

    // The titles fit here with 140 pixels to spare. The message needs more than that, so the pills
    // have to drop their titles, and the status width checked below must come out above 140: the
    // extra room can only be what the titles gave up.
    row->resize(titled + 140, row->height());
    ASSERT_TRUE(row->showsTitles());
    // The distinct first and last two characters make it visible that the cut falls in the middle
    // and leaves both ends.
    const QString message = QStringLiteral("开头") + QString(200, QChar(u'长')) + QStringLiteral("结尾");
    state.showStatus(message);
    row->refreshNow();
    // statusText() keeps the full message while shownStatus() holds the shortened one; 0x2026
    // below is the ellipsis character.
    EXPECT_EQ(row->statusText(), message);
    const QString shown = row->shownStatus();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("开头")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("结尾")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // QRect::right() is left + width - 1, so the last column inside the row is width() - 1.
    EXPECT_LE(row->statusRect().right(), row->width() - 1);
    EXPECT_FALSE(row->showsTitles());
    EXPECT_EQ(row->statusLines(), 2);
    EXPECT_LE(row->moreButton()->geometry().right(), row->statusRect().left());
    EXPECT_GT(row->statusRect().width(), 140);
    // The message need not be fully opaque right after the refresh, so the opacity is polled until
    // it reaches 1.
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

    // The menu depends on the view mode: the grid has seven entries, separators included, and the
    // list stops after the fourth, without the trailing separator and the two size entries.
    state.setViewMode(AppState::ViewMode::Grid);
    EXPECT_EQ(titles(row->moreEntries()),
              (QStringList{QStringLiteral("粘贴"), QStringLiteral("新建文件夹…"), QStringLiteral("-"),
                           QStringLiteral("批量压缩当前文件夹的全部视频…"), QStringLiteral("-"), QStringLiteral("图标放大"),
                           QStringLiteral("图标缩小")}));
    state.setViewMode(AppState::ViewMode::List);
    EXPECT_EQ(titles(row->moreEntries()),
              (QStringList{QStringLiteral("粘贴"), QStringLiteral("新建文件夹…"), QStringLiteral("-"),
                           QStringLiteral("批量压缩当前文件夹的全部视频…")}));
    state.setViewMode(AppState::ViewMode::Grid);

    // A new menu is built for each step, so its entries reflect the width just set. With a null
    // parent the menu belongs to the unique_ptr. The entry is found by its visible title, and a
    // title that matches nothing leaves the width alone; the rows starting at 100 and 150 expect a
    // change and so show that both titles are found.
    auto step = [&](const char* title) {
        std::unique_ptr<QMenu> menu(row->makeMoreMenu(nullptr));
        for (QAction* a : menu->actions()) {
            if (a->text() == QString::fromUtf8(title))
                a->trigger();
        }
    };
    // A step is 30 and the result is held within the limits: 100 - 30 would be 70 and becomes 90,
    // while 150 + 30 = 180 is taken as it is. At 90 and at 240 a further step changes nothing.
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
    // The controls are children of the host on the stack, which deletes them at the end of the
    // test, so nothing here deletes them.
    auto* primary = new PopPillButton(QStringLiteral("批处理"), QStringLiteral("wand.and.stars"), true, &host);
    auto* plain = new PopPillButton(QStringLiteral("打开"), QStringLiteral("arrow.up.forward.square"), false, &host);
    auto* round = new PopRoundButton(QStringLiteral("sidebar.trailing"), 30, false, &host);
    auto* sticker = new PopStickerButton(QStringLiteral("返回"), QStringLiteral("chevron.left"), &host);
    // No layout manages the host, so each control is given its size by hand. The casts give the
    // braced list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(primary), static_cast<QWidget*>(plain), static_cast<QWidget*>(sticker)})
        w->resize(w->sizeHint());
    round->resize(30, 30);
    host.show();

    // `offset` is the shift of the pill on both axes. The primary pill answers a press by moving 2
    // pixels, the plain one by fading to 0.7. Being disabled outweighs being pressed: the third
    // row is down and still expects no shift, no shadow and opacity 0.4.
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
        // Enabled is set ahead of down, so the disabled row is pressed while it is already
        // disabled.
        c.pill->setEnabled(c.enabled);
        c.pill->setDown(c.down);
        EXPECT_EQ(c.pill->drawsShadow(), c.shadow);
        EXPECT_EQ(c.pill->pillRect().topLeft(), QPointF(c.offset, c.offset));
        EXPECT_DOUBLE_EQ(c.pill->opacity(), c.opacity);
        EXPECT_EQ(c.pill->pillRect().height(), 26);
        // Several rows share one button, so it is released and enabled again before the next row
        // uses it.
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
    // The button is disabled without being released first, and the highlight has to go all the
    // same.
    round->setEnabled(false);
    EXPECT_FALSE(round->isHighlighted());

    // Unlike the primary pill, the sticker moves by 2 pixels when it is set down even while
    // disabled, and it goes back to the origin on release.
    sticker->setEnabled(false);
    sticker->setDown(true);
    EXPECT_EQ(sticker->capsuleRect().topLeft(), QPointF(2, 2));
    sticker->setDown(false);
    EXPECT_EQ(sticker->capsuleRect().topLeft(), QPointF(0, 0));
}

// The star's count keeps the body text's size: on one line, else on two
// broken at the space that evens them, and the star grows past 62 × 62
// for what still does not fit, eliding only past twice that.
TEST(PopControls, TheStarsCountKeepsItsSizeAndTheStarGrows)
{
    PopStarSticker star;
    QFont body = star.font();
    // These metrics stand in for the star's own text measurement, so size and weight have to stay
    // the ones the star draws with, or the width checks below would judge another font.
    body.setPixelSize(13);
    body.setWeight(QFont::Black);
    const QFontMetricsF metrics(body);
    // With a margin of 10 on either side, the smallest star leaves 62 - 20 = 42 pixels for a line.
    const qreal room = 62 - 2 * 10;
    // An empty `shown` means that no exact text is demanded, and the general checks in the loop
    // decide alone. The row with 25 digits has no break that would make its number shorter, so it
    // drives the star towards its largest side.
    struct Case {
        QString text;
        QString shown;
        bool grows;
    } cases[] = {
        {QStringLiteral("共 9 项"), QString(), false},
        {QStringLiteral("共 7 個檔案"), QStringLiteral("共 7\n個檔案"), false},
        {QStringLiteral("7 files"), QString(), false},
        {QStringLiteral("100000 files"), QStringLiteral("100000\nfiles"), true},
        {QStringLiteral("共 1000000000000000000000000 项"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        star.setText(c.text);
        const QStringList lines = star.shownText().split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(star.shownText(), c.shown);
        }
        // One line where it fits at its size; never a single line it would clip.
        if (metrics.horizontalAdvance(c.text) <= room) {
            EXPECT_EQ(star.shownText(), c.text);
        }
        EXPECT_EQ(star.diameter() > 62, c.grows);
        EXPECT_EQ(star.size(), QSize(star.diameter(), star.diameter()));
        EXPECT_LE(star.diameter(), PopStarSticker::largestSide);
        // Each line is measured against the diameter the star ended up with: at 62 a line may be
        // 42.5 pixels wide. The half pixel allows for rounding between fractional text widths and
        // the star's size.
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), star.diameter() - 2 * 10 + 0.5) << line.toStdString();
        // Whole unless even the largest star cannot hold it.
        const bool whole = QString(star.shownText()).replace(QLatin1Char('\n'), QLatin1Char(' ')) == c.text;
        // A line break takes the place of a space, so turning it back has to give the original
        // text. An ellipsis must be there exactly when that fails.
        EXPECT_EQ(whole, !star.shownText().contains(QChar(0x2026)));
        // Below the largest side the star could still have grown, so shortening the text is not
        // allowed there.
        if (star.diameter() < PopStarSticker::largestSide) {
            EXPECT_TRUE(whole);
        }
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
        // A title 30.4 pixels wide needs 31: rounded down to 30, it would lack a fraction of a
        // pixel and be elided. The mix of wide and narrow letters, digits and Chinese characters
        // gives such fractions a chance to occur.
        sticker.resize(sticker.sizeHint());
        EXPECT_EQ(sticker.shownTitle(), title);
    }
}

namespace {

// The status lines of a catalog (their keys where `language` is empty):
// what an action says when it is done, with its undo key, filled with a
// name as long as the ones people give files and a count of several.
QStringList statusLines(const QString& language)
{
    // The directory is a string literal set at compile time and joined to the file name prefix by
    // the compiler. For an empty language the English catalog is opened only for its source texts,
    // which every catalog entry carries next to the translation.
    QFile file(QStringLiteral(LUMVEX_TRANSLATIONS_DIR "/lumvex_") + (language.isEmpty() ? QStringLiteral("en") : language)
               + QStringLiteral(".ts"));
    // An unreadable catalog gives an empty list, which the caller's check for more than 20 lines
    // turns into a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString name = QStringLiteral("a_sunset copy 4.jpg");
    const QList<qlonglong> counts{12, 12, 12};
    const QStringList names{name, name, name};
    QStringList out;
    QXmlStreamReader xml(&file);
    QString source;
    QStringList forms;
    bool counted = false;
    // Entries are picked by their source text, not by the translation, so the same sentences are
    // chosen in every language. "已重命名为 %@，Ctrl+Z 撤销" passes: it begins with 已, does not end in a
    // full stop and names a key.
    auto take = [&] {
        // A sentence that ends in a full stop is a note in a window, not a status line.
        const bool status = source.startsWith(QStringLiteral("已")) && !source.endsWith(QStringLiteral("。"))
            && (source.contains(QStringLiteral("Ctrl+Z")) || source.contains(QStringLiteral("Ctrl+Shift+Z"))
                || source.contains(QStringLiteral("Ctrl+V")));
        if (status) {
            // A counted entry adds one line for each of its forms. An entry whose translation is
            // empty has no forms and adds nothing.
            for (const QString& form : language.isEmpty() ? QStringList{source} : forms)
                out << Localization::fill(form, counts, names);
        }
    };
    // atEnd() also becomes true on a parse error, so a malformed catalog ends the loop with the
    // lines read so far.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            // Source and forms are dropped at the start of each message; otherwise an entry
            // without a translation would be paired with the forms of the one before.
            source.clear();
            forms.clear();
            counted = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement()
                   && (xml.name() == QLatin1String("numerusform")
                       // A counted entry's forms are its children, each a line of its own.
                       || (xml.name() == QLatin1String("translation") && !counted))) {
            // By default readElementText() raises an error at a child element, which would end the
            // whole loop early, so child elements are read along with the text.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!text.isEmpty())
                forms << text;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // The entry is judged at its closing tag, when the source and all its forms have been
            // read.
            take();
        }
    }
    return out;
}

} // namespace

// Pop's pill shows every status line whole at every window size it is made
// for, in every language and the interface font that language gets: on one
// line, or on two of about equal width, the pills giving up their titles
// where that leaves the room.
TEST_F(PopFixture, EveryStatusLineOfEachLanguageShowsWhole)
{
    // The empty catalog name makes statusLines() return the source texts, which are themselves the
    // Simplified Chinese wording.
    const struct {
        SettingsManager::AppLanguage language;
        QString catalog;
    } languages[] = {
        {SettingsManager::AppLanguage::zhHans, QString()},
        {SettingsManager::AppLanguage::en, QStringLiteral("en")},
        {SettingsManager::AppLanguage::zhHant, QStringLiteral("zh_Hant")},
    };
    const QSize sizes[] = {QSize(1040, 640), QSize(1280, 720), QSize(1600, 1000)};
    // The font belongs to the whole application, so it is kept here and put back at the end.
    const QFont original = QApplication::font();
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    for (const auto& language : languages) {
        const QLocale interface = InterfaceLanguage::apply(language.language, QLocale::c());
        // The font the application sets for the language.
        QFont font(InterfaceLanguage::fontFamily(interface));
        font.setPixelSize(13);
        // Language and font are set before startPop() builds the window, so its widgets are
        // created under both.
        QApplication::setFont(font);
        const QStringList lines = statusLines(language.catalog);
        // With an empty list the loop over the lines would check nothing and still pass.
        ASSERT_GT(lines.size(), 20);
        for (const QSize& size : sizes) {
            SCOPED_TRACE(interface.name().toStdString() + " " + std::to_string(size.width()));
            MainWindow* window = startPop(size);
            // If a minimum size or the window system changed the size, the checks would run at a
            // width other than the one the trace names.
            ASSERT_EQ(window->size(), size);
            PopShell* shell = pop(window);
            ASSERT_TRUE(shell);
            open(folder, 2);
            AppState& state = *app->state();
            // A count beside the pills, as after most actions.
            state.setSelection({folder + QStringLiteral("/a.jpg")});
            PopActionRow* row = shell->header()->actionRow();
            row->refreshNow();
            for (const QString& line : lines) {
                SCOPED_TRACE(line.toStdString());
                state.showStatus(line);
                row->refreshNow();
                const QString shown = row->shownStatus();
                EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
                // A break may replace a space or fall between two Chinese characters, so spaces
                // and breaks are removed on both sides before the texts are compared.
                EXPECT_EQ(QString(shown).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                          QString(line).remove(QLatin1Char(' ')))
                    << shown.toStdString();
                EXPECT_LE(row->statusLines(), 2);
                // Two lines of about equal width: nothing stands alone on the second.
                const QStringList parts = row->shownStatus().split(QLatin1Char('\n'));
                // The second line must reach a third of the first: below a first line of 300
                // pixels it needs at least 100.
                if (parts.size() == 2) {
                    const QFontMetrics metrics(row->statusFont());
                    EXPECT_GE(3 * metrics.horizontalAdvance(parts[1]), metrics.horizontalAdvance(parts[0]))
                        << parts.join(u'|').toStdString();
                }
                // The left edge is checked in the row's coordinates, the top in the header's: the
                // text may rise above the row as long as it stays inside the header.
                EXPECT_GE(row->statusRect().left(), 0);
                // Within the header, clear of the pills.
                EXPECT_GE(row->mapTo(shell->header(), row->statusRect().topLeft()).y(), 0);
                EXPECT_LE(row->moreButton()->geometry().right(), row->statusRect().left());
                EXPECT_LE(row->statusRect().right(), row->width());
            }
            // A name too long for any room: only the name gives way.
            const QString marker = QStringLiteral("\x01");
            // Formatting with a control character in place of the name and splitting there gives
            // the words before and after the name in the current language. Exactly two parts means
            // that the name occurs once.
            const QStringList around = Localization::format("已重命名为 %@，Ctrl+Z 撤销", marker).split(marker);
            ASSERT_EQ(around.size(), 2);
            // The name has 9 + 120 + 4 = 133 characters. The ellipsis has to fall inside it, with
            // "a_sun" still in front and "w.jpg" behind, so the sentence around the name is
            // untouched.
            const QString longName = QStringLiteral("a_sunset ") + QString(120, QLatin1Char('w')) + QStringLiteral(".jpg");
            state.showStatus(around[0] + longName + around[1]);
            row->refreshNow();
            const QString shown = QString(row->shownStatus()).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
            EXPECT_EQ(shown.count(QChar(0x2026)), 1) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith(QString(around[0] + QStringLiteral("a_sun")).remove(QLatin1Char(' '))))
                << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(QString(QStringLiteral("w.jpg") + around[1]).remove(QLatin1Char(' '))))
                << shown.toStdString();
            EXPECT_LE(row->statusLines(), 2);
            // The next size starts a new application object. The state and the widgets used above
            // hang on the old one, so their references live only within this round.
            window->close();
            settle();
            app.reset();
        }
    }
    // The last round leaves Traditional Chinese and its font in place, while the other tests
    // compare against Simplified Chinese texts.
    QApplication::setFont(original);
    InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
}

// Where a message cannot show whole even in two lines, only its name (the
// quoted part) is elided, in its middle: the sentence and its key stay.
TEST(PopControls, OnlyTheNameOfALongMessageIsElided)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    const QString longName = QStringLiteral("a_sunset over the lake seen from the old harbour wall, second try.jpg");
    // `before` and `after` reach a little way into the name, which shows that the cut lies in its
    // middle. In the third row the short quoted "a.jpg" has to survive because the other name is
    // the longer one.
    const struct {
        const char* name;
        QString text;
        QString before; // what stays whole before the name
        QString after;  // and after it
    } cases[] = {
        {"English quotes", QStringLiteral("Renamed to \"%1\". Ctrl+Z to undo").arg(longName),
         QStringLiteral("Renamed to \"a_sunset"), QStringLiteral("try.jpg\". Ctrl+Z to undo")},
        {"corner brackets", QStringLiteral("已新增資料夾「%1」，Ctrl+Z 復原").arg(longName), QStringLiteral("已新增資料夾「a_sunset"),
         QStringLiteral("try.jpg」，Ctrl+Z 復原")},
        {"the longer of two", QStringLiteral("已重做「a.jpg」：已重新命名為「%1」，Ctrl+Z 復原").arg(longName),
         QStringLiteral("已重做「a.jpg」：已重新命名為「a_sunset"), QStringLiteral("try.jpg」，Ctrl+Z 復原")},
    };
    // This is the width of one line; statusFits() also accepts a message that needs two.
    const int room = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // If the full text fitted, it would come back unchanged and the checks on the cut would
        // say nothing.
        ASSERT_FALSE(PopActionRow::statusFits(c.text, font, room));
        const QString shown = PopActionRow::statusWithNameElided(c.text, font, room);
        EXPECT_TRUE(PopActionRow::statusFits(shown, font, room)) << shown.toStdString();
        EXPECT_EQ(shown.count(QChar(0x2026)), 1) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.before)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.after)) << shown.toStdString();
    }
    // A message that fits is left whole; one without a name is not shortened here.
    EXPECT_EQ(PopActionRow::statusWithNameElided(QStringLiteral("Renamed to \"a.jpg\". Ctrl+Z to undo"), font, room),
              QStringLiteral("Renamed to \"a.jpg\". Ctrl+Z to undo"));
    // Without a quoted name there is nothing to cut, and the function reports this with an empty
    // string rather than a shortened sentence.
    EXPECT_TRUE(PopActionRow::statusWithNameElided(QString(60, QLatin1Char('w')) + QStringLiteral(". Ctrl+Z to undo"),
                                                   font, room)
                    .isEmpty());
}

// Two lines are about equally wide: no word or character stands alone on
// the second.
TEST(PopControls, TwoStatusLinesAreEven)
{
    QFont font;
    font.setPixelSize(11);
    const struct {
        QString text;
    } cases[] = {
        {QStringLiteral("已將 12 項移到垃圾桶，Ctrl+Z 復原")},
        {QStringLiteral("Copied 12 items; press Ctrl+V in the destination folder to paste them")},
        {QStringLiteral("已复制 12 项，到目标文件夹按 Ctrl+V 粘贴")},
    };
    const QFontMetrics metrics(font);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A room just too narrow for one line.
        const int room = metrics.horizontalAdvance(c.text) - 4;
        // For a text 300 pixels wide the room is 296, so a second line is unavoidable. The two
        // widths may then differ by less than 100: 170 and 130 pass, 280 and 20 do not.
        const QStringList lines = PopActionRow::statusLinesFor(c.text, font, room);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(c.text).remove(QLatin1Char(' ')));
        const int first = metrics.horizontalAdvance(lines[0]), second = metrics.horizontalAdvance(lines[1]);
        EXPECT_LT(std::abs(first - second), metrics.horizontalAdvance(c.text) / 3) << lines.join(u'|').toStdString();
        // The text is wider than the room and still counts as fitting, because two lines are
        // allowed.
        EXPECT_TRUE(PopActionRow::statusFits(c.text, font, room));
    }
}

// A command that cannot act where it is offered is greyed alike in every
// menu: in an album paste, new folder and the parent folder have no folder
// to act on. The ⋯ menu offers no command that names the folder there.
TEST_F(PopFixture, InAnAlbumTheFolderCommandsAreGreyedInEveryMenu)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.mp4")});
    const QString a = folder + QStringLiteral("/a.jpg");
    MainWindow* window = startPop();
    PopShell* shell = pop(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    const Album album = database->createAlbum(QStringLiteral("Trip"));
    // The album holds the same two files as the folder, so the two rounds below differ in the
    // place that is open and not in its content.
    database->insertAlbumItems({AlbumItem{*album.id, a, std::nullopt, 1},
                                AlbumItem{*album.id, folder + QStringLiteral("/b.mp4"), std::nullopt, 2}});
    PopActionRow* row = shell->header()->actionRow();

    // Each menu as it is shown: its entries' titles and whether each is enabled.
    const auto read = [](const QList<QAction*>& actions) {
        // The titles are the keys, so two entries with one title would leave only the later one.
        // Separators and submenus are passed over.
        QMap<QString, bool> out;
        for (QAction* action : actions) {
            if (!action->isSeparator() && !action->menu())
                out.insert(action->text(), action->isEnabled());
        }
        return out;
    };
    // Collects menu name, entry title and enabled state for every menu under the present location.
    // It switches to the grid, then to the list and back to the grid, settling after each switch
    // so that the view in question exists and is laid out before it is asked.
    const auto menus = [&] {
        QMap<QString, QMap<QString, bool>> out;
        state.setViewMode(AppState::ViewMode::Grid);
        settle();
        auto* grid = window->findChild<ThumbnailGridView*>();
        // ASSERT macros return without a value and cannot be used in a lambda that returns a map,
        // so the null case is reported and then left by hand.
        EXPECT_TRUE(grid);
        if (!grid)
            return out;
        grid->setFocus();
        window->refreshMenus();
        for (const char* id : {"edit.paste", "file.newFolder", "go.up"})
            out[QStringLiteral("menu bar")].insert(window->action(QString::fromLatin1(id))->text(),
                                                   window->action(QString::fromLatin1(id))->isEnabled());
        std::unique_ptr<QMenu> more(row->makeMoreMenu(nullptr));
        out[QStringLiteral("⋯")] = read(more->actions());
        QString shown;
        // The presenter files each menu it is handed under the name in `shown`, which is why that
        // name is set before each event is sent.
        grid->setMenuPresenter([&](QMenu& menu, const QPoint&) { out[shown] = read(menu.actions()); });
        int index = -1;
        for (int i = 0; i < state.displayedImages().size(); ++i) {
            // Grid positions count the subfolders first and then the images, so an image's place
            // is moved on by the number of subfolders; here that is zero.
            if (state.displayedImages().at(i).path == a)
                index = i + int(state.subfolders().size());
        }
        EXPECT_GE(index, 0);
        shown = QStringLiteral("grid item");
        const QPoint item = grid->visualRect(index).center();
        QContextMenuEvent onItem(QContextMenuEvent::Mouse, item, grid->viewport()->mapToGlobal(item));
        // sendEvent() delivers synchronously, so the menu has been recorded by the time it returns
        // and `shown` can be changed.
        QApplication::sendEvent(grid->viewport(), &onItem);
        shown = QStringLiteral("grid background");
        // A point 8 pixels in from the bottom right corner counts as background as long as the two
        // items do not reach that far.
        const QPoint empty = grid->viewport()->rect().bottomRight() - QPoint(8, 8);
        QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, empty, grid->viewport()->mapToGlobal(empty));
        QApplication::sendEvent(grid->viewport(), &onEmpty);
        state.setViewMode(AppState::ViewMode::List);
        settle();
        BrowserTableView* table = nullptr;
        // The window may hold more than one table, so the visible one is taken.
        for (BrowserTableView* t : window->findChildren<BrowserTableView*>()) {
            if (t->isVisible())
                table = t;
        }
        EXPECT_TRUE(table);
        if (table) {
            std::unique_ptr<QMenu> list(table->buildContextMenu({a}, nullptr));
            out[QStringLiteral("list item")] = read(list->actions());
        }
        state.setViewMode(AppState::ViewMode::Grid);
        settle();
        return out;
    };

    const struct {
        const char* menu;
        const char* entry;
    } rows[] = {
        {"menu bar", "粘贴"},          {"menu bar", "新建文件夹…"},   {"menu bar", "上一级文件夹"},
        {"⋯", "粘贴"},                 {"⋯", "新建文件夹…"},          {"grid item", "粘贴"},
        {"grid background", "粘贴"},   {"grid background", "新建文件夹…"}, {"list item", "粘贴"},
    };
    // The folder round is the control: the same entries must be enabled there, so greying in the
    // album comes from the album. It has to run first, since nothing navigates back afterwards.
    for (const bool inAlbum : {false, true}) {
        SCOPED_TRACE(inAlbum ? "album" : "folder");
        if (inAlbum) {
            state.openAlbum(album);
            // The scan has to be over and both files, the video included, have to be listed before
            // the menus are read.
            ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == 2; }));
            settle();
        }
        const QMap<QString, QMap<QString, bool>> shown = menus();
        for (const auto& r : rows) {
            const QString menu = QString::fromUtf8(r.menu);
            const QString entry = QString::fromUtf8(r.entry);
            // The entry has to be present before its state is compared: value() gives false for a
            // missing key, which in the album would pass for a greyed entry.
            ASSERT_TRUE(shown.value(menu).contains(entry)) << r.menu << " › " << r.entry;
            EXPECT_EQ(shown.value(menu).value(entry), !inAlbum) << r.menu << " › " << r.entry;
        }
        bool namesTheFolder = false;
        for (const QString& title : shown.value(QStringLiteral("⋯")).keys())
            namesTheFolder = namesTheFolder || title.contains(QStringLiteral("当前文件夹"));
        // In the folder the video entry of the ⋯ menu names the current folder; in the album no
        // title may do so.
        EXPECT_EQ(namesTheFolder, !inAlbum);
    }
    // Pictures are written only when the variable names a directory. The loop ended in the album,
    // so that is what they show. popup() returns at once, unlike exec(), which lets the open menu
    // be grabbed.
    if (const QByteArray dir = qgetenv("LUMVEX_RENDER_DIR"); !dir.isEmpty()) {
        std::unique_ptr<QMenu> more(row->makeMoreMenu(window));
        more->popup(window->mapToGlobal(QPoint(200, 120)));
        settle();
        more->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("album-more-menu.png")));
        window->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("album-window.png")));
    }
}
