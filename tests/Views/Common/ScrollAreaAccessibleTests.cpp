/*
 * Checks how a scroll area shows its children to assistive technology once ScrollAreaAccessible is
 * installed. The main test runs two kinds of area through the same steps: show it with a vertical
 * bar, read its children, make the content fit, then ask again through the same interface with the
 * old indexes. A second test checks that text and table views still answer through their richer
 * interfaces.
 */
#include "TestSupport.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/ScrollAreaAccessible.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

// A scroll area whose content first needs the vertical bar, then fits.
struct Case {
    const char* name;
    // Returns an area that needs its vertical bar at the 200 by 200 size the test gives it.
    std::function<std::unique_ptr<QAbstractScrollArea>()> make;
    // Takes away the need for the bar while the area stays shown. It must be given the area from
    // the same case's `make`, since the first case casts it to QScrollArea.
    std::function<void(QAbstractScrollArea&)> fit;
};

const Case kCases[] = {
    {"a scroll area whose widget shrinks",
     [] {
         auto area = std::make_unique<QScrollArea>();
         auto* content = new QWidget;
         // 2000 px of height against an area of 200 brings up the vertical bar; the 100 px width
         // fits beside it, so no horizontal bar adds a third child.
         content->setFixedSize(100, 2000);
         area->setWidget(content);
         return std::unique_ptr<QAbstractScrollArea>(std::move(area));
     },
     [](QAbstractScrollArea& area) { static_cast<QScrollArea&>(area).widget()->setFixedSize(100, 50); }},
    {"a drawn view whose range empties",
     [] {
         auto area = std::make_unique<QAbstractScrollArea>();
         // There is no content widget here: under the default as-needed policy, the non-empty
         // range alone makes the bar show.
         area->verticalScrollBar()->setRange(0, 1000);
         return area;
     },
     [](QAbstractScrollArea& area) { area.verticalScrollBar()->setRange(0, 0); }},
};

class ScrollAreaAccessibleTest : public ::testing::Test {
protected:
    // Runs before a test queries its first interface, because Qt caches an object's interface and
    // would go on handing out one made earlier.
    void SetUp() override { ScrollAreaAccessible::install(); }
};

} // namespace

// A reader read two children (the viewport and the vertical bar); the bar
// hides and the reader asks for the second by the count it read.
TEST_F(ScrollAreaAccessibleTest, AChildIndexFromBeforeABarHidAnswersNothing)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QAbstractScrollArea> area = c.make();
        area->resize(200, 200);
        area->show();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return area->verticalScrollBar()->isVisible(); }));

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area.get());
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::Client);
        const int before = iface->childCount();
        ASSERT_EQ(before, 2);
        EXPECT_EQ(iface->child(0)->object(), area->viewport());
        QAccessibleInterface* bar = iface->child(1);
        ASSERT_TRUE(bar);
        // The child is the container widget Qt wraps around the scroll bar, not the QScrollBar
        // itself.
        EXPECT_EQ(bar->object(), area->verticalScrollBar()->parentWidget());
        EXPECT_EQ(iface->indexOfChild(bar), 1);
        // childAt takes screen coordinates, so a point just inside the viewport is mapped to
        // global first.
        EXPECT_EQ(iface->childAt(area->viewport()->mapToGlobal(QPoint(5, 5)).x(),
                                 area->viewport()->mapToGlobal(QPoint(5, 5)).y()),
                  iface->child(0));

        c.fit(*area);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !area->verticalScrollBar()->isVisible(); }));
        EXPECT_EQ(iface->childCount(), 1);
        // With two children read before, these are 1 (the hidden bar's old index), 2 (one past the
        // old end) and -1; one child is left, so only index 0 is still valid.
        for (int stale : {before - 1, before, -1}) {
            AccessibilityTest::litterTheHeap();
            EXPECT_EQ(iface->child(stale), nullptr) << stale;
        }
        // The interface of the hidden bar is still held here, but it no longer counts as a child,
        // in step with childCount and child.
        EXPECT_EQ(iface->indexOfChild(bar), -1);
    }
}

// Text fields and tables are scroll areas too; they keep Qt's own
// interfaces, which read their text and cells.
TEST_F(ScrollAreaAccessibleTest, ViewsWithInterfacesOfTheirOwnKeepThem)
{
    QTextEdit text;
    QTableView table;
    QAccessibleInterface* textIface = QAccessible::queryAccessibleInterface(&text);
    QAccessibleInterface* tableIface = QAccessible::queryAccessibleInterface(&table);
    ASSERT_TRUE(textIface);
    ASSERT_TRUE(tableIface);
    // The base QAccessibleInterface returns null for the text and table interfaces, so a plain
    // scroll area interface in their place would fail here.
    EXPECT_TRUE(textIface->textInterface());
    EXPECT_TRUE(tableIface->tableInterface());
}
