// PNG encoding of a text-mode picture.
#include "platform/png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Appends v most significant byte first, the order PNG requires, whatever the host's: 720 (2D0h)
// goes out as 00 00 02 D0.
void Put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The length counts data alone, while the CRC covers the four type bytes and data but not the
// length; hence body joins those two first.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::string EncodePng(const Picture& picture) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, PictureWidth);
  Put32(header, PictureHeight);
  header += '\x04';  // bits per dot
  header += '\x03';  // indexed colour
  // Compression, filter and interlace methods, all 0; built by count because a literal would end
  // at its first zero byte.
  header += std::string(3, '\0');
  Chunk(out, "IHDR", header);
  std::string palette;
  for (const auto& rgb : VgaPalette) palette.append(reinterpret_cast<const char*>(rgb), 3);
  Chunk(out, "PLTE", palette);

  // Each row: filter type 0, then two dots a byte, the left one in the high half.
  std::string raw;
  raw.reserve(PictureHeight * (1 + PictureWidth / 2));
  for (int y = 0; y < PictureHeight; ++y) {
    raw += '\0';
    for (int x = 0; x < PictureWidth; x += 2) {
      // PictureWidth is even (720), so x + 1 stays inside the row; dots 7 and 1 pack to 71h.
      raw += static_cast<char>((picture.Dots[y][x] & 0x0F) << 4 | (picture.Dots[y][x + 1] & 0x0F));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  // packed_size goes in as the buffer's capacity and comes back as the compressed length, which
  // the resize then cuts to.
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", "");
  return out;
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  std::string bytes = EncodePng(picture);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only at the close, so its failure counts as a failed write
  // too.
  if (std::fclose(file) != 0) written = false;
  if (!written) error = "the file could not be written in full";
  return written;
}
