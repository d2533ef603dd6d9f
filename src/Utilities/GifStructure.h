#pragma once

#include <QSize>

#include <optional>

class ReadOnlyFile;

// The block structure of a GIF, walked without decoding any pixels.
namespace GifStructure {

// The canvas (logical screen) size when every frame lies inside it; nothing
// for a frame that reaches outside its canvas, an empty canvas or a file
// that is not a GIF. Decoders allocate by the larger of the two, so a few
// header bytes could otherwise ask for gigabytes.
std::optional<QSize> canvasIfFramesFit(const ReadOnlyFile& file);

} // namespace GifStructure
