#include "Editing/AdjustmentProxyRenderer.h"

#include "Editing/AdjustmentPlan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kProxyWorkingMax = 65535.0f;
// A blur wider than this (in pixels of the copy it runs on) runs on a copy
// shrunk by a power of two: the mask stays short, and the box and tent the
// shrink adds stay well within the tolerance at this width.
constexpr double kShrinkAboveSigma = 4;

// The plan's gaussian mask: the samples of exp(−x²/2σ²) down to the
// mask's minimum amplitude, normalised to a sum of one.
std::vector<float> gaussMask(double sigma)
{
    const double twoSigmaSquared = 2 * sigma * sigma;
    int radius = 0;
    while (radius < 5000 && std::exp(-double((radius + 1) * (radius + 1)) / twoSigmaSquared)
                                >= AdjustmentPlan::kMaskMinimum)
        ++radius;
    std::vector<double> values(size_t(2 * radius + 1));
    double sum = 0;
    for (int x = -radius; x <= radius; ++x)
        sum += values[size_t(x + radius)] = std::exp(-double(x * x) / twoSigmaSquared);
    std::vector<float> mask(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mask[i] = float(values[i] / sum);
    return mask;
}

// Rounded and clipped to 0…65535, as the plan's round-and-cast does.
inline float quantised(float v)
{
    return v <= 0 ? 0.0f : v >= kProxyWorkingMax ? kProxyWorkingMax : float(int(v + 0.5f));
}

inline quint32 byteOf(float working)
{
    const float v = working * (255.0f / kProxyWorkingMax);
    return v <= 0 ? 0u : v >= 255.0f ? 255u : quint32(v + 0.5f);
}

// The hot loops get a copy for processors with AVX2, picked when
// the program loads; the arithmetic is the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMVEX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMVEX_VECTOR_CLONES
#endif

// quantised() in integers, which vectorise: truncating v + ½ rounds every
// v above −½ as the plan does, and what lies outside is clipped after.
inline float rounded(float v)
{
    return float(std::min(std::max(int(v + 0.5f), 0), 65535));
}

// A row's colour mix, planar: q[i][x] = Σ_j m[i][j] · sample j, plus the
// offset, rounded and clipped to 0…65535 as the plan does. The samples lie
// at bits `R`, `G` and `B` of a pixel read as a 32-bit word.
template <int R, int G, int B>
LUMVEX_VECTOR_CLONES void mixRow(const quint32* __restrict in, int width, const float (&m)[3][4],
                                 float* __restrict q0, float* __restrict q1, float* __restrict q2)
{
    const float m00 = m[0][0], m01 = m[0][1], m02 = m[0][2], m03 = m[0][3];
    const float m10 = m[1][0], m11 = m[1][1], m12 = m[1][2], m13 = m[1][3];
    const float m20 = m[2][0], m21 = m[2][1], m22 = m[2][2], m23 = m[2][3];
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        const float r = float(int((p >> R) & 0xFF)), g = float(int((p >> G) & 0xFF)), b = float(int((p >> B) & 0xFF));
        q0[x] = rounded(m00 * r + m01 * g + m02 * b + m03);
        q1[x] = rounded(m10 * r + m11 * g + m12 * b + m13);
        q2[x] = rounded(m20 * r + m21 * g + m22 * b + m23);
    }
}

// byteOf() for a row of opaque RGB samples, into RGB32.
LUMVEX_VECTOR_CLONES
void packOpaque(const float* __restrict samples, int count, quint32* __restrict out)
{
    constexpr float k = 255.0f / kProxyWorkingMax;
    for (int x = 0; x < count; ++x) {
        const auto byte = [](float v) { return quint32(std::min(std::max(int(v * k + 0.5f), 0), 255)); };
        out[x] = 0xFF000000u | byte(samples[3 * x]) << 16 | byte(samples[3 * x + 1]) << 8 | byte(samples[3 * x + 2]);
    }
}

