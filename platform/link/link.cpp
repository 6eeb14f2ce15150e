/*
 * Packs a replay script into a link fragment and unpacks it again. LinkFragment raw-deflates the
 * script, encodes it as base64url without padding and appends an optional "&t=". ReadLink undoes
 * this: it finds "#r=", splits what follows on '&', decodes the data part and accepts only "t="
 * parts. It inflates last, under a size cap. Every refusal is one translated line put in error.
 */
#include "platform/link/link.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "replay/script.h"
#include "replay/text.h"

namespace pukonbo {
namespace {

constexpr std::string_view kStart = "#r=";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each 3 bytes become 4 characters of 6 bits, taken from bit 18 down; 1 leftover byte gives 2
// characters and 2 give 3, with no '='. For example, 5 bytes give 4 + 3 = 7 characters.
std::string Base64Url(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                            static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(n >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    if (rest == 2) out += kAlphabet[(n >> 6) & 63];
  }
  return out;
}

// The bytes of base64url text without padding. Bits left over in the last
// character are ignored, as the page's atob ignores them.
bool FromBase64Url(std::string_view text, std::string& bytes, std::string& error) {
  // Characters outside the alphabet map to -1, so '=', '+', '/' and spaces are refused.
  static const std::array<int, 256> value = [] {
    std::array<int, 256> v;
    v.fill(-1);
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = i;
    return v;
  }();
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    const int v = value[static_cast<unsigned char>(c)];
    if (v < 0) {
      error = Tr(link_error::kBadBase64);
      return false;
    }
    // The mask keeps only 24 bits. Fewer than 14 are ever pending, so the shift cannot overflow.
    bits = (bits << 6 | static_cast<std::uint32_t>(v)) & 0xffffff;
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xff);
    }
  }
  // One character alone holds no whole byte: the link lost its end.
  if (text.size() % 4 == 1) {
    error = Tr(link_error::kTruncated);
    return false;
  }
  return true;
}

bool Inflate(std::string_view packed, std::string& script, std::string& error) {
  z_stream z{};
  // -15 selects raw DEFLATE with no header or checksum, matching deflateInit2 in LinkFragment.
  if (inflateInit2(&z, -15) != Z_OK) {
    error = Tr("cannot unpack the replay link: out of memory");
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  // Room for one byte past the limit: a script that fills it is too large.
  constexpr std::size_t kRoom = kLargestScript + 1;
  std::array<char, 64 * 1024> chunk;
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t made = chunk.size() - z.avail_out;
    // The check runs before appending. A total of exactly kLargestScript bytes is kept, and one
    // byte more is refused.
    if (script.size() + made >= kRoom) {
      inflateEnd(&z);
      error = Tr(link_error::kBomb);
      return false;
    }
    script.append(chunk.data(), made);
    // Out of input with no end of stream: zlib says Z_BUF_ERROR when it
    // can make no progress.
    if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) status = Z_BUF_ERROR;
  }
  // The stream ended with input left over. That leaves status as Z_STREAM_END, so it is reported
  // as kBadDeflate rather than accepted.
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (status == Z_STREAM_END && !trailing) return true;
  if (status == Z_BUF_ERROR) {
    error = Tr(link_error::kTruncated);
  } else if (status == Z_MEM_ERROR) {
    error = Tr("cannot unpack the replay link: out of memory");
  } else {
    error = Tr(link_error::kBadDeflate);
  }
  return false;
}

// A tick as "&t=" gives it: decimal digits, no sign.
bool ReadTick(std::string_view text, long long& tick) {
  // At most 18 digits keeps tick * 10 + digit within long long, since 18 nines is below its
  // maximum. An empty "t=" is refused.
  if (text.empty() || text.size() > 18) return false;
  tick = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    tick = tick * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// Any text containing "#r=" counts, so a file name that holds it is read as a link.
bool IsLink(std::string_view text) { return text.find(kStart) != std::string_view::npos; }

std::string LinkFragment(std::string_view script, std::optional<long long> tick) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  // deflateBound sizes the buffer for the whole output, so a single Z_FINISH call must reach
  // Z_STREAM_END; any other status gives "".
  std::string packed(deflateBound(&z, static_cast<uLong>(script.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(script.data()));
  z.avail_in = static_cast<uInt>(script.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) return {};
  std::string link(kStart);
  link += Base64Url(packed);
  if (tick) link += "&t=" + std::to_string(*tick);
  return link;
}

bool ReadLink(std::string_view text, Link& link, std::string& error) {
  link = {};
  // Whatever comes before "#r=" is ignored, so a whole address and a bare fragment read alike.
  const std::size_t start = text.find(kStart);
  if (start == std::string_view::npos) {
    error = Tr(link_error::kNotALink);
    return false;
  }
  text.remove_prefix(start + kStart.size());
  const std::size_t amp = text.find('&');
  const std::string_view data = text.substr(0, amp);
  std::string_view rest = amp == std::string_view::npos ? "" : text.substr(amp + 1);
  std::string packed;
  // The data is decoded before the parts are checked, so a bad base64url error is reported ahead
  // of a bad part.
  if (!FromBase64Url(data, packed, error)) return false;
  while (!rest.empty()) {
    const std::string_view part = rest.substr(0, rest.find('&'));
    rest.remove_prefix(std::min(rest.size(), part.size() + 1));
    // With several "t=" parts, the last one wins. A trailing '&' leaves rest empty and is
    // accepted, but "&&" yields an empty part that is refused as unknown.
    if (part.substr(0, 2) == "t=") {
      long long tick = 0;
      if (!ReadTick(part.substr(2), tick)) {
        error = Tr(link_error::kTickNotANumber, {Printable(part.substr(2), 40)});
        return false;
      }
      link.tick = tick;
    } else {
      error = Tr(link_error::kUnknownPart, {Printable(part, 40)});
      return false;
    }
  }
  // Inflating comes last, only once every part is known good.
  return Inflate(packed, link.script, error);
}

bool TickWithin(const Link& link, long long total, std::string& error) {
  // ReadTick admits no sign, so the tick is already at least 0; only the upper bound is checked
  // here.
  if (!link.tick || *link.tick <= total) return true;
  error = Tr("bad replay link: &t=%s is past the end, tick %s",
             {std::to_string(*link.tick), std::to_string(total)});
  return false;
}

}  // namespace pukonbo
