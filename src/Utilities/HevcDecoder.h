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

// The same decoder without the in-loop filters (deblocking and SAO): a few
// per cent less work, and on several threads no wait for the filter passes,
// at the price of faint block edges that a shrink to a small picture
// averages away. Only for pictures shown much smaller than they are; every
// picture is coded on its own, so no error carries over.
inline constexpr const char* kDraftId = "lumvex-libde265-draft";

// Both registered once, below libheif's own; later calls do nothing. False
// when libheif refused them (decodes naming them then get libheif's own).
bool registerWithLibheif();

// Worker threads a picture of `compressedBytes` gets on a machine with
// `hardwareThreads`.
int threadsFor(long long compressedBytes, int hardwareThreads);

// For tests: every picture gets `threads` (0: as threadsFor says).
void setThreadsForTesting(int threads);

// For tests: pictures these decoders have decoded so far (both), and those
// of them decoded without the in-loop filters.
long long picturesDecoded();
long long draftPicturesDecoded();

} // namespace HevcDecoder
