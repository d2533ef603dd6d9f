/*
 * Drives one AppState over real temporary folders, a settings file and a database, and checks what
 * it shows, stores and reports. A navigation starts a scan, the scanned rows pass through search
 * and sort into the displayed list, and selection, focus and viewer follow that list. Scans, size
 * passes, file checks and saves finish later, so the tests wait for a condition before they read a
 * result. Desktop answers, prompts, the size reader and the row writer are injected through the
 * dependencies; the last two run alongside the test and share its variables through atomics or a
 * mutex.
 */
#include "App/State/AppStateTestSupport.h"

#include <QElapsedTimer>
#include <QMetaProperty>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include "App/Info/StatusText.h"
#include "Platform/TemporaryLock.h"
#include "Services/FolderScanner.h"
#include "Utilities/StartupNotices.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <thread>

using namespace TestSupport;

// ---------------------------------------------------------------------------
// Stored preferences

TEST_F(AppStateFixture, DefaultsWithNothingStored)
{
    // The settings file is new for each test, so what is read here are the fallbacks.
    // dependencies() without an argument also turns off restoring the last folder, which is why no
    // folder is current.
    AppState state(dependencies());
    EXPECT_EQ(state.viewMode(), AppState::ViewMode::Grid);
    EXPECT_EQ(state.thumbnailItemWidth(), 120);
    EXPECT_EQ(state.sortKey(), AppState::SortKey::Filename);
    EXPECT_TRUE(state.sortAscending());
    EXPECT_TRUE(state.isInfoPanelVisible());
    EXPECT_TRUE(state.recentFolders().isEmpty());
    EXPECT_TRUE(state.pinnedFolders().isEmpty());
    EXPECT_FALSE(state.currentFolder());

    // Published fields are observable properties, each with its change signal.
    EXPECT_EQ(state.property("thumbnailItemWidth").toDouble(), 120);
    // Starting at propertyOffset() skips what the base classes declare, such as objectName, so the
    // loop judges the properties AppState itself declares.
    const QMetaObject* meta = state.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        EXPECT_TRUE(meta->property(i).hasNotifySignal()) << meta->property(i).name();
}

// Each stored value is judged by itself: one of the wrong type or outside its range yields the
// default, while the valid ones beside it are still used.
TEST_F(AppStateFixture, StoredPreferencesOfTheWrongShapeFallBack)
{
    // The accepted widths run from 90 to 240 with both ends included. A value outside is replaced
    // by 120 and not moved to the nearest end: 240.5 gives 120, not 240. The text "150" is refused
    // for its type although the number would fit.
    struct Case {
        QVariant width;
        double expected;
    } widths[] = {{90.0, 90}, {240.0, 240}, {89.5, 120}, {240.5, 120}, {0.0, 120}, {QStringLiteral("150"), 120}};
    for (const auto& c : widths) {
        // The stored width is taken in when the object is built, so every row writes the setting
        // first and then makes a fresh state.
        settings->setValue(QStringLiteral("thumbnailItemWidth"), c.width);
        AppState state(dependencies());
        EXPECT_EQ(state.thumbnailItemWidth(), c.expected) << c.width.toString().toStdString();
    }

    settings->setValue(QStringLiteral("sortKey"), QStringLiteral("size"));
    settings->setValue(QStringLiteral("viewMode"), QStringLiteral("tiles"));
    // The text "false" is not a bool, so the order stays ascending; the real bool on the next line
    // is honoured and hides the info panel. A loose conversion of the text would make line and
    // result disagree.
    settings->setValue(QStringLiteral("sortAscending"), QStringLiteral("false"));
    settings->setValue(QStringLiteral("infoPanelDefaultVisible"), false);
    settings->setValue(QStringLiteral("pinnedFolders"), QStringList{QStringLiteral("/a"), QStringLiteral("/b")});
    // One entry holds bytes and the other a number. The whole map is expected to be dropped,
    // including the well-formed entry for /a, while the list of pinned folders stays complete.
    settings->setValue(QStringLiteral("pinnedFolderBookmarks"),
                       QVariantMap{{QStringLiteral("/a"), QByteArray("x")}, {QStringLiteral("/b"), 5}});
    AppState state(dependencies());
    EXPECT_EQ(state.sortKey(), AppState::SortKey::Filename);
    EXPECT_EQ(state.viewMode(), AppState::ViewMode::Grid);
    EXPECT_TRUE(state.sortAscending());
    EXPECT_FALSE(state.isInfoPanelVisible());
    EXPECT_EQ(state.pinnedFolders(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_TRUE(state.pinnedBookmarks().isEmpty());

    // Written when set, even unchanged; width unclamped but ignored next time.
    state.setSortKey(AppState::SortKey::Filename);
    EXPECT_EQ(settings->value(QStringLiteral("sortKey")).toString(), QStringLiteral("filename"));
    state.setThumbnailItemWidth(300);
    EXPECT_EQ(settings->value(QStringLiteral("thumbnailItemWidth")).toDouble(), 300);
    AppState again(dependencies());
    EXPECT_EQ(again.thumbnailItemWidth(), 120);
}

// ---------------------------------------------------------------------------
// Filter and sort


TEST_F(AppStateFixture, SortsAndFiltersTheScannedFolder)
{
    // photo.JPG and photo.jpg differ in case alone, so the count of eight further down needs a
    // file system that tells them apart. notes.txt is counted too: the list is not limited to
    // pictures.
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("img10.jpg"), QStringLiteral("img2.jpg"),
                                                           QStringLiteral("photo.JPG"), QStringLiteral("photo.jpg"),
                                                           QStringLiteral("Cat.png"), QStringLiteral("concatenate.heic"),
                                                           QStringLiteral("cät.jpg"), QStringLiteral("notes.txt")});
    // The other files keep the time at which they were just written, so these three are the
    // oldest. Ascending by time they must come first: 50, then the two equal times of 100.
    setModificationTime(folder + QStringLiteral("/img10.jpg"), 100);
    setModificationTime(folder + QStringLiteral("/img2.jpg"), 100);
    setModificationTime(folder + QStringLiteral("/Cat.png"), 50);
    AppState state(dependencies());
    navigateAndWait(state, folder);

    const QStringList byName = names(state.displayedImages());
    // Digits are compared as numbers: 2 comes before 10, where a plain character comparison would
    // put "img10" first. For the two names that differ in case the next check asks just that they
    // be neighbours, in either order.
    EXPECT_LT(byName.indexOf(QStringLiteral("img2.jpg")), byName.indexOf(QStringLiteral("img10.jpg")));
    EXPECT_EQ(qAbs(byName.indexOf(QStringLiteral("photo.JPG")) - byName.indexOf(QStringLiteral("photo.jpg"))), 1);

    // The spaces around the text are dropped and case is ignored, so this looks for "cat" and
    // finds it inside "concatenate" as well. Accents do count: cät.jpg is not a match.
    state.setSearchText(QStringLiteral("  CAT "));
    EXPECT_EQ(names(state.displayedImages()), (QStringList{QStringLiteral("Cat.png"), QStringLiteral("concatenate.heic")}));
    EXPECT_TRUE(state.isFiltering());
    state.setSearchText(QStringLiteral("   "));
    EXPECT_FALSE(state.isFiltering());
    EXPECT_EQ(state.displayedImages().size(), 8);
    // Spaces alone mean no search, but a line break is not trimmed away. It stays as a text that
    // none of the names contains, so filtering is on and the list is empty.
    state.setSearchText(QStringLiteral("\n"));
    EXPECT_TRUE(state.isFiltering());
    EXPECT_TRUE(state.displayedImages().isEmpty());
    state.setSearchText(QString());

    // Equal modification times fall back to the name, reversed when descending.
    state.setSortKey(AppState::SortKey::ModifiedAt);
    QStringList asc = names(state.displayedImages());
    EXPECT_EQ(asc.mid(0, 3), (QStringList{QStringLiteral("Cat.png"), QStringLiteral("img2.jpg"), QStringLiteral("img10.jpg")}));
    // Descending is the exact reverse, ties included: img10 now stands before img2, although both
    // have the time 100.
    state.setSortAscending(false);
    QStringList desc = names(state.displayedImages());
    EXPECT_EQ(desc.mid(desc.size() - 3),
              (QStringList{QStringLiteral("img10.jpg"), QStringLiteral("img2.jpg"), QStringLiteral("Cat.png")}));

    state.setSortAscending(true);
    // By format the order runs heic, jpg, png, txt. The first and the last group hold one file
    // each, so both ends are certain without knowing how equal formats are ordered.
    state.setSortKey(AppState::SortKey::Format);
    const QStringList byFormat = names(state.displayedImages());
    EXPECT_EQ(byFormat.first(), QStringLiteral("concatenate.heic"));
    EXPECT_EQ(byFormat.last(), QStringLiteral("notes.txt"));
}

