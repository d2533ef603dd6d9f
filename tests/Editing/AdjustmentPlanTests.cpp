/*
 * Checks image adjustments against results worked out separately in the tests. Small generated
 * pictures go through run, which builds an AdjustmentPlan from the settings and the picture's
 * size, alpha and depth, and applies it; pixelAt then reads single pixels to compare with plain
 * double arithmetic. Other tests look at the settings, the canvas size or the plan's list of steps
 * without a picture. Tests that call libvips use AdjustmentPlanTest, because its SetUp starts the
 * library first.
 */
#include "Editing/AdjustmentPlan.h"
#include "Editing/ImageAdjustments.h"
#include "Editing/ImageEnhancer.h"
#include "Utilities/VipsRuntime.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <array>
#include <cmath>

namespace {

using Pixel = std::array<double, 4>;

// A small picture of colour ramps: every pixel differs, with saturated,
// dark, light and grey areas.
vips::VImage fixture(int width, int height, int bands, bool sixteen = false)
{
    const double max = sixteen ? 65535 : 255;
    std::vector<double> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The ramps run from 0 to 1 over the side, and the guard avoids dividing by zero for a
            // side of one pixel. In 8 bits the top right pixel is (255, 0, 0) and the bottom left
            // one (0, 255, 255).
            const double u = width > 1 ? double(x) / (width - 1) : 0;
            const double v = height > 1 ? double(y) / (height - 1) : 0;
            values.push_back(std::round(max * u));
            values.push_back(std::round(max * v));
            values.push_back(std::round(max * (1 - u) * (0.3 + 0.7 * v)));
            // Alpha climbs from 128 at the left to 255 at the right, so a step that touched it
            // would show.
            if (bands == 4)
                values.push_back(std::round(max * (0.5 + 0.5 * u)));
        }
    }
    vips::VImage image = vips::VImage::new_from_memory(values.data(), values.size() * sizeof(double), width, height,
                                                       bands, VIPS_FORMAT_DOUBLE);
    // new_from_memory refers to the vector's memory without copying it. copy_memory gives the
    // image pixels of its own before values goes out of scope.
    image = image.cast(sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR).copy_memory();
    // Pixels from raw memory carry no colour space, so it is set by hand to match the depth.
    image.set("interpretation", sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    return image;
}

