/*
 * Checks stepping through the viewer's pages, which are the displayed files without those the
 * viewer cannot show. Page numbers and list positions therefore differ after a file such as d.txt.
 * The fixture makes a folder of mixed files and a state sorted by name; the tests open a page,
 * often change the list by sorting, filtering, trashing or renaming, and then walk and compare
 * name, selection or position. The last two tests cover a folder of thousands of files and the
 * slideshow's need for a launcher.
 */
#include "App/State/AppStateFilesSupport.h"

using namespace TestSupport;

namespace {

enum class Step { Next, Previous, End, Home };

// a.jpg b.jpg c.mp4 d.txt e.gif f.jpg: the viewer's pages are a b c e f.
class ViewerStepTest : public FilesFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;

    void SetUp() override
    {
        FilesFixture::SetUp();
        showFolder(QStringLiteral("Photos"));
    }

    // Makes a new folder and replaces the state, which destroys the old one. Nothing taken by
    // reference from the earlier state may be used afterwards.
    void showFolder(const QString& name)
    {
        folder = makeFolder(name, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.mp4"),
                                   QStringLiteral("d.txt"), QStringLiteral("e.gif"), QStringLiteral("f.jpg")});
        state = stateIn(folder);
        // The sort is a stored preference: each folder starts by name.
        state->setSortKey(AppState::SortKey::Filename);
        state->setSortAscending(true);
    }

    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // For files the viewer can show. openViewer hands others to the desktop, so a test that wants
    // d.txt in the viewer uses setViewerImage.
    void open(const QString& name) { state->openViewer(displayedRecord(*state, name)); }
    // An empty string means the viewer is closed.
    QString shown() const { return state->viewerImage() ? state->viewerImage()->filename : QString(); }

    void step(Step s)
    {
        switch (s) {
        case Step::Next: state->showNextImage(); break;
        case Step::Previous: state->showPreviousImage(); break;
        // The total is read at the time of the step, so this reaches the last page after a filter
        // or a removal too: five pages give index 4, three give index 2.
        case Step::End: state->jumpTo(int(state->viewerPosition().total) - 1); break;
        case Step::Home: state->jumpTo(0); break;
        }
    }

    // The pages as viewerItemAt gives them; they must be viewerItems().
    QStringList pages() const
    {
        // Gathers the pages one at a time and then compares them with the whole list, so the two
        // ways of asking cannot drift apart. It works with the viewer closed as well.
        QStringList out;
        const qsizetype total = state->viewerPosition().total;
        for (qsizetype i = 0; i < total; ++i)
            out << state->viewerItemAt(i)->filename;
        // One before the first page and one after the last give no item, so valid indexes run from
        // 0 to total - 1.
        EXPECT_FALSE(state->viewerItemAt(-1));
        EXPECT_FALSE(state->viewerItemAt(total));
        EXPECT_EQ(out, names(state->viewerItems()));
        return out;
    }
};

} // namespace

TEST_F(ViewerStepTest, StepsThroughThePagesAndStopsAtBothEnds)
{
    EXPECT_EQ(pages(), (QStringList{"a.jpg", "b.jpg", "c.mp4", "e.gif", "f.jpg"}));
    state->showNextImage(); // no viewer: nothing
    EXPECT_FALSE(state->viewerImage());

    open(QStringLiteral("b.jpg"));
    // Each step starts where the one before it ended. Next on f.jpg and Previous on a.jpg stay
    // put, so the walk does not wrap round, and it ends on e.gif.
    const std::pair<Step, const char*> walk[] = {
        {Step::Next, "c.mp4"},     {Step::Next, "e.gif"},     {Step::Next, "f.jpg"}, {Step::Next, "f.jpg"},
        {Step::Previous, "e.gif"}, {Step::Home, "a.jpg"},     {Step::Previous, "a.jpg"},
        {Step::End, "f.jpg"},      {Step::Previous, "e.gif"},
    };
    for (const auto& [s, expected] : walk) {
        step(s);
        EXPECT_EQ(shown(), QString::fromLatin1(expected));
        // Selection and focus follow the viewer at each step, so leaving the viewer finds the same
        // file in the browser.
        EXPECT_EQ(state->selection(), QSet<QString>{file(QString::fromLatin1(expected))});
        EXPECT_EQ(state->focusedID(), file(QString::fromLatin1(expected)));
    }
    // e.gif is index 3 counted from zero among a, b, c, e, f. In the displayed list it would be 4,
    // because d.txt comes before it.
    EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{3, 5}));
    // With five pages, 5 and -1 are both just outside. They are ignored, not clamped, or the
    // viewer would now show f.jpg or a.jpg.
    state->jumpTo(5);
    state->jumpTo(-1);
    EXPECT_EQ(shown(), QStringLiteral("e.gif"));

    // A viewer on a file that is no page (opened from outside the list)
    // does not step.
    state->setViewerImage(displayedRecord(*state, QStringLiteral("d.txt")));
    state->showNextImage();
    EXPECT_EQ(shown(), QStringLiteral("d.txt"));
}

