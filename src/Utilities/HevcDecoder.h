#pragma once

// The HEVC decoder libheif uses for HEIC pictures, everywhere in the process
// (libvips' HEIF loader included). The same libde265 as libheif's own, with
// the same pixels and colour description out, but a large picture (a whole
// photo rather than one tile of a grid) is decoded by several threads, row
// against row (libde265 follows the stream's wavefront or tiles): libheif's
// own decoder gives each picture one thread.
namespace HevcDecoder {

// Registered once, ahead of libheif's own; later calls do nothing. False when
// libheif refused it (its own decoder then stays in use).
bool registerWithLibheif();

// Worker threads a picture of `compressedBytes` gets on a machine with
// `hardwareThreads`.
int threadsFor(long long compressedBytes, int hardwareThreads);

// For tests: every picture gets `threads` (0: as threadsFor says).
void setThreadsForTesting(int threads);

} // namespace HevcDecoder