// The unsharp mask on opaque samples: p + amount · (p − blurred), rounded.
LUMVEX_VECTOR_CLONES
void sharpenOpaque(float* __restrict p, const float* __restrict blurred, size_t length, float amount)
{
    for (size_t i = 0; i < length; ++i)
        p[i] = rounded(p[i] + amount * (p[i] - blurred[i]));
}

LUMVEX_VECTOR_CLONES
void addRow(float* __restrict sum, const float* __restrict row, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        sum[i] += row[i];
}

// out[i] = Σ_j mask[j] · in[i + j · stride] for i < length, in blocks kept
// in registers across the taps (one load per tap and block, no stores).
LUMVEX_VECTOR_CLONES
void convolve(const float* __restrict in, size_t stride, const std::vector<float>& mask, float* __restrict out,
              size_t length)
{
    constexpr size_t kBlock = 16;
    const size_t taps = mask.size();
    size_t i = 0;
    for (; i + kBlock <= length; i += kBlock) {
        float sum[kBlock] = {};
        for (size_t j = 0; j < taps; ++j) {
            const float k = mask[j];
            const float* p = in + i + j * stride;
            for (size_t l = 0; l < kBlock; ++l)
                sum[l] += k * p[l];
        }
        for (size_t l = 0; l < kBlock; ++l)
            out[i + l] = sum[l];
    }
    for (; i < length; ++i) {
        float sum = 0;
        for (size_t j = 0; j < taps; ++j)
            sum += mask[j] * in[i + j * stride];
        out[i] = sum;
    }
}

// `rows` rows from `top` of `from` convolved along x with `mask`, edges
// extended by copies of the edge pixel.
template <class Plane>
void horizontalPass(const Plane& from, Plane& to, const std::vector<float>& mask, int top, int rows)
{
    const int c = from.channels;
    const int w = from.width;
    const int radius = int(mask.size()) / 2;
    std::vector<float> padded(size_t(w + 2 * radius) * size_t(c));
    const size_t rowLength = size_t(w) * size_t(c);
    for (int y = top; y < top + rows; ++y) {
        const float* in = from.row(y);
        for (int x = 0; x < radius; ++x) {
            std::copy(in, in + c, padded.begin() + x * c);
            std::copy(in + rowLength - c, in + rowLength, padded.begin() + (radius + w + x) * c);
        }
        std::copy(in, in + rowLength, padded.begin() + radius * c);
        convolve(padded.data(), size_t(c), mask, to.row(y), rowLength);
    }
}

// Row `y` of `from` convolved along y with `mask` into `out`.
template <class Plane>
void verticalRow(const Plane& from, const std::vector<float>& mask, int y, float* __restrict out)
{
    const size_t rowLength = size_t(from.width) * size_t(from.channels);
    const int radius = int(mask.size()) / 2;
    if (y - radius >= 0 && y + radius < from.height) {
        // Rows lie one row length apart: the same convolution down a column.
        convolve(from.row(y - radius), rowLength, mask, out, rowLength);
        return;
    }
    std::fill(out, out + rowLength, 0.0f);
    for (size_t j = 0; j < mask.size(); ++j) {
        const int source = std::clamp(y + int(j) - radius, 0, from.height - 1);
        const float k = mask[j];
        const float* __restrict p = from.row(source);
        for (size_t i = 0; i < rowLength; ++i)
            out[i] += k * p[i];
    }
}

} // namespace

AdjustmentProxyRenderer::Plane AdjustmentProxyRenderer::plane(std::vector<float>& storage, int width, int height) const
{
    const size_t size = size_t(width) * size_t(height) * size_t(m_channels);
    if (storage.size() < size)
        storage.resize(size);
    return Plane{width, height, storage.data(), m_channels};
}

