/*
 * Two shell actions are tested on a real AppState: going back, and the texts of the info panel's
 * toggle. The first is judged by what remains open and by the signals sent, the second by the
 * strings returned for each mix of panel and editing state. The records name paths that serve as
 * labels, since nothing here reads the images.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Shell/ShellCommands.h"
#include "Utilities/Localization.h"

#include <QSignalSpy>

using namespace TestSupport;

namespace {

// Fills in just the path and the name taken from its last section, so "/f/a.jpg" gets the filename
// "a.jpg".
ImageRecord record(const QString& path)
{
    ImageRecord r;
    r.path = path;
    r.filename = path.section(QLatin1Char('/'), -1);
    return r;
}

class ShellCommandsTest : public AppStateFixture {};

} // namespace

// Back peels one layer at a time: a comparison over the viewer goes first and
// leaves the viewer where it was; with nothing open it changes nothing.
TEST_F(ShellCommandsTest, BackLeavesOneLayer)
{
    struct Case {
        bool comparing, viewing;
        bool comparingAfter, viewingAfter;
        int compareSignals, viewerSignals;
    };
    const Case cases[] = {
        {true, true, false, true, 1, 0},
        {true, false, false, false, 1, 0},
        {false, true, false, false, 0, 1},
        {false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "comparing " << c.comparing << ", viewing " << c.viewing);
        // A new state for each row, so that neither layers nor signals carry over.
        AppState state(dependencies());
        // The viewer is set before the comparison, which matches the layering: the comparison lies
        // over an open viewer.
        if (c.viewing)
            state.setViewerImage(record(QStringLiteral("/f/a.jpg")));
        if (c.comparing)
            state.setCompareImages(AppState::ComparePair{record(QStringLiteral("/f/a.jpg")),
                                                         record(QStringLiteral("/f/b.jpg"))});
        // The spies are attached after the layers are set up, so they count only what goBack
        // sends. With both layers open that is one comparison signal and none from the viewer.
        QSignalSpy compare(&state, &AppState::compareImagesChanged);
        QSignalSpy viewer(&state, &AppState::viewerImageChanged);
        ShellCommands::goBack(state);
        EXPECT_EQ(state.compareImages().has_value(), c.comparingAfter);
        EXPECT_EQ(state.viewerImage().has_value(), c.viewingAfter);
        EXPECT_EQ(compare.count(), c.compareSignals);
        EXPECT_EQ(viewer.count(), c.viewerSignals);
        // The path is read only where a viewer is expected, to show that it still holds the same
        // image and was not reopened on another.
        if (c.viewingAfter) {
            EXPECT_EQ(state.viewerImage()->path, QStringLiteral("/f/a.jpg"));
        }
    }
}

// The toggle names what a click does; while editing its help says why it is off.
TEST_F(ShellCommandsTest, InfoPanelToggleTexts)
{
    struct Case {
        bool shown, editing;
        const char* title;
        const char* help;
    };
    const Case cases[] = {
        {true, false, "隐藏信息面板", "隐藏信息面板"},
        {false, false, "显示信息面板", "显示信息面板"},
        {true, true, "隐藏信息面板", "编辑时信息面板自动收起"},
        {false, true, "显示信息面板", "编辑时信息面板自动收起"},
    };
    // One state serves all rows, which works because each row sets both flags itself.
    AppState state(dependencies());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", editing " << c.editing);
        state.setInfoPanelVisible(c.shown);
        state.setEditingImage(c.editing);
        // The title depends on the panel's visibility alone and stays the same while editing; the
        // help text is what gives way to the reason.
        EXPECT_EQ(ShellCommands::infoPanelToggleTitle(state), QString::fromUtf8(c.title));
        EXPECT_EQ(ShellCommands::infoPanelToggleHelp(state), QString::fromUtf8(c.help));
    }
    // In English the title takes a button's capitals, the tooltip a
    // tooltip's, as every other tooltip beside it.
    const QLocale before;
    ASSERT_TRUE(Localization::installCatalog(QLocale(QLocale::English, QLocale::UnitedStates)));
    state.setEditingImage(false);
    state.setInfoPanelVisible(true);
    // The texts are fetched while the English catalog is installed and compared after the previous
    // one is back, so the tests that follow run in the earlier language even if a comparison
    // fails.
    const QString title = ShellCommands::infoPanelToggleTitle(state);
    const QString tip = ShellCommands::infoPanelToggleTip(state);
    const QString help = ShellCommands::infoPanelToggleHelp(state);
    Localization::installCatalog(before);
    EXPECT_EQ(title, QStringLiteral("Hide Info Panel"));
    EXPECT_EQ(tip, QStringLiteral("Hide info panel"));
    // Outside editing there is no reason to give, so the help is the tooltip's text and not the
    // title with its capitals.
    EXPECT_EQ(help, tip);
}
