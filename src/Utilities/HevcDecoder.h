#pragma once

// An HEVC decoder for libheif that decodes a large picture (a whole photo
// rather than one tile of a grid) on several threads, row against row
// (libde265 follows the stream's wavefront or tiles): libheif's own decoder
// gives each picture one thread. The same libde265 as libheif's own, with the
// same pixels and colour description out.
//
// libheif's own decoder stays the default: this one decodes only where a
// decode names it (`kId` in heif_decoding_options::decoder_id), so libvips'
// loader (viewer, edits) is unchanged and only the thumbnail path, which
// bounds its parallel decodes itself, runs the extra threads.
namespace HevcDecoder {

inline constexpr const char* kId = "lumvex-libde265";

// Registered once, below libheif's own; later calls do nothing. False when
// libheif refused it (decodes naming it then get libheif's own).
bool registerWithLibheif();

// Worker threads a picture of `compressedBytes` gets on a machine with
// `hardwareThreads`.
int threadsFor(long long compressedBytes, int hardwareThreads);

// For tests: every picture gets `threads` (0: as threadsFor says).
void setThreadsForTesting(int threads);

// For tests: pictures this decoder has decoded so far.
long long picturesDecoded();

} // namespace HevcDecoder
