#include "App/Editor/MarkupReading.h"
#include "Utilities/Localization.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

class MarkupReadingTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::installCatalog(QLocale(QLocale::Chinese, QLocale::China)); }
};

MarkupExporter::PixelAnnotation mark(MarkupTool kind, QPointF start, QPointF end, QList<QPointF> points = {})
{
    MarkupExporter::PixelAnnotation p;
    p.kind = kind;
    p.startPoint = start;
    p.endPoint = end;
    p.points = std::move(points);
    return p;
}

} // namespace

// Each language names the mark, then where it stands, with the numbers
// where its sentence puts them; the keys come on a line of their own after
// the reading, or alone before any.
TEST_F(MarkupReadingTest, ThePlacedMarkIsNamedWithItsPlaceInEveryLanguage)
{
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    const struct {
        QLocale language;
        MarkupTool kind;
        const char* said;
    } cases[] = {
        {QLocale(QLocale::English), MarkupTool::arrow, "Arrow placed at 120, 45"},
        {QLocale(QLocale::English), MarkupTool::text, "Text placed at 120, 45"},
        {taiwan, MarkupTool::arrow, "箭頭已放置，位於 120，45"},
        {taiwan, MarkupTool::ellipse, "橢圓已放置，位於 120，45"},
        {QLocale(QLocale::Chinese, QLocale::China), MarkupTool::rectangle, "矩形已放置，位于 120, 45"},
    };
    for (const auto& c : cases) {
        Localization::installCatalog(c.language);
        EXPECT_EQ(MarkupReading::placed(c.kind, QPoint(120, 45)), QString::fromUtf8(c.said));
    }
    Localization::installCatalog(QLocale(QLocale::English));
    const QString placed = MarkupReading::placed(MarkupTool::arrow, QPoint(120, 45));
    EXPECT_EQ(MarkupReading::description(placed, true), placed + QLatin1Char('\n') + MarkupReading::keys());
    EXPECT_EQ(MarkupReading::description(placed, false), placed);
    EXPECT_EQ(MarkupReading::description(std::nullopt, true), MarkupReading::keys());
    EXPECT_TRUE(MarkupReading::keys().startsWith(QStringLiteral("Space places")));
}

// A mark stands where Space aimed it: the middle of a shape or a line from
// end to end, a label's anchor; a point a hair short of a pixel's edge, as
// a round trip from the screen leaves it, is on that pixel.
TEST_F(MarkupReadingTest, AMarkStandsAtItsMiddleOrItsAnchorInWholePixels)
{
    const struct {
        const char* name;
        MarkupExporter::PixelAnnotation mark;
        QPoint at;
    } cases[] = {
        {"arrow", mark(MarkupTool::arrow, {100, 40}, {140, 50}), {120, 45}},
        {"arrow drawn backwards", mark(MarkupTool::arrow, {140, 50}, {100, 40}), {120, 45}},
        {"rectangle in rounding noise", mark(MarkupTool::rectangle, {99.9999999, 40}, {140, 49.9999999}), {120, 45}},
        {"label", mark(MarkupTool::text, {120.7, 45.2}, {120.7, 45.2}), {120, 45}},
        {"freehand line", mark(MarkupTool::freehand, {0, 0}, {0, 0}, {{100, 40}, {300, 300}, {140, 50}}), {120, 45}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkupReading::where(c.mark), c.at) << c.name;
}
