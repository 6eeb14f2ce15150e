#include "platform/web/state_line.h"

#include "replay/state_line.h"

namespace pukonbo {
namespace {

class WebSprites final : public SpriteView {
 public:
  explicit WebSprites(const WebPlatform& p) : p_(p) {}
  Placement Where(Sprite s) const override { return {p_.Where(s).x, p_.Where(s).y}; }
  Picture PictureOf(Sprite s) const override { return p_.PictureOf(s); }

 private:
  const WebPlatform& p_;
};

}  // namespace

std::string StateLine(const Form1& f, const WebPlatform& p, long long ticks) {
  std::string line;
  if (p.Ended()) {
    WriteGameOverLine(ticks, p.BoxTitle(), p.BoxText(), line);
  } else {
    const WebSprites sprites(p);
    WriteStateLine({f, sprites, ticks, p.DrawCount(), p.Text() ? &*p.Text() : nullptr}, line);
  }
  return line;
}

}  // namespace pukonbo