vips::VImage uniform(int width, int height, std::array<int, 3> rgb)
{
    // black gives zeros, and adding one constant per band turns the picture into floating point,
    // hence the cast back to 8 bits.
    return (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + std::vector<double>{double(rgb[0]), double(rgb[1]), double(rgb[2])})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

Pixel pixelAt(const vips::VImage& image, int x, int y)
{
    const std::vector<double> p = const_cast<vips::VImage&>(image).getpoint(x, y);
    // The fourth entry stays -1 for a picture without alpha, so comparing a whole Pixel also
    // checks that there is no fourth band.
    Pixel out{0, 0, 0, -1};
    for (size_t i = 0; i < p.size() && i < 4; ++i)
        out[i] = p[i];
    return out;
}

AdjustmentPlan::Input inputOf(const vips::VImage& image)
{
    return {image.width(), image.height(), image.bands() == 4, image.format() == VIPS_FORMAT_USHORT};
}

vips::VImage run(const ImageAdjustments& a, const vips::VImage& image, bool opaque = false)
{
    // libvips evaluates lazily; copy_memory computes the result once, so reading many single
    // pixels does not run the pipeline again for each.
    return AdjustmentPlan(a, inputOf(image), opaque).apply(image).copy_memory();
}

// The colour chain computed per pixel with doubles, each step in its own
// textbook form (the hue turn as Rodrigues' rotation about the grey axis).
std::array<double, 3> expectedColour(const ImageAdjustments& a, std::array<double, 3> v)
{
    // Taken before the loop overwrites v. The weights add up to 1, so saturation leaves greys
    // alone. Pure red at saturation 0.4 has l = 0.2126 and becomes about (0.528, 0.128, 0.128).
    const double l = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    for (double& c : v) {
        c = l + a.saturation * (c - l);
        // Contrast spreads values around 0.5: at 1.4, 0.8 becomes 0.3 × 1.4 + 0.5 = 0.92. Results
        // beyond 0 to 1 are kept for the hue turn.
        c = (c - 0.5) * a.contrast + 0.5 + a.brightness;
    }
    const double t = a.hueDegrees * M_PI / 180;
    const double k = 1 / std::sqrt(3.0);
    // The axis is (k, k, k), which has length 1. For red at 120 degrees, k * dot * (1 - cos t) is
    // 0.5 in each channel; the other terms add -0.5, 0.5 and -0.5, which gives (0, 1, 0).
    const double dot = k * (v[0] + v[1] + v[2]);
    const std::array<double, 3> cross{k * (v[2] - v[1]), k * (v[0] - v[2]), k * (v[1] - v[0])};
    std::array<double, 3> turned;
    for (int i = 0; i < 3; ++i)
        turned[size_t(i)] = v[size_t(i)] * std::cos(t) + cross[size_t(i)] * std::sin(t) + k * dot * (1 - std::cos(t));
    const std::array<double, 3> gains{1 + a.redBalance, 1 + a.greenBalance, 1 + a.blueBalance};
    for (int i = 0; i < 3; ++i) {
        // The single clamp of the chain comes before the power, since pow of a negative base with
        // a fractional exponent is NaN. Gamma 2.2 lifts 0.5 to about 0.73.
        double c = std::clamp(turned[size_t(i)] * gains[size_t(i)], 0.0, 1.0);
        if (a.gamma != 1 && a.gamma > 0)
            c = std::pow(c, 1 / a.gamma);
        turned[size_t(i)] = c;
    }
    return turned;
}

class AdjustmentPlanTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no picture is made without
    // the library.
    void SetUp() override { ASSERT_TRUE(VipsRuntime::ensureInitialized()); }
};

TEST(ImageAdjustmentsTest, TotalRotationAndIdentity)
{
    struct Case {
        double degrees;
        int quarters;
        double total;
    };
    // Full turns drop out and the sign stays: 450 gives 90, while -90 is not turned into 270.
    // Quarter turns are added before that, so 270 + 90 gives 0 and 10 - 90 gives -80. NaN and
    // infinity count as 0 degrees, which leaves 90 from the one quarter turn.
    for (const Case& c : {Case{450, 0, 90}, Case{-90, 0, -90}, Case{720, 0, 0}, Case{360, 0, 0}, Case{270, 1, 0},
                          Case{10, -1, -80}, Case{NAN, 1, 0}, Case{INFINITY, 0, 0}}) {
        ImageAdjustments a;
        a.rotationDegrees = c.degrees;
        a.rotationQuarterTurns = c.quarters;
        EXPECT_DOUBLE_EQ(a.totalRotation(), c.total) << c.degrees << " " << c.quarters;
        EXPECT_EQ(a.isIdentity(), c.total == 0) << c.degrees << " " << c.quarters;
    }

    ImageAdjustments canvasOnly;
    canvasOnly.rotationCanvasMode = RotationCanvasMode::cropToFill;
    // Identity asks whether the picture would change, equality whether the fields match. A canvas
    // mode without a rotation tells the two apart.
    EXPECT_TRUE(canvasOnly.isIdentity());
    EXPECT_FALSE(canvasOnly == ImageAdjustments());

    ImageAdjustments gammaZero;
    gammaZero.gamma = 0;
    // Gamma 0 is a finite value other than the neutral 1 and counts as a change; non-finite values
    // count as neutral.
    EXPECT_FALSE(gammaZero.isIdentity());
    ImageAdjustments notANumber;
    notANumber.brightness = NAN;
    notANumber.blur = INFINITY;
    EXPECT_TRUE(notANumber.isIdentity());
    // NaN never equals itself, so the comparison fails even for the same object.
    EXPECT_FALSE(notANumber == notANumber);
}