// The page tables follow every change of the displayed list.
TEST_F(ViewerStepTest, SteppingAndEndAfterSortFilterRemovalAndRename)
{
    struct Case {
        const char* name;
        const char* openOn;
        // Run after the viewer is open. The lambdas reach the state through the fixture, so they
        // act on the one showFolder has just made, although the table is built before it exists.
        std::function<void()> change;
        QStringList pages;
        QString shownAfterChange;
        std::vector<std::pair<Step, const char*>> walk;
    };
    // Sorting by format puts gif before jpg before mp4, with names in order inside a format. The
    // shown file keeps its place in the viewer while its index changes: a.jpg goes from 0 to 1.
    const std::vector<Case> cases = {
        {"sorted descending", "e.gif", [&] { state->setSortAscending(false); },
         {"f.jpg", "e.gif", "c.mp4", "b.jpg", "a.jpg"}, "e.gif",
         {{Step::Next, "c.mp4"}, {Step::End, "a.jpg"}, {Step::Previous, "b.jpg"}, {Step::Home, "f.jpg"}}},
        {"sorted by format", "a.jpg", [&] { state->setSortKey(AppState::SortKey::Format); },
         {"e.gif", "a.jpg", "b.jpg", "f.jpg", "c.mp4"}, "a.jpg",
         {{Step::Previous, "e.gif"}, {Step::Previous, "e.gif"}, {Step::End, "c.mp4"}, {Step::Previous, "f.jpg"}}},
        {"filtered", "b.jpg", [&] { state->setSearchText(QStringLiteral("jpg")); },
         {"a.jpg", "b.jpg", "f.jpg"}, "b.jpg",
         {{Step::Next, "f.jpg"}, {Step::Next, "f.jpg"}, {Step::Home, "a.jpg"}, {Step::End, "f.jpg"}}},
        {"filter cleared", "b.jpg",
         [&] {
             // Narrows the list to b.jpg and widens it again with no look at the pages between, so
             // a page table left from the narrow list would show up.
             state->setSearchText(QStringLiteral("b"));
             state->setSearchText(QString());
         },
         {"a.jpg", "b.jpg", "c.mp4", "e.gif", "f.jpg"}, "b.jpg", {{Step::Next, "c.mp4"}, {Step::End, "f.jpg"}}},
        {"another file trashed", "c.mp4",
         [&] {
             // Moving to the Trash ends later than the call, so the pages are compared after the
             // wait.
             prompts.trashAnswers = {true};
             trashAndWait(*state, ids({file(QStringLiteral("e.gif"))}));
         },
         {"a.jpg", "b.jpg", "c.mp4", "f.jpg"}, "c.mp4", {{Step::Next, "f.jpg"}, {Step::Previous, "c.mp4"}}},
        {"the shown file trashed", "c.mp4",
         [&] {
             // The viewer moves to the next page, not the next file: after c.mp4 comes d.txt,
             // which is skipped, so e.gif is shown.
             prompts.trashAnswers = {true};
             state->trashViewerImage();
             waitForFileWork(*state);
         },
         {"a.jpg", "b.jpg", "e.gif", "f.jpg"}, "e.gif", {{Step::Previous, "b.jpg"}, {Step::End, "f.jpg"}}},
        {"the shown file renamed", "b.jpg",
         [&] {
             // The viewer stays with the renamed file, which moves from index 1 to index 4. Next
             // then has nowhere to go.
             prompts.textAnswers = {QStringLiteral("z.jpg")};
             state->promptRename(file(QStringLiteral("b.jpg")));
         },
         {"a.jpg", "c.mp4", "e.gif", "f.jpg", "z.jpg"}, "z.jpg",
         {{Step::Next, "z.jpg"}, {Step::Previous, "f.jpg"}, {Step::Home, "a.jpg"}, {Step::End, "z.jpg"}}},
        {"a neighbour renamed into a text file", "b.jpg",
         [&] {
             // The file stays in the displayed list but stops being a page, so five pages become
             // four without any file leaving the folder.
             prompts.textAnswers = {QStringLiteral("c.txt")};
             state->promptRename(file(QStringLiteral("c.mp4")));
         },
         {"a.jpg", "b.jpg", "e.gif", "f.jpg"}, "b.jpg", {{Step::Next, "e.gif"}, {Step::Previous, "b.jpg"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a folder as made.
        showFolder(QString::fromLatin1(c.name));
        open(QString::fromLatin1(c.openOn));
        EXPECT_EQ(pages(), (QStringList{"a.jpg", "b.jpg", "c.mp4", "e.gif", "f.jpg"})); // built before the change
        c.change();
        EXPECT_EQ(pages(), c.pages);
        EXPECT_EQ(shown(), c.shownAfterChange);
        for (const auto& [s, expected] : c.walk) {
            step(s);
            EXPECT_EQ(shown(), QString::fromLatin1(expected));
            // Compares the reported index with the place of the name in the expected pages, so a
            // right name with a wrong number also fails.
            EXPECT_EQ(state->viewerPosition().index, c.pages.indexOf(QString::fromLatin1(expected)));
        }
    }
}

// A held arrow in a large folder walks to the right photos; what each step
// costs against a copy of the list is bench_viewer_steps's.
TEST_F(ViewerStepTest, AHeldArrowInALargeFolderWalksToTheRightPhotos)
{
    constexpr int kFiles = 5000;
    const QString large = makeFolder(QStringLiteral("Large"));
    // Five digits with zeros give img00000 to img04999, so the number in a name is also its page
    // index.
    for (int i = 0; i < kFiles; ++i)
        writeFile(large + QStringLiteral("/img%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
    auto deps = dependencies();
    // A reader that knows no size, so no pixel sizes have to be read from 5000 files.
    deps.pixelSizeReader = [](const QString&) -> std::optional<QSize> { return std::nullopt; };
    AppState big(deps);
    navigateAndWait(big, large);
    ASSERT_EQ(big.viewerPosition().total, kFiles);
    // The item may be dereferenced because the total was asserted just above.
    big.openViewer(*big.viewerItemAt(0));

    // From index 0, 1000 steps end at 1000. Going back from 4999, the same number of steps ends at
    // 3999, which is kFiles - 1001.
    for (int i = 0; i < 1000; ++i)
        big.showNextImage();
    EXPECT_EQ(big.viewerImage()->filename, QStringLiteral("img01000.jpg"));
    big.jumpTo(kFiles - 1);
    for (int i = 0; i < 1000; ++i)
        big.showPreviousImage();
    EXPECT_EQ(big.viewerImage()->filename, QStringLiteral("img03999.jpg"));
    EXPECT_EQ(big.viewerPosition().index, kFiles - 1001);
}

TEST_F(ViewerStepTest, SlideshowNeedsALauncher)
{
    EXPECT_FALSE(state->canStartSlideshow());
    EXPECT_FALSE(state->isSlideshowRunning());
    state->startSlideshow(); // nothing to start it with: no effect

    // Declared before the state that gets its address, so it is destroyed after that state.
    FakeSlideshowLauncher launcher;
    auto deps = dependencies();
    deps.slideshowLauncher = &launcher;
    AppState withLauncher(deps);
    navigateAndWait(withLauncher, folder);
    EXPECT_TRUE(withLauncher.canStartSlideshow());
    EXPECT_FALSE(withLauncher.isSlideshowRunning());
    // Changed on the launcher alone. The state asks it each time and keeps no copy, so the answer
    // changes at once.
    launcher.running = true;
    EXPECT_TRUE(withLauncher.isSlideshowRunning());
}
