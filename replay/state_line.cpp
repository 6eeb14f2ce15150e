#include "replay/state_line.h"

#include <charconv>

#include "replay/text.h"

namespace pukonbo {
namespace {

class Line {
 public:
  explicit Line(std::string& s) : s_(s) { s_.clear(); }
  Line& operator<<(std::string_view text) {
    s_ += text;
    return *this;
  }
  Line& operator<<(long long v) {
    char buf[24];
    s_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    return *this;
  }
  Line& operator<<(int v) { return *this << static_cast<long long>(v); }
  Line& operator<<(char c) {
    s_ += c;
    return *this;
  }
  void Field(const char* key, long long v) { *this << '"' << key << "\":" << v << ','; }
  void Pair(const char* key, const int (&v)[2]) {
    *this << '"' << key << "\":[" << v[0] << ',' << v[1] << "],";
  }
  void String(std::string_view text) { AppendJsonString(text, s_); }
  // A picture is named by the sprite it was loaded for.
  void PictureName(Picture p) {
    if (const auto from = LoadedFor(p)) {
      String(Info(*from).name);
    } else {
      *this << "null";
    }
  }

 private:
  std::string& s_;
};

}  // namespace

// Every character JSON requires is escaped: the quote, the backslash and
// the control characters (the short escapes where JSON has one, else
// \u00XX), and so is every other character that would steer a terminal
// (Steers: DEL, C1, the separators, the bidirectional controls, the
// byte-order mark), as \uXXXX. Other well-formed UTF-8 passes as it is; a
// byte that is not part of well-formed UTF-8 becomes U+FFFD, so the line
// stays valid JSON whatever the game printed.
void AppendJsonString(std::string_view s, std::string& out) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = 0;
    const std::size_t n = DecodeUtf8(s.substr(i), c);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (Steers(c)) {  // all of them below U+10000: one \uXXXX
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[c >> shift & 15];
        } else {
          out.append(s, i, n);
        }
    }
    i += n;
  }
  out += '"';
}

void WriteStateLine(const StateView& v, std::string& line) {
  const Form1& f = v.form;
  Line l(line);
  l << '{';
  l.Field("tick", v.tick);
  l.Field("draws", v.draws);
  l.Field("ZumikaX", f.ZumikaX);
  l.Field("ZumikaY", f.ZumikaY);
  l.Field("ZumikaDX", f.ZumikaDX);
  l.Field("ZumikaDY", f.ZumikaDY);
  l.Field("TerminalX", f.TerminalX);
  l.Field("BusX", f.BusX);
  l.Field("BusY", f.BusY);
  l.Field("BusDX", f.BusDX);
  l.Field("BusDY", f.BusDY);
  l.Pair("FukumenX", f.FukumenX);
  l.Pair("FukumenY", f.FukumenY);
  l.Pair("FukumenDX", f.FukumenDX);
  l.Pair("FukumenDY", f.FukumenDY);
  l.Pair("Slipped", f.Slipped);
  l.Field("BananaX", f.BananaX);
  l.Field("BananaY", f.BananaY);
  l.Field("Score", f.Score);
  l << "\"text\":";
  if (v.text) {
    l.String(*v.text);
  } else {
    l << "null";
  }
  l << ",\"sprites\":{";
  const Sprite shown[] = {zumika(0), terminal, bus(0), fukumen(0), fukumen(1), banana};
  for (Sprite s : shown) {
    if (s != shown[0]) l << ',';
    const Placed& at = v.sprites.Where(s);
    l.String(Info(s).name);
    l << ":{\"x\":" << at.x << ",\"y\":" << at.y << ",\"picture\":";
    l.PictureName(at.picture);
    l << '}';
  }
  l << "},\"kabe\":[";
  for (int k = 0; k < 25; ++k) {
    if (k > 0) l << ',';
    l.PictureName(v.sprites.PictureOf(kabe(k)));
  }
  l << "]}";
}

void WriteGameOverLine(long long tick, std::string_view title, std::string_view text,
                       std::string& line) {
  Line l(line);
  l << "{\"gameover\":{";
  l.Field("tick", tick);
  l << "\"title\":";
  l.String(title);
  l << ",\"text\":";
  l.String(text);
  l << "}}";
}

}  // namespace pukonbo