// Each search, typed on from the last one, cut back, or after a rescan or
// another sort, shows exactly what a case-insensitive search of the whole
// sorted list shows.
TEST_F(AppStateFixture, EverySearchShowsWhatASearchOfTheWholeListShows)
{
    // The names gather cases where ignoring case is more than swapping ASCII letters: sharp s, the
    // two small sigmas, the Kelvin sign that folds to k, full-width letters, dotted capital I, and
    // a letter beyond U+FFFF that takes two UTF-16 units. A shortcut that compares unit by unit or
    // assumes equal lengths would show up here.
    const QString folder = makeFolder(
        QStringLiteral("A"),
        {QStringLiteral("IMG_001.jpg"), QStringLiteral("img_010.JPG"), QStringLiteral("Img_100.png"),
         QStringLiteral("旅行照片.jpg"), QStringLiteral("照相机.heic"), QStringLiteral("Straße.jpg"),
         QStringLiteral("STRASSE.jpg"), QStringLiteral("ΣΟΦΙΑ.jpg"), QStringLiteral("σοφός.png"),
         QStringLiteral("τέλος.png"), QStringLiteral("\u212Aelvin.jpg"), QStringLiteral("kilo.jpg"),
         QStringLiteral("ＡＢＣ.jpg"), QStringLiteral("\U00010400x.jpg"), QStringLiteral("İstanbul.jpg"),
         QStringLiteral("Éclair.jpg"), QStringLiteral("éte.jpg"), QStringLiteral("notes.txt")});
    AppState state(dependencies());
    navigateAndWait(state, folder);

    // Gets the reference answer by clearing the search and filtering the complete sorted list by
    // hand. It leaves the state with an empty search, so the caller has to set the text again
    // before comparing.
    auto expected = [&](const QString& text) {
        QStringList out;
        state.setSearchText(QString());
        for (const ImageRecord& r : state.displayedImages()) {
            // trimmed() also strips line breaks and tabs, which the state's own trimming does not
            // do for a line break. The two agree here because the texts below carry nothing but
            // spaces at their ends.
            if (r.filename.contains(text.trimmed(), Qt::CaseInsensitive))
                out << r.filename;
        }
        return out;
    };
    // The order matters, since a text is typed on from the one before it: "i" to "im" narrows,
    // "img_01" to "img_0" cuts back, "g_1" continues inside the name, and the empty text resets.
    // Inserting or sorting entries changes which transitions are covered.
    const QStringList texts{
        QStringLiteral("i"), QStringLiteral("im"), QStringLiteral("IMG_0"), QStringLiteral("img_01"),
        QStringLiteral("img_0"), QStringLiteral("g_1"), QStringLiteral(""), QStringLiteral("照"),
        QStringLiteral("照片"), QStringLiteral("旅行照片.JPG"), QStringLiteral("照"), QStringLiteral("ß"),
        QStringLiteral("\u1E9E"), QStringLiteral("ss"), QStringLiteral("Σ"), QStringLiteral("σο"),
        QStringLiteral("ς"), QStringLiteral("k"), QStringLiteral("\u212A"), QStringLiteral("ａ"),
        QStringLiteral("Ａb"), QStringLiteral("\U00010428"), QStringLiteral("\U00010400X"), QStringLiteral("i̇"),
        QStringLiteral("İ"), QStringLiteral("é"), QStringLiteral("ÉC"), QStringLiteral("  jpg "),
        QStringLiteral("JPG"), QStringLiteral(".jpg"), QStringLiteral("x.jpg"), QStringLiteral("nothing"),
        QStringLiteral("no")};
    for (const QString& text : texts) {
        // The expected names come from a full search, then the state goes
        // through the last text again so this one is typed on from it.
        const QStringList want = expected(text);
        // For "im" the state goes from empty to "i" and then to "im". The first text has nothing
        // before it, so qMax keeps the index at 0 and it is set twice.
        state.setSearchText(texts[qMax(0, texts.indexOf(text) - 1)]);
        state.setSearchText(text);
        EXPECT_EQ(names(state.displayedImages()), want) << text.toStdString();
    }

    // Typing on after another sort or a rescan looks at the new list.
    state.setSearchText(QStringLiteral("img"));
    // The order changes while "img" is the search. If typing on narrowed matches kept from before,
    // the three names would still come out ascending.
    state.setSortAscending(false);
    state.setSearchText(QStringLiteral("img_"));
    EXPECT_EQ(names(state.displayedImages()),
              (QStringList{QStringLiteral("Img_100.png"), QStringLiteral("img_010.JPG"), QStringLiteral("IMG_001.jpg")}));
    // The new file is on disk before the reload but was not among the earlier matches for "img_".
    // Finding it with "img_01" proves that the rescan replaced the list the narrowing starts from;
    // IMG_001.jpg drops out because it contains "img_00".
    TestSupport::writeFile(folder + QStringLiteral("/img_011.jpg"));
    state.reload();
    waitForScan(state);
    state.setSearchText(QStringLiteral("img_01"));
    EXPECT_EQ(names(state.displayedImages()), (QStringList{QStringLiteral("img_011.jpg"), QStringLiteral("img_010.JPG")}));
}

// Selection, focus and viewer may refer just to files that are displayed. All three are pointed at
// b1 first, so hiding that one file has to correct each of them.
TEST_F(AppStateFixture, FilteringPrunesSelectionFocusAndViewer)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a1.jpg"), QStringLiteral("a2.jpg"),
                                                           QStringLiteral("b1.jpg"), QStringLiteral("b2.jpg")});
    AppState state(dependencies());
    navigateAndWait(state, folder);
    const QString a1 = folder + QStringLiteral("/a1.jpg");
    const QString a2 = folder + QStringLiteral("/a2.jpg");
    const QString b1 = folder + QStringLiteral("/b1.jpg");
    state.setSelection({a1, a2, b1});
    state.setFocusedID(b1);
    state.setViewerImage(state.displayedImages()[2]); // b1

    // None of the b names contains an "a", so b1 and b2 vanish from the list.
    state.setSearchText(QStringLiteral("a"));
    EXPECT_EQ(state.selection(), (QSet<QString>{a1, a2}));
    // The focus has to land on a file that is still selected, but which of the two is left open.
    // The ASSERT stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(state.focusedID());
    EXPECT_TRUE(state.selection().contains(*state.focusedID()));
    EXPECT_FALSE(state.viewerImage());

    state.setSearchText(QString());
    EXPECT_EQ(state.selection().size(), 2); // the hidden one does not come back
}

// ---------------------------------------------------------------------------
// History and recent folders

