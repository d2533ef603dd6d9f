#include "App/State/AppStateFilesSupport.h"

#include <QDateTime>

using namespace TestSupport;

// The copy an edit saved beside the photo shown counts in the viewer's
// place at once, newest first here, so it comes before the photo; the
// listings that follow list it once.
TEST_F(FilesFixture, ASavedCopyIsListedOnceAndCountsInTheViewersPlaceAtOnce)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString photo = folder + QStringLiteral("/a.jpg");
    for (const auto& [name, seconds] : {std::pair{"a.jpg", 2000}, std::pair{"b.jpg", 1000}}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
    }
    auto state = stateIn(folder);
    state->setSortKey(AppState::SortKey::ModifiedAt);
    state->setSortAscending(false);
    for (const ImageRecord& r : state->displayedImages()) {
        if (r.path == photo)
            state->setViewerImage(r);
    }
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{0, 2}));

    const QString copy = folder + QStringLiteral("/a-copy.jpg");
    write(copy, "the edit");
    ASSERT_TRUE(state->listSavedCopy(copy));
    EXPECT_EQ(shownPaths(*state), (QStringList{copy, photo, folder + QStringLiteral("/b.jpg")}));
    EXPECT_EQ(state->displayedImages().first().path, copy);
    EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{1, 3}));

    // Told again, and after the folder's next listing: once.
    EXPECT_FALSE(state->listSavedCopy(copy));
    state->reload();
    waitForScan(*state);
    EXPECT_EQ(shownPaths(*state).count(copy), 1);
    EXPECT_EQ(state->displayedImages().size(), 3);
    EXPECT_FALSE(state->listSavedCopy(copy));
    EXPECT_EQ(state->displayedImages().size(), 3);
}

// A copy this listing does not show is left to the listing that shows it.
TEST_F(FilesFixture, ACopyForAnotherListingIsNotListed)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg")});
    const QString sub = makeFolder(QStringLiteral("A/sub"), {QStringLiteral("a-copy.jpg")});
    write(folder + QStringLiteral("/b-copy.jpg"), "the edit");
    const Album album = database->createAlbum(QStringLiteral("家人"));
    database->insertAlbumItems({{*album.id, folder + QStringLiteral("/a.jpg"), std::nullopt, 1}});
    const struct {
        const char* what;
        bool album;
        QString copy;
    } cases[] = {
        {"in a subfolder", false, sub + QStringLiteral("/a-copy.jpg")},
        {"gone already", false, folder + QStringLiteral("/gone-copy.jpg")},
        {"an album shown", true, folder + QStringLiteral("/b-copy.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = c.album ? stateShowing(album) : stateIn(folder);
        const qsizetype before = state->displayedImages().size();
        EXPECT_FALSE(state->listSavedCopy(c.copy));
        EXPECT_EQ(state->displayedImages().size(), before);
    }
}
