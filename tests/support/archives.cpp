// Archives made by the tests: see archives.h.
#include "tests/support/archives.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes the low byte first, the order ZIP fields have whatever the host's own order: 0x1234 goes
// out as 34 12. Bits above the low 16 are dropped.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The negative window size makes zlib leave out its own header and checksum, giving the bare
// stream that ZIP method 8 holds.
std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // Sized for the worst case, so that the single deflate call with Z_FINISH can take all the
  // input; total_out then cuts the buffer to what was written.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string ZipBytes(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (const ZipMember& m : members) {
    std::string packed = m.Deflate ? RawDeflate(m.Data) : m.Data;
    // A Method given changes the header alone: with Method 12 and Deflate false, the header says
    // 12 over plain stored bytes.
    uint16_t method = m.Method != 0xFFFF ? m.Method : m.Deflate ? 8 : 0;
    uint16_t flags = static_cast<uint16_t>((m.Utf8 ? 0x800 : 0) | (m.Encrypted ? 1 : 0));
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.Data.data()), static_cast<uInt>(m.Data.size())));
    // A claim of 0 counts as a claim; only a negative one falls back to the real size. The CRC and
    // the packed size stay true to the data either way.
    uint32_t size = static_cast<uint32_t>(m.ClaimedSize >= 0 ? m.ClaimedSize : m.Data.size());
    // The run of fields that local and central headers share, in the same order, so the two agree
    // for each member.
    auto common = [&](std::string& h) {
      Put16(h, 20);  // version needed
      Put16(h, flags);
      Put16(h, method);
      Put16(h, 0);       // time
      Put16(h, 0x5A21);  // date
      Put32(h, crc);
      Put32(h, static_cast<uint32_t>(packed.size()));
      Put32(h, size);
      Put16(h, static_cast<uint16_t>(m.Name.size()));
      Put16(h, 0);  // extra
    };
    // Taken before the local header is added, since the central entry must point at its start.
    // After a first member with a 5-byte name and 10 packed bytes, the second starts at 30 + 5 +
    // 10 = 45.
    uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(out, 0x04034b50);
    common(out);
    out += m.Name;
    out += packed;
    Put32(central, 0x02014b50);
    Put16(central, 20);  // made by
    common(central);
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // A name ending in a slash gets the DOS directory attribute. The empty name is tested first
    // because back() needs a character.
    Put32(central, m.Name.empty() || m.Name.back() != '/' ? 0 : 0x10);
    Put32(central, offset);
    central += m.Name;
  }
  uint32_t at = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The entries on this disk, then in the whole archive: the same number, as there is one disk.
  Put16(out, static_cast<uint16_t>(members.size()));
  Put16(out, static_cast<uint16_t>(members.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, at);
  Put16(out, 0);
  return out;
}

// The first fault is kept and stops further members, but the archive is still closed and freed.
std::string ArchiveFiles(const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& path, const std::string& format) {
  archive* a = archive_write_new();
  if (format == "zip") archive_write_set_format_zip(a);
  if (format == "7zip") archive_write_set_format_7zip(a);
  // Restricted pax writes plain ustar headers and adds extended ones only for what ustar cannot
  // hold.
  if (format == "ustar") archive_write_set_format_pax_restricted(a);
  if (path.size() > 3 && path.substr(path.size() - 3) == ".gz") archive_write_add_filter_gzip(a);
  std::string fault;
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) fault = archive_error_string(a);
  for (const auto& [name, bytes] : files) {
    if (!fault.empty()) break;
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    bool folder = !name.empty() && name.back() == '/';
    archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, folder ? 0755 : 0644);
    // A folder has no data, so any bytes paired with its name are ignored.
    archive_entry_set_size(e, folder ? 0 : static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(e, 946684800, 0);
    if (archive_write_header(a, e) != ARCHIVE_OK) fault = archive_error_string(a);
    if (fault.empty() && !folder &&
        archive_write_data(a, bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
      fault = archive_error_string(a);
    archive_entry_free(e);
  }
  // Closing writes what is still pending, so it can fail after every member went well; an earlier
  // fault is not overwritten.
  if (archive_write_close(a) != ARCHIVE_OK && fault.empty()) fault = archive_error_string(a);
  archive_write_free(a);
  return fault;
}

namespace {

// A name quoted for the shell.
std::string Quoted(const std::string& text) {
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

bool CanWriteLha() {
  return std::system("command -v lha >/dev/null 2>&1") == 0;
}

std::string ArchiveDirectory(const std::string& dir, const std::string& path,
                             const std::string& format) {
  std::vector<std::pair<std::string, std::string>> files;
  namespace fs = std::filesystem;
  if (format == "lha") {
    // libarchive writes no LHA: Debian's lha (jlha-utils) does, the names in the order given.
    std::string command = "cd " + Quoted(dir) + " && lha a " + Quoted(path);
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      // Folders are not named to lha, so an empty one is left out here, unlike in the other
      // formats.
      if (!it->is_directory()) command += " " + Quoted(fs::relative(it->path(), dir).string());
    }
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0 ? "" : "lha failed";
  }
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = fs::relative(it->path(), dir).string();
    if (it->is_directory()) {
      // The slash is how ArchiveFiles knows a folder; without it the entry would become an empty
      // file.
      files.emplace_back(name + "/", "");
      continue;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files.emplace_back(name, bytes.str());
  }
  return ArchiveFiles(files, path, format);
}
