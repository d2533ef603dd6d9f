/*
 * Starts the whole window in four themes in turn and asks the visible sidebar for the titles it
 * shows for a short and a long album name. Both albums go into the database before the first
 * window starts, and the application font is set once for the whole loop and put back after it. A
 * search through the accessible rows then tells whether a reader gets the long name uncut.
 */
#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

using namespace TestSupport;

namespace {

class SidebarThemesTest : public ThemeShellFixture {};

// The shown sidebar's accessible row named `name`, if any.
bool hasAccessibleRow(SidebarView* view, const QString& name)
{
    QAccessibleInterface* sidebar = QAccessible::queryAccessibleInterface(view);
    if (!sidebar)
        return false;
    // A queue walked level by level, so rows nested under other rows are found too. The sidebar
    // itself is left out of the match, since its own name is not a row's.
    QList<QAccessibleInterface*> open{sidebar};
    while (!open.isEmpty()) {
        QAccessibleInterface* node = open.takeFirst();
        if (node != sidebar && node->text(QAccessible::Name) == name)
            return true;
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i))
                open << child;
        }
    }
    return false;
}

} // namespace

// At 1280 wide every theme's sidebar shows a usual album name whole in the
// application's font, also open; a name too long for it is elided in the
// middle, and its tooltip and accessible name give it whole.
TEST_F(SidebarThemesTest, AlbumNamesShowWholeWhereTheyFit)
{
    const QString usual = QStringLiteral("Summer Holiday 2024");
    const QString longName = QStringLiteral("Summer Holiday 2024 with the whole family at the lake house");
    const Album shortAlbum = database->createAlbum(usual);
    const Album longAlbum = database->createAlbum(longName);
    const QFont original = QApplication::font();
    QFont font(InterfaceLanguage::fontFamily(QLocale(QLocale::English)));
    // Pixels rather than points, so the text size does not depend on the screen's resolution.
    font.setPixelSize(13);
    QApplication::setFont(font);
    for (ThemeKind kind : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::clay, ThemeKind::pop}) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        MainWindow* window = startIn(kind, QSize(1280, 720), themeOptions());
        ASSERT_EQ(window->width(), 1280);
        // The window may hold more than one sidebar; only a visible one counts.
        SidebarView* view = nullptr;
        for (SidebarView* v : window->findChildren<SidebarView*>()) {
            if (v->isVisible())
                view = v;
        }
        ASSERT_TRUE(view);
        const QString shortKey = QStringLiteral("album:%1").arg(*shortAlbum.id);
        const QString longKey = QStringLiteral("album:%1").arg(*longAlbum.id);
        // lineOf is negative until the row is there, and the title checks below need a real line.
        ASSERT_TRUE(waitUntil([&] { return view->lineOf(shortKey) >= 0 && view->lineOf(longKey) >= 0; }));
        settle();
        EXPECT_EQ(view->shownTitle(view->lineOf(shortKey)), usual);
        // Open, in the bolder face of the selected row.
        app->state()->openAlbum(shortAlbum);
        settle();
        EXPECT_EQ(view->shownTitle(view->lineOf(shortKey)), usual) << "open";
        const QString shown = view->shownTitle(view->lineOf(longKey));
        // U+2026 is the ellipsis. With the first and the last word still standing around it, the
        // cut lies between them.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Summer"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("house"))) << shown.toStdString();

        const QPoint at = view->lineRect(view->lineOf(longKey)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), longName);
        QToolTip::hideText();
        EXPECT_TRUE(hasAccessibleRow(view, longName));
        app.reset();
    }
    QApplication::setFont(original);
}