TEST_F(AppStateFixture, BackForwardAndRecentFolders)
{
    const QString a = makeFolder(QStringLiteral("A"));
    const QString b = makeFolder(QStringLiteral("B"));
    const QString c = makeFolder(QStringLiteral("C"));
    const QString d = makeFolder(QStringLiteral("D"));
    AppState state(dependencies());
    state.navigateTo(a);
    state.navigateTo(b);
    // Neither of these two calls may add an entry for C behind itself. The stack afterwards is A,
    // B: the first navigation had no folder to leave, the second left A and the third left B.
    state.navigateTo(c + QStringLiteral("/")); // a trailing slash is the same folder
    state.navigateTo(c);
    EXPECT_EQ(state.backStack(), (QStringList{a, b}));

    // Starts with A and B behind and C shown. The first step back shows B with C ahead, the second
    // shows A with nothing behind, and a third has no effect.
    state.goBack();
    EXPECT_EQ(state.currentFolder(), b);
    EXPECT_EQ(state.forwardStack(), QStringList{c});
    EXPECT_TRUE(state.canGoForward());
    state.goBack();
    EXPECT_EQ(state.currentFolder(), a);
    EXPECT_FALSE(state.canGoBack());
    state.goBack(); // nothing left
    EXPECT_EQ(state.currentFolder(), a);
    state.goForward();
    EXPECT_EQ(state.currentFolder(), b);
    // Going somewhere new from B discards the way forward, which still held C.
    state.navigateTo(d);
    EXPECT_TRUE(state.forwardStack().isEmpty());

    // Newest first and without duplicates. Going back and forward counts as a visit: the order of
    // visits was A, B, C, B, A, B, D, which leaves D, B, A, C. If navigateTo alone counted, C
    // would stand second.
    EXPECT_EQ(state.recentFolders(), (QStringList{d, b, a, c}));
    EXPECT_EQ(settings->value(QStringLiteral("recentFolders")).toStringList(), state.recentFolders());
    EXPECT_EQ(settings->value(QStringLiteral("lastFolderPath")).toString(), d);

    // Eleven more folders make fifteen different ones, but the list holds ten. R10 to R1 remain,
    // and R0 has been pushed out together with the four from before.
    for (int i = 0; i < 11; ++i)
        state.navigateTo(makeFolder(QStringLiteral("R%1").arg(i)));
    EXPECT_EQ(state.recentFolders().size(), 10);
    EXPECT_EQ(state.recentFolders().first(), path(QStringLiteral("R10")));
    // The last navigation may still be scanning, so this lets it end while the state object and
    // the temporary folders exist.
    waitForScan(state);
}

// Restoring the last folder is not a navigation: it adds nothing behind and leaves the recent list
// alone. A recent folder that has gone is removed when someone tries to open it, not at start.
TEST_F(AppStateFixture, StartFolderIsNotRecordedAndMissingRecentFolderIsDropped)
{
    const QString a = makeFolder(QStringLiteral("A"), {QStringLiteral("x.jpg")});
    settings->setValue(QStringLiteral("lastFolderPath"), a);
    settings->setValue(QStringLiteral("recentFolders"), QStringList{path(QStringLiteral("Gone")), a});
    AppState state(dependencies(true));
    // Restoration is awaited and not read straight after construction. The scan can be waited for
    // once the folder is current; before that, isScanning() being false would say nothing.
    ASSERT_TRUE(waitUntil([&] { return state.currentFolder() == a; }));
    waitForScan(state);
    EXPECT_EQ(state.images().size(), 1);
    EXPECT_FALSE(state.canGoBack());
    EXPECT_EQ(state.recentFolders().size(), 2);

    // Whether the folder exists is checked in the background, so the result is read after
    // isCheckingFiles() has turned false. The failed attempt keeps A shown and removes Gone from
    // the recent list.
    state.openRecentFolder(path(QStringLiteral("Gone")));
    ASSERT_TRUE(waitUntil([&] { return !state.isCheckingFiles(); }));
    EXPECT_EQ(state.currentFolder(), a);
    EXPECT_EQ(state.recentFolders(), QStringList{a});
    EXPECT_EQ(state.statusMessage(), QStringLiteral("文件夹已不存在：Gone"));
}

// The parent of /tmp is the root, and the root has no parent, so the second step up must leave the
// current folder as it is.
TEST_F(AppStateFixture, UpStopsAtTheRoot)
{
    AppState state(dependencies());
    state.navigateTo(QStringLiteral("/tmp"));
    state.goUp();
    EXPECT_EQ(state.currentFolder(), QStringLiteral("/"));
    state.goUp();
    EXPECT_EQ(state.currentFolder(), QStringLiteral("/"));
    waitForScan(state);
}

TEST_F(AppStateFixture, TypedPaths)
{
    const QString home = makeFolder(QStringLiteral("home"));
    const QString pics = makeFolder(QStringLiteral("home/Pics"), {QStringLiteral("one.jpg"), QStringLiteral("two.jpg")});
    // "~" has to lead into the temporary tree and not to the home of whoever runs the tests, so
    // HOME is set before the state object is built.
    qputenv("HOME", home.toUtf8());
    AppState state(dependencies());

    // Blank input is refused silently. Input that names something missing is also refused, but
    // with a message.
    EXPECT_FALSE(state.navigateToTypedPath(QStringLiteral("   ")));
    EXPECT_FALSE(state.statusMessage());
    // Here a line break at the end is trimmed as well, as happens with a pasted path; the search
    // text treats it differently.
    EXPECT_TRUE(state.navigateToTypedPath(QStringLiteral("  ~/Pics \n")));
    EXPECT_EQ(state.currentFolder(), pics);
    waitForScan(state);

    // The message repeats what was typed, trimmed but with the "~" unexpanded.
    EXPECT_FALSE(state.navigateToTypedPath(QStringLiteral(" ~/Nope ")));
    EXPECT_EQ(state.statusMessage(), QStringLiteral("找不到路径：~/Nope"));

    // A file in the folder already shown: rescanned and selected.
    EXPECT_TRUE(state.navigateToTypedPath(pics + QStringLiteral("/./two.jpg")));
    waitForScan(state);
    EXPECT_EQ(state.selection(), QSet<QString>{pics + QStringLiteral("/two.jpg")});
    EXPECT_EQ(state.focusedID(), pics + QStringLiteral("/two.jpg"));

    // Relative paths resolve against the shown folder.
    makeFolder(QStringLiteral("home/Pics/Sub"));
    EXPECT_TRUE(state.navigateToTypedPath(QStringLiteral("Sub")));
    EXPECT_EQ(state.currentFolder(), pics + QStringLiteral("/Sub"));
    waitForScan(state);
}

// ---------------------------------------------------------------------------
// Scanning

TEST_F(AppStateFixture, OnlyTheLatestOfQuickSwitchesIsApplied)
{
    const QString a = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg")});
    const QString b = makeFolder(QStringLiteral("B"), {QStringLiteral("b.jpg")});
    const QString c = makeFolder(QStringLiteral("C"), {QStringLiteral("c.jpg")});
    AppState state(dependencies());
    navigateAndWait(state, a);

    QList<QStringList> published;
    // Connected after the first folder is applied, so the record starts with the switch. Checking
    // just the final list would miss a brief appearance of B's file, so each published list is
    // kept.
    QObject::connect(&state, &AppState::imagesChanged, [&] { published << names(state.images()); });
    // No event loop turn lies between the two calls, so B's scan is replaced before its result can
    // be applied. Other lists in between, such as an empty one, are allowed.
    state.navigateTo(b);
    state.navigateTo(c);
    waitForScan(state);
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last(), QStringList{QStringLiteral("c.jpg")});
    for (const QStringList& p : published)
        EXPECT_FALSE(p.contains(QStringLiteral("b.jpg")));
}

