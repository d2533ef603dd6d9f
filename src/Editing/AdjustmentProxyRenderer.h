#pragma once

#include "Editing/ImageAdjustments.h"

#include <QImage>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Adjust mode's quick road through the colour and detail part of an
// adjustment set, for the preview's proxy. The arithmetic is the saved
// file's (AdjustmentPlan: samples scaled to 0…65535, rounded where it
// rounds), but the colour steps are one pass per pixel over tables made once
// per set, sharpening uses the same separable gaussian mask, and a wide blur
// runs on a copy shrunk by a power of two, enlarged back, with its sigma
// narrowed by what the shrink and the enlargement add.
//
// The work comes in stages. A stage's rows may be split into bands and run
// on any threads, but a stage starts only once every band of the one before
// has finished.
class AdjustmentProxyRenderer {
public:
    // The buffers one render leaves for the next. Fresh memory costs a page
    // fault per 4 KB when first written, more than the work on it, so a
    // slider drag keeps using the same few megabytes. One render at a time.
    struct Output {
        std::vector<uchar> bytes;
        std::atomic<bool> inUse{false}; // a result image still shows it
    };
    struct Workspace {
        std::vector<float> work, pass, small, smallPass;
        std::array<std::shared_ptr<Output>, 3> outputs;
    };

    // Readies a workspace for pictures of `size` a step (about a megabyte)
    // at a time: the result buffers, then the planes the detail steps work
    // in. False once it is ready.
    static constexpr size_t kWarmUpStep = 1 << 20;
    static bool warmUp(Workspace& workspace, QSize size, bool alpha);

    // `source` in any format (RGB32 is read as it is); its alpha is kept, or
    // laid on white when `opaque`. Turns, angle and flips are ignored.
    AdjustmentProxyRenderer(const QImage& source, const ImageAdjustments& adjustments, bool opaque,
                            Workspace* workspace = nullptr);
    // Its stages point into it.
    AdjustmentProxyRenderer(const AdjustmentProxyRenderer&) = delete;
    AdjustmentProxyRenderer& operator=(const AdjustmentProxyRenderer&) = delete;

    int stageCount() const { return int(m_stages.size()); }
    // The rows stage `stage` works through.
    int rowsOf(int stage) const { return m_stages[size_t(stage)].rows; }
    void run(int stage, int top, int rows) const { m_stages[size_t(stage)].run(top, rows); }
    // RGB32, or premultiplied ARGB32 when alpha is kept; whole once every
    // stage has run. Null when the source was.
    const QImage& result() const { return m_out; }

    // Every stage in one piece on the calling thread.
    static QImage render(const QImage& source, const ImageAdjustments& adjustments, bool opaque);

private:
    struct Stage {
        int rows = 0;
        std::function<void(int top, int rows)> run;
    };
    // Working samples, interleaved, `channels` floats a pixel.
    struct Plane {
        int width = 0;
        int height = 0;
        float* samples = nullptr; // in a workspace's vector
        int channels = 3;
        float* row(int y) { return samples + size_t(y) * size_t(width) * size_t(channels); }
        const float* row(int y) const { return samples + size_t(y) * size_t(width) * size_t(channels); }
    };
    Plane plane(std::vector<float>& storage, int width, int height) const;
    QImage outputImage(int width, int height, QImage::Format format);

    void colourRows(int top, int rows, bool direct);
    void sharpenRows(int top, int rows, bool last);
    void writeRows(const Plane& from, int top, int rows, bool premultiplied);
    void writePixels(const float* samples, int count, quint32* out, bool premultiplied) const;
    void shrinkRows(int top, int rows);
    void enlargeRows(int top, int rows);

    QImage m_source; // RGB32 or RGBA8888
    std::array<int, 4> m_byte {}; // where red, green, blue and alpha lie in a source pixel
    Workspace m_ownWorkspace;
    Workspace* m_workspace = nullptr;
    QImage m_out;
    int m_channels = 3;
    bool m_alpha = false;
    bool m_flatten = false;
    bool m_detail = false;
    // Colour: output channel i = Σ_j m_mix[i][j] · 8-bit sample j + m_mix[i][3],
    // in working units.
    float m_mix[3][4] {};
    std::vector<float> m_gamma;  // 65536 entries; empty without gamma
    std::vector<uchar> m_final;  // 65536 entries: a rounded sample to its 8-bit value
    double m_sharpen = 0;
    std::vector<float> m_sharpenMask;
    std::vector<float> m_blurMask;
    int m_shrink = 1;
    int m_margin = 0; // full-size pixels the shrunk copy reaches past each edge
    Plane m_work;  // the colour result, premultiplied with alpha
    Plane m_pass;  // a horizontal pass
    Plane m_small; // the blur's shrunk copy
    Plane m_smallPass;
    std::vector<Stage> m_stages;
};
