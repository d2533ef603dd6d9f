/*
 * Checks the pure functions that decide what follows from a selection: which item has focus, how
 * ids divide into folders and files, what a drag carries and what opens. Selections are unordered
 * sets, so wherever order matters the result must come from the shown lists passed alongside.
 * Those lists are deliberately not in name order, which makes a result sorted by name or taken in
 * hash order fail. Ids missing from the lists, such as "/gone.jpg", show how each function treats
 * stale entries.
 */
#include "App/Browser/SelectionRules.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace SelectionRules;

namespace {

using TestSupport::recordAt;

// Shortens the tables below. Duplicates collapse and the order of the arguments is lost, as in any
// set.
QSet<QString> set(std::initializer_list<const char*> ids)
{
    QSet<QString> out;
    for (const char* id : ids)
        out.insert(QString::fromUtf8(id));
    return out;
}

} // namespace

TEST(SelectionRules, FocusFollowsTheSelectionInDisplayOrder)
{
    // Display order differs from name order and from any hash order.
    QList<ImageRecord> shown;
    for (const char* p : {"/f/z.jpg", "/f/m.jpg", "/f/a.jpg", "/f/q.jpg", "/f/b.jpg", "/f/k.jpg"})
        shown.append(recordAt(QString::fromUtf8(p)));
    // Focus stays if it is still selected; otherwise it goes to the first selected item in shown
    // order. With z.jpg dropped and k, b, a and m selected, m.jpg wins because it is shown second,
    // ahead of a.jpg. Only when no selected id is shown does the smallest id decide.
    struct Case {
        const char* name;
        QSet<QString> selection;
        std::optional<QString> focus;
        std::optional<QString> expected;
    } cases[] = {
        {"focus still selected stays", set({"/f/a.jpg", "/f/z.jpg"}), QStringLiteral("/f/a.jpg"), QStringLiteral("/f/a.jpg")},
        {"focus dropped: first shown", set({"/f/k.jpg", "/f/b.jpg", "/f/a.jpg", "/f/m.jpg"}), QStringLiteral("/f/z.jpg"),
         QStringLiteral("/f/m.jpg")},
        {"no focus: first shown", set({"/f/k.jpg", "/f/q.jpg", "/f/b.jpg"}), std::nullopt, QStringLiteral("/f/q.jpg")},
        {"shown beats unknown ids", set({"/old/a.jpg", "/f/k.jpg"}), std::nullopt, QStringLiteral("/f/k.jpg")},
        {"only unknown ids: the smallest", set({"/old/c.jpg", "/old/a.jpg", "/old/b.jpg"}), std::nullopt,
         QStringLiteral("/old/a.jpg")},
        {"empty selection clears", {}, QStringLiteral("/f/a.jpg"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(focusAfterSelection(c.selection, c.focus, shown), c.expected) << c.name;
}

TEST(SelectionRules, TheListsSelectionSplitsIntoFoldersAndFiles)
{
    const QStringList folders{QStringLiteral("/f/A"), QStringLiteral("/f/B")};
    // Only membership in the folder list makes an id a folder. Everything else counts as a file,
    // so "/gone.jpg" lands among the files instead of being lost.
    const Split s = split(set({"/f/A", "/f/x.jpg", "/f/y.jpg", "/gone.jpg"}), folders);
    EXPECT_EQ(s.folders, set({"/f/A"}));
    EXPECT_EQ(s.files, set({"/f/x.jpg", "/f/y.jpg", "/gone.jpg"}));
    // merged() undoes split(), so no id may vanish or be added on the round trip.
    EXPECT_EQ(merged(s.files, s.folders), set({"/f/A", "/f/x.jpg", "/f/y.jpg", "/gone.jpg"}));
    EXPECT_EQ(split({}, folders), Split{});
}

TEST(SelectionRules, WhatADragCarries)
{
    const QStringList folders{QStringLiteral("/f/B"), QStringLiteral("/f/A"), QStringLiteral("/f/C")};
    const QList<ImageRecord> images{recordAt(QStringLiteral("/f/3.jpg")), recordAt(QStringLiteral("/f/1.jpg")),
                                    recordAt(QStringLiteral("/f/2.jpg")), recordAt(QStringLiteral("/f/4.jpg"))};
    struct Case {
        const char* name;
        QString pressed;
        QSet<QString> selection;
        QSet<QString> folderSelection;
        // The first list holds the paths carried, folders before files. The two sets after it are
        // the new file and folder selections, given only when the pressed row was not selected and
        // so replaces the old selection. An empty set there means that kind ends up with nothing
        // selected.
        DragCarry expected;
    } cases[] = {
        {"a selected row carries the whole selection, folders first, in list order", QStringLiteral("/f/1.jpg"),
         set({"/f/1.jpg", "/f/2.jpg", "/f/3.jpg", "/gone.jpg"}), set({"/f/A", "/f/B"}),
         {{QStringLiteral("/f/B"), QStringLiteral("/f/A"), QStringLiteral("/f/3.jpg"), QStringLiteral("/f/1.jpg"),
           QStringLiteral("/f/2.jpg")}}},
        {"a selected folder row likewise", QStringLiteral("/f/A"), set({"/f/4.jpg"}), set({"/f/A"}),
         {{QStringLiteral("/f/A"), QStringLiteral("/f/4.jpg")}}},
        {"an unselected file replaces the selection", QStringLiteral("/f/4.jpg"), set({"/f/1.jpg", "/f/2.jpg"}),
         set({"/f/A"}), {{QStringLiteral("/f/4.jpg")}, set({"/f/4.jpg"}), QSet<QString>()}},
        {"an unselected folder replaces the selection", QStringLiteral("/f/C"), set({"/f/1.jpg"}), {},
         {{QStringLiteral("/f/C")}, QSet<QString>(), set({"/f/C"})}},
        {"a row that is no longer there carries nothing", QStringLiteral("/f/gone.jpg"), set({"/f/1.jpg"}), {}, {}},
    };
    // In the first case "/gone.jpg" is selected but not shown, so it is not carried. The files
    // come out as 3, 1, 2, which is their list order.
    for (const Case& c : cases)
        EXPECT_EQ(dragCarry(c.pressed, c.selection, c.folderSelection, folders, images), c.expected) << c.name;
}

TEST(SelectionRules, OpenTakesTheFirstInRowOrder)
{
    const QStringList folders{QStringLiteral("/f/B"), QStringLiteral("/f/A")};
    const QList<ImageRecord> images{recordAt(QStringLiteral("/f/2.jpg")), recordAt(QStringLiteral("/f/1.jpg"))};
    // At most one of folder and record is expected. A selected folder wins even if files are
    // selected too, and when no id is found in either list both stay empty.
    struct Case {
        const char* name;
        QSet<QString> ids;
        std::optional<QString> folder;
        std::optional<QString> record;
    } cases[] = {
        {"a folder comes before files", set({"/f/1.jpg", "/f/A"}), QStringLiteral("/f/A"), std::nullopt},
        {"folders in shown order", set({"/f/A", "/f/B"}), QStringLiteral("/f/B"), std::nullopt},
        {"files in display order", set({"/f/1.jpg", "/f/2.jpg"}), std::nullopt, QStringLiteral("/f/2.jpg")},
        {"unknown ids are skipped", set({"/gone.jpg", "/f/1.jpg"}), std::nullopt, QStringLiteral("/f/1.jpg")},
        {"only unknown ids open nothing", set({"/gone.jpg"}), std::nullopt, std::nullopt},
        {"nothing", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const OpenTarget t = openTarget(c.ids, folders, images);
        EXPECT_EQ(t.folder, c.folder) << c.name;
        // The record may be unset, so it is tested before its path is read; the path is enough to
        // identify it.
        EXPECT_EQ(t.record ? std::optional<QString>(t.record->path) : std::nullopt, c.record) << c.name;
    }
}