// Changes on disk arrive as many events, and one rescan after the last of them has to cover them
// all.
TEST_F(AppStateFixture, BurstOfChangesGivesOneDebouncedRescan)
{
    const QString a = makeFolder(QStringLiteral("A"));
    AppState state(dependencies());
    navigateAndWait(state, a);
    QSignalSpy scans(&state, &AppState::scanApplied);
    // The count is taken at the moment each rescan is applied. Looking at the list afterwards
    // could not tell one complete rescan from an early partial one that a second had completed.
    QList<qsizetype> found; // what each rescan found
    QObject::connect(&state, &AppState::scanApplied, &state, [&] { found << state.images().size(); });

    for (int i = 0; i < 10; ++i) {
        writeFile(a + QStringLiteral("/f%1.jpg").arg(i));
        // The condition is false on purpose: the call is used to let the event loop run for 100
        // ms, so that change events arrive between the writes and could set off a rescan too
        // early.
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(waitUntil([&] { return scans.count() >= 1; }));
    // The rescan waited for the burst to end: it found every file.
    EXPECT_EQ(found.value(0), 10);
    // A rescan that caused a change of its own would never let the state settle.
    waitForQuiet(state);
    EXPECT_EQ(scans.count(), 1);
    EXPECT_EQ(state.images().size(), 10);

    // A file rewritten in place (a copy over it) changes no entry, but its
    // size and time: one rescan reads them.
    writeFile(a + QStringLiteral("/f0.jpg"), QByteArray("changed"));
    ASSERT_TRUE(waitUntil([&] { return scans.count() == 2; }));
    waitForQuiet(state);
    EXPECT_EQ(scans.count(), 2);
    // begin and end have to belong to the same list. Keeping one copy guarantees that and keeps
    // the found record valid for the checks below.
    const ImageRows listed = state.images();
    const auto f0 = std::find_if(listed.cbegin(), listed.cend(),
                                 [](const ImageRecord& r) { return r.filename == QStringLiteral("f0.jpg"); });
    ASSERT_NE(f0, listed.cend());
    // "changed" has seven bytes, while the size known before the rewrite was a different one, so
    // this proves that the file's data were read anew.
    EXPECT_EQ(f0->fileSize, 7);
}

// ---------------------------------------------------------------------------
// Pixel sizes

TEST_F(AppStateFixture, PixelSizePassReadsSixAtATimeAndStoresRows)
{
    QStringList files;
    for (int i = 0; i < 9; ++i)
        files << QStringLiteral("p%1.jpg").arg(i);
    files << QStringLiteral("clip.mp4");
    const QString folder = makeFolder(QStringLiteral("A"), files);

    // The reader below is called from several threads at once, so its counters are atomic. They
    // are declared before the state object and therefore outlive it.
    std::atomic<int> running{0}, peak{0}, reads{0};
    QList<QList<ImageRecord>> stored;
    QMutex storedLock;
    auto deps = dependencies();
    deps.pixelSizeReader = [&](const QString&) -> std::optional<QSize> {
        const int now = ++running;
        int p = peak.load();
        // Raises the peak without a lock. With now at 3 and the peak at 2 the exchange stores 3;
        // if another thread has meanwhile stored 4, the exchange fails, loads 4 into p, and the
        // loop ends because 3 is not greater.
        while (now > p && !peak.compare_exchange_weak(p, now)) {}
        // Keeps each read open long enough for others to overlap it; without the pause the peak
        // might stay at 1 and the check for at least 2 would fail by chance.
        QThread::msleep(30);
        ++reads;
        --running;
        return QSize(40, 30);
    };
    deps.imageRowWriter = [&](const QList<ImageRecord>& rows) {
        QMutexLocker lock(&storedLock);
        stored << rows;
    };
    AppState state(deps);
    // The spy must exist before the navigation, or a pass that ends quickly would not be counted.
    QSignalSpy finished(&state, &AppState::dimensionPassFinished);
    navigateAndWait(state, folder);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(reads.load(), 9); // the video is never read
    EXPECT_LE(peak.load(), 6);
    EXPECT_GE(peak.load(), 2);
    for (const ImageRecord& r : state.displayedImages()) {
        if (r.format == QLatin1String("jpg")) {
            EXPECT_EQ(r.width, 40);
        }
    }
    // The rows are awaited separately from the end of the pass, since the writer need not have run
    // by then. All nine pictures arrive in a single batch, without the video.
    ASSERT_TRUE(waitUntil([&] { QMutexLocker l(&storedLock); return stored.size() == 1; }));
    EXPECT_EQ(stored.first().size(), 9);
    EXPECT_EQ(stored.first().first().width, 40);

    // A rescan keeps sizes of unchanged files and reads only the rewritten one.
    setModificationTime(folder + QStringLiteral("/p3.jpg"), 12345);
    state.reload();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(reads.load(), 10);
}

// A pass that is left midway must stop reading, and it must not store the sizes it had already
// found.
TEST_F(AppStateFixture, SwitchingFoldersCancelsThePass)
{
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << QStringLiteral("p%1.jpg").arg(i);
    const QString a = makeFolder(QStringLiteral("A"), files);
    const QString b = makeFolder(QStringLiteral("B"));
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    auto deps = dependencies();
    // At 50 ms a file and at most six files at a time, twenty files need four rounds or more,
    // about 200 ms. Leaving after the first finished read therefore catches the pass with work
    // still ahead.
    deps.pixelSizeReader = [&](const QString&) -> std::optional<QSize> {
        QThread::msleep(50);
        ++reads;
        return QSize(1, 1);
    };
    deps.imageRowWriter = [&](const QList<ImageRecord>& rows) {
        for (const auto& r : rows) {
            // Counts rows of the folder being left, so rows stored for any other folder could not
            // blur the result.
            if (r.path.startsWith(a))
                ++writes;
        }
    };
    AppState state(deps);
    navigateAndWait(state, a);
    waitUntil([&] { return reads.load() >= 1; });
    state.navigateTo(b);
    waitForScan(state);
    // Waits for readers that were already inside a file, because a late write from the abandoned
    // pass has to have had its chance before the counts are checked.
    waitForQuiet(state);
    EXPECT_LT(reads.load(), 20);
    EXPECT_EQ(writes.load(), 0);
}

// Covers two things on a large folder: work is shared among the readers without reading a file
// twice, and a cancelled pass lets go within one file per reader.
TEST_F(AppStateFixture, ALargeFolderIsReadOnceAFileAndACancelledPassStopsReading)
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const QString a = makeFolder(QStringLiteral("A"), files);
    const QString b = makeFolder(QStringLiteral("B"), files);
    // Several readers update the hash, and QHash must not be written to from two threads at once.
    // The lock is taken after the pause, so slow reads still overlap.
    QMutex lock;
    QHash<QString, int> readsOf;
    std::atomic<bool> slow{false};
    auto deps = dependencies();
    deps.pixelSizeReader = [&](const QString& path) -> std::optional<QSize> {
        if (slow)
            QThread::msleep(5);
        QMutexLocker locked(&lock);
        ++readsOf[path];
        return QSize(8, 6);
    };
    AppState state(deps);
    QSignalSpy finished(&state, &AppState::dimensionPassFinished);
    navigateAndWait(state, a);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    {
        // The inner block releases the lock before the next navigation; held any longer it would
        // stall the readers while the test waits for them.
        QMutexLocker locked(&lock);
        EXPECT_EQ(readsOf.size(), 300);
        EXPECT_TRUE(std::all_of(readsOf.cbegin(), readsOf.cend(), [](int n) { return n == 1; }));
    }
    EXPECT_TRUE(std::all_of(state.displayedImages().cbegin(), state.displayedImages().cend(),
                            [](const ImageRecord& r) { return r.width == 8; }));

    // Leaving a folder mid-pass: the readers stop at their next file.
    slow = true;
    navigateAndWait(state, b);
    // A has contributed 300 paths, so more than 310 means that over ten files of B are done while
    // most are still to come.
    ASSERT_TRUE(waitUntil([&] { QMutexLocker locked(&lock); return readsOf.size() > 310; }));
    state.navigateTo(a);
    waitForScan(state);
    // Counts different paths in B alone. Returning to A may start a pass there, and its reads must
    // not be taken for B's.
    const auto readsInB = [&] {
        QMutexLocker locked(&lock);
        return std::count_if(readsOf.keyBegin(), readsOf.keyEnd(), [&](const QString& p) { return p.startsWith(b); });
    };
    const auto atLeave = readsInB();
    waitForQuiet(state);
    // A reader in the middle of a file may still finish it, so the count may grow by one for each
    // reader after leaving, but no further.
    EXPECT_LE(readsInB(), atLeave + AppState::maxPixelSizeReaders);
    EXPECT_LT(readsInB(), 300);
}