QImage AdjustmentProxyRenderer::outputImage(int width, int height, QImage::Format format)
{
    // An earlier result no image holds any more is written over; the last
    // image to let go of its bytes hands them back.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::shared_ptr<Output> chosen;
    for (std::shared_ptr<Output>& output : m_workspace->outputs) {
        if (!output)
            output = std::make_shared<Output>();
        bool expected = false;
        if (output->inUse.compare_exchange_strong(expected, true)) {
            chosen = output;
            break;
        }
    }
    if (!chosen) {
        // Every one still shows: one of its own, freed with its image.
        chosen = std::make_shared<Output>();
        chosen->inUse = true;
    }
    if (chosen->bytes.size() != bytes)
        chosen->bytes.assign(bytes, 0);
    auto* holder = new std::shared_ptr<Output>(chosen);
    QImage image(
        chosen->bytes.data(), width, height, qsizetype(width) * 4, format,
        [](void* info) {
            auto* held = static_cast<std::shared_ptr<Output>*>(info);
            (*held)->inUse = false;
            delete held;
        },
        holder);
    if (image.isNull()) {
        chosen->inUse = false;
        delete holder;
    }
    return image;
}

bool AdjustmentProxyRenderer::warmUp(Workspace& workspace, QSize size, bool alpha)
{
    const size_t pixels = size_t(std::max(0, size.width())) * size_t(std::max(0, size.height()));
    const size_t channels = alpha ? 4 : 3;
    // The blur's shrunk copy: at most half each way, with its margins.
    const size_t shrunk = size_t((size.width() + 1) / 2 + 64) * size_t((size.height() + 1) / 2 + 64);
    // resize() writes every new element; within the capacity reserved it
    // never moves them.
    auto grow = [](auto& storage, size_t wanted) {
        if (storage.size() >= wanted)
            return false;
        using Element = typename std::decay_t<decltype(storage)>::value_type;
        storage.reserve(wanted);
        storage.resize(std::min(wanted, storage.size() + kWarmUpStep / sizeof(Element)));
        return true;
    };
    for (std::shared_ptr<Output>& output : workspace.outputs) {
        if (!output)
            output = std::make_shared<Output>();
        bool expected = false;
        if (output->inUse.compare_exchange_strong(expected, true)) {
            const bool grown = output->bytes.size() < pixels * 4 && grow(output->bytes, pixels * 4);
            output->inUse = false;
            if (grown)
                return true;
        }
    }
    return grow(workspace.work, pixels * channels) || grow(workspace.pass, pixels * channels)
           || grow(workspace.small, shrunk * channels) || grow(workspace.smallPass, shrunk * channels);
}

