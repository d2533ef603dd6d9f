#pragma once

// libvips set up once per process: the allocator configured for decodes
// (ProcessMemory), initialised, operation cache off (it can return a stale
// header after a file was replaced in place), one worker thread per
// operation because our callers already run many at once, and the threaded
// HEVC decoder registered with libheif for the decodes that name it
// (HevcDecoder).
namespace VipsRuntime {

// Safe to call from any thread, any number of times. Returns false when
// libvips could not start.
bool ensureInitialized();

} // namespace VipsRuntime