// ---------------------------------------------------------------------------
// Selection, type-select and targets

TEST_F(AppStateFixture, TypeSelect)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("Apple.jpg"), QStringLiteral("apricot.png"),
                                                           QStringLiteral("Banana.jpg"), QStringLiteral("Ecole.jpg")});
    makeFolder(QStringLiteral("A/Photos"));
    AppState state(dependencies());
    navigateAndWait(state, folder);
    const QString apple = folder + QStringLiteral("/Apple.jpg");
    // The starting point matters: a single letter moves on from the focused file, so "a" goes from
    // Apple to apricot.
    state.focus(apple);

    state.typeSelect(QStringLiteral("a"), true);
    EXPECT_EQ(state.focusedID(), folder + QStringLiteral("/apricot.png"));
    // No name begins with "aa". The repeated letter counts as pressing "a" again, and after
    // apricot the next match is Apple at the top.
    state.typeSelect(QStringLiteral("aa"), true);
    EXPECT_EQ(state.focusedID(), apple); // wraps past the others
    state.typeSelect(QStringLiteral("ap"), true);
    EXPECT_EQ(state.focusedID(), apple); // still matches: stays
    // Accents are ignored when typing to select, so "é" finds Ecole, whereas the search text keeps
    // "cat" and "cät" apart.
    state.typeSelect(QStringLiteral("é"), true);
    EXPECT_EQ(state.focusedID(), folder + QStringLiteral("/Ecole.jpg"));

    const int beeps = desktop.beeps;
    // Without a match there is one beep, and the focus stays where the last match put it.
    state.typeSelect(QStringLiteral("x"), true);
    EXPECT_EQ(desktop.beeps, beeps + 1);
    EXPECT_EQ(state.focusedID(), folder + QStringLiteral("/Ecole.jpg"));

    state.setSelection({});
    state.setFocusedID(std::nullopt);
    // No picture starts with "p", so the subfolder is chosen. Folders have a selection of their
    // own, and the one for files stays empty.
    const auto chosen = state.typeSelect(QStringLiteral("p"), true);
    EXPECT_EQ(chosen, folder + QStringLiteral("/Photos"));
    EXPECT_EQ(state.selectedFolders(), QSet<QString>{folder + QStringLiteral("/Photos")});
    EXPECT_TRUE(state.selection().isEmpty());
}

// What a command works on depends on the view: an open comparison or viewer takes precedence over
// the selection, and for some commands the whole displayed list stands in when nothing is
// selected.
TEST_F(AppStateFixture, CommandTargetsFollowViewerAndComparison)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"),
                                                           QStringLiteral("3.jpg"), QStringLiteral("4.jpg"),
                                                           QStringLiteral("v.mp4")});
    AppState state(dependencies());
    navigateAndWait(state, folder);
    auto p = [&](const char* n) { return folder + QLatin1Char('/') + QLatin1String(n); };
    // In name order the indexes are 0 to 3 for the four pictures and 4 for the video; the calls
    // below rely on this.
    const auto shown = state.displayedImages();

    // With nothing selected, batch work covers the four displayed pictures and compression the one
    // video, but album commands get no targets and need an explicit choice.
    EXPECT_EQ(state.batchTargets().size(), 4);
    EXPECT_TRUE(state.albumTargets().isEmpty());
    EXPECT_EQ(state.videoCompressTargets().size(), 1);

    // Once there is a selection the displayed list no longer stands in: a selected video leaves
    // batch work with nothing, not with the four pictures.
    state.setSelection({p("v.mp4")});
    EXPECT_TRUE(state.batchTargets().isEmpty());
    EXPECT_EQ(state.videoCompressTargets().size(), 1);

    state.setSelection({p("1.jpg"), p("2.jpg"), p("3.jpg")});
    // Three files are selected, yet the commands take just the one in the viewer, which is not
    // among them.
    state.setViewerImage(shown[3]);
    EXPECT_EQ(state.albumTargets(), QStringList{p("4.jpg")});
    EXPECT_EQ(state.singleImageTarget()->path, p("4.jpg"));
    EXPECT_FALSE(state.canCompareSelection());

    state.setViewerImage(shown[4]); // the video
    EXPECT_FALSE(state.singleImageTarget());
    EXPECT_FALSE(state.canOpenBatchWatermark());

    state.setViewerImage(std::nullopt);
    // Comparing takes two pictures that are both listed. A video in the pair rules it out, and so
    // does a path the folder does not show.
    state.setSelection({p("1.jpg"), p("v.mp4")});
    EXPECT_FALSE(state.canCompareSelection());
    state.setSelection({p("1.jpg"), p("not-listed.jpg")});
    EXPECT_FALSE(state.canCompareSelection());
    state.setSelection({p("1.jpg"), p("2.jpg")});
    EXPECT_TRUE(state.canCompareSelection());
    // While two pictures are compared it is not clear which one a command would mean, so there is
    // no target, although both are still selected.
    state.setCompareImages(AppState::ComparePair{shown[0], shown[1]});
    EXPECT_TRUE(state.albumTargets().isEmpty());
    EXPECT_FALSE(state.singleImageTarget());
    EXPECT_FALSE(state.canOpenBatchWatermark());

    state.setCompareImages(std::nullopt);
    state.selectAll();
    EXPECT_EQ(state.selection().size(), 5);
    EXPECT_EQ(state.focusedID(), p("v.mp4"));

    // Stepping stops at both ends.
    state.setViewerImage(shown[4]);
    state.showNextImage();
    EXPECT_EQ(state.viewerImage()->path, p("v.mp4"));
    // jumpTo() moves the viewer to the first picture and the selection with it: the five files
    // selected before are replaced by the one shown.
    state.jumpTo(0);
    state.showPreviousImage();
    EXPECT_EQ(state.viewerImage()->path, p("1.jpg"));
    EXPECT_EQ(state.selection(), QSet<QString>{p("1.jpg")});
}

// ---------------------------------------------------------------------------
// Status line

TEST_F(AppStateFixture, StatusMessageClearsThreeSecondsAfterTheNewest)
{
    AppState state(dependencies());
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> clearedAt;
    // Watches for the message going away, which is an empty optional. An empty text still counts
    // as a message and does not record a time.
    QObject::connect(&state, &AppState::statusMessageChanged, &state, [&] {
        if (!state.statusMessage())
            clearedAt = clock.elapsed();
    });
    state.showStatus(QStringLiteral("一"));
    // A newer line well inside the first one's time; however late the loop
    // turns, the line clears only a whole interval after the newest.
    bool later = false;
    QTimer::singleShot(AppState::statusMilliseconds / 3, &state, [&] { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later; }));
    // On a slow machine the first message may already have run out by now. Forgetting that time
    // makes sure the clearing measured below belongs to the second message.
    clearedAt.reset();
    // Taken just before the message is set, so the measured span cannot come out shorter than the
    // real one.
    const qint64 newestAt = clock.elapsed();
    // An empty text is a message as well: it replaces the first, restarts the interval and is
    // cleared in its turn.
    state.showStatus(QString());
    EXPECT_EQ(state.statusMessage(), QString());
    ASSERT_TRUE(waitUntil([&] { return clearedAt.has_value(); }, std::chrono::seconds(30)));
    // The 50 ms allow for a timer that fires slightly early. There is no tight upper bound, since
    // a busy machine may deliver it late.
    EXPECT_GE(*clearedAt - newestAt, AppState::statusMilliseconds - 50);
    EXPECT_FALSE(state.statusMessage().has_value());
}