AdjustmentProxyRenderer::AdjustmentProxyRenderer(const QImage& source, const ImageAdjustments& adjustments,
                                                 bool opaque, Workspace* workspace)
    : m_workspace(workspace ? workspace : &m_ownWorkspace)
{
    if (source.isNull())
        return;
    const ImageAdjustments a = adjustments.effective();
    m_alpha = source.hasAlphaChannel();
    if (!m_alpha && source.format() == QImage::Format_RGB32) {
        // 0xffRRGGBB in memory order.
        m_source = source;
        m_byte = {2, 1, 0, 3};
    } else {
        // Unpremultiplied, as the saved file's plan reads it.
        m_source = source.convertToFormat(m_alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
        m_byte = {0, 1, 2, 3};
    }
    m_channels = m_alpha ? 4 : 3;
    m_flatten = m_alpha && opaque;
    const int width = m_source.width(), height = m_source.height();
    const int longer = std::max(width, height);
    const QImage::Format format = m_alpha && !opaque ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    m_out = outputImage(width, height, format);
    if (m_out.isNull())
        return;

    // The plan runs its colour matrix only when a colour control moved;
    // the identity mix gives the same samples.
    const bool colour = a.brightness != 0 || a.contrast != 1 || a.saturation != 1 || a.hueDegrees != 0
                        || a.redBalance != 0 || a.greenBalance != 0 || a.blueBalance != 0;
    AdjustmentPlan::ColourMix mix;
    if (colour)
        mix = AdjustmentPlan::colourMix(a);
    else
        mix.matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_mix[i][j] = float(mix.matrix[size_t(i)][size_t(j)] * 257.0);
        m_mix[i][3] = float(kProxyWorkingMax * mix.offset[size_t(i)]);
    }
    if (a.gamma != 1 && a.gamma > 0) {
        // In single precision: a drag makes one a frame, and the error stays
        // far below a working unit.
        m_gamma.resize(65536);
        const float exponent = float(1.0 / a.gamma);
        for (int i = 0; i < 65536; ++i)
            m_gamma[size_t(i)] = kProxyWorkingMax * std::pow(float(i) / kProxyWorkingMax, exponent);
    }
    const bool sharpen = a.sharpen > 0 && longer > 0;
    const bool blur = a.blur > 0 && longer > 0;
    m_detail = sharpen || blur;
    m_sharpen = a.sharpen;

    if (!m_detail && !m_alpha) {
        // One pass from the source's bytes to the result's.
        m_final.resize(65536);
        for (int q = 0; q < 65536; ++q)
            m_final[size_t(q)] = uchar(byteOf(m_gamma.empty() ? float(q) : m_gamma[size_t(q)]));
        m_stages.push_back({height, [this](int top, int rows) { colourRows(top, rows, true); }});
        return;
    }
    m_work = plane(m_workspace->work, width, height);
    m_stages.push_back({height, [this](int top, int rows) { colourRows(top, rows, false); }});
    if (!m_detail) {
        m_stages.push_back({height, [this](int top, int rows) { writeRows(m_work, top, rows, false); }});
        return;
    }
    m_pass = plane(m_workspace->pass, width, height);
    if (sharpen) {
        m_sharpenMask = gaussMask(AdjustmentPlan::sharpenSigma(longer));
        m_stages.push_back({height, [this](int top, int rows) { horizontalPass(m_work, m_pass, m_sharpenMask, top, rows); }});
        m_stages.push_back({height, [this, blur](int top, int rows) { sharpenRows(top, rows, !blur); }});
    }
    if (!blur)
        return;
    const double sigma = AdjustmentPlan::blurSigma(a, longer);
    while (sigma / m_shrink > kShrinkAboveSigma && std::min(width, height) / (m_shrink * 2) >= 16)
        m_shrink *= 2;
    if (m_shrink == 1) {
        m_blurMask = gaussMask(sigma);
        m_stages.push_back({height, [this](int top, int rows) { horizontalPass(m_work, m_pass, m_blurMask, top, rows); }});
        m_stages.push_back({height, [this](int top, int rows) {
                                std::vector<float> line(size_t(m_pass.width) * size_t(m_channels));
                                for (int y = top; y < top + rows; ++y) {
                                    verticalRow(m_pass, m_blurMask, y, line.data());
                                    writePixels(line.data(), m_pass.width, reinterpret_cast<quint32*>(m_out.scanLine(y)),
                                                m_alpha);
                                }
                            }});
        return;
    }
    // The shrink's box and the enlargement's tent widen the blur by a
    // variance of about s²/12 + s²/6: the gaussian in between makes up the rest.
    const double s = m_shrink;
    const double narrowed = std::sqrt(std::max(sigma * sigma - s * s / 4, s * s)) / s;
    m_blurMask = gaussMask(narrowed);
    // The copy reaches past the picture by the mask's reach, edge pixels
    // repeated, so the edges blur as the plan's do (it repeats them at full size).
    m_margin = (int(std::ceil(3 * sigma)) + m_shrink - 1) / m_shrink * m_shrink;
    const int w = (width + 2 * m_margin + m_shrink - 1) / m_shrink, h = (height + 2 * m_margin + m_shrink - 1) / m_shrink;
    m_small = plane(m_workspace->small, w, h);
    m_smallPass = plane(m_workspace->smallPass, w, h);
    m_stages.push_back({h, [this](int top, int rows) { shrinkRows(top, rows); }});
    m_stages.push_back({h, [this](int top, int rows) { horizontalPass(m_small, m_smallPass, m_blurMask, top, rows); }});
    m_stages.push_back({h, [this](int top, int rows) {
                            for (int y = top; y < top + rows; ++y)
                                verticalRow(m_smallPass, m_blurMask, y, m_small.row(y));
                        }});
    m_stages.push_back({height, [this](int top, int rows) { enlargeRows(top, rows); }});
}