TEST(ImageAdjustmentsTest, RotatedCanvasSizes)
{
    struct Case {
        int w, h;
        double degrees;
        RotationCanvasMode mode;
        QSize expected;
    };
    const auto full = RotationCanvasMode::fullCanvas;
    const auto crop = RotationCanvasMode::cropToFill;
    // The full canvas is rounded up: 4000 × cos 10° + 3000 × sin 10° is about 4460.2, giving 4461.
    // The cropped one is rounded down to stay within the picture: 707.1 gives 707. Quarter turns
    // must swap the sides exactly, as rounding up a tiny error in the cosine could add a pixel.
    for (const Case& c : {Case{4000, 3000, 10, full, {4461, 3650}}, Case{4000, 3000, -10, full, {4461, 3650}},
                          Case{4000, 3000, 10, crop, {3637, 2404}}, Case{4000, 3000, -10, crop, {3637, 2404}},
                          Case{1000, 1000, 45, full, {1415, 1415}}, Case{1000, 1000, 45, crop, {707, 707}},
                          Case{4000, 3000, 90, crop, {3000, 4000}}, Case{4000, 3000, -270, full, {3000, 4000}},
                          Case{4000, 3000, 180, crop, {4000, 3000}}, Case{4000, 3000, 0, crop, {4000, 3000}}}) {
        EXPECT_EQ(rotatedCanvasSize(c.w, c.h, c.degrees, c.mode), c.expected)
            << c.w << "x" << c.h << " " << c.degrees << " " << rawValue(c.mode).toStdString();
    }
}

TEST_F(AdjustmentPlanTest, ColourControlsMatchPerPixelDoubles)
{
    struct Case {
        const char* name;
        ImageAdjustments a;
    };
    // Starts from neutral settings, so a case changes just the fields its lambda names.
    auto with = [](auto set) {
        ImageAdjustments a;
        set(a);
        return a;
    };
    const std::vector<Case> cases{
        {"brightness", with([](auto& a) { a.brightness = 0.15; })},
        {"contrast", with([](auto& a) { a.contrast = 1.4; })},
        {"saturation", with([](auto& a) { a.saturation = 0.4; })},
        {"oversaturation", with([](auto& a) { a.saturation = 1.8; })},
        {"hue", with([](auto& a) { a.hueDegrees = 37; })},
        {"balance", with([](auto& a) { a.redBalance = 0.2; a.blueBalance = -0.3; })},
        {"gamma", with([](auto& a) { a.gamma = 2.2; })},
        {"all at once", with([](auto& a) {
             a.brightness = -0.05; a.contrast = 1.2; a.saturation = 1.3; a.hueDegrees = -25;
             a.greenBalance = 0.1; a.gamma = 0.8;
         })},
    };
    // The same cases run with and without alpha: the colour has to match in both, and alpha must
    // come through exactly.
    for (int bands : {3, 4}) {
        const vips::VImage source = fixture(17, 9, bands);
        for (const Case& c : cases) {
            const vips::VImage out = run(c.a, source);
            ASSERT_EQ(out.bands(), bands) << c.name;
            ASSERT_EQ(out.format(), VIPS_FORMAT_UCHAR) << c.name;
            for (int y = 0; y < source.height(); ++y) {
                for (int x = 0; x < source.width(); ++x) {
                    const Pixel in = pixelAt(source, x, y);
                    const Pixel got = pixelAt(out, x, y);
                    const auto want = expectedColour(c.a, {in[0] / 255, in[1] / 255, in[2] / 255});
                    // One level of tolerance allows for rounding to 8 bits. ASSERT ends the test
                    // at the first wrong value instead of reporting thousands of them.
                    for (int i = 0; i < 3; ++i)
                        ASSERT_NEAR(got[size_t(i)], want[size_t(i)] * 255, 1.0)
                            << c.name << " band " << i << " at " << x << "," << y;
                    if (bands == 4) {
                        ASSERT_EQ(got[3], in[3]) << c.name << ": alpha changed";
                    }
                }
            }
        }
    }
}

