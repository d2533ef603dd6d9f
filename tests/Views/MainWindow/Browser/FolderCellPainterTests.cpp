#include "App/Theme/LumvexTheme.h"
#include "Views/MainWindow/Browser/FolderCellPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

QImage paintCell(const FolderCellPainter::State& state, const QString& name = QStringLiteral("旅行"))
{
    QWidget host;
    QImage image(120, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    FolderCellPainter::paint(p, QRectF(0, 0, 120, 150), name, state, SettingsManager::FolderColorStyle::windowsYellow,
                             &host);
    return image;
}

} // namespace

// Each condition draws its own fill and border, a drop target over a
// selection; the icon sits in its square whatever the name.
TEST(FolderCellPainterTest, ConditionsDrawTheirOwnLook)
{
    const QPoint fill(60, 146);  // under the label, inside the tile
    const QPoint edge(60, 0);    // on the border
    const QImage none = paintCell({});
    const QImage hovered = paintCell({false, false, true});
    const QImage selected = paintCell({true, false, false});
    const QImage target = paintCell({true, true, false});
    EXPECT_NE(none.pixel(fill), selected.pixel(fill));
    EXPECT_NE(selected.pixel(fill), target.pixel(fill));
    EXPECT_NE(hovered.pixel(edge), selected.pixel(edge));
    EXPECT_EQ(qAlpha(none.pixel(edge)), qAlpha(none.pixel(fill)));

    // The icon is drawn at its square: its centre is not the tile's fill.
    const QPointF centre = FolderCellPainter::iconRect(QRectF(0, 0, 120, 150)).center();
    EXPECT_NE(none.pixel(centre.toPoint()), none.pixel(fill));
    const QImage longName = paintCell({}, QString(200, QChar(0x4E2D)) + QStringLiteral("\n.jpg"));
    EXPECT_EQ(longName.pixel(centre.toPoint()), none.pixel(centre.toPoint()));
}

TEST(FolderCellPainterTest, LabelStaysInsideTheCell)
{
    const struct {
        QRectF cell;
    } cases[] = {{QRectF(0, 0, 120, 150)}, {QRectF(10, 20, 90, 108)}, {QRectF(0, 0, 10, 10)}};
    for (const auto& c : cases) {
        const QRectF label = FolderCellPainter::labelRect(c.cell, 16);
        EXPECT_GE(label.left(), c.cell.left());
        EXPECT_LE(label.right(), c.cell.right());
        EXPECT_LE(label.bottom(), c.cell.bottom());
        EXPECT_GE(label.height(), 0);
    }
}
