#pragma once

#include <cstdint>

// Ceilings for everything the application reads from files it did not write
// itself (images, videos, settings, presets, state files). One place, so a
// hostile or broken file meets the same limits on every path.
namespace InputLimits {

// Full-size decodes (viewer, editing, export). Large enough for real
// panoramas; a header that declares more is refused before any pixel is read.
inline constexpr std::int64_t kMaxDecodePixels = 250'000'000;

// Thumbnails of formats that shrink on load (JPEG, WebP, HEIF with an embedded
// preview) never hold the full image in memory, so they may go higher.
inline constexpr std::int64_t kMaxShrinkOnLoadPixels = 1'000'000'000;

// Longest side accepted from any header, whatever the format.
inline constexpr std::int64_t kMaxSide = 131'072;

// Stored files the application reads back (settings, presets, state files).
inline constexpr int kMaxStoredDepth = 64;
inline constexpr std::int64_t kMaxStoredFileBytes = 16 * 1024 * 1024;

} // namespace InputLimits
