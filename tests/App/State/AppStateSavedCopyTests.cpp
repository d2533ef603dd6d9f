#include "App/State/AppStateFilesSupport.h"

#include "Editing/OriginalSaver.h"
#include "Platform/AtomicFileWriter.h"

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

// An edit saved over the middle photo of three gives it the newest time;
// its undo puts back the original with its own. Sorted by date either way
// or by name, the viewer's place is the one after the change as soon as
// the viewer hears of the change, told once, and the folder's next listing
// lists the photo once and moves nothing.
TEST_F(FilesFixture, AFileSavedOverAndItsUndoTakeTheirSortedPlaceAtOnce)
{
    const struct {
        const char* what;
        AppState::SortKey key;
        bool ascending;
        qsizetype saved; // the photo's place after the save
    } orders[] = {
        {"newest first", AppState::SortKey::ModifiedAt, false, 0},
        {"oldest first", AppState::SortKey::ModifiedAt, true, 2},
        {"by name", AppState::SortKey::Filename, true, 1},
    };
    int serial = 0;
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        const QString folder = makeFolder(QStringLiteral("S%1").arg(serial++),
                                          {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        const QString photo = folder + QStringLiteral("/b.jpg");
        for (const auto& [name, seconds] :
             {std::pair{"a.jpg", 1000}, std::pair{"b.jpg", 2000}, std::pair{"c.jpg", 3000}}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
        }
        auto state = stateIn(folder);
        state->setSortKey(order.key);
        state->setSortAscending(order.ascending);
        for (const ImageRecord& r : state->displayedImages()) {
            if (r.path == photo)
                state->setViewerImage(r);
        }
        ASSERT_EQ(state->viewerPosition(), (AppState::ViewerPosition{1, 3}));

        // The place the viewer would read each time it hears of its file.
        QList<std::optional<qsizetype>> heard;
        QObject::connect(state.get(), &AppState::viewerImageChanged, state.get(),
                         [&] { heard << state->viewerPosition().index; });
        const EditSaveResult saved = OriginalSaver::replaceReturningTrashedOriginal(
            photo, QStringLiteral("b.jpg"), [](int fd, const QString&) -> std::optional<QString> {
                if (AtomicFileWriter::writeAll(fd, "the cropped photo", 17) != 0)
                    return QStringLiteral("写入文件失败");
                return std::nullopt;
            });
        ASSERT_TRUE(saved.succeeded());
        ASSERT_TRUE(state->listSavedCopy(photo));
        EXPECT_EQ(heard, (QList<std::optional<qsizetype>>{order.saved}));
        EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{order.saved, 3}));
        EXPECT_EQ(state->viewerImage()->fileSize, 17);
        EXPECT_EQ(state->displayedImages()[order.saved].path, photo);
        // Told again with nothing new: nothing moves.
        EXPECT_FALSE(state->listSavedCopy(photo));
        ASSERT_TRUE(state->registerEditSaveUndo(photo, *saved.trashedOriginalPath, QStringLiteral("裁剪")));

        state->reload();
        waitForScan(*state);
        EXPECT_EQ(heard.size(), 1);
        EXPECT_EQ(shownPaths(*state).count(photo), 1);
        EXPECT_EQ(state->displayedImages().size(), 3);
        EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{order.saved, 3}));

        // The undo puts the original back where its own time sorts it,
        // before the listing that follows it comes in.
        heard.clear();
        undo.undo();
        EXPECT_TRUE(state->isScanning());
        EXPECT_EQ(heard, (QList<std::optional<qsizetype>>{1}));
        EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{1, 3}));
        EXPECT_EQ(state->viewerImage()->fileSize, 1);
        waitForFileWork(*state);
        EXPECT_EQ(heard.size(), 1);
        EXPECT_EQ(read(photo), "x");
        EXPECT_EQ(shownPaths(*state).count(photo), 1);
        EXPECT_EQ(state->viewerPosition(), (AppState::ViewerPosition{1, 3}));
    }
}