// ---------------------------------------------------------------------------
// Pinned folders

TEST_F(AppStateFixture, PinnedFoldersReorderAndFollowRenames)
{
    const QString a = makeFolder(QStringLiteral("A"));
    const QString b = makeFolder(QStringLiteral("B"));
    const QString c = makeFolder(QStringLiteral("C"));
    AppState state(dependencies());
    state.pinFolder(a);
    // The path is cleaned before it is compared, so "B/." and "B" are one folder and the second
    // call adds no entry.
    state.pinFolder(b + QStringLiteral("/."));
    state.pinFolder(b);
    state.pinFolder(c);
    EXPECT_EQ(state.pinnedFolders(), (QStringList{a, b, c}));
    EXPECT_EQ(state.statusMessage(), QStringLiteral("已固定到快速访问：C"));
    // Their bookmarks are made off the main thread.
    ASSERT_TRUE(waitUntil([&] { return settings->value(QStringLiteral("pinnedFolderBookmarks")).toMap().size() == 3; }));

    state.movePinnedFolderBy(a, -1);
    EXPECT_EQ(state.pinnedFolders(), (QStringList{a, b, c}));
    state.movePinnedFolderBy(a, 1);
    EXPECT_EQ(state.pinnedFolders(), (QStringList{b, a, c}));
    state.movePinnedFolderBy(a, -1);
    // Dropping an entry gives it the place of the target. From A, B, C, moving A onto C yields B,
    // C, A, so it lands behind the target; moving A back up onto B puts it in front again. Dropped
    // on itself it stays.
    state.movePinnedFolderOnto(a, c);
    EXPECT_EQ(state.pinnedFolders(), (QStringList{b, c, a}));
    state.movePinnedFolderOnto(a, b);
    EXPECT_EQ(state.pinnedFolders(), (QStringList{a, b, c}));
    state.movePinnedFolderOnto(a, a);
    EXPECT_EQ(state.pinnedFolders(), (QStringList{a, b, c}));

    // Renamed in place: the entry is replaced where it stands.
    const QString renamed = path(QStringLiteral("B renamed"));
    ASSERT_TRUE(QDir().rename(b, renamed));
    // Opened by its old path, which no longer exists. The bookmark leads to the renamed folder,
    // and list, current folder and message follow from that.
    state.openPinnedFolder(b);
    ASSERT_TRUE(waitUntil([&] { return !state.isCheckingFiles(); }));
    EXPECT_EQ(state.pinnedFolders(), (QStringList{a, renamed, c}));
    EXPECT_EQ(state.currentFolder(), renamed);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("“B”已改名或移动到 ") + renamed + QStringLiteral("，快速访问已更新"));
    waitForScan(state);

    // Gone for good: reported, still pinned.
    ASSERT_TRUE(QDir(c).removeRecursively());
    state.openPinnedFolder(c);
    ASSERT_TRUE(waitUntil([&] { return !state.isCheckingFiles(); }));
    EXPECT_TRUE(state.pinnedFolders().contains(c));
    EXPECT_TRUE(state.statusMessage()->startsWith(QStringLiteral("找不到文件夹：") + c));

    // The bookmark goes with the pin. A state built afterwards from the same settings sees two
    // folders and two bookmarks, so the rename carried its bookmark along and the missing C kept
    // its own.
    state.unpinFolder(a);
    EXPECT_FALSE(settings->value(QStringLiteral("pinnedFolderBookmarks")).toMap().contains(a));
    AppState again(dependencies());
    EXPECT_EQ(again.pinnedFolders(), (QStringList{renamed, c}));
    EXPECT_EQ(again.pinnedBookmarks().size(), 2);
}

TEST_F(AppStateFixture, ScansKeepWhatStillExists)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("cat.jpg"), QStringLiteral("dog.jpg"),
                                                           QStringLiteral("clip.webm")});
    makeFolder(QStringLiteral("A/Sub"));
    makeFolder(QStringLiteral("A/Other"));
    // The fake panel hands these out in order: an empty answer stands for cancelling, the second
    // one chooses the folder. A panel opened with the queue empty fails the test.
    desktop.folderAnswers = {std::nullopt, folder};
    AppState state(dependencies());
    state.openFolder(); // cancelled
    EXPECT_FALSE(state.currentFolder());
    state.openFolder();
    EXPECT_EQ(state.currentFolder(), folder);
    waitForScan(state);
    // The panel starts in the folder shown (home before there is one).
    desktop.folderAnswers = {std::nullopt};
    state.openFolder();
    EXPECT_EQ(desktop.folderStarts, (QStringList{QString(), QString(), folder}));
    EXPECT_EQ(state.videoCompressTargets().size(), 1); // webm through the MIME database

    // Navigating to the folder shown changes nothing.
    state.focus(folder + QStringLiteral("/cat.jpg"));
    state.navigateTo(folder);
    EXPECT_FALSE(state.isScanning());
    EXPECT_EQ(state.selection().size(), 1);
    EXPECT_TRUE(state.backStack().isEmpty());

    // A selected subfolder deleted on disk leaves the selection with the rescan.
    state.setSelectedFolders({folder + QStringLiteral("/Sub"), folder + QStringLiteral("/Other")});
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Sub")).removeRecursively());
    state.reload();
    waitForScan(state);
    EXPECT_EQ(state.selectedFolders(), QSet<QString>{folder + QStringLiteral("/Other")});

    // A pending selection hidden by the search text is dropped, not kept.
    state.setSearchText(QStringLiteral("dog"));
    // The typed file would be selected by the coming scan, but its name does not contain "dog".
    // Clearing the search and scanning again then shows that the request was not kept for later.
    state.navigateToTypedPath(folder + QStringLiteral("/cat.jpg"));
    waitForScan(state);
    EXPECT_TRUE(state.selection().isEmpty() || !state.selection().contains(folder + QStringLiteral("/cat.jpg")));
    state.setSearchText(QString());
    state.reload();
    waitForScan(state);
    EXPECT_FALSE(state.selection().contains(folder + QStringLiteral("/cat.jpg")));
}

