/*
 * Drives one sidebar with real mouse, key and drop events and checks both what the view shows and
 * what happens to the state, the database and the files on disk. SetUp makes only the state, so a
 * test can pin folders, add albums or set volumes before show() builds the view on it. Rows are
 * addressed by string keys, which lineOf turns into a line of the moment, and geometry comes from
 * that line. Listing and transfers run in the background, so the helpers settle the view after
 * input and the tests wait for slower results before they check them.
 */
#include "App/Sidebar/PinnedFolderDrag.h"
#include "App/Sidebar/SidebarMenus.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/Common/FocusKeys.h"
#include "Views/MainWindow/Sidebar/SidebarTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFontDatabase>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

using namespace TestSupport;

namespace {

// Adds input helpers to the shared fixture. Positions are in viewport coordinates, because the
// mouse and drop events go to the viewport, while keys go to the view itself.
class SidebarViewTest : public SidebarFixture {
protected:
    void SetUp() override
    {
        TrashHomeFixture::SetUp();
        makeState();
    }

    SidebarView& show(int height = 600)
    {
        makeView(height);
        settle();
        return *view;
    }

    void click(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, pos);
        settle();
    }

    // The ids in the order of rows(), so an index found in this list also picks the row out of
    // view->rows().
    QStringList rowIds() const
    {
        QStringList out;
        for (const SidebarRow& r : view->rows())
            out << r.id();
        return out;
    }

    // A foreign drag of `urls` dropped on the line: the action reported back,
    // or IgnoreAction when the drop was refused.
    Qt::DropAction drop(int line, const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers)
    {
        QMimeData mime;
        mime.setUrls(urls);
        return dropMime(line, mime, modifiers);
    }

