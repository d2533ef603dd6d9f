/*
 * Checks where the focus goes when a search hides the focused picture: to the first selected one
 * in display order, here keep49 because the sort is descending, and not to whichever the unordered
 * selection yields first.
 */
#include "App/State/AppStateTestSupport.h"

TEST_F(AppStateFixture, AFilterThatHidesTheFocusMovesItToTheFirstSelectedShown)
{
    QStringList names;
    for (int i = 0; i < 50; ++i)
        names << QStringLiteral("keep%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    names << QStringLiteral("other.jpg");
    const QString folder = makeFolder(QStringLiteral("Many"), names);
    AppState state(dependencies());
    navigateAndWait(state, folder);

    QSet<QString> selection;
    for (const QString& n : names)
        selection.insert(folder + QLatin1Char('/') + n);
    state.setSelection(selection);
    state.setFocusedID(folder + QStringLiteral("/other.jpg"));
    state.setSortAscending(false); // display order: keep49 … keep00

    state.setSearchText(QStringLiteral("keep"));
    EXPECT_EQ(state.focusedID(), folder + QStringLiteral("/keep49.jpg"));
    // Of 51 selected, other.jpg no longer matches and leaves the selection.
    EXPECT_EQ(state.selection().size(), 50);
}
