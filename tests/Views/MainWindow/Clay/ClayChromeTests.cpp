/*
 * Checks the style that ClayChrome lends to a table's header and scroll bars, once with a light
 * and once with a dark palette. Each round applies the chrome to a fresh table, samples pixels
 * from the grabbed widgets against ClayPalette::base, then destroys the chrome while the table
 * still lives to see which styles come back.
 */
#include "Views/MainWindow/Clay/ClayChrome.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace {

// The flag passed here must match the one given to ClayPalette::base, since the test compares the
// painted ground with that colour.
QPalette paletteFor(bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(0x23, 0x20, 0x2E) : QColor(0xF2, 0xF0, 0xFA));
    p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return p;
}

// Scope guard for the global theme kind. The destructor sets classic, not whatever was active
// before, so guards do not nest.
struct ActiveKind {
    explicit ActiveKind(ThemeKind kind) { LumvexTheme::setActiveKind(kind); }
    ~ActiveKind() { LumvexTheme::setActiveKind(ThemeKind::classic); }
};

} // namespace

// The details table's header and bars lie on the rows' ground in light and
// dark while the chrome lives; when it goes they get their own style back,
// unless something else restyled them meanwhile.
TEST(ClayChrome, TableHeaderAndBarsLieOnTheRowsGroundAndAreGivenBack)
{
    const ActiveKind clay(ThemeKind::clay);
    QStandardItemModel model(200, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("修改日期"), QStringLiteral("类型")});
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QTableView table;
        table.setModel(&model);
        table.setPalette(paletteFor(dark));
        table.resize(400, 300);
        // Three columns of 200 make 600 pixels in a table 400 wide, which forces the horizontal
        // bar to appear.
        for (int column = 0; column < 3; ++column)
            table.setColumnWidth(column, 200);
        // Taken before the chrome is applied, as it is the reference for what must be given back.
        QStyle* own = table.horizontalHeader()->style();
        auto chrome = std::make_unique<ClayChrome>();
        chrome->applyToTable(&table);
        EXPECT_EQ(table.horizontalHeader()->style(), chrome->tableStyle());
        EXPECT_EQ(table.horizontalScrollBar()->style(), chrome->tableStyle());
        table.show();
        QApplication::processEvents();

        const QColor ground = ClayPalette::base(dark);
        QHeaderView* header = table.horizontalHeader();
        const QImage head = header->grab().toImage();
        EXPECT_EQ(QColor(head.pixel(4, head.height() / 2)), ground) << "beside the label";
        EXPECT_NE(QColor(head.pixel(4, head.height() - 1)), ground) << "the hairline under the header";
        QScrollBar* across = table.horizontalScrollBar();
        ASSERT_TRUE(across->isVisible());
        const QImage bar = across->grab().toImage();
        // Along its middle, past the arrows: the thumb, then the bare ground.
        int onGround = 0, onThumb = 0;
        // Any pixel that is not exactly the ground colour counts as thumb. With about two thirds
        // of the columns in view, both counts should pass 20 easily.
        for (int x = 20; x < bar.width() - 20; ++x)
            (QColor(bar.pixel(x, bar.height() / 2)) == ground ? onGround : onThumb) += 1;
        EXPECT_GT(onGround, 20);
        EXPECT_GT(onThumb, 20);
        EXPECT_NE(QColor(bar.pixel(bar.width() / 2, 0)), ground) << "the hairline towards the rows";

        // Stands for a restyling by someone else: the chrome must leave this bar alone when it
        // goes.
        QProxyStyle other;
        table.verticalScrollBar()->setStyle(&other);
        chrome.reset();
        EXPECT_EQ(header->style(), own);
        EXPECT_EQ(across->style(), own);
        EXPECT_EQ(table.verticalScrollBar()->style(), &other);
        // setStyle takes no ownership, and other, declared after table, is destroyed first, so the
        // bar has to drop it here.
        table.verticalScrollBar()->setStyle(nullptr);
    }
}
