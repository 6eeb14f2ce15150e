/*
 * Decodes the first image of a GIF file into palette indices and a colour table without an image
 * library. A Reader walks the byte span with a failure flag that stays cleared once set, so a run
 * of reads may go past the end and be checked once afterwards. DecodeGif reads the header and the
 * global colour table and skips extensions. At the first image descriptor it joins the data
 * sub-blocks for Unpack, the LZW decoder, which fills a buffer already sized width × height. Each
 * index is then checked against the table, and interlaced rows are put back in display order.
 */
#include "scene/gif.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace pukonbo {
namespace {

class Reader {
 public:
  explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  // at_ never passes the size, so the subtraction cannot underflow, and a huge n cannot wrap round
  // as a sum at_ + n could.
  bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  // Past the end it yields 0 and clears ok_ for good.
  std::uint8_t Byte() { return Has(1) ? bytes_[at_++] : (ok_ = false, 0); }
  int Word() {
    // Read in its own statement because the two reads in one expression would have no set order;
    // the first byte is the low one.
    const int lo = Byte();
    return lo | Byte() << 8;
  }
  void Skip(std::size_t n) { Has(n) ? void(at_ += n) : void(ok_ = false); }
  bool ok() const { return ok_; }

  std::vector<Rgb> Colours(int packed) {
    // The low three bits n give 2^(n+1) entries: n = 0 gives 2 and n = 7 gives 256. The braced
    // list below reads r, g, b left to right.
    std::vector<Rgb> table(std::size_t{2} << (packed & 7));
    for (Rgb& c : table) c = {Byte(), Byte(), Byte()};
    return table;
  }
  // The data sub-blocks up to the terminator, joined.
  std::vector<std::uint8_t> Blocks() {
    std::vector<std::uint8_t> data;
    while (ok_) {
      const int n = Byte();
      // A clean terminator leaves ok_ as it was, and a length longer than what remains fails the
      // reader; if the length byte itself failed, n is 0 and ok_ stays false.
      if (n == 0 || !Has(n)) {
        ok_ = ok_ && n == 0;
        break;
      }
      data.insert(data.end(), bytes_.begin() + at_, bytes_.begin() + at_ + n);
      at_ += n;
    }
    return data;
  }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Variable-width LZW as GIF uses it: codes from min_size + 1 up to 12 bits,
// least significant bit first, with clear and end codes.
bool Unpack(const std::vector<std::uint8_t>& data, int min_size, std::vector<std::uint8_t>& out) {
  // For min_size 8, clear is 256, end is 257 and the first new entry is 258.
  if (min_size < 2 || min_size > 8) return false;
  const int clear = 1 << min_size, end = clear + 1;
  // Entry i is the string of prefix[i] followed by suffix[i]. Codes below clear are single bytes;
  // stack holds one string reversed.
  std::array<std::uint16_t, 4096> prefix{};
  std::array<std::uint8_t, 4096> suffix{}, stack{};
  for (int i = 0; i < clear; ++i) suffix[i] = static_cast<std::uint8_t>(i);
  // previous < 0 means no code has been read since the last clear.
  int width = min_size + 1, next = end + 1, previous = -1;
  std::uint8_t first = 0;
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t at = 0, filled = 0;
  // Codes after the last pixel are never read.
  while (filled < out.size()) {
    while (held < width) {
      if (at == data.size()) return false;
      // New bytes go above the held bits, so codes come least significant bit first.
      bits |= std::uint32_t{data[at++]} << held;
      held += 8;
    }
    // Width 3 over held bits 101110 gives code 110 (6), and 101 stays for the next code.
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    held -= width;
    if (code == clear) {
      width = min_size + 1, next = end + 1, previous = -1;
      continue;
    }
    if (code == end) break;
    // The first code after a clear must be a literal, since there is no previous string to extend.
    if (previous < 0) {
      if (code >= clear) return false;
      out[filled++] = first = static_cast<std::uint8_t>(code);
      previous = code;
      continue;
    }
    // The string of the code, back to front; a code not yet in the table is
    // the previous string and its own first byte.
    int c = code, depth = 0;
    // A code past next was never defined; code == next is the string not yet in the table, allowed
    // only while the table has room.
    if (code > next || (code == next && next >= 4096)) return false;
    if (code == next) stack[depth++] = first, c = previous;
    while (c >= clear) {
      if (depth == 4095) return false;
      stack[depth++] = suffix[c];
      c = prefix[c];
    }
    stack[depth++] = first = static_cast<std::uint8_t>(c);
    while (depth > 0 && filled < out.size()) out[filled++] = stack[--depth];
    // With 4096 entries the table is frozen until a clear.
    if (next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(previous);
      suffix[next] = first;
      ++next;
      // With min_size 2, codes are 3 bits wide until next reaches 8, then 4 bits.
      if (next == 1 << width && width < 12) ++width;
    }
    previous = code;
  }
  // An end code before every pixel is filled is a failure.
  return filled == out.size();
}

}  // namespace

std::optional<GifImage> DecodeGif(std::span<const unsigned char> file) {
  Reader in(file);
  // Six signature bytes and seven of the screen descriptor, so the signature is compared in place.
  if (!in.Has(13)) return std::nullopt;
  const unsigned char* sig = file.data();
  if (std::string_view(reinterpret_cast<const char*>(sig), 6) != "GIF89a" &&
      std::string_view(reinterpret_cast<const char*>(sig), 6) != "GIF87a")
    return std::nullopt;
  in.Skip(6);
  GifImage image;
  in.Word(), in.Word();  // the logical screen; the image says its own size
  // The top bit says a global colour table follows; the two skipped bytes are the background index
  // and the aspect.
  const int packed = in.Byte();
  in.Skip(2);
  if (packed & 0x80) image.colours = in.Colours(packed);
  // Any block other than an extension or an image, the trailer included, gives nullopt, as does
  // running out of bytes.
  while (in.ok()) {
    const int kind = in.Byte();
    if (kind == 0x21) {  // an extension: a label, then blocks
      in.Byte();
      in.Blocks();
    } else if (kind == 0x2C) {
      // The image's left and top are not kept.
      in.Word(), in.Word();
      image.width = in.Word();
      image.height = in.Word();
      const int flags = in.Byte();
      // A local table replaces the global one.
      if (flags & 0x80) image.colours = in.Colours(flags);
      const int min_size = in.Byte();
      const std::vector<std::uint8_t> data = in.Blocks();
      if (!in.ok() || image.width <= 0 || image.height <= 0 || image.colours.empty())
        return std::nullopt;
      std::vector<std::uint8_t> rows(static_cast<std::size_t>(image.width) * image.height);
      if (!Unpack(data, min_size, rows)) return std::nullopt;
      // Every index names an entry, so callers can use colours[i] unchecked.
      for (std::uint8_t i : rows) {
        if (i >= image.colours.size()) return std::nullopt;
      }
      if (flags & 0x40) {  // interlaced: rows 0, 8, ..; 4, 12, ..; 2, 6, ..; 1, 3, ..
        image.pixels.resize(rows.size());
        std::size_t from = 0;
        // For height 5, the file's rows land on rows 0, 4, 2, 1 and 3 in that order; from walks
        // the decoded rows in file order.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
          for (int y = start; y < image.height; y += step, from += image.width) {
            std::copy_n(rows.begin() + from, image.width, image.pixels.begin() + y * image.width);
          }
        }
      } else {
        image.pixels = std::move(rows);
      }
      return image;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace pukonbo