// A folder whose listing fails is said to be unreadable or gone, not empty:
// nothing from before stays, and paste and new folder are refused until a
// listing succeeds. (Root reads a folder of mode 000, so that case runs only
// for other users; a gone folder and a file stand in for it.)
TEST_F(AppStateFixture, AFolderThatCannotBeListedIsNotShownAsEmpty)
{
    const QString file = path(QStringLiteral("plain.jpg"));
    writeFile(file, "x");
    struct Case {
        QString folder;
        int error;
        QString status;
    };
    const QString locked = makeFolder(QStringLiteral("Locked"), {QStringLiteral("a.jpg")});
    ASSERT_TRUE(TestSupport::permissionsBind());
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // A path that names a file fails with ENOTDIR and gets the same wording as a folder that has
    // gone; missing permission has a message of its own.
    const QList<Case> cases = {
        {path(QStringLiteral("Gone")), ENOENT, QStringLiteral("文件夹已不存在：Gone")},
        {file, ENOTDIR, QStringLiteral("文件夹已不存在：plain.jpg")},
        {locked, EACCES, QStringLiteral("没有权限打开这个文件夹：Locked")},
    };
    const QString shown = makeFolder(QStringLiteral("Shown"), {QStringLiteral("a.jpg")});
    AppState state(dependencies());
    for (const Case& c : cases) {
        // Returning to a readable folder each time gives the next case something to lose, and
        // shows that the error of the previous one is cleared by a listing that succeeds.
        navigateAndWait(state, shown);
        ASSERT_FALSE(state.folderListingError());
        ASSERT_TRUE(state.canAddToCurrentFolder());
        navigateAndWait(state, c.folder);
        EXPECT_EQ(state.folderListingError(), c.error) << c.folder.toStdString();
        EXPECT_TRUE(state.images().isEmpty());
        EXPECT_FALSE(state.canAddToCurrentFolder());
        EXPECT_EQ(StatusText::make(StatusInputs::from(state)), c.status);
        state.promptNewFolder(); // no question is asked
        state.pasteIntoCurrentFolder();
        // That message would be the answer to a paste with an empty clipboard. Its absence shows
        // that the paste was refused before the clipboard was consulted.
        EXPECT_NE(state.statusMessage(), QStringLiteral("剪贴板里没有文件"));
    }
    EXPECT_TRUE(prompts.calls.isEmpty());
    // The owner needs these rights back, or the temporary folder could not be emptied and removed
    // after the test.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A folder that vanishes while shown loses its files and selection; once
    // it is back, a refresh lists it again.
    navigateAndWait(state, shown);
    // Gives the reload something to drop: with the folder gone, the listed file and its selection
    // must both go.
    state.focus(shown + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(QDir(shown).removeRecursively());
    state.reload();
    waitForScan(state);
    EXPECT_EQ(state.folderListingError(), ENOENT);
    EXPECT_TRUE(state.images().isEmpty());
    EXPECT_TRUE(state.selection().isEmpty());
    makeFolder(QStringLiteral("Shown"), {QStringLiteral("b.jpg")});
    state.reload();
    waitForScan(state);
    EXPECT_FALSE(state.folderListingError());
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("b.jpg")});
    EXPECT_TRUE(state.canAddToCurrentFolder());
    EXPECT_EQ(StatusText::make(StatusInputs::from(state)), QStringLiteral("共 1 项"));
}

// ---------------------------------------------------------------------------
// Names that are not text, and what killed writes left behind

TEST_F(AppStateFixture, NamesThatAreNotTextAreLeftOutAndSaidOnce)
{
    const QString folder = makeFolder(QStringLiteral("Odd"), {QStringLiteral("ok.jpg")});
    const TreeRemover remover{folder};
    // Neither name is valid UTF-8: E9 announces a longer sequence but is followed by a dot, and FF
    // does not occur in UTF-8 at all.
    writeFileNamed(folder, "x\xe9.jpg");
    writeFileNamed(folder, "x\xff.jpg");
    AppState state(dependencies());
    navigateAndWait(state, folder);
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("ok.jpg")});
    EXPECT_EQ(state.unlistableItemCount(), 2);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("有 2 个项目因名称无法识别而未显示"));

    // A refresh that finds the same says nothing again; a new one is told.
    state.showStatus(QStringLiteral("别的消息"));
    state.reload();
    waitForScan(state);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("别的消息"));
    // With a third such name the message returns, and it gives the total of three, not the one
    // that was added.
    writeFileNamed(folder, "y\xe9.jpg");
    state.reload();
    waitForScan(state);
    EXPECT_EQ(state.unlistableItemCount(), 3);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("有 3 个项目因名称无法识别而未显示"));

    navigateAndWait(state, makeFolder(QStringLiteral("Plain"), {QStringLiteral("a.jpg")}));
    EXPECT_EQ(state.unlistableItemCount(), 0);
}

// What decides is the exact name, the kind of entry, its owner and whether a writer holds it. Age
// does not: fresh ones without a holder go, old ones with a holder stay.
TEST_F(AppStateFixture, ScanRemovesOnlyOurOwnStaleTemporaries)
{
    const QString folder = makeFolder(QStringLiteral("Work"), {QStringLiteral("a.jpg")});
    const QString outside = path(QStringLiteral("outside.jpg"));
    writeFile(outside, "keep");
    const double now = FolderScanner::currentTime();
    const double twoDaysAgo = now - 2 * 24 * 3600;
    // A new UUID for each call keeps the entries in the table from colliding. The part before it
    // is eight characters long, which is what mid(8) cuts off below to build a name with a foreign
    // prefix.
    auto own = [] { return QStringLiteral(".lumvex-%1.tmp").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)); };

    enum class Kind { File, Folder, Link };
    struct Case {
        QString name;
        Kind kind;
        double modified;
        bool removed;
        bool otherOwner = false;
        bool held = false; // a live writer holds it
    };
    QList<Case> cases = {
        {own(), Kind::File, twoDaysAgo, true},
        {own(), Kind::Folder, twoDaysAgo, true},
        {own(), Kind::File, now - 60, true},                  // nobody holds it: left, however fresh
        {own(), Kind::Folder, now - 60, true},
        {own(), Kind::File, now - 60, false, false, true},    // a writer is at work
        {own(), Kind::Folder, twoDaysAgo, false, false, true}, // however old it looks
        {own(), Kind::Link, twoDaysAgo, false},               // a link is not ours, nor what it names
        {QStringLiteral(".lumvex-notauuid.tmp"), Kind::File, twoDaysAgo, false},
        {QStringLiteral(".other-") + own().mid(8), Kind::File, twoDaysAgo, false},
    };
    // Giving a file to another user takes root rights, so this case is added just when the tests
    // run as root.
    if (geteuid() == 0)
        cases.append({own(), Kind::File, twoDaysAgo, false, true}); // another user's
    // Keeps the claimed locks alive until the test ends. A lock left to the loop body would be
    // gone before the scan, and the entries marked as held would look abandoned.
    std::vector<TemporaryLock> writers;
    for (const Case& c : cases) {
        const QString item = folder + QLatin1Char('/') + c.name;
        switch (c.kind) {
        case Kind::File: writeFile(item, "partial"); break;
        // Writing a file two levels down makes the folder non-empty, so removing it has to take
        // its contents along.
        case Kind::Folder: writeFile(item + QStringLiteral("/inner/b.jpg"), "partial"); break;
        case Kind::Link: ASSERT_TRUE(QFile::link(outside, item)); break;
        }
        if (c.otherOwner) {
            ASSERT_EQ(lchown(QFile::encodeName(item).constData(), 65534, 65534), 0);
        }
        // Set after the entry is written, since writing would bring the time up to date again.
        setModificationTime(item, c.modified);
        // The target is made old as well, so a fresh time on it cannot be the reason why the link
        // is left alone.
        if (c.kind == Kind::Link)
            setModificationTime(outside, twoDaysAgo);
        if (c.held) {
            TemporaryLock lock;
            ASSERT_TRUE(TemporaryLock::claim(item, lock));
            ASSERT_TRUE(lock.isHeld());
            writers.push_back(std::move(lock));
        }
    }

    AppState state(dependencies());
    navigateAndWait(state, folder);
    EXPECT_EQ(names(state.images()), QStringList{QStringLiteral("a.jpg")});
    for (const Case& c : cases)
        EXPECT_EQ(entryExists(folder + QLatin1Char('/') + c.name), !c.removed) << c.name.toStdString();
    // Removing an entry must not reach through the link to the file it names.
    EXPECT_EQ(readFile(outside), QByteArray("keep"));
}

// ---------------------------------------------------------------------------
// Start-up notices

