/*
 * Tests GridRules, which works out a file grid's behaviour from two lists and a set of selection
 * bindings. apply stores the folders, files and width and reports what must be remade; index
 * lookups, keys, dragging and activation then answer from those lists. Indexes run through the
 * folders first and then the files, an offset the expected numbers include. Selection changes are
 * returned as SelectionWrite values holding only the fields to store, and applyTo puts them into
 * the bindings. The last tests compare an instance that has already answered calls with a fresh
 * one, since both must agree.
 */
#include "App/Browser/GridRules.h"

#include "App/Browser/GridTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GridTestSupport;

namespace {

using Update = GridRules::Update;

// The first name gets 0, so with two folders in front `%1.jpg` number n sits at grid index n + 2:
// 5 files are 0.jpg to 4.jpg at 2 to 6.
QStringList numbered(const QString& pattern, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pattern.arg(i);
    return out;
}

} // namespace

// apply compares with what the previous call stored, so these calls form a chain and cannot be
// reordered or dropped singly. Update holds first whether everything is remade, then the indexes
// of single cells to remake.
TEST(GridRulesUpdate, ReloadsEverythingOnlyWhenWidthFoldersOrIdsChange)
{
    const QStringList folders{folder(QStringLiteral("A")), folder(QStringLiteral("B"))};
    const QList<ImageRecord> files{record(QStringLiteral("1.jpg")), record(QStringLiteral("2.jpg")),
                                   record(QStringLiteral("3.jpg"))};
    GridRules rules(120);
    EXPECT_EQ(rules.apply({}, {}, 120), (Update{false, {}})); // empty grid, nothing to make
    EXPECT_EQ(rules.apply(folders, files, 120), (Update{true, {}})); // the first lists
    EXPECT_EQ(rules.apply(folders, files, 120), (Update{false, {}}));

    // A rescan with one newer file remakes exactly that cell.
    QList<ImageRecord> touched = files;
    touched[1].modifiedAt += 5;
    EXPECT_EQ(rules.apply(folders, touched, 120), (Update{false, {2 + 1}}));

    // The pixel-size pass changes no cell.
    QList<ImageRecord> sized = touched;
    sized[0].width = 4000;
    sized[0].height = 3000;
    EXPECT_EQ(rules.apply(folders, sized, 120), (Update{false, {}}));
    EXPECT_EQ(rules.images()[0].width, 4000); // but the lists are the new ones

    // Each of the next three calls changes one thing against the call before it: the order of the
    // files, the order of the folders, then the number of files. All three move ids to other
    // indexes, so everything is remade.
    QList<ImageRecord> reordered = sized;
    std::swap(reordered[0], reordered[2]);
    EXPECT_EQ(rules.apply(folders, reordered, 120), (Update{true, {}}));
    EXPECT_EQ(rules.apply({folders[1], folders[0]}, reordered, 120), (Update{true, {}}));
    EXPECT_EQ(rules.apply({folders[1], folders[0]}, reordered.mid(1), 120), (Update{true, {}}));

    // Width: a new size remakes everything; an out-of-range width is the
    // clamped one, so NaN after 120 changes nothing.
    EXPECT_EQ(rules.maxPixelSize(), 240);
    EXPECT_EQ(rules.apply({folders[1], folders[0]}, reordered.mid(1), 150), (Update{true, {}}));
    EXPECT_EQ(rules.maxPixelSize(), 300);
    EXPECT_EQ(rules.apply({folders[1], folders[0]}, reordered.mid(1), 90), (Update{true, {}}));
    EXPECT_EQ(rules.maxPixelSize(), 180);
    // 0 is raised to the lower bound 90, the width already in use, so nothing is remade.
    EXPECT_EQ(rules.apply({folders[1], folders[0]}, reordered.mid(1), 0), (Update{false, {}}));
    // NaN counts as 120 and not as the lower bound. The width in use is 90, so here it is a
    // change, and the pixel size returns to 240, twice the width.
    EXPECT_EQ(rules.apply({folders[1], folders[0]}, reordered.mid(1), std::nan("")), (Update{true, {}}));
    EXPECT_EQ(rules.maxPixelSize(), 240);
}