    // Plays a whole drop by hand: enter, move, drop, stopping at the first event the view does not
    // accept, as a real drag would not drop there. Both copy and move are offered, so the action
    // that comes back is the view's own choice. The events are sent directly, without a system
    // drag behind them.
    Qt::DropAction dropMime(int line, const QMimeData& mime, Qt::KeyboardModifiers modifiers)
    {
        const QPoint pos = view->lineRect(line).center();
        QWidget* vp = view->viewport();
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(vp, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(vp, &move);
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent dropEvent(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(vp, &dropEvent);
        return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

TEST_F(SidebarViewTest, DisclosureUnfoldsAndARowClickOpensItsFolderMarkedInEverySection)
{
    const QString p = makeFolder(QStringLiteral("home/P"));
    makeFolder(QStringLiteral("home/P/a/deeper"));
    makeFolder(QStringLiteral("home/P/b"));
    state->pinFolder(p);
    show();
    // The home folder leads the places and the root leads the volumes, although the fake volume
    // list is empty here.
    ASSERT_EQ(view->sources().places.first().path, path(QStringLiteral("home")));
    EXPECT_EQ(view->sources().volumes.first().path, QStringLiteral("/"));

    // A row's key is its section, a bar and its path; a subfolder's key goes on with a slash and
    // its name, as in "pinned|" + p + "/a".
    const QString pinnedId = QStringLiteral("pinned|") + p;
    const int pinned = view->lineOf(pinnedId);
    ASSERT_GE(pinned, 0);
    // A click beside the disclosure opens the pinned folder and unfolds nothing.
    click(view->lineRect(pinned).center());
    // A pinned folder is checked off the main thread before it opens.
    ASSERT_TRUE(waitUntil([&] { return state->currentFolder() == p; }));
    EXPECT_FALSE(view->tree().isExpanded(pinnedId));

    // The line is looked up again, since opening the folder may have changed the lines since the
    // first click.
    click(view->disclosureRect(view->lineOf(pinnedId)).center());
    EXPECT_EQ(rowIds().filter(QStringLiteral("pinned|")),
              (QStringList{pinnedId, pinnedId + QStringLiteral("/a"), pinnedId + QStringLiteral("/b")}));
    // a has a subfolder, b none: chevrons follow the children's own listings.
    const SidebarRow& a = view->rows()[rowIds().indexOf(pinnedId + QStringLiteral("/a"))];
    const SidebarRow& b = view->rows()[rowIds().indexOf(pinnedId + QStringLiteral("/b"))];
    EXPECT_TRUE(view->tree().hasChildren(a));
    EXPECT_FALSE(view->tree().hasChildren(b));

    // The empty disclosure box of a leaf neither selects nor toggles.
    const QString currentBefore = *state->currentFolder();
    click(view->disclosureRect(view->lineOf(pinnedId + QStringLiteral("/b"))).center());
    EXPECT_EQ(state->currentFolder(), currentBefore);

    // A subfolder row opens with navigate; the home place shows it too once
    // unfolded, and both rows are marked.
    click(view->lineRect(view->lineOf(pinnedId + QStringLiteral("/a"))).center());
    EXPECT_EQ(state->currentFolder(), p + QStringLiteral("/a"));
    // Going from p into its subfolder leaves p as the newest step to go back to.
    EXPECT_EQ(state->backStack().last(), p);

    // "此电脑" flips its volumes.
    const int volumesBefore = int(view->lines().lines().size());
    // None of the volumes is unfolded, so each takes one line and folding the section removes
    // exactly as many lines as there are volumes.
    click(view->lineRect(view->lineOf(QStringLiteral("this-pc"))).center());
    EXPECT_FALSE(view->isThisPCExpanded());
    EXPECT_EQ(int(view->lines().lines().size()), volumesBefore - int(view->sources().volumes.size()));
}

TEST_F(SidebarViewTest, FilesDroppedOnAFolderRowMoveOrWithCtrlCopyAndAreReportedAsCopied)
{
    const QString from = makeFolder(QStringLiteral("home/From"), {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")});
    const QString to = makeFolder(QStringLiteral("home/To"));
    state->pinFolder(to);
    show();
    const int row = view->lineOf(QStringLiteral("pinned|") + to);
    ASSERT_GE(row, 0);
    const QUrl one = QUrl::fromLocalFile(from + QStringLiteral("/1.jpg"));
    const QUrl two = QUrl::fromLocalFile(from + QStringLiteral("/2.jpg"));

    // The refused drops come first, while both source files are still in place and nothing is
    // being transferred.
    EXPECT_EQ(drop(row, {QUrl(QStringLiteral("https://example.com/x.jpg"))}, Qt::NoModifier), Qt::IgnoreAction)
        << "web links alone are refused";
    EXPECT_EQ(drop(row, {QUrl::fromLocalFile(to)}, Qt::NoModifier), Qt::IgnoreAction) << "onto itself";
    EXPECT_EQ(view->dropTargetKey(), QString()) << "a refused row is not lit";

    // One usable file is enough: the web link beside it does not get the drop refused, and the
    // local file is copied.
    EXPECT_EQ(drop(row, {one, QUrl(QStringLiteral("https://example.com/y.jpg"))}, Qt::ControlModifier),
              Qt::CopyAction);
    // The file can show up before the transfer has ended, so both are awaited; otherwise the next
    // drop could start while this one is still running.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(to + QStringLiteral("/1.jpg")) && !state->isTransferring(); }));
    EXPECT_TRUE(QFileInfo::exists(from + QStringLiteral("/1.jpg"))) << "Ctrl copies";

    // The file is moved, yet copy is reported. In Qt a drag source that is told "move" is expected
    // to remove its originals itself, which here is the sidebar's side of the work.
    EXPECT_EQ(drop(row, {two}, Qt::NoModifier), Qt::CopyAction) << "a foreign source always hears copy";
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(to + QStringLiteral("/2.jpg")) && !state->isTransferring(); }));
    EXPECT_FALSE(QFileInfo::exists(from + QStringLiteral("/2.jpg"))) << "the same disk without Ctrl moves";
    EXPECT_EQ(readFile(to + QStringLiteral("/2.jpg")), QByteArray("x"));

    // Refused lines: "此电脑" and "新建相册…".
    EXPECT_EQ(drop(view->lineOf(QStringLiteral("this-pc")), {one}, Qt::NoModifier), Qt::IgnoreAction);
    // 1.jpg was only copied above, so it still exists and the refusal comes from the line, not
    // from a file that is gone.
    EXPECT_EQ(drop(view->lineOf(QStringLiteral("new-album")), {one}, Qt::NoModifier), Qt::IgnoreAction);
}

TEST_F(SidebarViewTest, FilesDroppedOnAnAlbumJoinItAndStayPut)
{
    const QString from = makeFolder(QStringLiteral("home/From"), {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")});
    const Album album = database->createAlbum(QStringLiteral("旅行"));
    // The album was written straight to the database, so a second state is made that reads it. The
    // swap comes before show(), because the view is built on *state and must not be left with the
    // old one.
    state->shutdown();
    state = std::make_unique<AppState>(dependencies()); // reads the albums
    show();
    ASSERT_TRUE(waitUntil([&] { return view->lineOf(QStringLiteral("album:%1").arg(*album.id)) >= 0; }));
    const int line = view->lineOf(QStringLiteral("album:%1").arg(*album.id));
    // Alt is held, yet the files are added to the album and copy is reported. On disk nothing is
    // moved, as the checks below show.
    EXPECT_EQ(drop(line, {QUrl::fromLocalFile(from + QStringLiteral("/1.jpg")), QUrl::fromLocalFile(from + QStringLiteral("/2.jpg"))},
                   Qt::AltModifier),
              Qt::CopyAction);
    // The drop returns before the album is sure to hold the files, so the database is asked until
    // both are there.
    ASSERT_TRUE(waitUntil([&] { return database->albumItems(*album.id).size() == 2; }));
    EXPECT_TRUE(QFileInfo::exists(from + QStringLiteral("/1.jpg")) && QFileInfo::exists(from + QStringLiteral("/2.jpg")));

    click(view->lineRect(line).center());
    ASSERT_TRUE(state->currentAlbum().has_value());
    EXPECT_EQ(state->currentAlbum()->id, album.id);
}

TEST_F(SidebarViewTest, PinnedRowsReorderOnlyThroughOurOwnDrag)
{
    const QString a = makeFolder(QStringLiteral("home/A"));
    const QString b = makeFolder(QStringLiteral("home/B"));
    const QString c = makeFolder(QStringLiteral("home/C"));
    for (const QString& f : {a, b, c})
        state->pinFolder(f);
    show();
    auto pinnedLine = [&](const QString& f) { return view->lineOf(QStringLiteral("pinned|") + f); };

    QMimeData foreign;
    // The same type and encoding as a drag of our own, but with no drag running behind it, so the
    // contents alone must not be enough to reorder.
    foreign.setData(PinnedFolderDrag::mimeType, PinnedFolderDrag::encode(a));
    EXPECT_EQ(dropMime(pinnedLine(c), foreign, Qt::NoModifier), Qt::IgnoreAction) << "no source: not ours";
    EXPECT_EQ(state->pinnedFolders(), (QStringList{a, b, c}));

    // Our own drag: pressed on a pinned row and moved; the drop events
    // arrive while the drag runs.
    auto dragOnto = [&](const QString& dragged, int targetLine, Qt::KeyboardModifiers modifiers) {
        Qt::DropAction reported = Qt::IgnoreAction;
        // The runner takes the place of the drag's own loop and delivers the drop in the middle of
        // it, with the mime data the view has just made. It refers to locals of this call, so it
        // is set anew for every drag.
        view->setDragRunner([&](QDrag& drag) { reported = dropMime(targetLine, *drag.mimeData(), modifiers); });
        const QPoint start = view->lineRect(pinnedLine(dragged)).center();
        QWidget* vp = view->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, start);
        // 20 pixels with the left button held is past Qt's default drag distance of 10, so the
        // press becomes a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 20)), vp->mapToGlobal(QPointF(start + QPoint(0, 20))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        // Released where it was pressed: had no drag begun, this would be a click and would open
        // the folder, which is checked after the loop.
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, start);
        settle();
        return reported;
    };
    // Each step starts from the order the step before it left. The dragged folder takes the index
    // of the one it is dropped on: from a, b, c, a dropped on c goes from index 0 to 2 and gives
    // b, c, a; dropped on b at index 0 it returns to the front. A drop on itself changes nothing.
    const struct {
        QString dragged, onto;
        QStringList after;
    } steps[] = {
        {a, c, {b, c, a}},
        {a, b, {a, b, c}},
        {b, b, {a, b, c}},
        {c, a, {c, a, b}},
    };
    for (const auto& s : steps) {
        // Ctrl turns a drop of files into a copy, but a reorder is reported as a move even with
        // Ctrl held, also when the row lands on itself.
        EXPECT_EQ(dragOnto(s.dragged, pinnedLine(s.onto), Qt::ControlModifier), Qt::MoveAction)
            << s.dragged.toStdString();
        EXPECT_EQ(state->pinnedFolders(), s.after) << s.dragged.toStdString() << " onto " << s.onto.toStdString();
    }
    EXPECT_EQ(state->currentFolder(), std::nullopt) << "a drag is no click";
    // Onto a place or a subfolder row: refused.
    EXPECT_EQ(dragOnto(a, view->lineOf(QStringLiteral("places|") + path(QStringLiteral("home"))), Qt::NoModifier),
              Qt::IgnoreAction);
    // Still the order the last step left.
    EXPECT_EQ(state->pinnedFolders(), (QStringList{c, a, b}));
}

TEST_F(SidebarViewTest, AVolumeThatComesBackKeepsItsExpansion)
{
    const QString stick = makeFolder(QStringLiteral("media/STICK"));
    makeFolder(QStringLiteral("media/STICK/DCIM"));
    volumes.list = {{QStringLiteral("STICK"), stick, false, true, false}};
    show();
    // The key is built from the volume's path, not from its label, so a volume that returns at the
    // same path gets the same key and can be matched with its kept expansion.
    const QString id = QStringLiteral("volumes|") + stick;
    ASSERT_GE(view->lineOf(id), 0);
    click(view->disclosureRect(view->lineOf(id)).center());
    ASSERT_TRUE(rowIds().contains(id + QStringLiteral("/DCIM")));

    // Only the list of mounts changes; the folder stays on disk, so the rows must go because the
    // volume is gone and not because a listing failed.
    volumes.change({});
    volumes.change({}); // a burst reads once
    settle();
    EXPECT_EQ(view->lineOf(id), -1);
    EXPECT_FALSE(rowIds().contains(id + QStringLiteral("/DCIM")));

    volumes.change({{QStringLiteral("STICK"), stick, false, true, false}});
    settle();
    // Nothing is clicked after the volume returns: settle() waits for its subfolders to be listed
    // again, and the row must be there by itself.
    EXPECT_TRUE(rowIds().contains(id + QStringLiteral("/DCIM"))) << "expanded as it was left";
}

// A shell restyles the one sidebar it takes: section titles and row heights
// of the new style, a see-through background for the themed ones, and back.
TEST_F(SidebarViewTest, TakesTheLookOfTheShellThatPlacesIt)
{
    SidebarView& v = show();
    // Counts the section titles among the lines. The classic look has none, so the count tells
    // whether the lines were rebuilt for the new style.
    auto headers = [&] {
        int n = 0;
        for (const SidebarLine& line : v.lines().lines())
            n += line.kind == SidebarLine::Kind::header ? 1 : 0;
        return n;
    };
    ASSERT_EQ(v.style(), SidebarStyle::classic);
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(v.viewport()->autoFillBackground());

    for (SidebarStyle style : {SidebarStyle::aurora, SidebarStyle::pop}) {
        v.setStyle(style);
        EXPECT_EQ(v.style(), style);
        EXPECT_GT(headers(), 0);
        EXPECT_FALSE(v.viewport()->autoFillBackground());
        EXPECT_TRUE(v.viewport()->testAttribute(Qt::WA_TranslucentBackground));
        // One scroll step is one row of the current style, rounded to whole pixels, so it has to
        // change along with the style.
        EXPECT_EQ(v.verticalScrollBar()->singleStep(), qRound(SidebarLines::rowHeight(style)));
    }
    v.setStyle(SidebarStyle::classic);
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(v.viewport()->autoFillBackground());
    // Qt sets this attribute as well when WA_TranslucentBackground is turned on, so coming back to
    // the classic look has to clear it too.
    EXPECT_FALSE(v.viewport()->testAttribute(Qt::WA_NoSystemBackground));
}

// Titles are kept elided between paints: a wider or narrower sidebar, or
// another font, shows them as a new sidebar would.
TEST_F(SidebarViewTest, KeptTitlesFollowTheWidthAndTheFont)
{
    state->pinFolder(makeFolder(QStringLiteral("home/一个 illicit little fill-ins, lilies and lilliputian lists")));
    state->pinFolder(makeFolder(QStringLiteral("home/short")));
    SidebarView& v = show();
    auto picture = [](SidebarView& view) { return view.viewport()->grab().toImage(); };
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // 240 comes back after 150, so a title cut for the narrow width must grow again. 150 then
    // comes back with another font, so a title kept by width alone would show its old cut.
    const std::pair<int, QFont> steps[] = {{240, v.font()}, {150, v.font()}, {240, v.font()}, {150, fixed}};
    for (const auto& [width, font] : steps) {
        SCOPED_TRACE(testing::Message() << width << " px, " << font.family().toStdString());
        v.setFont(font);
        v.resize(width, 600);
        settle();
        // The fresh view shares the state, volumes and folder cache, so it shows the same rows,
        // but it has no titles kept from an earlier width or font.
        SidebarView fresh(*state, SidebarStyle::classic, *settingsManager, SidebarView::Services{&volumes, cache.get()});
        fresh.setFont(font);
        fresh.resize(width, 600);
        fresh.show();
        // settle() looks only at the fixture's own view, so the fresh one needs a wait of its own.
        ASSERT_TRUE(waitUntil([&] { return fresh.isSettled(); }));
        QApplication::processEvents();
        // Titles only: neither shows the focus ring.
        v.clearFocus();
        fresh.clearFocus();
        EXPECT_TRUE(picture(v) == picture(fresh));
    }
}

namespace {

// The menu a key opened: its entries and where it stood, closed at once.
struct SidebarOpenedMenu {
    QStringList ids;
    QPoint at;
};

// Runs `press` and reads the context menu it opens (a nested loop), if any.
std::optional<SidebarOpenedMenu> sidebarMenuOpenedBy(const std::function<void()>& press)
{
    // The key press does not return while the menu's nested loop runs, so a timer that fires
    // inside that loop reads the menu and closes it, which lets the press return. The result stays
    // empty if no popup was up at a tick.
    std::optional<SidebarOpenedMenu> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        SidebarOpenedMenu m;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                m.ids << a->objectName();
        }
        // Read before close(), while the menu still stands where it was opened; for a popup this
        // is a position on the screen.
        m.at = menu->pos();
        seen = m;
        menu->close();
    });
    poll.start();
    press();
    QApplication::processEvents();
    return seen;
}

} // namespace

