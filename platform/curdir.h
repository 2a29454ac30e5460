// The current directory: the one that names not starting with '/' are taken against.
// Whatever needs to name it or change it asks here and never the system, so that it can
// become the emulated DOS's own rather than the process's.
#pragma once

#include <string>
#include <string_view>

// The current directory is a disk directory or a folder inside an archive (the archive
// drive, platform/archive.h, keeps that part); the process's own stays the disk one.

// The current disk directory's absolute name (inside an archive, the directory that
// holds it: what a shell can go to); empty, with the system's error number in
// error, when it cannot be named (it was removed since it was entered).
std::string CurrentDirectory(int& error);

// Makes the disk directory path the current directory, leaving any archive; 0, or the
// system's error number.
int SetCurrentDirectory(std::string_view path);

// name taken against the current directory, for a message: unchanged when it is already
// absolute or when the current directory cannot be named.
std::string AbsoluteName(std::string_view name);
