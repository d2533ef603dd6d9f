#include "App/Editor/CropReading.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

class CropReadingTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China)); }
};

} // namespace

// Plain arrows move the frame; with Ctrl, Left and Right move its right
// edge and Up and Down its bottom edge; a key that left the frame where it
// was (at the picture's edge) says so, never "moved".
TEST_F(CropReadingTest, EachCropKeyNamesWhatItMoved)
{
    using M = CropReading::Moved;
    const QRect at(10, 10, 100, 80);
    const QRect moved = at.translated(1, 0);
    const struct {
        int dx, dy;
        bool resize;
        QRect after;
        M said;
    } keys[] = {
        {-1, 0, false, moved, M::frame},      {1, 0, false, moved, M::frame},      {0, -1, false, moved, M::frame},
        {0, 1, false, moved, M::frame},       {-1, 0, true, moved, M::rightEdge},  {10, 0, true, moved, M::rightEdge},
        {0, -10, true, moved, M::bottomEdge}, {0, 1, true, moved, M::bottomEdge},  {0, 0, false, at, M::nothing},
        {0, 0, true, at, M::nothing},         {1, 0, false, at, M::stopped},       {0, -1, true, at, M::stopped},
    };
    for (const auto& k : keys)
        EXPECT_EQ(CropReading::movedBy(k.dx, k.dy, k.resize, at, k.after), k.said) << k.dx << "," << k.dy << " " << k.resize;
}

// Each language says the moved edge's place first, then the size, then the
// top-left corner, with the numbers where its sentence puts them.
TEST_F(CropReadingTest, TheWordsPutEachNumberInItsPlaceInEveryLanguage)
{
    using M = CropReading::Moved;
    const QRect crop(120, 40, 800, 600);
    const struct {
        QLocale language;
        M moved;
        const char* said;
    } cases[] = {
        {QLocale(QLocale::English), M::rightEdge, "Right edge 920, crop 800 × 600 at 120, 40"},
        {QLocale(QLocale::English), M::bottomEdge, "Bottom edge 640, crop 800 × 600 at 120, 40"},
        {QLocale(QLocale::English), M::frame, "Moved, crop 800 × 600 at 120, 40"},
        {QLocale(QLocale::English), M::nothing, "Crop 800 × 600 at 120, 40"},
        {QLocale(QLocale::English), M::stopped, "At the edge; crop 800 × 600 at 120, 40"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), M::stopped,
         "已到邊緣，裁切 800 × 600，位於 120，40"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), M::rightEdge,
         "右邊 920，裁切 800 × 600，位於 120，40"},
        {QLocale(QLocale::Chinese, QLocale::China), M::bottomEdge, "下边 640，裁剪 800 × 600，位于 120, 40"},
    };
    for (const auto& c : cases) {
        Localization::installCatalog(c.language);
        EXPECT_EQ(CropReading::text(crop, c.moved), QString::fromUtf8(c.said)) << c.said;
    }
    Localization::installCatalog(QLocale(QLocale::English));
    EXPECT_EQ(CropReading::text(std::nullopt, M::rightEdge), QStringLiteral("Drag to select the crop area"));
}
