#include "Views/MainWindow/Header/HeaderTestSupport.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

using namespace TestSupport;

namespace {

QWidget* crumbRow(AddressBarView* bar)
{
    // The display form is the stack's first page.
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != bar->field())
            return child;
    }
    return nullptr;
}

void clickAt(AddressBarView* bar, const QPoint& point)
{
    QWidget* row = crumbRow(bar);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->mapFrom(bar, point));
}

} // namespace

// Click and Ctrl+L enter editing with the folder's path; Esc leaves; a path
// that opens nothing keeps the field, its text selected, with the reason at
// the bar; a good one opens and leaves editing.
TEST_F(HeaderFixture, AddressBarEditsOpensAndKeepsABadPath)
{
    const QString folder = makeFolder(QStringLiteral("图片/旅行"), {QStringLiteral("a.jpg")});
    const QString other = makeFolder(QStringLiteral("图片/其他"));
    startWithHeader();
    open(folder);
    AddressBarView* bar = header->addressBar();
    QLineEdit* field = bar->field();

    clickAt(bar, QPoint(bar->width() - 3, bar->height() / 2));
    ASSERT_LT(bar->crumbAt(QPoint(bar->width() - 3, bar->height() / 2)), 0);
    settle();
    ASSERT_TRUE(bar->isEditing());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), folder);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(bar->isEditing());
    EXPECT_FALSE(field->isVisible());

    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(bar->isEditing());
    ASSERT_TRUE(field->hasFocus());

    struct Bad {
        QString typed;
        QString message;
    };
    const Bad bad[] = {
        {QStringLiteral("~/没有这个"), QStringLiteral("找不到路径：~/没有这个")},
        {QStringLiteral("smb://host/x"), QStringLiteral("找不到路径：smb://host/x")},
        {QStringLiteral("   "), QString()},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.typed.toStdString());
        QTest::keyClick(field, Qt::Key_Space); // an edit: the last message goes
        EXPECT_TRUE(bar->errorText().isEmpty());
        field->setText(b.typed);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_TRUE(bar->isEditing());
        EXPECT_EQ(field->text(), b.typed);
        EXPECT_EQ(bar->errorText(), b.message);
        EXPECT_EQ(state().currentFolder(), folder);
        if (!b.message.isEmpty()) {
            EXPECT_EQ(field->selectedText(), b.typed) << "the text stays selected to retype";
            EXPECT_EQ(QToolTip::text(), b.message);
        }
    }
    // The message goes with the next edit.
    QTest::keyClick(field, Qt::Key_Period);
    EXPECT_TRUE(bar->errorText().isEmpty());
    field->setText(QStringLiteral("../其他"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == other; }));
    EXPECT_FALSE(bar->isEditing());

    // Return leaves the keys with the browser, even when the search field had
    // them before: the next letters must not filter the folder.
    header->searchField()->field()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(field->hasFocus());
    field->setText(folder);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == folder; }));
    settle();
    EXPECT_TRUE(browser()->hasFocus());
    // Esc goes back where the keys were.
    header->searchField()->field()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    settle();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(header->searchField()->field()->hasFocus());
}

namespace {

// A key as the window gets it from the keyboard: to whatever has the focus
// when it is handled, with no turn of the event loop.
void typeIntoWindow(QWindow* window, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace

// A quick typist's keys, or a paste's, or keys held up by a busy moment,
// come in one batch: Ctrl+L, the path and Return with no turn of the event
// loop between them. Every key lands in the field, and the first Return
// opens what they spell, absolute or relative to the folder shown.
TEST_F(HeaderFixture, AddressBarOpensAPathTypedAndEnteredInOneGo)
{
    const QString folder = makeFolder(QStringLiteral("Pics/Here"), {QStringLiteral("a.jpg")});
    const QString typed = makeFolder(QStringLiteral("Typed/There"), {QStringLiteral("b.jpg")});
    const QString sibling = makeFolder(QStringLiteral("Pics/Next"));
    startWithHeader();
    AddressBarView* bar = header->addressBar();
    QWindow* keyboard = window->windowHandle();
    ASSERT_TRUE(keyboard);
    const struct {
        const char* name;
        QString text;
        QString opens;
    } rows[] = {
        {"an absolute path", typed, typed},
        {"a path relative to the folder shown", QStringLiteral("../Next"), sibling},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open(folder);
        browser()->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_TRUE(browser()->hasFocus());
        bar->editAction()->trigger(); // Ctrl+L
        for (const QChar c : row.text)
            typeIntoWindow(keyboard, QTest::asciiToKey(c.toLatin1()), QString(c));
        typeIntoWindow(keyboard, Qt::Key_Return, QStringLiteral("\r"));
        ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == row.opens || !bar->errorText().isEmpty(); }))
            << "the first Return did nothing; the field reads " << bar->field()->text().toStdString();
        EXPECT_EQ(state().currentFolder(), row.opens) << bar->errorText().toStdString();
        EXPECT_FALSE(bar->isEditing());
    }
}

