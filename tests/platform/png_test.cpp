// PNG files of pictures: a well-formed file whose dots read back, and the same bytes for
// the same picture.
#include "platform/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>

namespace {

// Encodes a patterned picture, then takes the file apart: a walk over the chunks checks each CRC
// and gathers header, palette and compressed data, which zlib inflates for comparison with the
// picture's dots. Be32 reads the big-endian numbers on the way.
uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

TEST(Png, ChunksCrcsAndDotsReadBack) {
  auto picture = std::make_unique<Picture>();
  // Runs of nine dots put two colours into some bytes, as at x 8 and 9, so swapped halves would
  // show.
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x)
      picture->Dots[y][x] = static_cast<uint8_t>((x / 9 + y) % 16);
  }
  std::string png = EncodePng(*picture);
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::string types, idat, header, palette;
  for (size_t at = 8; at < png.size();) {
    uint32_t length = Be32(png, at);
    std::string type = png.substr(at + 4, 4);
    std::string data = png.substr(at + 8, length);
    // The CRC covers the type and the data but not the length field, hence the four extra bytes.
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
    EXPECT_EQ(Be32(png, at + 8 + length), crc) << type;
    types += type + " ";
    if (type == "IHDR") header = data;
    if (type == "PLTE") palette = data;
    if (type == "IDAT") idat += data;
    // Length, type and CRC take four bytes each besides the data.
    at += 12 + length;
  }
  EXPECT_EQ(types, "IHDR PLTE IDAT IEND ");
  EXPECT_EQ(Be32(header, 0), 720u);
  EXPECT_EQ(Be32(header, 4), 400u);
  EXPECT_EQ(header.substr(8), std::string("\x04\x03\0\0\0", 5));
  ASSERT_EQ(palette.size(), 48u);
  EXPECT_EQ(palette.substr(14 * 3, 3), "\xFF\xFF\x55");  // yellow

  // A line is one filter byte and 360 bytes of paired dots, 361 in all.
  std::string raw(PictureHeight * (1 + PictureWidth / 2), '\0');
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())),
      Z_OK);
  ASSERT_EQ(size, raw.size());
  for (int y = 0; y < PictureHeight; ++y) {
    const char* row = raw.data() + y * (1 + PictureWidth / 2);
    ASSERT_EQ(row[0], 0);
    for (int x = 0; x < PictureWidth; ++x) {
      uint8_t byte = static_cast<uint8_t>(row[1 + x / 2]);
      // The even dot sits in the high half of its byte.
      ASSERT_EQ(x % 2 ? byte & 0x0F : byte >> 4, picture->Dots[y][x]) << x << "," << y;
    }
  }

  EXPECT_EQ(EncodePng(*picture), png);
  // The very last dot goes from 14 to 15, so even the final half byte must reach the file.
  picture->Dots[399][719] ^= 1;
  EXPECT_NE(EncodePng(*picture), png);
}

}  // namespace