TEST(GridRulesUpdate, LookupsFollowEachNewListAndTheShownListStaysShared)
{
    const QList<ImageRecord> files{record(QStringLiteral("1.jpg")), record(QStringLiteral("2.jpg")),
                                   record(QStringLiteral("1.jpg")), record(QStringLiteral("3.jpg"))};
    GridRules rules(120);
    rules.apply({folder(QStringLiteral("A"))}, files, 120);
    // A list applied again (a selection change) is neither compared nor copied.
    EXPECT_EQ(rules.apply({folder(QStringLiteral("A"))}, files, 120), (Update{false, {}}));
    // isSharedWith is true only while both lists use one data block, so a deep copy, or a detach
    // through non-const access, would fail here.
    EXPECT_TRUE(rules.images().records().isSharedWith(files));
    EXPECT_EQ(rules.indexOfFile(file(QStringLiteral("1.jpg"))), 1); // the first of repeated paths
    EXPECT_EQ(rules.indexOfFile(file(QStringLiteral("3.jpg"))), 4);

    // Lookups made before a narrower list answer for the new one.
    rules.apply({folder(QStringLiteral("A"))}, QList<ImageRecord>{files[3], files[1]}, 120);
    // Before, 3.jpg was at 4, an index the new list of three items does not have, and 1.jpg was at
    // 1. Answers kept from the old list would show up here.
    EXPECT_EQ(rules.indexOfFile(file(QStringLiteral("3.jpg"))), 1);
    EXPECT_EQ(rules.indexOfFile(file(QStringLiteral("2.jpg"))), 2);
    EXPECT_EQ(rules.indexOfFile(file(QStringLiteral("1.jpg"))), std::nullopt);
    EXPECT_EQ(rules.activateItem(2), (GridRules::Activation{GridRules::OpenFile{files[1]}}));
}

