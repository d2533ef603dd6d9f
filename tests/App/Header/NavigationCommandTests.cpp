/*
 * Runs the navigation commands by their position in NavigationCommand::all() (back, forward, up,
 * refresh) on one AppState, and checks the current folder and which commands are enabled as the
 * history grows and is walked.
 */
#include "App/Header/NavigationCommand.h"

#include "App/State/AppStateTestSupport.h"

// Each key runs its own step and is enabled by the history it walks.
TEST_F(AppStateFixture, NavigationCommandsWalkTheHistoryTheyAreEnabledBy)
{
    const QString parent = makeFolder(QStringLiteral("P"));
    const QString child = makeFolder(QStringLiteral("P/C"));
    AppState state(dependencies());
    const QList<NavigationCommand> commands = NavigationCommand::all();
    ASSERT_EQ(commands.size(), 4);
    const auto enabled = [&] {
        QList<bool> out;
        for (const NavigationCommand& c : commands)
            out << c.isEnabled(state);
        return out;
    };
    // The command holds a pointer to an AppState member function. The wait lets the listing it
    // starts finish before the next step.
    const auto run = [&](int index) {
        (state.*commands[index].run)();
        waitForScan(state);
    };

    navigateAndWait(state, parent);
    navigateAndWait(state, child);
    // Forward is off because nothing has been walked back yet.
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true}));

    run(0); // back
    EXPECT_EQ(state.currentFolder(), parent);
    EXPECT_TRUE(enabled()[1]);
    run(1); // forward
    EXPECT_EQ(state.currentFolder(), child);
    EXPECT_EQ(enabled(), (QList<bool>{true, false, true, true}));
    run(2); // up
    EXPECT_EQ(state.currentFolder(), parent);
    run(3); // refresh stays
    EXPECT_EQ(state.currentFolder(), parent);
}