QImage AdjustmentProxyRenderer::render(const QImage& source, const ImageAdjustments& adjustments, bool opaque)
{
    const AdjustmentProxyRenderer renderer(source, adjustments, opaque);
    for (int stage = 0; stage < renderer.stageCount(); ++stage)
        renderer.run(stage, 0, renderer.rowsOf(stage));
    return renderer.result();
}

void AdjustmentProxyRenderer::colourRows(int top, int rows, bool direct)
{
    const int width = m_source.width();
    const bool gamma = !m_gamma.empty();
    const bool premultiply = m_alpha && m_detail;
    const int a = m_byte[3];
    // RGB32 is 0xffRRGGBB; RGBA8888 has red in the lowest byte.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const auto mix = m_byte[0] == 2 ? &mixRow<16, 8, 0> : &mixRow<0, 8, 16>;
    std::vector<float> mixed(size_t(width) * 3);
    float* q[3] = {mixed.data(), mixed.data() + width, mixed.data() + 2 * width};
    for (int y = top; y < top + rows; ++y) {
        const uchar* in = m_source.constScanLine(y);
        mix(reinterpret_cast<const quint32*>(in), width, m_mix, q[0], q[1], q[2]);
        if (direct) {
            auto* out = reinterpret_cast<quint32*>(m_out.scanLine(y));
            const uchar* final = m_final.data();
            for (int x = 0; x < width; ++x)
                out[x] = 0xFF000000u | quint32(final[int(q[0][x])]) << 16 | quint32(final[int(q[1][x])]) << 8
                         | final[int(q[2][x])];
            continue;
        }
        float* out = m_work.row(y);
        for (int x = 0; x < width; ++x, out += m_channels) {
            for (int i = 0; i < 3; ++i)
                out[i] = gamma ? m_gamma[size_t(q[i][x])] : q[i][x];
            if (m_alpha) {
                const float alpha = in[4 * x + a] * 257.0f;
                out[3] = alpha;
                if (premultiply)
                    for (int i = 0; i < 3; ++i)
                        out[i] = out[i] * alpha / kProxyWorkingMax;
            }
        }
    }
}

void AdjustmentProxyRenderer::sharpenRows(int top, int rows, bool last)
{
    const int width = m_work.width;
    const float amount = float(m_sharpen);
    std::vector<float> blurred(size_t(width) * size_t(m_channels));
    for (int y = top; y < top + rows; ++y) {
        verticalRow(m_pass, m_sharpenMask, y, blurred.data());
        if (!m_alpha) {
            sharpenOpaque(m_work.row(y), blurred.data(), blurred.size(), amount);
            if (last)
                packOpaque(m_work.row(y), width, reinterpret_cast<quint32*>(m_out.scanLine(y)));
            continue;
        }
        float* p = m_work.row(y);
        const float* b = blurred.data();
        for (int x = 0; x < width; ++x, p += m_channels, b += m_channels) {
            float sum[4];
            for (int i = 0; i < m_channels; ++i)
                sum[i] = p[i] + amount * (p[i] - b[i]);
            if (m_alpha) {
                const float alpha = sum[3];
                for (int i = 0; i < 3; ++i)
                    sum[i] = alpha == 0 ? 0.0f : sum[i] * kProxyWorkingMax / alpha;
            }
            for (int i = 0; i < m_channels; ++i)
                p[i] = quantised(sum[i]);
            // The blur after it works premultiplied again.
            if (m_alpha && !last)
                for (int i = 0; i < 3; ++i)
                    p[i] = p[i] * p[3] / kProxyWorkingMax;
        }
        if (last)
            writePixels(m_work.row(y), width, reinterpret_cast<quint32*>(m_out.scanLine(y)), false);
    }
}

void AdjustmentProxyRenderer::writeRows(const Plane& from, int top, int rows, bool premultiplied)
{
    for (int y = top; y < top + rows; ++y)
        writePixels(from.row(y), from.width, reinterpret_cast<quint32*>(m_out.scanLine(y)), premultiplied);
}