TEST(GridRulesUpdate, SelectionShowsOnlyShownItems)
{
    const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")},
                                 {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")});
    // A set has no order, yet the result must ascend: B is 1, 1.jpg is 2, 3.jpg is 4. Ids that are
    // not listed are left out rather than reported.
    const GridBindings b{{file(QStringLiteral("3.jpg")), file(QStringLiteral("hidden.jpg")), file(QStringLiteral("1.jpg"))},
                         {folder(QStringLiteral("B")), folder(QStringLiteral("gone"))},
                         {}};
    EXPECT_EQ(rules.selectedIndexes(b), (std::vector<int>{1, 2, 4}));
}

// focusScroll remembers the focus it last answered for and gives an index only when that changes,
// so the order of the calls matters throughout.
TEST(GridRulesUpdate, EachNewFocusScrollsOnceAndAnAbsentFocusIsForgotten)
{
    GridRules rules = grid({QStringLiteral("A")}, {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")});
    const QString a = file(QStringLiteral("1.jpg"));
    const QString b = file(QStringLiteral("2.jpg"));

    EXPECT_EQ(rules.focusScroll(a), 1);
    EXPECT_EQ(rules.focusScroll(a), std::nullopt); // same focus: the user's scrolling wins
    EXPECT_EQ(rules.focusScroll(b), 2);
    EXPECT_EQ(rules.focusScroll(a), 1);

    // Focus cleared (a folder was clicked), then the same file typed again.
    EXPECT_EQ(rules.focusScroll(std::nullopt), std::nullopt);
    EXPECT_EQ(rules.focusScroll(a), 1);

    // A focus set before its file is listed scrolls when it arrives.
    const QString late = file(QStringLiteral("late.jpg"));
    // An id that is not listed gives no index and must not be remembered, or the call after the
    // file's arrival would count as a repeat. It then finds one folder and two files in front: 3.
    EXPECT_EQ(rules.focusScroll(late), std::nullopt);
    QList<ImageRecord> arrived = rules.images().toList();
    arrived << record(QStringLiteral("late.jpg"));
    rules.apply(rules.folders(), arrived, 120);
    EXPECT_EQ(rules.focusScroll(late), 3);
}

// A delta of 1 is one item, 4 is one row. The cursor is the focused file, or a folder if it is the
// only thing selected; without one the target is index 0, whatever the delta.
TEST(GridRulesKeys, ArrowTargetsFollowTheCursorInItemOrder)
{
    // Four columns: 2 folders and 5 files, indexes 0...6.
    const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")},
                                 numbered(QStringLiteral("%1.jpg"), 5));
    const GridRules empty = grid({}, {});
    // The parameter hides the helper of the same name, hence `::file`. focused(n) puts the cursor
    // at index n + 2.
    auto focused = [](int file) { return GridBindings{{}, {}, ::file(QStringLiteral("%1.jpg").arg(file))}; };
    const GridBindings nothing;
    const GridBindings oneFolder{{}, {folder(QStringLiteral("B"))}, {}};
    const GridBindings twoFolders{{}, {folder(QStringLiteral("A")), folder(QStringLiteral("B"))}, {}};
    const GridBindings hiddenFocus{{}, {}, file(QStringLiteral("gone.jpg"))};

    struct Case {
        const char* name;
        const GridRules& rules;
        GridBindings bindings;
        int delta;
        std::optional<int> target;
    };
    // A step past the end is cut to the last item: focused(3) is index 5, and 5 + 4 = 9 becomes 6.
    // A step from the last item onwards, or to before the first, gives no target. Two selected
    // folders leave no single cursor, so the target is 0. In the last case the focus 1.jpg at 3
    // wins over folder A, giving 4.
    const Case cases[] = {
        {"empty grid", empty, nothing, 1, std::nullopt},
        {"no cursor, up", rules, nothing, -4, 0},
        {"no cursor, left", rules, nothing, -1, 0},
        {"no cursor, down", rules, nothing, 4, 0},
        {"focus not shown", rules, hiddenFocus, 1, 0},
        {"first item, left", rules, GridBindings{{}, {folder(QStringLiteral("A"))}, {}}, -1, std::nullopt},
        {"first item, up", rules, GridBindings{{}, {folder(QStringLiteral("A"))}, {}}, -4, std::nullopt},
        {"last item, right", rules, focused(4), 1, std::nullopt},
        {"last item, down", rules, focused(4), 4, std::nullopt},
        {"down with no item below lands on the last", rules, focused(1), 4, 6},
        {"item 5 of 7, down", rules, focused(3), 4, 6},
        {"item 5 of 7, up", rules, focused(3), -4, 1},
        {"one folder is the cursor", rules, oneFolder, 1, 2},
        {"one folder, left", rules, oneFolder, -1, 0},
        {"first file back to last folder", rules, focused(0), -1, 1},
        {"two folders, no focus", rules, twoFolders, 1, 0},
        {"a folder with a file selected: the focus", rules,
         GridBindings{{file(QStringLiteral("1.jpg"))}, {folder(QStringLiteral("A"))}, file(QStringLiteral("1.jpg"))}, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rules.navigationTarget(c.bindings, c.delta), c.target) << c.name;

    EXPECT_EQ(empty.jumpTarget(false), std::nullopt);
    EXPECT_EQ(empty.jumpTarget(true), std::nullopt);
    EXPECT_EQ(rules.jumpTarget(false), 0);
    EXPECT_EQ(rules.jumpTarget(true), 6);
}

// Four columns, three rows a page: 2 folders and 38 files, indexes 0...39,
// the last row (36...39) full, and one file more makes a row of one.
TEST(GridRulesKeys, PageKeysMoveAPageOfRowsInTheSameColumnAndStopAtTheEnds)
{
    const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")}, numbered(QStringLiteral("%1.jpg"), 38));
    const GridRules ragged = grid({QStringLiteral("A"), QStringLiteral("B")}, numbered(QStringLiteral("%1.jpg"), 39));
    const GridRules empty = grid({}, {});
    // The file at grid index `index`.
    auto at = [](int index) { return GridBindings{{}, {}, file(QStringLiteral("%1.jpg").arg(index - 2))}; };
    // The sign of `pages` is the direction. The full step is pages × rows a page × 4 columns, so
    // the column is kept.
    struct Case {
        const char* name;
        const GridRules& rules;
        GridBindings bindings;
        int pages;
        int rowsPerPage;
        std::optional<int> target;
    };
    // From 5, a page is 3 × 4 = 12, so 17. From 29, in column 1, 41 would lie past 39, so the
    // target is column 1 of the last row, 36 + 1 = 37; from 10, in column 2, it is 2. A cursor
    // already in the end row goes to the very last or first item, and once there it has no target.
    // In the ragged grid the row below 37 has no column 1, so 40 is taken.
    const Case cases[] = {
        {"empty grid", empty, GridBindings{}, 1, 3, std::nullopt},
        {"no cursor", rules, GridBindings{}, 1, 3, 0},
        {"down a page", rules, at(5), 1, 3, 17},
        {"up a page", rules, at(17), -1, 3, 5},
        {"down from a folder", rules, GridBindings{{}, {folder(QStringLiteral("B"))}, {}}, 1, 3, 13},
        {"fewer rows below than a page: the last row, same column", rules, at(29), 1, 3, 37},
        {"fewer rows above: the first row, same column", rules, at(10), -1, 3, 2},
        {"on the last row: the last item", rules, at(37), 1, 3, 39},
        {"on the first row: the first item", rules, at(3), -1, 3, 0},
        {"the last item stays", rules, at(39), 1, 3, std::nullopt},
        {"the first item stays", rules, GridBindings{{}, {folder(QStringLiteral("A"))}, {}}, -1, 3, std::nullopt},
        {"no item below in the column: the last", ragged, at(37), 1, 3, 40},
        {"one row a page is an arrow", rules, at(5), 1, 1, 9},
        {"a page of no rows still moves one", rules, at(5), 1, 0, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rules.pageTarget(c.bindings, c.pages, 4, c.rowsPerPage), c.target) << c.name;
}

TEST(GridRulesSelection, SingleClicksSelectOneItemAlone)
{
    const GridRules rules = grid({QStringLiteral("A")}, {QStringLiteral("1.jpg")});
    EXPECT_EQ(rules.selectSingle(1), SelectionWrite::focus(file(QStringLiteral("1.jpg"))));
    const SelectionWrite onFolder = *rules.selectSingle(0);
    EXPECT_EQ(onFolder.selection, QSet<QString>{});
    EXPECT_EQ(onFolder.folderSelection, QSet<QString>{folder(QStringLiteral("A"))});
    // The outer optional is filled and the inner one is empty: the focus is written, as none. A
    // bare nullopt here would stand for no write at all.
    EXPECT_EQ(onFolder.focusedID, std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(rules.selectSingle(2), std::nullopt);
    EXPECT_EQ(rules.selectSingle(-1), std::nullopt);
}

// writeBack takes the bindings as they were, the indexes the grid has selected after a gesture,
// and those the gesture added. It returns just the differences.
TEST(GridRulesSelection, WriteBackWritesWhatDiffersAndFocusesTheRightFile)
{
    // Folders at 0 and 1, files 0.jpg ... 9.jpg at 2 ... 11.
    const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")}, numbered(QStringLiteral("%1.jpg"), 10));
    // Takes a grid index, so f(4) is 2.jpg. The last valid index is 11; 12 below is the first
    // beyond.
    auto f = [](int i) { return file(QStringLiteral("%1.jpg").arg(i - 2)); };

    // Three files newly selected by one gesture: the highest index is focused.
    GridBindings b{{f(4)}, {}, f(4)};
    SelectionWrite w = rules.writeBack(b, {4, 7, 9}, {7, 9});
    EXPECT_EQ(w.selection, (QSet<QString>{f(4), f(7), f(9)}));
    EXPECT_EQ(w.folderSelection, std::nullopt); // equal sets are not written
    EXPECT_EQ(w.focusedID, std::optional<std::optional<QString>>(f(9)));

    // The highest newly selected item is a folder: the focus is left alone.
    b = {{f(4), f(5)}, {}, f(4)};
    w = rules.writeBack(b, {1, 4, 5}, {1});
    EXPECT_EQ(w.selection, std::nullopt);
    EXPECT_EQ(w.folderSelection, QSet<QString>{folder(QStringLiteral("B"))});
    EXPECT_EQ(w.focusedID, std::nullopt);

    // Ctrl+click takes the focused file out and one other stays: it takes the focus.
    b = {{f(4), f(5)}, {}, f(5)};
    w = rules.writeBack(b, {4});
    EXPECT_EQ(w.selection, QSet<QString>{f(4)});
    EXPECT_EQ(w.focusedID, std::optional<std::optional<QString>>(f(4)));

    // Two stay: the browser's binding moves the focus, not the grid.
    b = {{f(4), f(5), f(6)}, {}, f(6)};
    // The focused 6 left, but with 4 and 5 there is no single heir, so the result says nothing
    // about the focus.
    w = rules.writeBack(b, {4, 5});
    EXPECT_EQ(w.focusedID, std::nullopt);

    // Nothing changed: nothing written.
    b = {{f(4)}, {}, f(4)};
    EXPECT_TRUE(rules.writeBack(b, {4}).isEmpty());
    // Indexes beyond the list are skipped.
    EXPECT_EQ(rules.writeBack(b, {4, 12, 500}).selection, std::nullopt);
}

// A listed focus is opened, and one not listed opens nothing, with no fallback. Without a focus, a
// single selected folder that is shown is opened; else the first file, else the first folder.
TEST(GridRulesActivation, ReturnOpensTheCursorsFolderOrFile)
{
    const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")},
                                 {QStringLiteral("1.jpg"), QStringLiteral("2.mov"), QStringLiteral("3.txt")});
    const GridRules noFiles = grid({QStringLiteral("A"), QStringLiteral("B")}, {});
    const GridRules empty = grid({}, {});
    using Folder = GridRules::OpenFolder;
    using File = GridRules::OpenFile;
    const GridRules::Activation none;
    const QString a = folder(QStringLiteral("A"));
    const QString b = folder(QStringLiteral("B"));
    const QString one = file(QStringLiteral("1.jpg"));
    const QString two = file(QStringLiteral("2.mov"));

    struct Case {
        const char* name;
        const GridRules& rules;
        GridBindings bindings;
        // Compared by value with a newly made record, so record() has to give equal records for
        // equal names.
        GridRules::Activation result;
    };
    const Case cases[] = {
        {"several files: the focused one", rules, {{one, two}, {}, two}, File{record(QStringLiteral("2.mov"))}},
        {"one folder, no files", rules, {{}, {b}, {}}, Folder{b}},
        {"a folder not shown (the one just entered): the first file", rules,
         {{}, {folder(QStringLiteral("Elsewhere"))}, {}}, File{record(QStringLiteral("1.jpg"))}},
        {"one folder and one file: the focused file", rules, {{one}, {b}, one}, File{record(QStringLiteral("1.jpg"))}},
        {"two folders, no focus: the first file", rules, {{}, {a, b}, {}}, File{record(QStringLiteral("1.jpg"))}},
        {"two folders, no files at all: the first folder", noFiles, {{}, {a, b}, {}}, Folder{a}},
        {"nothing at all: the first file", rules, {}, File{record(QStringLiteral("1.jpg"))}},
        {"focus not shown", rules, {{}, {}, file(QStringLiteral("gone.jpg"))}, none},
        {"nothing chosen, no files: the first folder", noFiles, {}, Folder{a}},
        {"empty grid", empty, {}, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rules.activateFocused(c.bindings), c.result) << c.name;

    EXPECT_EQ(rules.activateItem(1), GridRules::Activation(Folder{b}));
    EXPECT_EQ(rules.activateItem(4), GridRules::Activation(File{record(QStringLiteral("3.txt"))}));
    EXPECT_EQ(rules.activateItem(5), none);
    EXPECT_EQ(rules.activateItem(-1), none);
}

// These are called without an instance, so they see only the bindings and cannot tell whether an
// id is listed. A result without a value means that the command has nothing to act on.
TEST(GridRulesCommands, TargetsOfTrashRenameCopyAndCut)
{
    const QString one = file(QStringLiteral("1.jpg"));
    const QString two = file(QStringLiteral("2.jpg"));
    const QString a = folder(QStringLiteral("A"));
    using T = GridRules::Targets;

    // Rename: one file and no folder.
    EXPECT_EQ(GridRules::renameTarget({{one}, {}, one}), one);
    EXPECT_EQ(GridRules::renameTarget({{}, {}, one}), one); // the focus stands in
    EXPECT_EQ(GridRules::renameTarget({{one}, {a}, one}), std::nullopt);
    EXPECT_EQ(GridRules::renameTarget({{one, two}, {}, one}), std::nullopt);
    EXPECT_EQ(GridRules::renameTarget({}), std::nullopt);

    // Trash: files only, never the selected folders.
    EXPECT_EQ(GridRules::trashTargets({{one, two}, {a}, one}), (QSet<QString>{one, two}));
    EXPECT_EQ(GridRules::trashTargets({{}, {}, one}), QSet<QString>{one});
    EXPECT_EQ(GridRules::trashTargets({{}, {a}, one}), std::nullopt); // a folder hides the focus
    EXPECT_EQ(GridRules::trashTargets({}), std::nullopt);

    // Copy and cut: files and folders.
    EXPECT_EQ(GridRules::transferTargets({{}, {a}, {}}), (T{{}, {a}}));
    EXPECT_EQ(GridRules::transferTargets({{one}, {a}, one}), (T{{one}, {a}}));
    EXPECT_EQ(GridRules::transferTargets({{}, {}, two}), (T{{two}, {}}));
    EXPECT_EQ(GridRules::transferTargets({}), std::nullopt);
}

// commandEffect turns a command and the bindings into one value. An empty effect means that the
// command is the grid's own but has no target.
TEST(GridRulesCommands, EachBrowserCommandHasOneEffect)
{
    const QString one = file(QStringLiteral("1.jpg"));
    const QString a = folder(QStringLiteral("A"));
    using K = BrowserKeyCommand::Kind;
    using E = GridRules::CommandEffect;
    const GridBindings fileAndFolder{{one}, {a}, one};
    const GridBindings focusOnly{{}, {}, one};
    const GridBindings nothing;

    struct Case {
        const char* name;
        BrowserKeyCommand command;
        GridBindings bindings;
        E effect;
    };
    // Copy and cut give the same Transfer and differ only in its flag, true for cut. Trash drops
    // folder A from its targets, while rename refuses because of it. Select all and paste need no
    // selection, so empty bindings still give an effect.
    const Case cases[] = {
        {"trash: files only", {K::Trash, {}}, fileAndFolder, GridRules::Trash{{one}}},
        {"trash: nothing selected", {K::Trash, {}}, nothing, E{}},
        {"rename: a folder is selected too", {K::Rename, {}}, fileAndFolder, E{}},
        {"rename: the focus alone", {K::Rename, {}}, focusOnly, GridRules::Rename{one}},
        {"copy", {K::Copy, {}}, fileAndFolder, GridRules::Transfer{{{one}, {a}}, false}},
        {"cut", {K::Cut, {}}, focusOnly, GridRules::Transfer{{{one}, {}}, true}},
        {"cut with nothing", {K::Cut, {}}, nothing, E{}},
        {"select all", {K::SelectAll, {}}, nothing, GridRules::SelectAll{}},
        {"paste with nothing selected", {K::Paste, {}}, nothing, GridRules::Paste{}},
        {"typing", BrowserKeyCommand::typeSelect(QStringLiteral("ab")), nothing, GridRules::TypeSelect{QStringLiteral("ab")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridRules::commandEffect(c.command, c.bindings), c.effect) << c.name;
    // Commands the grid does not act on come back inside PassOn with the kind unchanged, whatever
    // could have been their target.
    for (K k : {K::Refresh, K::Back, K::Forward, K::Up, K::Properties, K::Undo, K::Redo})
        EXPECT_EQ(GridRules::commandEffect({k, {}}, fileAndFolder), E(GridRules::PassOn{{k, {}}}));
}

// A press on a selected item drags everything selected; a press on any other drags that item alone
// and ignores the selection.
TEST(GridRulesDrag, DragListsCarryTheSelectionInGridOrderOrTheItemAlone)
{
    // Folders A, B, C at 0...2; files at 3...7.
    const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                 numbered(QStringLiteral("%1.jpg"), 5));
    // Takes the file's number, not its grid index: f(4) sits at 3 + 4 = 7.
    auto f = [](int i) { return file(QStringLiteral("%1.jpg").arg(i)); };
    const QString a = folder(QStringLiteral("A"));
    const QString b = folder(QStringLiteral("B"));
    const QString c = folder(QStringLiteral("C"));
    using D = GridRules::DragItem;
    using L = std::vector<D>;

    struct Case {
        const char* name;
        GridBindings bindings;
        int pressed;
        L items;
    };
    // In the second case the press on 5 hits f(2), which is selected. The sets give no order, so
    // the items are sorted by index: B at 1, then 3, 5 and 7. A pressed index outside the list
    // gives no items.
    const Case cases[] = {
        {"unselected file while three are selected", {{f(0), f(1), f(2)}, {}, f(2)}, 7, L{{f(4), 7}}},
        {"one of three selected files and a folder", {{f(4), f(0), f(2)}, {b}, f(4)}, 5,
         L{{b, 1}, {f(0), 3}, {f(2), 5}, {f(4), 7}}},
        {"a selected folder while files are selected", {{f(1)}, {c, a}, {}}, 2, L{{a, 0}, {c, 2}, {f(1), 4}}},
        {"an unselected folder while others are selected", {{f(1)}, {a, b}, {}}, 2, L{{c, 2}}},
        {"a file only focused", {{}, {}, f(3)}, 6, L{{f(3), 6}}},
        {"hidden ids are left out", {{f(1), file(QStringLiteral("gone.jpg"))}, {folder(QStringLiteral("gone"))}, {}}, 4,
         L{{f(1), 4}}},
        {"beyond the list", {{f(1)}, {}, {}}, 8, L{}},
        {"negative", {{f(1)}, {}, {}}, -1, L{}},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(rules.dragItems(cs.bindings, cs.pressed), cs.items) << cs.name;

    EXPECT_EQ(rules.folderAt(0), a);
    EXPECT_EQ(rules.folderAt(3), std::nullopt); // the first file
    EXPECT_EQ(rules.folderAt(-1), std::nullopt);
}

// Select all skips the lookups; it must show what they would.
TEST(GridRulesUpdate, AllFilesSelectedShowsWhatTheLookupsWould)
{
    struct Case {
        const char* name;
        QStringList files;
        QStringList selected; // empty: every listed file
        QStringList selectedFolders;
        std::vector<int> expected;
    };
    // Files start at index 2. In the third case three cells hold two paths, so the set has 2 ids
    // for 3 cells, and index 4, the repeat, must stay unselected even when the caller says that
    // all is selected.
    const std::vector<Case> cases = {
        {"every file", {"1.jpg", "2.jpg", "3.jpg"}, {}, {}, {2, 3, 4}},
        {"every file and a folder", {"1.jpg", "2.jpg", "3.jpg"}, {}, {"B"}, {1, 2, 3, 4}},
        // A repeated path shows selected at its first position only.
        {"a repeated path", {"1.jpg", "2.jpg", "1.jpg"}, {}, {}, {2, 3}},
        // A selection smaller than the list: the lookups decide.
        {"fewer selected", {"1.jpg", "2.jpg", "3.jpg"}, {"2.jpg"}, {}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridRules rules = grid({QStringLiteral("A"), QStringLiteral("B")}, c.files);
        GridBindings b;
        for (const QString& name : c.selected.isEmpty() ? c.files : c.selected)
            b.selection.insert(file(name));
        for (const QString& name : c.selectedFolders)
            b.folderSelection.insert(folder(name));
        // Asked first without and then with the claim that all files are selected. In the last two
        // cases the claim does not match the cells one to one, and the answer must not follow it.
        EXPECT_EQ(rules.selectedIndexes(b), c.expected);
        EXPECT_EQ(rules.selectedIndexes(b, true), c.expected);
    }
}

// A large selection the grid wrote comes back without lookups; it must show
// what the lookups would, also where an id repeats or the list changed since.
TEST(GridRulesUpdate, WrittenBackSelectionShowsWhatTheLookupsWould)
{
    const QStringList folders{QStringLiteral("A"), QStringLiteral("B")};
    const QStringList many = numbered(QStringLiteral("%1.jpg"), 300);
    QStringList repeated = many;
    repeated[299] = repeated[0]; // the first file again, last
    const QStringList repeatedFolders{QStringLiteral("A"), QStringLiteral("A")};
    auto range = [](int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    };
    struct Case {
        const char* name;
        QStringList folders, files;
        std::vector<int> selected; // the grid's cells, written back
        QStringList filesAfter;    // the list by the time the set comes back; empty: unchanged
    };
    std::vector<int> allButOne = range(2, 301);
    allButOne.erase(allButOne.begin() + 10);
    std::vector<int> withFolder = range(0, 0);
    const std::vector<int> files = range(2, 301);
    withFolder.insert(withFolder.end(), files.begin(), files.end());
    QStringList reversed = many;
    std::reverse(reversed.begin(), reversed.end());
    QStringList shorter = many.mid(0, 290);
    // What is shown can differ from what was written. Cells 3 to 301 with the repeated path
    // include 0.jpg at 301, but a lookup finds it first at 2, so 2 to 300 are expected. In the
    // reordered list 0.jpg to 278.jpg, once at 2 to 280, are at 23 to 301. In the shortened list
    // the indexes end at 291.
    const std::vector<Case> cases = {
        {"every file but one", folders, many, allButOne, {}},
        {"every file and a folder", folders, many, withFolder, {}},
        {"the second place of a repeated path", folders, repeated, range(3, 301), {}},
        {"the second place of a repeated folder", repeatedFolders, many, range(1, 301), {}},
        {"the list reordered meanwhile", folders, many, range(2, 280), reversed},
        {"the list shortened meanwhile", folders, many, range(2, 301), shorter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridRules rules = grid(c.folders, c.files);
        GridBindings b;
        // Called for what it leaves behind, not for its result: the write-back then meets an
        // instance that has already answered a lookup.
        rules.selectedIndexes(b); // the lookup table as the grid has it
        const SelectionWrite w = rules.writeBack(b, c.selected);
        w.applyTo(b);
        const QStringList shown = c.filesAfter.isEmpty() ? c.files : c.filesAfter;
        // apply takes paths, while the cases hold names, so both lists are converted. It comes
        // after the write-back, so indexes remembered from then may no longer fit.
        if (!c.filesAfter.isEmpty()) {
            QList<ImageRecord> records;
            for (const QString& f : shown)
                records << record(f);
            QStringList folderPaths;
            for (const QString& f : c.folders)
                folderPaths << folder(f);
            rules.apply(folderPaths, records, 120);
        }
        const GridRules fresh = grid(c.folders, shown);
        EXPECT_EQ(rules.selectedIndexes(b), fresh.selectedIndexes(b));
        // A set equal to it but made apart, and one changed after.
        GridBindings apart{QSet<QString>(b.selection.cbegin(), b.selection.cend()), b.folderSelection, {}};
        // Built from iterators, this set shares no storage with b's, so equal content must be
        // enough for the right answer.
        EXPECT_EQ(rules.selectedIndexes(apart), fresh.selectedIndexes(apart));
        // A change after the write-back must show as well: in the first case 5.jpg goes, and with
        // it index 7.
        b.selection.remove(file(shown.value(5)));
        EXPECT_EQ(rules.selectedIndexes(b), fresh.selectedIndexes(b));
    }
}

// From a selection shown before, a write-back changes only the cells that
// changed; it must write what one from scratch writes.
TEST(GridRulesSelection, WriteBackFromAShownSelectionWritesWhatAFullOneWould)
{
    const QStringList folders{QStringLiteral("A"), QStringLiteral("B")};
    const QStringList many = numbered(QStringLiteral("%1.jpg"), 300);
    QStringList repeated = many;
    repeated[299] = repeated[0];
    auto range = [](int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    };
    // Works on a copy of the vector. The index must be in it: find would otherwise return the end,
    // which erase must not be given.
    auto without = [](std::vector<int> v, int index) {
        v.erase(std::find(v.begin(), v.end(), index));
        return v;
    };
    struct Case {
        const char* name;
        QStringList files;
        bool selectAll;        // shown through select all, else through the lookups
        QStringList hidden;    // selected ids the list does not show
        std::vector<int> next; // the grid's cells after the gesture
        std::vector<int> newlySelected;
    };
    std::vector<int> plusFolder = range(1, 301);
    // `next` replaces what was shown before. Taking out 150 drops 148.jpg. In the fourth case
    // 38.jpg leaves and folder B joins, and since the added item is a folder the focus stays. The
    // hidden id is selected but has no cell, so it must be missing from the written set although
    // no gesture touched it. With the repeated path, 301 is not shown as selected, because its
    // path is found at 2.
    const std::vector<Case> cases = {
        {"select all, one file off", many, true, {}, without(range(2, 301), 150), {}},
        {"select all, the first file off", many, true, {}, range(3, 301), {}},
        {"lookups, one file off", many, false, {}, without(range(2, 301), 2), {}},
        {"one file off and a folder on", many, false, {}, without(plusFolder, 40), {1}},
        {"a hidden id is dropped", many, false, {QStringLiteral("gone.jpg")}, range(2, 300), {}},
        {"a repeated path", repeated, false, {}, range(2, 290), {}},
        {"most cells off", many, true, {}, range(2, 20), {}},
        {"nothing changed", many, false, {}, range(2, 301), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridRules rules = grid(folders, c.files);
        const GridRules fresh = grid(folders, c.files);
        GridBindings b;
        for (const QString& name : c.files)
            b.selection.insert(file(name));
        for (const QString& name : c.hidden)
            b.selection.insert(file(name));
        b.focusedID = file(c.files.last());
        // Shows the selection to `rules` alone, so only `fresh` has to start from nothing. A
        // hidden id makes the set larger than the list, so select all is claimed only without one.
        rules.selectedIndexes(b, c.selectAll && c.hidden.isEmpty());
        EXPECT_EQ(rules.writeBack(b, c.next, c.newlySelected), fresh.writeBack(b, c.next, c.newlySelected));
        // From one file selected since (a click, then Shift+click).
        const GridBindings one{{file(c.files.first())}, {}, file(c.files.first())};
        // The instance last showed all files, but the bindings now hold one. The difference must
        // be taken from the bindings passed in, not from what was shown.
        EXPECT_EQ(rules.writeBack(one, c.next, c.newlySelected), fresh.writeBack(one, c.next, c.newlySelected));
        const GridBindings none;
        EXPECT_EQ(rules.writeBack(none, c.next, c.newlySelected), fresh.writeBack(none, c.next, c.newlySelected));
    }
}
