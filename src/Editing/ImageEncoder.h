#pragma once

#include "Editing/EditMetadata.h"
#include "Utilities/Cancellation.h"

#include <QString>

#include <functional>
#include <optional>
#include <vips/vips8>

// Writes an edited picture in its source's format with its source's metadata.
namespace ImageEncoder {

enum class Type { jpeg, png, heic, webp, tiff, bmp, avif, gif };

// The output type for a lower-cased source extension; JPEG for anything
// unknown.
Type typeForExtension(const QString& extension);

// Whether this system can write the type. AVIF also needs a working AV1
// encoder, tried once on a tiny picture.
bool canWrite(Type type);

// Bits per channel a file of `type` gets from a picture of 8 or, with
// `sixteenBitPicture`, 16 bits: PNG and TIFF keep 16; HEIC and AVIF take the
// most their encoder offers (heifEncoderBits); the others hold 8.
int bitsPerChannel(Type type, bool sixteenBitPicture);

// The most bits per channel, of 12, 10 and 8, the encoder of HEIC or AVIF
// takes from a 16-bit picture: an encoder built without high bit depth
// refuses 12 (and 10), and would fail the picture. Tried once per type on a
// tiny picture; 8 for the other types.
int heifEncoderBits(Type type);
// Whether the encoder of `type` writes a tiny 16-bit picture at `bits`.
using DepthTrial = std::function<bool(Type type, int bits)>;
// Puts `trial` in place of the real one and forgets what was tried (tests
// stand in an encoder that refuses some depths); empty restores the real one.
void setDepthTrial(DepthTrial trial);

// The program the real trials and the AV1 check run in, one process each,
// so an encoder that aborts cannot end this one: Lumvex's own executable,
// which answers through answerProbe. Forgets what was tried. Empty (as in
// tools and tests that set none): the trials run in this process.
void setProbeProgram(const QString& program);
// For the probe program's main, first thing: with `--heif-probe heic|avif
// BITS` (0 for the 8-bit AV1 check) it writes the probe and gives the exit
// status, 0 when the encoder took it, 1 when it refused; nothing for any
// other command line. Wrong words give a usage line on standard error and
// status 2. `save` stands in for the encoder (the probe's tests).
std::optional<int> answerProbe(int argc, char** argv, const DepthTrial& save = {});

// A picture carrying this field (any int) is written as pages: its
// "page-height", frame delays and loop count go to a GIF, WebP or TIFF
// saver. Without it a stale page height from a decode never splits a picture.
inline constexpr const char* kPagesField = "lumvex-pages";

// The whole percent a lossy quality (0…1) is written at, and the one shown
// for it: the integer part of quality × 100, where a product within rounding
// of a whole number counts as that number (0.29 × 100 lies just below 29 in
// binary), kept to 1…100; 100 for a quality that is no number.
int qualityPercent(double quality);

// Encodes `picture` into the new, empty file open at `fd` (a temporary the
// caller made, at `path`), then writes the metadata block for its size into
// it. Nothing is closed or removed here. Returns the user-facing error:
// "当前系统不支持输出此格式", or "写入文件失败：" and the reason.
// `quality` (0…1) sets the lossy types' quality; edits keep 92 %. GIF
// carries no metadata.
std::optional<QString> encode(const vips::VImage& picture, const EditMetadata& metadata, Type type, int fd,
                              const QString& path, const CancellationToken& token = CancellationToken::never(),
                              std::optional<double> quality = std::nullopt);

} // namespace ImageEncoder