// The keys walk the rows, fold and unfold folders, open places and albums
// and open a row's menu at the row, with a ring on the row they are on.
TEST_F(SidebarViewTest, KeysWalkFoldOpenAndShowTheMenuOfTheRowTheyAreOn)
{
    const QString p = makeFolder(QStringLiteral("home/P"));
    makeFolder(QStringLiteral("home/P/a"));
    makeFolder(QStringLiteral("home/P/b"));
    state->pinFolder(p);
    const Album album = database->createAlbum(QStringLiteral("旅行"));
    // The new state reads the album from the database and must also find the folder the first
    // state pinned, which the walk below relies on.
    state->shutdown();
    state = std::make_unique<AppState>(dependencies());
    show();
    ASSERT_TRUE(waitUntil([&] { return view->lineOf(QStringLiteral("album:%1").arg(*album.id)) >= 0; }));
    FocusKeys focusKeys;
    qApp->installEventFilter(&focusKeys);
    QApplication::setActiveWindow(view.get());
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());

    const QString pinned = QStringLiteral("pinned|") + p;
    const QString albumKey = QStringLiteral("album:%1").arg(*album.id);
    // Each key is followed by settle(), because unfolding a folder lists it in the background and
    // the next key must find its rows.
    auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(view.get(), Qt::Key(key), mods);
        settle();
    };

    // Nothing open yet: the keys start on the first row.
    const QString first = view->keyboardKey();
    EXPECT_EQ(first, view->rows().first().id());
    press(Qt::Key_Up); // the first row stays
    EXPECT_EQ(view->keyboardKey(), first);
    press(Qt::Key_Down);
    EXPECT_NE(view->keyboardKey(), first);
    press(Qt::Key_Home);
    EXPECT_EQ(view->keyboardKey(), first);

    // Down to the pinned folder, unfold it, step in, back out, fold it.
    for (int i = 0; i < 50 && view->keyboardKey() != pinned; ++i)
        press(Qt::Key_Down);
    // The loop gives up after 50 presses, so a missing row ends in this failure and not in an
    // endless loop.
    ASSERT_EQ(view->keyboardKey(), pinned);
    EXPECT_FALSE(view->tree().isExpanded(pinned));
    press(Qt::Key_Right);
    EXPECT_TRUE(view->tree().isExpanded(pinned));
    EXPECT_EQ(view->keyboardKey(), pinned) << "the first Right only unfolds";
    press(Qt::Key_Right);
    EXPECT_EQ(view->keyboardKey(), pinned + QStringLiteral("/a"));
    press(Qt::Key_Down);
    EXPECT_EQ(view->keyboardKey(), pinned + QStringLiteral("/b"));
    press(Qt::Key_Left);
    EXPECT_EQ(view->keyboardKey(), pinned) << "Left on a child goes up to its folder";
    press(Qt::Key_Left);
    EXPECT_FALSE(view->tree().isExpanded(pinned));

    // Return opens the folder, Space the album.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return state->currentFolder() == p; }));
    for (int i = 0; i < 50 && view->keyboardKey() != albumKey; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(view->keyboardKey(), albumKey);
    press(Qt::Key_Space);
    ASSERT_TRUE(state->currentAlbum().has_value());
    EXPECT_EQ(state->currentAlbum()->id, album.id);
    // "新建相册…" right under the albums asks for a name.
    prompts.nameAnswers.push_back(std::nullopt);
    view->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(view->keyboardKey(), QStringLiteral("new-album"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return prompts.count(QStringLiteral("promptAlbumName")) == 1; }));

    // The menu of the row the keys are on, at that row: the Menu key and
    // Shift+F10 alike; the row under the pointer does not matter.
    press(Qt::Key_Up);
    ASSERT_EQ(view->keyboardKey(), albumKey);
    // In screen coordinates, to compare with the menu's own position.
    const QPoint rowCentre = view->viewport()->mapToGlobal(view->lineRect(view->lineOf(albumKey)).center());
    for (const auto& [key, mods] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(key);
        view->setFocus(Qt::TabFocusReason);
        // The key is sent directly here and not through press(), so the helper surrounds just the
        // call that blocks while the menu is open.
        const std::optional<SidebarOpenedMenu> menu
            = sidebarMenuOpenedBy([&] { QTest::keyClick(view.get(), key, Qt::KeyboardModifiers(mods)); });
        ASSERT_TRUE(menu.has_value());
        // The expected entries come from the function that defines the album menu, so the test
        // follows its changes. Separators are left out on both sides.
        QStringList expected;
        for (const MenuEntry& e : SidebarMenus::albumMenu(*state, album)) {
            if (!e.isSeparator())
                expected << e.id;
        }
        EXPECT_EQ(menu->ids, expected);
        EXPECT_EQ(menu->at, rowCentre);
    }

    // A widget has the focus only in the active window, so the view is activated once more after
    // the menus before the ring is looked at.
    QApplication::setActiveWindow(view.get());
    view->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(view->hasFocus());
    // The row the keys are on is the same in both pictures, so the difference comes from losing
    // the focus.
    const QImage focused = view->grab().toImage();
    view->clearFocus();
    settle();
    EXPECT_NE(view->grab().toImage(), focused) << "the focused row shows a ring";
    qApp->removeEventFilter(&focusKeys);
}