TEST_F(AdjustmentPlanTest, HueOf120TurnsRedIntoGreen)
{
    ImageAdjustments a;
    // Fixes the direction of the turn as well: -120 would make red blue.
    a.hueDegrees = 120;
    const Pixel p = pixelAt(run(a, uniform(2, 2, {255, 0, 0})), 0, 0);
    EXPECT_NEAR(p[0], 0, 1);
    EXPECT_NEAR(p[1], 255, 1);
    EXPECT_NEAR(p[2], 0, 1);
}

TEST_F(AdjustmentPlanTest, SixteenBitSourceKeepsItsDepth)
{
    const vips::VImage source = fixture(9, 5, 3, true);
    ImageAdjustments a;
    a.brightness = 0.1;
    a.gamma = 1.3;
    const vips::VImage out = run(a, source);
    EXPECT_EQ(out.format(), VIPS_FORMAT_USHORT);
    // Row 2 is the middle one, where red runs through its full range. One 8-bit level equals 257
    // steps of a 16-bit channel, far above the tolerance of 4.
    for (int x = 0; x < 9; ++x) {
        const Pixel in = pixelAt(source, x, 2);
        const auto want = expectedColour(a, {in[0] / 65535, in[1] / 65535, in[2] / 65535});
        // Finer than one 8-bit level: the depth is really kept.
        EXPECT_NEAR(pixelAt(out, x, 2)[0], want[0] * 65535, 4) << x;
    }
}

TEST_F(AdjustmentPlanTest, BlurMatchesReferenceConvolutionOnStepEdge)
{
    const int width = 100;
    // Four identical rows, so blurring down the columns changes nothing and one horizontal kernel
    // is enough for the expected values.
    std::vector<unsigned char> row(width * 3 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < 3; ++b)
                row[size_t((y * width + x) * 3 + b)] = x < 50 ? 20 : 230;
    vips::VImage source = vips::VImage::new_from_memory(row.data(), row.size(), width, 4, 3, VIPS_FORMAT_UCHAR)
                              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                              .copy_memory();
    ImageAdjustments a;
    a.blur = 3; // sigma = 0.01 * 100 * 3
    const vips::VImage out = run(a, source);

    const double sigma = 3;
    // Three sigmas to each side: radius 9, or 19 weights. They are divided by their sum later, so
    // flat areas keep their value.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel;
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel.push_back(std::exp(-i * i / (2 * sigma * sigma)));
        sum += kernel.back();
    }
    for (int x = 0; x < width; ++x) {
        double want = 0;
        for (int i = -radius; i <= radius; ++i) {
            const int sx = std::clamp(x + i, 0, width - 1); // edges repeated
            want += kernel[size_t(i + radius)] / sum * (sx < 50 ? 20 : 230);
        }
        // Around the edge, column 49 comes to about 111 and column 50 to about 139, where the
        // source has 20 and 230.
        ASSERT_NEAR(pixelAt(out, x, 1)[0], want, 1.0) << "x " << x;
    }
}

