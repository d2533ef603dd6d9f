/*
 * Turns an adjustment set into a list of libvips operations, then either runs that list or writes
 * it out as command lines. The constructor picks the filters that are needed and appends them
 * through Builder in a fixed order: scale up, colour, gamma, sharpen, blur, turn, flips, flatten,
 * scale back. A step reads slots filled before it and fills a new one, with slot 0 as the input
 * picture. apply and writeCommands walk the same list, so the name, order and positional flag of
 * an argument matter to both.
 */
#include "Editing/AdjustmentPlan.h"

#include <QFile>

#include <vips/vips8>

#include <array>
#include <cmath>

namespace {

using Plan = AdjustmentPlan;
using Matrix3 = std::array<std::array<double, 3>, 3>;

constexpr double kWorkingMax = 65535.0;

// Matrix product a·b. Applied to a colour column, the right factor acts first, so chains read from
// right to left.
Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

Matrix3 identity3()
{
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// Appends steps and hands out slots.
class Builder {
public:
    explicit Builder(std::vector<Plan::Step>& steps) : m_steps(steps) {}

    // Numbering starts at 1 because slot 0 is the input. Callers pass on the slots they got back,
    // so a step refers to results that already exist when it runs.
    int add(std::string operation, std::vector<Plan::Argument> arguments)
    {
        const int slot = ++m_lastSlot;
        m_steps.push_back({std::move(operation), std::move(arguments), slot});
        return slot;
    }

    // Unary operations take their input as "in" followed by the output.
    int unary(const std::string& operation, int in, std::vector<Plan::Argument> more = {})
    {
        // The order matters on the command line, where positional arguments are matched by place:
        // input, output, then the required ones in `more`.
        std::vector<Plan::Argument> arguments{{"in", Plan::Slot{in}}, {"out", Plan::Output{}}};
        for (auto& a : more)
            arguments.push_back(std::move(a));
        return add(operation, std::move(arguments));
    }

    int binary(const std::string& operation, int left, int right)
    {
        return add(operation, {{"left", Plan::Slot{left}}, {"right", Plan::Slot{right}}, {"out", Plan::Output{}}});
    }

    int linear(int in, std::vector<double> a, std::vector<double> b)
    {
        return unary("linear", in, {{"a", std::move(a)}, {"b", std::move(b)}});
    }

    // Rounds to the nearest integer and clips to 0…65535.
    int quantise(int in)
    {
        // The cast clips but would drop the fraction, so rounding comes first: 1000.7 becomes
        // 1001, not 1000.
        const int rounded = unary("round", in, {{"round", Plan::Enum{VIPS_OPERATION_ROUND_RINT, "rint"}}});
        return unary("cast", rounded, {{"format", Plan::Enum{VIPS_FORMAT_USHORT, "ushort"}}});
    }

    int extract(int in, int band, int n)
    {
        return unary("extract_band", in, {{"band", band}, {"n", n, false}});
    }

    // Colour goes first so that alpha ends up as the last band, where premultiply and flatten look
    // for it.
    int join(int colour, int alpha)
    {
        return add("bandjoin", {{"in", std::vector<Plan::Slot>{{colour}, {alpha}}}, {"out", Plan::Output{}}});
    }

    // Opaque alpha is 65535 in working values, so that is passed as the full scale. An alpha of
    // 32767.5 then halves the colour.
    int premultiply(int in) { return unary("premultiply", in, {{"max_alpha", kWorkingMax, false}}); }
    int unpremultiply(int in) { return unary("unpremultiply", in, {{"max_alpha", kWorkingMax, false}}); }

    // The mask ends where the gaussian falls below kMaskMinimum, about three sigmas out: a sigma
    // of 6 reaches roughly 18 pixels to each side.
    int gaussian(int in, double sigma)
    {
        return unary("gaussblur", in,
                     {{"sigma", sigma},
                      {"min_ampl", Plan::kMaskMinimum, false},
                      {"precision", Plan::Enum{VIPS_PRECISION_FLOAT, "float"}, false}});
    }

private:
    // Refers to the plan's own list, so a Builder must not outlive the plan it fills.
    std::vector<Plan::Step>& m_steps;
    int m_lastSlot = 0;
};

} // namespace

// Scales with the picture so the effect looks alike at any size, but never goes below one pixel:
// 4000 gives 6, while 600 would give 0.9 and gets 1.
double AdjustmentPlan::sharpenSigma(int longer)
{
    return std::max(0.0015 * longer, 1.0);
}

// At full strength 1 the sigma is one percent of the longer side; a blur of 0.5 on 4000 pixels
// gives 20.
double AdjustmentPlan::blurSigma(const ImageAdjustments& adjustments, int longer)
{
    return 0.01 * longer * adjustments.blur;
}

// Folds the five colour adjustments into one matrix and one offset, so the picture needs a single
// pass and is clipped once, not after each adjustment.
AdjustmentPlan::ColourMix AdjustmentPlan::colourMix(const ImageAdjustments& a)
{
    ColourMix mix;
    Matrix3& m = mix.matrix;
    std::array<double, 3>& offset = mix.offset;
    // These weights add up to 1, so every row of the saturation matrix does too and greys stay as
    // they are. At saturation 0 each row equals the weights, which leaves only the luma.
    const std::array<double, 3> luma{0.2126, 0.7152, 0.0722};
    Matrix3 saturation{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            saturation[i][j] = (i == j ? a.saturation : 0.0) + (1.0 - a.saturation) * luma[j];
    Matrix3 contrast = identity3();
    for (int i = 0; i < 3; ++i)
        contrast[i][i] = a.contrast;
    // Rotation of the colour about the grey axis. At 120 degrees cosT is -0.5 and both third and k
    // are 0.5, so the first column becomes 0, 1, 0 and pure red turns into pure green.
    const double theta = a.hueDegrees * M_PI / 180.0;
    const double cosT = std::cos(theta);
    const double third = (1.0 - cosT) / 3.0;
    const double k = std::sin(theta) / std::sqrt(3.0);
    const Matrix3 hue{{{cosT + third, third - k, third + k},
                       {third + k, cosT + third, third - k},
                       {third - k, third + k, cosT + third}}};
    const std::array<double, 3> gains{1 + a.redBalance, 1 + a.greenBalance, 1 + a.blueBalance};
    Matrix3 balance = identity3();
    for (int i = 0; i < 3; ++i)
        balance[i][i] = gains[i];

    // Saturation acts first, then contrast, hue and balance. Changing the order changes the
    // picture and would also invalidate the offset below.
    m = multiply(balance, multiply(hue, multiply(contrast, saturation)));
    // The hue turn keeps grey, so the contrast offset only meets the gains.
    const double grey = 0.5 - 0.5 * a.contrast + a.brightness;
    // Contrast pivots on middle grey: with contrast 1.2, no brightness and gains of 1, the offset
    // is -0.1, and 0.5 · 1.2 - 0.1 is 0.5 again.
    for (int i = 0; i < 3; ++i)
        offset[i] = gains[i] * grey;
    return mix;
}

AdjustmentPlan::AdjustmentPlan(const ImageAdjustments& adjustments, const Input& input, bool opaqueBackground)
{
    // The angle is read from the set as given, the other values from its effective() form, which
    // the sigma helpers also expect.
    const ImageAdjustments a = adjustments.effective();
    const double r = adjustments.totalRotation();
    const double sourceMax = input.sixteenBit ? 65535.0 : 255.0;
    const bool colour = a.brightness != 0 || a.contrast != 1 || a.saturation != 1 || a.hueDegrees != 0
        || a.redBalance != 0 || a.greenBalance != 0 || a.blueBalance != 0;
    // The table below raises to 1 / gamma, so zero and negative values switch the step off.
    const bool gamma = a.gamma != 1 && a.gamma > 0;
    const int longer = std::max(input.width, input.height);
    const bool sharpen = a.sharpen > 0 && longer > 0;
    const bool blur = a.blur > 0 && longer > 0;
    // The test is exact: 90 or -180 goes through lossless rot, while 89.9 is resampled by affine.
    const bool quarterTurns = r != 0 && std::fmod(r, 90.0) == 0;
    const bool freeTurn = r != 0 && !quarterTurns;
    bool alpha = input.hasAlpha;
    // A free turn leaves uncovered corners, so an opaque output needs flattening even when the
    // source has no alpha.
    const bool flatten = opaqueBackground && (alpha || freeTurn);
    m_size = QSize(input.width, input.height);

    Builder b(m_steps);
    // Slot holding the picture so far; each filter reads it and replaces it with its own result.
    int cur = 0;
    // Turns and flips move samples without changing them; everything else
    // works on scaled float values.
    const bool scaled = colour || gamma || sharpen || blur || freeTurn || flatten;
    // An 8-bit sample is multiplied by 65535 / 255 = 257, so 128 becomes 32896. 16-bit samples are
    // already at working scale.
    if (scaled && sourceMax != kWorkingMax)
        cur = b.linear(cur, {kWorkingMax / sourceMax}, {0});

    // Splits off alpha so the step that follows sees three bands. Without alpha nothing is
    // appended and alphaSlot stays untouched, so it may be read only while `alpha` is set.
    auto colourPart = [&](int from, int* alphaSlot) {
        if (!alpha)
            return from;
        *alphaSlot = b.extract(from, 3, 1);
        return b.extract(from, 0, 3);
    };

    if (colour) {
        const auto [m, offset] = colourMix(a);
        int alphaSlot = 0;
        const int c = colourPart(cur, &alphaSlot);
        Matrix matrix{3, 3, {}};
        for (const auto& row : m)
            for (double v : row)
                matrix.values.push_back(v);
        const int mixed = b.unary("recomb", c, {{"m", matrix}});
        // The matrix works at any scale, but the offset is meant for samples in 0…1 and has to be
        // brought up to working values.
        const int shifted = b.linear(mixed, {1, 1, 1},
                                     {kWorkingMax * offset[0], kWorkingMax * offset[1], kWorkingMax * offset[2]});
        const int clipped = b.quantise(shifted);
        cur = alpha ? b.join(clipped, alphaSlot) : clipped;
    }

    if (gamma) {
        int alphaSlot = 0;
        // maplut uses the sample as an index, so it must be a whole number within the 65536
        // entries of the table.
        const int c = b.quantise(colourPart(cur, &alphaSlot));
        Matrix lut{65536, 1, {}};
        lut.values.resize(65536);
        // Both ends stay put, only the middle moves: with gamma 2, entry 16384 becomes about
        // 32768.
        for (int i = 0; i < 65536; ++i)
            lut.values[size_t(i)] = kWorkingMax * std::pow(i / kWorkingMax, 1.0 / a.gamma);
        const int mapped = b.unary("maplut", c, {{"lut", std::move(lut)}});
        cur = alpha ? b.join(mapped, alphaSlot) : mapped;
    }

    if (sharpen) {
        // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding
        // into visible edges when neighbours are averaged.
        const int p = alpha ? b.premultiply(cur) : cur;
        const int blurred = b.gaussian(p, sharpenSigma(longer));
        // Unsharp mask: the difference from a blurred copy is scaled and added back. With strength
        // 0.5, a sample of 40000 over a blurred 38000 becomes 41000. Overshoot at strong edges is
        // clipped by the quantise below.
        const int detail = b.linear(b.binary("subtract", p, blurred), {a.sharpen}, {0});
        const int sum = b.binary("add", p, detail);
        cur = b.quantise(alpha ? b.unpremultiply(sum) : sum);
    }

    if (blur) {
        const int p = alpha ? b.premultiply(cur) : cur;
        const int blurred = b.gaussian(p, blurSigma(a, longer));
        // An average cannot leave the range of its inputs, so the values stay float here and are
        // rounded at the end.
        cur = alpha ? b.unpremultiply(blurred) : blurred;
    }

    if (r != 0) {
        const QSize size = rotatedCanvasSize(input.width, input.height, r, a.rotationCanvasMode);
        if (quarterTurns) {
            // The % operator keeps the sign, hence the added 4: -90 degrees gives -1, then 3,
            // which is d270.
            const int turns = ((int(std::lround(r / 90.0)) % 4) + 4) % 4;
            static const std::array<Enum, 4> angles{Enum{VIPS_ANGLE_D0, "d0"}, Enum{VIPS_ANGLE_D90, "d90"},
                                                    Enum{VIPS_ANGLE_D180, "d180"}, Enum{VIPS_ANGLE_D270, "d270"}};
            cur = b.unary("rot", cur, {{"angle", angles[size_t(turns)]}});
            // A crop-to-fill quarter turn has exactly the turned size.
        } else {
            // The added opaque alpha marks what the picture covers; affine fills the rest with
            // zeros, so the corners come out transparent.
            if (!alpha) {
                cur = b.unary("bandjoin_const", cur, {{"c", std::vector<double>{kWorkingMax}}});
                alpha = true;
            }
            const double phi = r * M_PI / 180.0;
            const double cosP = std::abs(std::cos(phi)) < 1e-12 ? 0.0 : std::cos(phi);
            const double sinP = std::abs(std::sin(phi)) < 1e-12 ? 0.0 : std::sin(phi);
            // Bilinear interpolation mixes neighbours, so the colour is weighted by alpha here as
            // well. idx and idy move the picture's centre to the origin before the turn, odx and
            // ody move it to the middle of the canvas, and oarea cuts the result to that canvas.
            const int p = b.premultiply(cur);
            // Pixel space is y-down, so this matrix turns clockwise on screen.
            const int turned = b.unary("affine", p,
                                       {{"matrix", std::vector<double>{cosP, -sinP, sinP, cosP}},
                                        {"interpolate", Interpolator{"bilinear"}, false},
                                        {"premultiplied", true, false},
                                        {"oarea", std::vector<double>{0, 0, double(size.width()), double(size.height())}, false},
                                        {"idx", -input.width / 2.0, false},
                                        {"idy", -input.height / 2.0, false},
                                        {"odx", size.width() / 2.0, false},
                                        {"ody", size.height() / 2.0, false}});
            cur = b.unpremultiply(turned);
        }
        m_size = size;
    }

    // Flips come after the turn, so they mirror the picture along the axes of the finished canvas.
    if (a.flipHorizontal)
        cur = b.unary("flip", cur, {{"direction", Enum{VIPS_DIRECTION_HORIZONTAL, "horizontal"}}});
    if (a.flipVertical)
        cur = b.unary("flip", cur, {{"direction", Enum{VIPS_DIRECTION_VERTICAL, "vertical"}}});

    // Has to wait for the turn, whose empty corners become white together with the source's own
    // transparency.
    if (opaqueBackground && alpha) {
        cur = b.unary("flatten", cur,
                      {{"background", std::vector<double>{kWorkingMax, kWorkingMax, kWorkingMax}, false},
                       {"max_alpha", kWorkingMax, false}});
        alpha = false;
    }

    if (scaled) {
        // Undoes the first scaling: 33000 / 257 is 128.4, stored as 128 in an 8-bit picture.
        if (sourceMax != kWorkingMax)
            cur = b.linear(cur, {sourceMax / kWorkingMax}, {0});
        const int rounded = b.unary("round", cur, {{"round", Enum{VIPS_OPERATION_ROUND_RINT, "rint"}}});
        cur = b.unary("cast", rounded,
                      {{"format", input.sixteenBit ? Enum{VIPS_FORMAT_USHORT, "ushort"} : Enum{VIPS_FORMAT_UCHAR, "uchar"}}});
    }
    m_result = cur;
}

// Builds a libvips pipeline by running through the steps in order; the pixels are computed when
// the returned image is read.
vips::VImage AdjustmentPlan::apply(const vips::VImage& input) const
{
    // The result is the last slot filled, so its number sets the size. Without any steps it is 0
    // and the input itself is returned.
    std::vector<vips::VImage> slots(size_t(m_result) + 1);
    slots[0] = input;
    for (const Step& step : m_steps) {
        vips::VOption* options = vips::VImage::option();
        for (const Argument& argument : step.arguments) {
            const char* name = argument.name.c_str();
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, int>
                                  || std::is_same_v<T, std::vector<double>>)
                        options->set(name, v);
                    else if constexpr (std::is_same_v<T, Enum>)
                        options->set(name, v.value);
                    else if constexpr (std::is_same_v<T, Slot>)
                        options->set(name, slots[size_t(v.index)]);
                    else if constexpr (std::is_same_v<T, std::vector<Slot>>) {
                        std::vector<vips::VImage> images;
                        for (const Slot& s : v)
                            images.push_back(slots[size_t(s.index)]);
                        options->set(name, images);
                    } else if constexpr (std::is_same_v<T, Matrix>)
                        options->set(name, vips::VImage::new_matrix(v.width, v.height,
                                                                    const_cast<double*>(v.values.data()),
                                                                    int(v.values.size())));
                    else if constexpr (std::is_same_v<T, Interpolator>)
                        options->set(name, vips::VInterpolate::new_from_name(v.name.c_str()));
                },
                argument.value);
        }
        vips::VImage out;
        // The visitor passes over the Output placeholder, as the destination is this local image.
        options->set("out", &out);
        vips::VImage::call(step.operation.c_str(), options);
        slots[size_t(step.output)] = out;
    }
    return slots[size_t(m_result)];
}