void AdjustmentProxyRenderer::writePixels(const float* samples, int count, quint32* out, bool premultiplied) const
{
    if (!m_alpha) {
        packOpaque(samples, count, out);
        return;
    }
    const bool keepAlpha = m_alpha && !m_flatten;
    for (int x = 0; x < count; ++x, samples += m_channels) {
        float c[3] = {samples[0], samples[1], samples[2]};
        if (!m_alpha) {
            out[x] = 0xFF000000u | byteOf(c[0]) << 16 | byteOf(c[1]) << 8 | byteOf(c[2]);
            continue;
        }
        const float alpha = samples[3];
        if (premultiplied)
            for (float& v : c)
                v = alpha == 0 ? 0.0f : v * kProxyWorkingMax / alpha;
        if (!keepAlpha) {
            // Laid on white.
            const float a = alpha / kProxyWorkingMax;
            for (float& v : c)
                v = v * a + kProxyWorkingMax * (1 - a);
            out[x] = 0xFF000000u | byteOf(c[0]) << 16 | byteOf(c[1]) << 8 | byteOf(c[2]);
            continue;
        }
        const quint32 a = byteOf(alpha);
        auto times = [a](quint32 v) { return (v * a + 127) / 255; };
        out[x] = a << 24 | times(byteOf(c[0])) << 16 | times(byteOf(c[1])) << 8 | times(byteOf(c[2]));
    }
}

void AdjustmentProxyRenderer::shrinkRows(int top, int rows)
{
    const int s = m_shrink;
    const int c = m_channels;
    const size_t rowLength = size_t(m_work.width) * size_t(c);
    const float scale = 1.0f / float(s * s);
    std::vector<float> sum(rowLength);
    for (int y = top; y < top + rows; ++y) {
        // The block's rows added first, then its columns.
        auto source = [&](int row) { return m_work.row(std::clamp(y * s - m_margin + row, 0, m_work.height - 1)); };
        std::copy(source(0), source(0) + rowLength, sum.begin());
        for (int row = 1; row < s; ++row)
            addRow(sum.data(), source(row), rowLength);
        float* out = m_small.row(y);
        for (int x = 0; x < m_small.width; ++x) {
            for (int i = 0; i < c; ++i) {
                float v = 0;
                for (int k = 0; k < s; ++k)
                    v += sum[size_t(std::clamp(x * s - m_margin + k, 0, m_work.width - 1) * c + i)];
                out[x * c + i] = v * scale;
            }
        }
    }
}

void AdjustmentProxyRenderer::enlargeRows(int top, int rows)
{
    // Each small pixel sits at the middle of the block it averaged.
    const int s = m_shrink;
    const int c = m_channels;
    const int width = m_work.width;
    auto place = [s, this](int at, int size, int* low, float* f) {
        const float u = std::clamp((at + m_margin + 0.5f) / float(s) - 0.5f, 0.0f, float(size - 1));
        *low = std::min(int(u), size - 1);
        *f = u - float(*low);
    };
    std::vector<int> columns(static_cast<size_t>(width));
    std::vector<float> weights(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        place(x, m_small.width, &columns[size_t(x)], &weights[size_t(x)]);
    std::vector<float> between(size_t(m_small.width) * size_t(c));
    std::vector<float> line(size_t(width) * size_t(c));
    for (int y = top; y < top + rows; ++y) {
        int low = 0;
        float f = 0;
        place(y, m_small.height, &low, &f);
        const float* a = m_small.row(low);
        const float* b = m_small.row(std::min(low + 1, m_small.height - 1));
        for (size_t i = 0; i < between.size(); ++i)
            between[i] = a[i] + f * (b[i] - a[i]);
        for (int x = 0; x < width; ++x) {
            const int left = columns[size_t(x)];
            const int right = std::min(left + 1, m_small.width - 1);
            const float g = weights[size_t(x)];
            for (int i = 0; i < c; ++i) {
                const float l = between[size_t(left * c + i)];
                line[size_t(x * c + i)] = l + g * (between[size_t(right * c + i)] - l);
            }
        }
        writePixels(line.data(), width, reinterpret_cast<quint32*>(m_out.scanLine(y)), m_alpha);
    }
}
