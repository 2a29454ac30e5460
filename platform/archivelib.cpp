// The archive library, loaded when a run first reads an archive instead of at every start.
// With what it draws in (the compression libraries, XML, Unicode tables) it is a dozen
// shared objects, and loading them took every run about 1.3 ms before its first screen,
// most of the start of a small file, while most runs never open an archive.
//
// Each routine of the library that platform/archive.cpp calls is defined here under its
// own name (the header's declaration holds it to the library's signature) and calls the
// library's own, found on its first call. The program itself does not link the library.
#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/pc.h"

// The name the library's version 3 is installed under.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);
#ifndef ZEL_ARCHIVE_LIBRARY
#define ZEL_ARCHIVE_LIBRARY "libarchive.so.13"
#endif

namespace {

// A library that is not there (or too old to hold a routine) is a fault of the
// installation, which the package's Depends keeps from happening: the run ends with a
// run-time failure that says which library, as the system's loader would have said at
// the start.
[[noreturn]] void Missing(const char* what) {
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\n", 2,
                static_cast<unsigned>(SiteReadArchive >> 16),
                static_cast<unsigned>(SiteReadArchive & 0xFFFF));
  EndProgram(2, report, std::string("zelview: ") + (what ? what : ZEL_ARCHIVE_LIBRARY) + "\n");
}

void* Symbol(const char* name) {
  static void* library = dlopen(ZEL_ARCHIVE_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
  if (!library) Missing(dlerror());
  void* found = dlsym(library, name);
  if (!found) Missing(dlerror());
  return found;
}

// The library's routine that Own stands for, found once.
template <auto Own>
auto Real(const char* name) {
  static const auto real = reinterpret_cast<decltype(Own)>(Symbol(name));
  return real;
}

}  // namespace

extern "C" {

archive* archive_read_new() {
  return Real<&archive_read_new>("archive_read_new")();
}
int archive_read_free(archive* a) {
  return Real<&archive_read_free>("archive_read_free")(a);
}
int archive_read_support_format_all(archive* a) {
  return Real<&archive_read_support_format_all>("archive_read_support_format_all")(a);
}
int archive_read_support_filter_all(archive* a) {
  return Real<&archive_read_support_filter_all>("archive_read_support_filter_all")(a);
}
int archive_read_set_options(archive* a, const char* options) {
  return Real<&archive_read_set_options>("archive_read_set_options")(a, options);
}
int archive_read_open_fd(archive* a, int fd, size_t block_bytes) {
  return Real<&archive_read_open_fd>("archive_read_open_fd")(a, fd, block_bytes);
}
int archive_read_next_header(archive* a, archive_entry** entry) {
  return Real<&archive_read_next_header>("archive_read_next_header")(a, entry);
}
int archive_read_data_block(archive* a, const void** bytes, size_t* count, la_int64_t* offset) {
  return Real<&archive_read_data_block>("archive_read_data_block")(a, bytes, count, offset);
}
const char* archive_error_string(archive* a) {
  return Real<&archive_error_string>("archive_error_string")(a);
}
const char* archive_entry_pathname(archive_entry* entry) {
  return Real<&archive_entry_pathname>("archive_entry_pathname")(entry);
}
int archive_entry_size_is_set(archive_entry* entry) {
  return Real<&archive_entry_size_is_set>("archive_entry_size_is_set")(entry);
}
la_int64_t archive_entry_size(archive_entry* entry) {
  return Real<&archive_entry_size>("archive_entry_size")(entry);
}
int archive_entry_is_encrypted(archive_entry* entry) {
  return Real<&archive_entry_is_encrypted>("archive_entry_is_encrypted")(entry);
}
__LA_MODE_T archive_entry_filetype(archive_entry* entry) {
  return Real<&archive_entry_filetype>("archive_entry_filetype")(entry);
}

}  // extern "C"