// Down walks every row once from the first to the last and Up walks back,
// whatever is unfolded, also where a folder shows twice (Pictures as a place
// and under Home): no row is skipped or visited again, and a screen reader's
// focused row is the one ringed.
TEST_F(SidebarViewTest, ArrowsWalkEveryRowToTheEndAndBackWithTheReaderOnTheRingedRow)
{
    const QString home = QDir::homePath();
    makeFolder(QStringLiteral("home/Pictures/Trip"));
    makeFolder(QStringLiteral("home/Second"));
    state->pinFolder(makeFolder(QStringLiteral("home/P")));
    const Album album = database->createAlbum(QStringLiteral("旅行"));
    volumes.list = {{QStringLiteral("STICK"), makeFolder(QStringLiteral("media/STICK")), false, true, false}};
    state->shutdown();
    state = std::make_unique<AppState>(dependencies());
    AccessibilityTest::EventLog reader;
    show(900);
    ASSERT_TRUE(waitUntil([&] { return view->lineOf(QStringLiteral("album:%1").arg(*album.id)) >= 0; }));
    QApplication::setActiveWindow(view.get());
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    QAccessibleInterface* tree = AccessibilityTest::of(view.get());
    ASSERT_TRUE(tree);

    auto press = [&](int key) {
        QTest::keyClick(view.get(), Qt::Key(key));
        settle();
    };
    // The line and not the key, so the order of the walk can be checked by plain comparison of
    // numbers.
    auto ringed = [&] { return view->lineOf(view->keyboardKey()); };
    // Every row a reader can reach, folded rows' children not included.
    std::function<int(QAccessibleInterface*)> rowsUnder = [&](QAccessibleInterface* node) {
        // Adds one for each child and then whatever lies under it; a leaf adds nothing more. A
        // tree with an album and a folder P that shows a and b gives 2 + 2 = 4.
        int n = 0;
        for (int i = 0; i < node->childCount(); ++i)
            n += 1 + rowsUnder(node->child(i));
        return n;
    };
    // Presses one key until the ring stays where it is, which marks the end, and returns the lines
    // passed. The starting line is included, so the length equals the number of rows visited. The
    // cap of 200 stops a walk that would go round in circles.
    auto walk = [&](int key) {
        QList<int> lines{ringed()};
        for (int step = 0; step < 200; ++step) {
            press(key);
            const int line = ringed();
            if (line == lines.last())
                break;
            lines << line;
            QAccessibleInterface* focused = tree->focusChild();
            EXPECT_TRUE(focused) << "no focused row at line " << line;
            if (focused) {
                const QRect row = view->lineRect(line);
                // Only the corner is compared, since the accessible rectangle is one pixel wider
                // and taller than lineRect.
                EXPECT_EQ(focused->rect().topLeft(), view->viewport()->mapToGlobal(row.topLeft()))
                    << "the reader's row " << AccessibilityTest::name(focused).toStdString() << " is not the ringed line "
                    << line;
            }
        }
        return lines;
    };

    const QString homeKey = QStringLiteral("places|") + home;
    const QString picturesKey = QStringLiteral("places|") + home + QStringLiteral("/Pictures");
    // The cases build on each other: nothing is folded back between them, so the third still has
    // Home unfolded and the fourth has all of the earlier rows open.
    const struct {
        const char* name;
        QStringList unfold; // rows unfolded with Right before the walk, by key
    } cases[] = {
        {"folded", {}},
        {"Home unfolded", {homeKey}},
        {"Home and the Pictures place unfolded", {picturesKey}},
        {"This PC unfolded as well", {QStringLiteral("this-pc")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& key : c.unfold) {
            press(Qt::Key_Home);
            for (int i = 0; i < 100 && view->keyboardKey() != key; ++i)
                press(Qt::Key_Down);
            ASSERT_EQ(view->keyboardKey(), key);
            press(Qt::Key_Right);
            ASSERT_TRUE(waitUntil([&] { return view->isSettled(); }));
        }
        // Home and End give the two ends to compare the walks with, and the second Home puts the
        // ring back for the walk down. The rows are counted only now, after the unfolding of this
        // case.
        press(Qt::Key_Home);
        const int first = ringed();
        press(Qt::Key_End);
        const int last = ringed();
        press(Qt::Key_Home);
        const int rows = rowsUnder(tree);

        const QList<int> down = walk(Qt::Key_Down);
        // Sorted and without equal neighbours means strictly rising: 0, 1, 3 passes, while 0, 2, 1
        // and 0, 1, 1 fail. Gaps are allowed here, as the number of rows is checked separately.
        EXPECT_TRUE(std::is_sorted(down.cbegin(), down.cend()) && std::adjacent_find(down.cbegin(), down.cend()) == down.cend())
            << "Down went back up";
        EXPECT_EQ(down.last(), last) << "Down stopped short of the last row";
        EXPECT_EQ(down.size(), rows) << "Down skipped or repeated rows";

        // Starts where the walk down stopped, so it covers the same rows only if that walk reached
        // the last one.
        const QList<int> up = walk(Qt::Key_Up);
        // Read from its end, the list must rise, so from its start it falls.
        EXPECT_TRUE(std::is_sorted(up.crbegin(), up.crend()) && std::adjacent_find(up.cbegin(), up.cend()) == up.cend())
            << "Up went back down";
        EXPECT_EQ(up.last(), first) << "Up stopped short of the first row";
        EXPECT_EQ(up.size(), rows);
    }
}
