#pragma once

// How the allocator gives memory back to the system. Decodes allocate and
// free large buffers on many threads; glibc's defaults let each thread's heap
// keep what it freed (the threshold for mapping a block on its own rises to
// 32 MiB after the first large free, and up to 8 heaps a core), so a long
// session's resident memory grew far past what it held.
namespace ProcessMemory {

// Blocks of 1 MiB or more are mapped on their own and unmapped when freed;
// at most four heaps. Once, before other threads exist; later calls do
// nothing.
void configure();

// Hands free pages inside the heaps back to the system (after a burst of
// decodes).
void releaseFreePages();

// While a window is resized its surface is made again at every step, a
// block the size of the window. Mapped on its own, each arrives as fresh
// pages, every one faulted in and cleared: at ratio 2 that costs more than
// painting it. Between hold and release, blocks up to 64 MiB stay in the
// heaps when freed and the next ones reuse them; release restores the
// policy of configure() and hands the free pages back. Holds nest.
void holdLargeBlocks();
void releaseLargeBlocks();
bool holdsLargeBlocks();

} // namespace ProcessMemory
