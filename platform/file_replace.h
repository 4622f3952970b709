#pragma once
// Writing whole buffers, and rewriting a file the user keeps (settings, filter profiles) so that
// a crash or a full disk never leaves it half written. Any thread; waits for the disk.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace lf::platform {

// Writes the bytes to a new file beside `path` and renames it over `path`: afterwards there is
// either the old file or the new one, whole. The new file is created with `mode` (the umask
// applies); a link keeps pointing at it; a device or a pipe is written in place. When the folder
// refuses new files but `path` itself may be written, it is rewritten in place instead. False when
// nothing could be written; the old file is then untouched, except after a failed rewrite in place.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, mode_t mode);

// Writes all the bytes to the descriptor, resuming after interruptions; false on any failure
// (a full disk, a pipe nobody reads any more). Waits as long as the descriptor does.
bool WriteAllBytes(int descriptor, std::string_view bytes);

}  // namespace lf::platform
