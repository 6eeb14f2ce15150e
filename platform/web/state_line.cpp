#include "platform/web/state_line.h"

namespace pukonbo {
namespace {

class Line {
 public:
  void Key(const char* key) { s += std::string("\"") + key + "\":"; }
  void Field(const char* key, long long v) {
    Key(key);
    s += std::to_string(v) + ",";
  }
  void Pair(const char* key, const int (&v)[2]) {
    Key(key);
    s += "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "],";
  }
  void String(std::string_view text) {
    s += '"';
    for (char c : text) {
      if (c == '"' || c == '\\') s += '\\';
      s += c;
    }
    s += '"';
  }
  // A picture by the sprite it was loaded for: handle = table position + 1.
  void PictureName(Picture p) {
    if (p.handle < 1 || p.handle > kSpriteCount) {
      s += "null";
    } else {
      String(SpriteTable()[p.handle - 1].name);
    }
  }
  std::string s;
};

}  // namespace

std::string StateLine(const Form1& f, const WebPlatform& p, long long ticks) {
  Line l;
  if (p.Ended()) {
    l.s = "{\"gameover\":{";
    l.Field("tick", ticks);
    l.Key("title");
    l.String(p.BoxTitle());
    l.s += ',';
    l.Key("text");
    l.String(p.BoxText());
    l.s += "}}";
    return l.s;
  }
  l.s = "{";
  l.Field("tick", ticks);
  l.Field("draws", p.DrawCount());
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
  l.Key("text");
  if (p.Text()) {
    l.String(*p.Text());
  } else {
    l.s += "null";
  }
  l.s += ",\"sprites\":{";
  const Sprite shown[] = {zumika(0), terminal, bus(0), fukumen(0), fukumen(1), banana};
  for (Sprite s : shown) {
    if (s != shown[0]) l.s += ',';
    const auto at = p.Where(s);
    l.String(Info(s).name);
    l.s += ":{\"x\":" + std::to_string(at.x) + ",\"y\":" + std::to_string(at.y) + ",\"picture\":";
    l.PictureName(p.PictureOf(s));
    l.s += '}';
  }
  l.s += "},\"kabe\":[";
  for (int k = 0; k < 25; ++k) {
    if (k > 0) l.s += ',';
    l.PictureName(p.PictureOf(kabe(k)));
  }
  l.s += "]}";
  return l.s;
}

}  // namespace pukonbo