TEST_F(AdjustmentPlanTest, SharpenAndBlurAreCappedAndSkippedOnNonFinite)
{
    ImageAdjustments huge;
    huge.blur = 1e9;
    huge.sharpen = 1e9;
    // No picture is needed, as the plan is built from the size and flags alone. The sides differ
    // so that the check below shows the blur is scaled by 1000 and not by 500.
    const AdjustmentPlan plan(huge, {1000, 500, false, false}, false);
    std::vector<double> sigmas;
    double sharpenAmount = 0;
    int difference = -1;
    for (const auto& step : plan.steps()) {
        if (step.operation == "gaussblur")
            sigmas.push_back(std::get<double>(step.arguments[2].value));
        // Remembers the slot that receives the detail. A linear step counts as the sharpening one
        // only if it reads this slot, because other adjustments may use linear too.
        if (step.operation == "subtract")
            difference = step.output;
        // The detail (picture minus its blur) is scaled by the amount.
        if (step.operation == "linear" && std::get<AdjustmentPlan::Slot>(step.arguments[0].value).index == difference)
            sharpenAmount = std::get<std::vector<double>>(step.arguments[2].value).at(0);
    }
    ASSERT_EQ(sigmas.size(), 2u);
    // sigmas[0] belongs to the blur inside sharpening, sigmas[1] to the blur setting, so this
    // index depends on sharpening being planned first.
    EXPECT_DOUBLE_EQ(sigmas[1], 0.01 * 1000 * ImageAdjustments::kMaxBlur);
    EXPECT_DOUBLE_EQ(sharpenAmount, ImageAdjustments::kMaxSharpen);

    ImageAdjustments broken;
    broken.brightness = NAN;
    broken.contrast = INFINITY;
    broken.gamma = NAN;
    broken.rotationDegrees = NAN;
    // A non-finite setting is dropped like a neutral one, so no step is left and no NaN reaches
    // the pixels.
    EXPECT_TRUE(AdjustmentPlan(broken, {10, 10, false, false}, false).steps().empty());
}

TEST_F(AdjustmentPlanTest, QuarterTurnMovesTopLeftMarkerToTopRight)
{
    std::vector<unsigned char> pixels(6 * 4 * 3, 0);
    pixels[0] = 255; // red top-left
    vips::VImage source = vips::VImage::new_from_memory(pixels.data(), pixels.size(), 6, 4, 3, VIPS_FORMAT_UCHAR).copy_memory();
    ImageAdjustments a;
    a.rotationQuarterTurns = 1;
    const vips::VImage out = run(a, source, true);
    ASSERT_EQ(out.width(), 4);
    ASSERT_EQ(out.height(), 6);
    // Clockwise, the top left pixel of the 6 × 4 picture lands in the last column of the 4 × 6
    // one, x = 3.
    EXPECT_EQ(pixelAt(out, 3, 0)[0], 255);
    EXPECT_EQ(pixelAt(out, 0, 0)[0], 0);

    // A flip after the turn mirrors the turned picture.
    a.flipHorizontal = true;
    // Mirroring moves the marker from x = 3 to x = 0. Flipping before the turn would put it at the
    // bottom right instead and leave this pixel black.
    EXPECT_EQ(pixelAt(run(a, source), 0, 0)[0], 255);
}

