#include "Views/MainWindow/Clay/ClayChrome.h"

#include "App/Theme/ClayPalette.h"
#include "App/Theme/LumvexTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QTableView>

#include <memory>

namespace {

class Bar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        return o;
    }
};

QImage paintBar(QStyle* style, const QStyleOptionSlider& option, const QWidget* bar, qreal dpr)
{
    QImage image((QSizeF(option.rect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(200, 40, 40));
    QPainter painter(&image);
    style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

QPalette paletteFor(bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(0x23, 0x20, 0x2E) : QColor(0xF2, 0xF0, 0xFA));
    p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return p;
}

struct ActiveKind {
    explicit ActiveKind(ThemeKind kind) { LumvexTheme::setActiveKind(kind); }
    ~ActiveKind() { LumvexTheme::setActiveKind(ThemeKind::classic); }
};

} // namespace

// Bars are drawn a band at a time and kept; each band must show exactly what
// the style draws there, however the style sets its own clips, and a kept
// bar must follow the bar: short and tall, across and along, at rest and
// dragged, at both ratios.
TEST(ClayChrome, BandedScrollBarsLookAsTheirOwnStyleDraws)
{
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        bool dragged;
        qreal dpr;
    };
    const Case cases[] = {
        {Qt::Vertical, {14, 600}, false, 1},  {Qt::Vertical, {14, 600}, true, 1}, {Qt::Vertical, {14, 600}, false, 2},
        {Qt::Vertical, {14, 40}, false, 2},   {Qt::Vertical, {14, 97}, false, 1}, {Qt::Horizontal, {600, 14}, false, 2},
    };
    BandedScrollBarStyle banded;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "×" << c.size.height() << " dragged " << c.dragged
                                        << " ratio " << c.dpr);
        Bar bar(c.orientation);
        bar.resize(c.size);
        bar.setRange(0, 1000);
        bar.setPageStep(100);
        bar.setValue(400);
        QStyleOptionSlider option = bar.option();
        if (c.dragged) {
            option.activeSubControls = QStyle::SC_ScrollBarSlider;
            option.state |= QStyle::State_Sunken;
        }
        const QImage own = paintBar(QApplication::style(), option, &bar, c.dpr);
        const QImage inBands = paintBar(&banded, option, &bar, c.dpr);
        EXPECT_LE(largestDifference(own, inBands), 2);
        // And through the widget's own paint; a kept bar follows its scrolling.
        for (const int value : {400, 700, 400}) {
            bar.setValue(value);
            const QImage ownGrab = bar.grab().toImage();
            bar.setStyle(&banded);
            const QImage bandedGrab = bar.grab().toImage();
            bar.setStyle(nullptr);
            EXPECT_LE(largestDifference(ownGrab, bandedGrab), 2) << value;
        }
    }
}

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
        for (int column = 0; column < 3; ++column)
            table.setColumnWidth(column, 200);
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
        for (int x = 20; x < bar.width() - 20; ++x)
            (QColor(bar.pixel(x, bar.height() / 2)) == ground ? onGround : onThumb) += 1;
        EXPECT_GT(onGround, 20);
        EXPECT_GT(onThumb, 20);
        EXPECT_NE(QColor(bar.pixel(bar.width() / 2, 0)), ground) << "the hairline towards the rows";

        QProxyStyle other;
        table.verticalScrollBar()->setStyle(&other);
        chrome.reset();
        EXPECT_EQ(header->style(), own);
        EXPECT_EQ(across->style(), own);
        EXPECT_EQ(table.verticalScrollBar()->style(), &other);
        table.verticalScrollBar()->setStyle(nullptr);
    }
}
