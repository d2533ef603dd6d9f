#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Settings/InterfaceLanguage.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/MainWindow/Shell/ContentView.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace TestSupport;
using Heard = AccessibilityTest::Listener::Heard;

namespace {

// The sidebar of the real window in each look, under a reader in the process.
class SidebarReaderTest : public ThemeShellFixture {
protected:
    MainWindow* window = nullptr;

    void TearDown() override
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::zhHans, QLocale::c());
        ThemeShellFixture::TearDown();
    }

    SidebarView* sidebarIn(ThemeKind theme)
    {
        InterfaceLanguage::apply(SettingsManager::AppLanguage::en, QLocale::c());
        const QString folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        QImage photo(QSize(64, 48), QImage::Format_RGB32);
        photo.fill(QColor(90, 120, 150));
        if (!photo.save(folder + QStringLiteral("/a.jpg"), "JPEG", 90))
            return nullptr;
        window = startIn(theme, QSize(1200, 800), themeOptions());
        QApplication::setActiveWindow(window);
        open(folder, 1);
        for (SidebarView* sidebar : window->findChildren<SidebarView*>()) {
            if (sidebar->isVisible()) {
                // Its places come from a thread: rows to land on.
                if (!waitUntil([&] { return sidebar->isSettled() && !sidebar->keyboardKey().isEmpty(); }))
                    return nullptr;
                return sidebar;
            }
        }
        return nullptr;
    }

    // The focus events a reader heard, but for the menus'.
    static QList<Heard> focusEvents(const AccessibilityTest::Listener& listener)
    {
        QList<Heard> found;
        for (const Heard& h : listener.heard()) {
            if (h.type == QAccessible::Focus && !qobject_cast<QMenu*>(h.object) && !qobject_cast<QMenuBar*>(h.object))
                found << h;
        }
        return found;
    }

    static std::string trail(const QList<Heard>& heard)
    {
        QStringList out;
        for (const Heard& h : heard) {
            out << (h.object ? QString::fromLatin1(h.object->metaObject()->className()) : QStringLiteral("item"))
                       + QStringLiteral(" \"") + h.name + QStringLiteral("\"");
        }
        return out.join(QStringLiteral(" → ")).toStdString();
    }
};

} // namespace

// Tab and Shift+Tab into the sidebar, from the control on either side of it,
// are heard once, as the row the keys are on (an item, no object behind
// it), never as the tree and then its row: in every look.
TEST_F(SidebarReaderTest, TabOrShiftTabIntoTheSidebarIsHeardOnceAsItsRow)
{
    for (ThemeKind theme : {ThemeKind::classic, ThemeKind::aurora, ThemeKind::pop, ThemeKind::clay}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        AccessibilityTest::Listener listener;
        SidebarView* sidebar = sidebarIn(theme);
        ASSERT_TRUE(sidebar);
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(sidebar);
        ASSERT_TRUE(tree);

        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
            // To the control on the side the keys come from, then back.
            sidebar->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([&] { return sidebar->hasFocus(); }));
            settle();
            QTest::keyClick(sidebar, backwards ? Qt::Key_Tab : Qt::Key_Backtab,
                            backwards ? Qt::NoModifier : Qt::ShiftModifier);
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() && !sidebar->hasFocus(); }));
            QWidget* neighbour = QApplication::focusWidget();
            settle();

            listener.clear();
            QTest::keyClick(neighbour, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            ASSERT_TRUE(waitUntil([&] { return sidebar->hasFocus(); }))
                << "the keys went from " << neighbour->metaObject()->className() << " to "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
            // Wait for the landing to be told, then for anything more.
            ASSERT_TRUE(waitUntil([&] { return !focusEvents(listener).isEmpty(); }));
            settle();

            const QList<Heard> told = focusEvents(listener);
            ASSERT_EQ(told.size(), 1) << trail(told);
            QAccessibleInterface* row = tree->focusChild();
            ASSERT_TRUE(row && row != tree);
            EXPECT_EQ(told.first().object, nullptr) << "the tree itself was heard: " << trail(told);
            EXPECT_EQ(told.first().name, row->text(QAccessible::Name)) << trail(told);
            EXPECT_FALSE(told.first().name.isEmpty());
            EXPECT_TRUE(row->state().focused);
        }
        app.reset();
    }
}
