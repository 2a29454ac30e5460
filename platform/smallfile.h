// Reading a small file whole, such as a pack's own screens at start: never waiting on
// what is not a regular file, and never holding more than the caller allows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class SmallFile {
  Read,    // bytes holds the whole file
  Absent,  // nothing of that name can be found; fault says why, for a caller who asked for it
  Fault,   // something of that name is there but cannot be read whole; fault says why
};

// Reads the file path names, of at most max_kib KiB, into bytes. fault is one of
// "cannot be read: " and the system's reason, "cannot be read: not a regular file" (a
// directory, a FIFO, a device: opened without blocking and never read), or "larger
// than N KiB".
SmallFile ReadSmallFile(std::string_view path, size_t max_kib, std::string& bytes,
                        std::string& fault);
