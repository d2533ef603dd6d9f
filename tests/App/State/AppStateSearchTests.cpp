#include "App/State/AppStateTestSupport.h"

#include "App/Browser/SearchResultText.h"

using namespace TestSupport;

namespace {

struct SearchStep {
    const char* text;
    const char* kind; // what the step does to the last result, for the message
};

} // namespace

// Typing, cutting back and clearing in a large folder shows exactly the
// files, order and count a search of the whole sorted list shows, as rows
// into the listed records rather than copies of them; the selection and
// focus stay on the files still shown.
TEST_F(AppStateFixture, SearchesOfALargeFolderKeepRowsOrderAndCount)
{
    constexpr int files = 10000;
    const QString folder = makeEmptyImages(QStringLiteral("Many"), files);
    AppState state(dependencies());
    navigateAndWait(state, folder);
    ASSERT_EQ(state.displayedImages().size(), files);
    const QStringList all = names(state.displayedImages());

    const QString kept = folder + QStringLiteral("/IMG_01777.jpg");
    const QString pruned = folder + QStringLiteral("/IMG_00001.jpg");
    state.setSelection({kept, pruned});
    state.setFocusedID(kept);

    const SearchStep steps[] = {
        {"", "empty"},          {"7", "one letter"},     {"77", "narrowing"},      {"_0177", "narrowing"},
        {"img_01777", "case"},  {"177", "widening"},     {"  7 ", "widening"},     {"7x", "no match"},
        {"1", "from none"},     {"", "cleared"},         {"jpg", "every file"},    {"IMG_1", "narrowing"},
    };
    for (const bool ascending : {true, false}) {
        state.setSortAscending(ascending);
        const QStringList sorted = ascending ? all : QStringList(all.crbegin(), all.crend());
        for (const SearchStep& step : steps) {
            const QString text = QString::fromUtf8(step.text);
            state.setSearchText(text);
            QStringList want;
            for (const QString& name : sorted) {
                if (name.contains(text.trimmed(), Qt::CaseInsensitive))
                    want << name;
            }
            const std::string where = std::string(step.kind) + " '" + step.text + (ascending ? "' up" : "' down");
            const ImageRows& shown = state.displayedImages();
            EXPECT_EQ(names(shown), want) << where;
            EXPECT_EQ(shown.size(), want.size()) << where;
            EXPECT_TRUE(shown.records().isSharedWith(state.images().records())) << where;
            // The count a reader hears with the results.
            const SearchResultText::Inputs heard = SearchResultText::Inputs::from(state);
            EXPECT_EQ(heard.shown, text.trimmed().isEmpty() ? 0 : want.size()) << where;
            EXPECT_EQ(heard.total, text.trimmed().isEmpty() ? 0 : files) << where;
        }
        state.setSearchText(QString());
        state.setSelection({kept, pruned});
        state.setFocusedID(kept);
    }

    // A file pruned by a search stays unselected when the search widens again.
    state.setSearchText(QStringLiteral("7"));
    EXPECT_EQ(state.selection(), QSet<QString>{kept});
    EXPECT_EQ(state.focusedID(), kept);
    state.setSearchText(QStringLiteral("77"));
    EXPECT_EQ(state.selection(), QSet<QString>{kept});
    state.setSearchText(QString());
    EXPECT_EQ(state.selection(), QSet<QString>{kept});
    EXPECT_EQ(state.focusedID(), kept);
    state.setSearchText(QStringLiteral("none"));
    EXPECT_TRUE(state.selection().isEmpty());
    EXPECT_FALSE(state.focusedID());
}

// The shown list follows its records when only their pixel sizes change and
// when a rescan lists the folder again: the same rows, the new records.
TEST_F(AppStateFixture, TheShownRowsFollowARescanOfTheRecordsTheyPointInto)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("b1.jpg"), QStringLiteral("a1.jpg"),
                                                           QStringLiteral("c2.jpg")});
    AppState state(dependencies());
    navigateAndWait(state, folder);
    state.setSearchText(QStringLiteral("1"));
    EXPECT_EQ(names(state.displayedImages()), (QStringList{QStringLiteral("a1.jpg"), QStringLiteral("b1.jpg")}));

    TestSupport::writeFile(folder + QStringLiteral("/a11.jpg"));
    QFile::remove(folder + QStringLiteral("/b1.jpg"));
    state.reload();
    waitForScan(state);
    EXPECT_EQ(names(state.displayedImages()), (QStringList{QStringLiteral("a1.jpg"), QStringLiteral("a11.jpg")}));
    EXPECT_TRUE(state.displayedImages().records().isSharedWith(state.images().records()));
    state.setSearchText(QString());
    EXPECT_EQ(names(state.displayedImages()),
              (QStringList{QStringLiteral("a1.jpg"), QStringLiteral("a11.jpg"), QStringLiteral("c2.jpg")}));
}