namespace {

// 17 significant digits let a double be read back unchanged, so the command lines work with the
// same numbers as apply.
QString number(double v)
{
    return QString::number(v, 'g', 17);
}

// Writes a matrix in the text form `vips` reads for ".mat" files.
bool writeMatrix(const QString& path, const AdjustmentPlan::Matrix& m)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The first line holds width and height, then one line follows per row; a 3 × 3 matrix starts
    // with "3 3".
    QByteArray text = QByteArray::number(m.width) + ' ' + QByteArray::number(m.height) + '\n';
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            text += number(m.values[size_t(y * m.width + x)]).toLatin1();
            text += x + 1 < m.width ? ' ' : '\n';
        }
    }
    // Writes are buffered, so a full disk may show only at the flush; both results count.
    return file.write(text) == text.size() && file.flush();
}

} // namespace

// Appends to `commands` without clearing it. When a matrix cannot be written, the lines added up
// to then stay there. Scaling up an 8-bit picture gives: linear, the input path, r1.v in the
// folder, 257, 0.
std::optional<QString> AdjustmentPlan::writeCommands(const QString& inputPath, const QString& folder,
                                                     std::vector<QStringList>* commands) const
{
    // The .v format stores float samples, so nothing is rounded between two commands.
    auto slotPath = [&](int index) {
        return index == 0 ? inputPath : folder + QStringLiteral("/r%1.v").arg(index);
    };
    // Counts across all steps, so the colour matrix and the gamma table get separate files, m1.mat
    // and m2.mat.
    int matrices = 0;
    for (const Step& step : m_steps) {
        QStringList line{QString::fromStdString(step.operation)};
        for (const Argument& argument : step.arguments) {
            QString text;
            bool ok = true;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, bool>)
                        text = v ? QStringLiteral("true") : QStringLiteral("false");
                    else if constexpr (std::is_same_v<T, double>)
                        text = number(v);
                    else if constexpr (std::is_same_v<T, int>)
                        text = QString::number(v);
                    else if constexpr (std::is_same_v<T, Enum>)
                        text = QString::fromStdString(v.nick);
                    else if constexpr (std::is_same_v<T, std::vector<double>>) {
                        QStringList parts;
                        for (double d : v)
                            parts << number(d);
                        text = parts.join(QLatin1Char(' '));
                    } else if constexpr (std::is_same_v<T, Slot>)
                        text = slotPath(v.index);
                    else if constexpr (std::is_same_v<T, std::vector<Slot>>) {
                        QStringList parts;
                        for (const Slot& s : v)
                            parts << slotPath(s.index);
                        text = parts.join(QLatin1Char(' '));
                    } else if constexpr (std::is_same_v<T, Matrix>) {
                        text = folder + QStringLiteral("/m%1.mat").arg(++matrices);
                        ok = writeMatrix(text, v);
                    } else if constexpr (std::is_same_v<T, Interpolator>)
                        text = QString::fromStdString(v.name);
                    else
                        text = slotPath(step.output);
                },
                argument.value);
            if (!ok)
                return std::nullopt;
            if (std::holds_alternative<bool>(argument.value)) {
                // Flags take no value on the command line.
                if (std::get<bool>(argument.value))
                    line << QStringLiteral("--") + QString::fromStdString(argument.name).replace(QLatin1Char('_'), QLatin1Char('-'));
            } else if (argument.positional) {
                // A leading minus would read as an option.
                line << (text.startsWith(QLatin1Char('-')) ? QLatin1Char(' ') + text : text);
            } else {
                // Option names use dashes where the argument name has underscores, so max_alpha is
                // written as --max-alpha=65535.
                line << QStringLiteral("--%1=%2").arg(QString::fromStdString(argument.name).replace(QLatin1Char('_'), QLatin1Char('-')), text);
            }
        }
        commands->push_back(line);
    }
    // With no steps this is the input path, so the caller may get back the source file and not one
    // in `folder`.
    return slotPath(m_result);
}
