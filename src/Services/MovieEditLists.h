#pragma once

// The edit lists of a finished QuickTime or MP4 file, patched in place.
namespace MovieEditLists {

// Ends every track's edit list, and the track and movie durations, at
// `seconds` from the start of the presentation when they run longer. A
// stream copy has to keep frames after its range that the frames inside it
// refer to; this keeps them out of sight. Files without edit lists are left
// alone. 0 or the errno of a failed read or write.
int limitDuration(int fd, double seconds);

} // namespace MovieEditLists
