#include "Views/Common/DragImage.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QWidget>

// The drag picture lets the lit drop target show through and lies beside
// the pointer, not under it.
TEST(DragImage, TranslucentAndBesideThePointer)
{
    QPixmap opaque(40, 30);
    opaque.fill(Qt::red);
    QWidget source;
    QDrag drag(&source);
    DragImage::apply(drag, opaque);
    const QImage shown = drag.pixmap().toImage();
    ASSERT_EQ(shown.size(), opaque.size());
    const int alpha = qAlpha(shown.pixel(20, 15));
    EXPECT_GT(alpha, 60);
    EXPECT_LT(alpha, 200);
    // The pointer lies above and left of the picture.
    EXPECT_LT(drag.hotSpot().x(), 0);
    EXPECT_LT(drag.hotSpot().y(), 0);

    QDrag none(&source);
    DragImage::apply(none, QPixmap());
    EXPECT_TRUE(none.pixmap().isNull());
}
