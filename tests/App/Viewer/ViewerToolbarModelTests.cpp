#include "App/Viewer/BackdropWash.h"
#include "App/Viewer/ViewerToolbarModel.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(ViewerToolbarModel, EditButtonsFollowTypeLoadingAndTheModesBeingBuilt)
{
    using ViewerToolbarModel::editButtons;
    // Writable and loaded: enabled, named by their edit.
    const auto png = editButtons(utf8("/p/a.PNG"), false, false, true);
    EXPECT_TRUE(png.crop.enabled && png.rotate.enabled && png.adjust.enabled && png.markup.enabled);
    EXPECT_EQ(png.crop.toolTip, utf8("裁剪"));
    EXPECT_EQ(png.rotate.toolTip, utf8("向右旋转 90°（回车保存，ESC 取消）"));
    EXPECT_EQ(png.adjust.toolTip, utf8("旋转 / 亮度 / 对比度 / 饱和度（A）"));
    EXPECT_EQ(png.markup.toolTip, utf8("标注（箭头 / 矩形 / 椭圆 / 画笔 / 文字）"));
    EXPECT_EQ(png.crop.name, png.crop.toolTip);
    EXPECT_EQ(png.markup.name, png.markup.toolTip);

    // Loading, failed or without the edit modes: disabled, the same tooltips.
    for (const auto& b : {editButtons(utf8("/p/a.jpg"), true, false, true), editButtons(utf8("/p/a.jpg"), false, true, true),
                          editButtons(utf8("/p/a.jpg"), false, false, false)}) {
        EXPECT_FALSE(b.crop.enabled || b.rotate.enabled || b.adjust.enabled || b.markup.enabled);
        EXPECT_EQ(b.crop.toolTip, utf8("裁剪"));
    }

    // A video, RAW and GIF, and other types each say why, whatever the
    // loading; the buttons keep the edit's name.
    const struct {
        const char* path;
        const char* crop;
        const char* rotate;
        const char* adjust;
        const char* markup;
    } refused[] = {
        {"/p/a.gif", "RAW、GIF 不支持裁剪", "RAW、GIF 不支持旋转", "RAW、GIF 不支持调整", "RAW、GIF 不支持标注"},
        {"/p/a.CR2", "RAW、GIF 不支持裁剪", "RAW、GIF 不支持旋转", "RAW、GIF 不支持调整", "RAW、GIF 不支持标注"},
        {"/p/a.dng", "RAW、GIF 不支持裁剪", "RAW、GIF 不支持旋转", "RAW、GIF 不支持调整", "RAW、GIF 不支持标注"},
        {"/p/clip.MP4", "视频不支持裁剪", "视频不支持旋转", "视频不支持调整", "视频不支持标注"},
        {"/p/clip.mov", "视频不支持裁剪", "视频不支持旋转", "视频不支持调整", "视频不支持标注"},
        {"/p/noextension", "这种格式不支持裁剪", "这种格式不支持旋转", "这种格式不支持调整", "这种格式不支持标注"},
        {"/p/a.svg", "这种格式不支持裁剪", "这种格式不支持旋转", "这种格式不支持调整", "这种格式不支持标注"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        const auto b = editButtons(utf8(r.path), false, false, true);
        EXPECT_FALSE(b.crop.enabled || b.rotate.enabled || b.adjust.enabled || b.markup.enabled);
        EXPECT_EQ(b.crop.toolTip, utf8(r.crop));
        EXPECT_EQ(b.rotate.toolTip, utf8(r.rotate));
        EXPECT_EQ(b.adjust.toolTip, utf8(r.adjust));
        EXPECT_EQ(b.markup.toolTip, utf8(r.markup));
        EXPECT_EQ(b.crop.name, png.crop.name);
        EXPECT_EQ(b.markup.name, png.markup.name);
    }
}

TEST(ViewerToolbarModel, PlaceholderStandsForThePictureTheDecodeWillMake)
{
    using ViewerToolbarModel::placeholderSize;
    struct Case {
        std::optional<int> width, height;
        QSize thumbnail;
        QSizeF expected;
        const char* why;
    };
    const Case cases[] = {
        {4000, 3000, {240, 180}, {4000, 3000}, "the stored size"},
        {4000, 3000, {180, 240}, {3000, 4000}, "stored before orientation: turned like the thumbnail"},
        {3000, 3000, {240, 180}, {3000, 3000}, "square stays"},
        {8000, 6000, {240, 180}, {6000, 4500}, "capped like the decode"},
        {9000, 5999, {240, 160}, {6000, 3999}, "whole pixels"},
        {std::nullopt, std::nullopt, {16, 12}, {16, 12}, "a small thumbnail is the whole picture"},
        {std::nullopt, 100, {240, 160}, {6000, 4000}, "unknown: a guess at the decode's size"},
        {0, 0, {240, 120}, {6000, 3000}, "a zero size is unknown"},
        {4000, 3000, {}, {}, "no thumbnail, no placeholder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeholderSize(c.width, c.height, c.thumbnail, 240, 6000), c.expected) << c.why;
}

TEST(BackdropWash, BlursWithClampedEdgesAndBoostsSaturation)
{
    // Left half red, right half blue, with a transparent corner.
    QImage thumbnail(64, 32, QImage::Format_ARGB32);
    thumbnail.fill(Qt::transparent);
    {
        QPainter p(&thumbnail);
        p.fillRect(QRect(0, 0, 32, 32), QColor(200, 60, 60));
        p.fillRect(QRect(32, 0, 32, 32), QColor(60, 60, 200));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRect(0, 0, 2, 2), Qt::transparent);
    }
    const QImage wash = BackdropWash::make(thumbnail, 8);
    ASSERT_EQ(wash.size(), thumbnail.size());
    EXPECT_FALSE(wash.hasAlphaChannel());
    // Clamped edges: the border keeps its side's colour instead of fading out.
    const QColor edge = wash.pixelColor(0, 16);
    EXPECT_GT(edge.red(), 150);
    EXPECT_LT(edge.blue(), 110);
    // Blurred across the seam: the middle mixes both sides.
    const QColor seam = wash.pixelColor(32, 16);
    EXPECT_GT(seam.red(), 90);
    EXPECT_GT(seam.blue(), 90);
    // Livelier: the far side is more saturated than the source.
    EXPECT_GT(wash.pixelColor(63, 16).hsvSaturation(), QColor(60, 60, 200).hsvSaturation());

    // No blur, no boost: the picture as it was, opaque.
    const QImage same = BackdropWash::make(thumbnail, 0, 1);
    EXPECT_EQ(same.pixelColor(40, 10), QColor(60, 60, 200));
    EXPECT_TRUE(BackdropWash::make(QImage(), 8).isNull());

    // The radius follows the thumbnail's share of the viewer.
    EXPECT_DOUBLE_EQ(BackdropWash::radiusFor(128, 1280), 6);
    EXPECT_DOUBLE_EQ(BackdropWash::radiusFor(128, 0), 0);
}
