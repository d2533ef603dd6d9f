#include "App/State/AppStateFilesSupport.h"

#include "App/Browser/SearchResultText.h"

using namespace TestSupport;

namespace {

// Names chosen so that each sort puts them in another order: sizes and
// formats differ, and digits sort by value.
struct Listed {
    const char* name;
    int bytes;
};
constexpr Listed kFiles[] = {
    {"b.jpg", 3}, {"A2.jpg", 1}, {"a10.jpg", 5}, {"c.png", 2}, {"ab.gif", 4}, {"d.txt", 6}, {"a1.jpg", 7},
};

// Searches typed after a change: narrowing, widening, none, cleared.
const QStringList kNeedles = {QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("b"), QStringLiteral("zz"),
                              QString()};

struct Shown {
    QStringList names;
    qsizetype count = 0;   // what a reader hears
    qsizetype listed = 0;  // every listed file
    QSet<QString> selection;
    QString focus;

    bool operator==(const Shown&) const = default;
};

Shown shown(const AppState& state)
{
    Shown out;
    for (const ImageRecord& r : state.displayedImages())
        out.names << r.filename;
    out.count = SearchResultText::Inputs::from(state).shown;
    out.listed = state.images().size();
    for (const QString& id : state.selection())
        out.selection << QFileInfo(id).fileName();
    out.focus = QFileInfo(state.focusedID().value_or(QString())).fileName();
    return out;
}

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    QStringList selected(s.selection.cbegin(), s.selection.cend());
    selected.sort();
    return os << "[" << s.names.join(QLatin1Char(',')).toStdString() << "] count " << s.count << " of " << s.listed
              << " selected {" << selected.join(QLatin1Char(',')).toStdString() << "} focus "
              << s.focus.toStdString();
}

// The rows each needle shows, in order (selection and focus aside: each
// search prunes them its own way).
QList<QStringList> rowsOfNeedles(AppState& state)
{
    QList<QStringList> out;
    for (const QString& needle : kNeedles) {
        state.setSearchText(needle);
        QStringList names;
        for (const ImageRecord& r : state.displayedImages())
            names << r.filename;
        out << names;
    }
    return out;
}

struct Order {
    const char* name;
    AppState::SortKey key;
    bool ascending;
    const char* search;
};

const Order kOrders[] = {
    {"name up", AppState::SortKey::Filename, true, ""},
    {"name down, searching", AppState::SortKey::Filename, false, "a"},
    {"size up, searching", AppState::SortKey::FileSize, true, "jpg"},
    {"format down", AppState::SortKey::Format, false, ""},
};

} // namespace

class ListChangeFixture : public FilesFixture {
protected:
    QString makeFiles(const QString& relative)
    {
        const QString folder = makeFolder(relative);
        for (const Listed& f : kFiles)
            write(folder + QLatin1Char('/') + QLatin1String(f.name), QByteArray(f.bytes, 'x'));
        return folder;
    }

    std::unique_ptr<AppState> ordered(const QString& folder, const Order& order)
    {
        auto state = stateIn(folder);
        state->setSortKey(order.key);
        state->setSortAscending(order.ascending);
        state->setSearchText(QString::fromUtf8(order.search));
        return state;
    }
};

// Trashing files takes their rows out of the shown list where they were: the
// rest keep their order, the count and the listing lose them, the selection
// moves to the file after the first one removed; later searches show what a
// fresh listing of the folder shows.
TEST_F(ListChangeFixture, TrashingFilesKeepsTheRestsOrderSelectionAndCount)
{
    const QStringList removals[] = {
        {QStringLiteral("a10.jpg")},
        {QStringLiteral("b.jpg"), QStringLiteral("A2.jpg")},
        {QStringLiteral("d.txt")}, // shown by none of the searches
        {QStringLiteral("a1.jpg"), QStringLiteral("ab.gif"), QStringLiteral("c.png")},
    };
    int serial = 0;
    for (const Order& order : kOrders) {
        for (const QStringList& removed : removals) {
            const std::string where = std::string(order.name) + ", removing " + removed.join(u',').toStdString();
            SCOPED_TRACE(where);
            const QString folder = makeFiles(QStringLiteral("T%1").arg(serial++));
            auto state = ordered(folder, order);
            const Shown before = shown(*state);

            Shown want;
            int firstRemoved = -1;
            for (int i = 0; i < before.names.size(); ++i) {
                if (removed.contains(before.names[i])) {
                    if (firstRemoved < 0)
                        firstRemoved = i;
                } else {
                    want.names << before.names[i];
                }
            }
            want.count = order.search[0] ? want.names.size() : 0;
            want.listed = before.listed - removed.size();
            if (!want.names.isEmpty()) {
                want.focus = want.names.at(std::min(qsizetype(std::max(firstRemoved, 0)), want.names.size() - 1));
                want.selection = {want.focus};
            }

            // Read when the state reports the trashing, before a listing the
            // folder's watcher may start could make the list again.
            std::optional<Shown> after;
            QList<QStringList> searched;
            const QMetaObject::Connection told = QObject::connect(state.get(), &AppState::statusMessageChanged, [&] {
                if (after || !state->statusMessage().value_or(QString()).startsWith(QStringLiteral("已移到废纸篓")))
                    return;
                after = shown(*state);
                searched = rowsOfNeedles(*state);
            });
            QSet<QString> ids;
            for (const QString& name : removed)
                ids << folder + QLatin1Char('/') + name;
            prompts.trashAnswers = {true};
            trashAndWait(*state, ids);
            QObject::disconnect(told);
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, want);

            auto fresh = ordered(folder, order);
            EXPECT_EQ(searched, rowsOfNeedles(*fresh));
        }
    }
}