TEST_F(AppStateFixture, UnreadableSettingsStartWithDefaultsAndANotice)
{
    const QString file = path(QStringLiteral("other-config/settings.json"));
    // Cut off mid-way: the file as a whole cannot be parsed.
    writeFile(file, R"({"sortKey": "fileSize", "viewMode": "list", "deep": {"@lumvex:variant": ")"
                        + QByteArray(200'000, 'A'));
    // The notices are shared by the whole process, so anything an earlier test left would appear
    // in the list compared below.
    StartupNotices::shared().clear();
    // Both objects are replaced before dependencies() is called, because it hands out plain
    // pointers to whatever the fixture holds at that moment.
    settings = JsonSettingsFormat::open(file);
    settingsManager = std::make_unique<SettingsManager>(file);
    AppState state(dependencies());
    QSignalSpy changes(&state, &AppState::startupNoticesChanged);
    EXPECT_EQ(state.sortKey(), AppState::SortKey::Filename);
    EXPECT_EQ(state.viewMode(), AppState::ViewMode::Grid);
    // The file is opened twice, by the settings and by the manager, yet one notice is expected.
    // arg() fills in both places marked %1 with the path.
    EXPECT_EQ(state.startupNotices(),
              QStringList{QStringLiteral("“%1”无法读取，已改用默认设置；原文件已改名保留为“%1.unreadable”。").arg(file)});
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".unreadable")));

    state.clearStartupNotices();
    EXPECT_TRUE(state.startupNotices().isEmpty());
    EXPECT_EQ(changes.count(), 1);

    // A notice posted on a worker reaches the state object on its own thread.
    std::thread([] { StartupNotices::shared().post([] { return QStringLiteral("稍后的通知"); }); }).join();
    EXPECT_TRUE(waitUntil([&] { return changes.count() == 2; }));
    EXPECT_EQ(state.startupNotices(), QStringList{QStringLiteral("稍后的通知")});
    // Leaves the shared list empty for the tests that follow.
    state.clearStartupNotices();
}

// A failed save must not undo the choice: the values stay in use in memory, several failures give
// one notice, and the notice goes once saving works again.
TEST_F(AppStateFixture, ReadOnlyConfigFolderIsToldOnceAndPreferencesStayForTheRun)
{
    StartupNotices::shared().clear();
    AppState state(dependencies());
    const QString folder = path(QStringLiteral("config"));
    const QString expected = QStringLiteral("无法保存设置：没有写入“%1”的权限").arg(folder);
    {
        ASSERT_TRUE(TestSupport::permissionsBind());
        // The folder can still be entered and read, but no file can be created in it.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // The state object's own keys are saved off the main thread; that save is checked too.
        state.setSortKey(AppState::SortKey::FileSize);
        state.setViewMode(AppState::ViewMode::List);
        EXPECT_TRUE(waitUntil([&] { return !state.startupNotices().isEmpty(); }, std::chrono::seconds(3)));
        // More saves fail here, one through the manager and one through the state. They are given
        // time to finish before the count is checked, as a second notice could otherwise arrive
        // after the comparison.
        settingsManager->setThemeKind(ThemeKind::pop);
        state.setThumbnailItemWidth(200);
        // Those saves fail too, and are told in a later turn if at all.
        JsonSettingsFormat::waitForSaves();
        waitForQuiet(state);
        EXPECT_EQ(state.startupNotices(), QStringList{expected});
        EXPECT_EQ(state.sortKey(), AppState::SortKey::FileSize);
        EXPECT_EQ(settings->value(QStringLiteral("viewMode")).toString(), QStringLiteral("list"));
        EXPECT_EQ(settingsManager->themeKind(), ThemeKind::pop);
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // With the rights restored, one successful save is enough to take the notice back. The sort
    // key chosen while saving failed is still there.
    settingsManager->setThemeKind(ThemeKind::clay);
    JsonSettingsFormat::waitForSaves();
    EXPECT_TRUE(state.startupNotices().isEmpty());
    EXPECT_EQ(settings->value(QStringLiteral("sortKey")).toString(), QStringLiteral("fileSize"));
}

// Select all hands out a set made ahead and keeps the displayed list shared
// with the views (a copy of 100,000 records would cost a frame); the state
// says when the selection is every displayed file, until either changes.
TEST_F(AppStateFixture, SelectAllKeepsTheListSharedAndSaysItCoversEveryFile)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                           QStringLiteral("c.png")});
    AppState state(dependencies());
    navigateAndWait(state, folder);
    // A second holder of the list. If the state changed or copied its own storage, the two would
    // no longer be shared, which the checks below would notice.
    const ImageRows held = state.displayedImages();

    state.selectAll();
    EXPECT_TRUE(held.isSharedWith(state.displayedImages()));
    EXPECT_EQ(state.selection().size(), 3);
    EXPECT_TRUE(state.selectionIsAllDisplayed());
    EXPECT_EQ(state.focusedID(), folder + QStringLiteral("/c.png"));
    // Picks b.jpg alone, so the selection no longer covers the list, while the list itself stays
    // untouched and shared.
    state.typeSelect(QStringLiteral("b"), false);
    EXPECT_TRUE(held.isSharedWith(state.displayedImages()));
    EXPECT_FALSE(state.selectionIsAllDisplayed());

    state.selectAll();
    // Filtering leaves c.png as the one displayed file and the one selected, yet the answer is no.
    // It records that select all was used on this very list and does not compare the contents.
    state.setSearchText(QStringLiteral("png"));
    EXPECT_FALSE(state.selectionIsAllDisplayed()); // the list changed under it
    state.selectAll();
    EXPECT_EQ(state.selection(), QSet<QString>{folder + QStringLiteral("/c.png")});
    EXPECT_TRUE(state.selectionIsAllDisplayed());
    // The very same ids are set again, and the answer still turns to no, for the same reason.
    state.setSelection(state.selection());
    EXPECT_FALSE(state.selectionIsAllDisplayed()); // set by a view: no longer known to be all
}

// A view whose rows all got selected hands them over as select all does but
// keeps the focus; the kept ids answer only for the displayed list itself,
// never for a list that merely holds the same records, nor after it changed.
TEST_F(AppStateFixture, AViewSelectsEveryDisplayedFileAndAsksForTheIdsOfItsOwnList)
{
    const QString folder = makeFolder(QStringLiteral("A"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                           QStringLiteral("c.png")});
    AppState state(dependencies());
    navigateAndWait(state, folder);
    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    const QString c = folder + QStringLiteral("/c.png");
    const ImageRows shown = state.displayedImages();
    // Equal records in storage of their own. This is the list that must be turned down although
    // its contents match.
    const ImageRows equal = shown.toList();

    EXPECT_EQ(state.displayedIdsOf(shown), (QSet<QString>{a, b, c}));
    EXPECT_FALSE(state.displayedIdsOf(equal));

    state.setFocusedID(b);
    // Created after the focus has been set, so the single signal counted below comes from
    // selecting the files.
    QSignalSpy changed(&state, &AppState::selectionChanged);
    state.selectAllDisplayed();
    EXPECT_EQ(state.selection(), (QSet<QString>{a, b, c}));
    EXPECT_TRUE(state.selectionIsAllDisplayed());
    // selectAll() moves the focus to the last file; this call leaves it on b.jpg.
    EXPECT_EQ(state.focusedID(), b);
    EXPECT_EQ(changed.size(), 1);

    state.setSearchText(QStringLiteral("png"));
    // The list held since before the search is no longer the displayed one, so it gets no ids,
    // whereas asking with the current list works.
    EXPECT_FALSE(state.displayedIdsOf(shown));
    EXPECT_EQ(state.displayedIdsOf(state.displayedImages()), QSet<QString>{c});
    state.selectAllDisplayed();
    EXPECT_EQ(state.selection(), QSet<QString>{c});
}