TEST_F(AdjustmentPlanTest, FreeTurnCornersTransparentOrWhite)
{
    // Odd sides give a true middle pixel, (50, 30); the 5 × 5 block put at (48, 28) reaches two
    // pixels from it on all sides.
    vips::VImage source = uniform(101, 61, {40, 90, 160});
    // A bright centre block must stay at the centre of the turned canvas.
    source = source.insert(uniform(5, 5, {250, 250, 250}), 48, 28);
    ImageAdjustments a;
    a.rotationDegrees = 10;
    const QSize size = rotatedCanvasSize(101, 61, 10, RotationCanvasMode::fullCanvas);

    const vips::VImage keepsAlpha = run(a, source, false);
    ASSERT_EQ(keepsAlpha.bands(), 4);
    EXPECT_EQ(QSize(keepsAlpha.width(), keepsAlpha.height()), size);
    EXPECT_EQ(pixelAt(keepsAlpha, 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(keepsAlpha, size.width() - 1, size.height() - 1)[3], 0);
    // The canvas is 111 × 78, so this reads (55, 39). An even height has no middle row, and the
    // size of the block makes up for the half pixel.
    const Pixel centre = pixelAt(keepsAlpha, size.width() / 2, size.height() / 2);
    EXPECT_EQ(centre[0], 250);
    EXPECT_EQ(centre[3], 255);
    // Covered pixels next to an edge keep their colour (no dark fringe).
    const Pixel inside = pixelAt(keepsAlpha, size.width() / 2, size.height() / 4);
    EXPECT_NEAR(inside[0], 40, 1);

    const vips::VImage white = run(a, source, true);
    ASSERT_EQ(white.bands(), 3);
    // The -1 stands for the missing alpha band: the corner is white in a picture of 3 bands.
    EXPECT_EQ(pixelAt(white, 0, 0), (Pixel{255, 255, 255, -1}));
    EXPECT_EQ(pixelAt(white, size.width() / 2, size.height() / 2)[0], 250);

    a.rotationCanvasMode = RotationCanvasMode::cropToFill;
    const vips::VImage filled = run(a, source, false);
    const QSize cropped = rotatedCanvasSize(101, 61, 10, RotationCanvasMode::cropToFill);
    EXPECT_EQ(QSize(filled.width(), filled.height()), cropped);
    // The cropped canvas lies wholly inside the turned picture, so even its corners are opaque. A
    // result without an alpha band would read -1 here.
    EXPECT_EQ(pixelAt(filled, 0, 0)[3], 255);
    EXPECT_EQ(pixelAt(filled, cropped.width() - 1, cropped.height() - 1)[3], 255);
}

TEST_F(AdjustmentPlanTest, IdentityLeavesPixelsAndOnlyFlattensWhenAsked)
{
    const vips::VImage source = fixture(7, 5, 4);
    EXPECT_TRUE(AdjustmentPlan(ImageAdjustments(), inputOf(source), false).steps().empty());
    // Asking for an opaque result adds flattening onto white even when no setting is changed.
    const vips::VImage flat = run(ImageAdjustments(), source, true);
    ASSERT_EQ(flat.bands(), 3);
    const Pixel in = pixelAt(source, 3, 2);
    const double alpha = in[3] / 255;
    // Pixel (3, 2) has red 128 and alpha 191, so about 0.749 × 128 + 0.251 × 255 = 160 is
    // expected.
    EXPECT_NEAR(pixelAt(flat, 3, 2)[0], in[0] * alpha + 255 * (1 - alpha), 1);
}

TEST_F(AdjustmentPlanTest, EnhancerFollowsMeanLuma)
{
    struct Case {
        std::array<int, 3> rgb;
        double brightness;
    };
    // Brightness is half the distance of the mean luma from 0.5. Grey 102 is 102 / 255 = 0.4 and
    // gives 0.05; black and white give the ends, 0.25 and -0.25. The last case tells the channel
    // weights apart, which greys cannot do, and comes to about 0.061.
    for (const Case& c : {Case{{102, 102, 102}, 0.05}, Case{{0, 0, 0}, 0.25}, Case{{255, 255, 255}, -0.25},
                          Case{{200, 60, 10}, (0.5 - (0.299 * 200 + 0.587 * 60 + 0.114 * 10) / 255) * 0.5}}) {
        const ImageAdjustments a = ImageEnhancer::suggest(uniform(8, 8, c.rgb));
        EXPECT_NEAR(a.brightness, c.brightness, 1e-12) << c.rgb[0];
        EXPECT_DOUBLE_EQ(a.contrast, 1.1);
        EXPECT_DOUBLE_EQ(a.saturation, 1.15);
        ImageAdjustments expected;
        // Copied from the result, as its value was checked above with a tolerance; the comparison
        // then shows that no other field was set.
        expected.brightness = a.brightness;
        expected.contrast = 1.1;
        expected.saturation = 1.15;
        EXPECT_EQ(a, expected);
    }
}

} // namespace