// Only focus lost to something else ends editing: the field's own context
// menu (paste a path) and a window switch do not.
TEST_F(HeaderFixture, AddressBarKeepsEditingThroughItsContextMenu)
{
    const QString folder = makeFolder(QStringLiteral("Pics"));
    startWithHeader();
    open(folder);
    AddressBarView* bar = header->addressBar();
    QLineEdit* field = bar->field();
    bar->beginEditing();
    settle();
    ASSERT_TRUE(field->hasFocus());

    // Right-click: the menu takes the focus and gives it back.
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &menuEvent);
    settle();
    EXPECT_TRUE(bar->isEditing());

    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(field, &out);
        EXPECT_TRUE(bar->isEditing()) << reason;
    }
    // A click elsewhere ends it. The menu's window gives the activation back
    // in a later turn; focus set in an inactive window sends no event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    browser()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(bar->isEditing());
}

// A crumb click opens that folder; narrowing drops crumbs from the root side
// into "…" one at a time and widening brings them back; the current folder's
// crumb always shows.
TEST_F(HeaderFixture, CrumbsNavigateAndCollapseIntoTheMarker)
{
    const QString deep = makeFolder(QStringLiteral("一/二二/三三三/四四四四/R&D 五"));
    startWithHeader();
    open(deep);
    AddressBarView* bar = header->addressBar();
    const QList<Breadcrumbs::Crumb> crumbs = bar->crumbs();
    ASSERT_EQ(crumbs.last().path, deep);
    EXPECT_EQ(crumbs.last().name, QStringLiteral("R&D 五")) << "shown literally";

    // Standalone, the bar can be made as narrow as the test needs.
    AddressBarView narrow(state(), *settings);
    narrow.resize(2000, AddressBarView::barHeight);
    narrow.show();
    settle();
    int first = narrow.firstVisibleCrumb();
    EXPECT_EQ(first, 0);
    QList<int> seen{first};
    for (int width = 2000; width > 40; width -= 5) {
        narrow.resize(width, AddressBarView::barHeight);
        const int now = narrow.firstVisibleCrumb();
        EXPECT_GE(now, first) << "narrowing never brings a crumb back, at " << width;
        if (now != first)
            seen << now;
        first = now;
        EXPECT_TRUE(narrow.crumbRect(int(crumbs.size()) - 1).isValid()) << "the current folder always shows";
        EXPECT_FALSE(narrow.crumbRect(first - 1).isValid());
    }
    EXPECT_EQ(first, crumbs.size() - 1);
    // Past the root crumb (narrower than the marker) they go one at a time.
    for (int i = 2; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] + 1);
    for (int width = 40; width <= 2000; width += 5) {
        narrow.resize(width, AddressBarView::barHeight);
        EXPECT_LE(narrow.firstVisibleCrumb(), first) << "widening brings crumbs back, at " << width;
        first = narrow.firstVisibleCrumb();
    }
    EXPECT_EQ(first, 0);

    // A click on an ancestor's crumb opens it.
    const int parent = int(crumbs.size()) - 2;
    clickAt(bar, bar->crumbRect(parent).center());
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == crumbs[parent].path; }));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_TRUE(state().canGoBack());
}

// Album mode has no crumbs and no path to start from; typing a folder there
// leaves the album.
TEST_F(HeaderFixture, AlbumModeEditsFromAnEmptyField)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg")});
    startWithHeader();
    const Album album = database->createAlbum(QStringLiteral("春节 & 家人"));
    state().openAlbum(album);
    ASSERT_TRUE(waitUntil([&] { return state().currentAlbum().has_value(); }));
    settle();
    AddressBarView* bar = header->addressBar();
    EXPECT_TRUE(bar->crumbs().isEmpty());
    bar->beginEditing();
    settle();
    EXPECT_TRUE(bar->field()->text().isEmpty());
    bar->field()->setText(folder);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == folder; }));
    EXPECT_FALSE(state().currentAlbum().has_value());
    EXPECT_FALSE(bar->isEditing());
}