// A renamed file moves to where its new name sorts, joins or leaves the
// search's result, stays selected and focused, and the count follows; later
// searches show what a fresh listing of the folder shows.
TEST_F(ListChangeFixture, RenamingAFileMovesItsRowAndKeepsTheCount)
{
    struct Rename {
        const char* from;
        const char* to;
    };
    const Rename renames[] = {
        {"A2.jpg", "z.jpg"},    // to the far end
        {"c.png", "a0.png"},    // to the front; "a" now finds it
        {"a10.jpg", "b2.jpg"},  // "a" no longer finds it
        {"b.jpg", "a3.jpg"},    // between a1 and a10, by value
        {"d.txt", "d.jpg"},     // same place by name, another format
    };
    int serial = 0;
    for (const Order& order : kOrders) {
        for (const Rename& rename : renames) {
            const QString from = QString::fromUtf8(rename.from);
            const QString to = QString::fromUtf8(rename.to);
            const std::string where = std::string(order.name) + ", " + rename.from + " to " + rename.to;
            SCOPED_TRACE(where);
            const QString folder = makeFiles(QStringLiteral("R%1").arg(serial++));
            auto state = ordered(folder, order);
            const Shown before = shown(*state);

            // Read at once: a rename changes the list before it returns.
            prompts.textAnswers = {to};
            state->promptRename(folder + QLatin1Char('/') + from);
            const Shown after = shown(*state);
            const QList<QStringList> searched = rowsOfNeedles(*state);

            auto fresh = ordered(folder, order);
            const Shown listed = shown(*fresh);
            EXPECT_EQ(after.names, listed.names);
            EXPECT_EQ(after.count, listed.count);
            EXPECT_EQ(after.listed, before.listed);
            if (after.names.contains(to)) {
                EXPECT_EQ(after.selection, QSet<QString>{to});
                EXPECT_EQ(after.focus, to);
            }
            EXPECT_EQ(searched, rowsOfNeedles(*fresh));
        }
    }
}

// Renames one after another, and their undo, leave the list a fresh listing
// would show, in every order.
TEST_F(ListChangeFixture, RenamesInARowAndTheirUndoKeepTheOrder)
{
    int serial = 0;
    for (const Order& order : kOrders) {
        SCOPED_TRACE(order.name);
        const QString folder = makeFiles(QStringLiteral("U%1").arg(serial++));
        auto state = ordered(folder, order);
        const QStringList first = shown(*state).names;
        const std::pair<const char*, const char*> steps[] = {
            {"b.jpg", "a5.jpg"}, {"a5.jpg", "e.jpg"}, {"a1.jpg", "b.jpg"}, {"c.png", "a1.png"}};
        for (const auto& [from, to] : steps) {
            prompts.textAnswers = {QString::fromUtf8(to)};
            state->promptRename(folder + QLatin1Char('/') + QLatin1String(from));
        }
        const QStringList renamed = shown(*state).names;
        const QList<QStringList> searched = rowsOfNeedles(*state);
        {
            auto fresh = ordered(folder, order);
            EXPECT_EQ(renamed, shown(*fresh).names);
            EXPECT_EQ(searched, rowsOfNeedles(*fresh));
        }
        state->setSearchText(QString::fromUtf8(order.search));
        for (int i = 0; i < 4; ++i)
            undo.undo();
        EXPECT_EQ(shown(*state).names, first);
    }
}

// A copy saved beside the files takes its place in the sorted list and in a
// running search at once, as a listing would put it.
TEST_F(ListChangeFixture, ASavedCopyTakesItsPlaceInTheSortedList)
{
    const char* copies[] = {"a0.jpg", "a11.jpg", "zz.jpg", "b.png"};
    int serial = 0;
    for (const Order& order : kOrders) {
        for (const char* copy : copies) {
            const std::string where = std::string(order.name) + ", " + copy;
            SCOPED_TRACE(where);
            const QString folder = makeFiles(QStringLiteral("S%1").arg(serial++));
            auto state = ordered(folder, order);
            write(folder + QLatin1Char('/') + QLatin1String(copy), QByteArray(8, 'x'));
            ASSERT_TRUE(state->listSavedCopy(folder + QLatin1Char('/') + QLatin1String(copy)));
            const Shown after = shown(*state);
            const QList<QStringList> searched = rowsOfNeedles(*state);

            auto fresh = ordered(folder, order);
            const Shown listed = shown(*fresh);
            EXPECT_EQ(after.names, listed.names);
            EXPECT_EQ(after.count, listed.count);
            EXPECT_EQ(after.listed, listed.listed);
            EXPECT_EQ(searched, rowsOfNeedles(*fresh));
        }
    }
}
