// Scan-out of the text picture, one scan line at a time, as the adapter does it: each
// scan line reads where ScanLineSource says (the rule the cell picture follows at each
// row's middle line). Each cell is 9 dots wide: the ninth repeats the eighth for the
// line-drawing characters C0h-DFh, so their lines join, and is background for every
// other one.
#include "platform/raster.h"

#include <cstring>

namespace {

constexpr int CellsInMemory = VideoBytes / 2;

int CursorCell(const Frame& state) {
  return (state.CursorRow - 1) * ScreenCols + (state.CursorCol - 1);
}

}  // namespace

bool CursorPhaseOn(int64_t frame) {
  return frame / BlinkStepFrames % 2 == 0;
}

bool BlinkPhaseOn(int64_t frame) {
  return frame / (2 * BlinkStepFrames) % 2 == 0;
}

bool CursorLines(uint8_t start, uint8_t end, int& first, int& last) {
  if (start & 0x20) return false;
  first = start & 0x1F;
  last = end & 0x1F;
  if (first > last || first >= CellHeight) return false;
  if (last >= CellHeight) last = CellHeight - 1;
  return true;
}

void ComposePicture(const uint8_t* video, const Frame& state, int64_t frame, const Font& font,
                    Picture& out) {
  int cursor_first = 0, cursor_last = -1;
  bool cursor = state.CursorVisible && CursorPhaseOn(frame) &&
                CursorLines(state.CursorStart, state.CursorEnd, cursor_first, cursor_last);
  int cursor_cell = CursorCell(state);
  bool blink_on = BlinkPhaseOn(frame);
  for (int s = 0; s < PictureHeight; ++s) {
    int cell, line;
    ScanLineSource(state, s, cell, line);
    uint8_t* dots = out.Dots[s];
    for (int x = 0; x < ScreenCols; ++x) {
      int address = (cell + x) % CellsInMemory;
      uint8_t ch = video[address * 2];
      uint8_t attr = video[address * 2 + 1];
      uint8_t fore = attr & 0x0F;
      uint8_t back = attr >> 4 & 0x07;
      unsigned bits = font.Glyphs[ch][line] << 1;
      if (ch >= 0xC0 && ch <= 0xDF) bits |= bits >> 1 & 1;
      if ((attr & 0x80) && !blink_on) bits = 0;
      if (cursor && address == cursor_cell && line >= cursor_first && line <= cursor_last) {
        bits = 0x1FF;
      }
      for (int d = 0; d < CellWidth; ++d) {
        dots[x * CellWidth + d] = (bits >> (CellWidth - 1 - d) & 1) ? fore : back;
      }
    }
  }
}

bool PictureBlinks(const uint8_t* video, const Frame& state) {
  int first, last;
  if (state.CursorVisible && CursorLines(state.CursorStart, state.CursorEnd, first, last))
    return true;
  int previous = -1;
  for (int s = 0; s < PictureHeight; ++s) {
    int cell, line;
    ScanLineSource(state, s, cell, line);
    if (cell == previous) continue;
    previous = cell;
    for (int x = 0; x < ScreenCols; ++x) {
      if (video[(cell + x) % CellsInMemory * 2 + 1] & 0x80) return true;
    }
  }
  return false;
}

void TakeShown(ShownPicture& shown, const uint8_t* video, const Frame& frame) {
  std::memcpy(shown.Video, video, VideoBytes);
  shown.State = frame;
  shown.Blinks = PictureBlinks(shown.Video, shown.State);
}

void DrawShown(ShownPicture& shown, int64_t frame, const Font& font) {
  ComposePicture(shown.Video, shown.State, frame, font, shown.Dots);
  shown.DrawnFrame = frame;
}

int64_t NextPhaseFrame(const ShownPicture& shown) {
  return (shown.DrawnFrame / BlinkStepFrames + 1) * BlinkStepFrames;
}
