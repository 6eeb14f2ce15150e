// pukonbo-first-frame: the field of a new game as the page first draws it,
// before any tick, printed as 354 lines of hexadecimal RGBA. Built with the
// page and run by node at build time: the page shows this picture from its
// first paint, until the game's own first frame (the same pixels) replaces it.
#include <cstdint>
#include <cstdio>

#include "game/form1.h"
#include "platform/web/web.h"

namespace {
const std::uint32_t* field = nullptr;
}

// What the page's script does for the game; only the field is kept.
extern "C" {
void pk_picture(int, const std::uint32_t*) {}
void pk_text(const char*, int, int) {}
void pk_draw_back(const int*, int, int, int, int) {}
void pk_draw_sprites(const int*, int) {}
void pk_draw_field(const std::uint32_t* rgba, const int*, int) { field = rgba; }
void pk_message_box(const char*, const char*) {}
}

int main() {
  using namespace pukonbo;
  // As the page starts a game: the composited field, the form loaded, one draw.
  static WebPlatform platform;
  platform.UseRenderer(WebPlatform::Renderer::kField);
  static Form1 form(platform);
  form.Form_Load();
  platform.Draw();
  if (!field || platform.Text()) {
    std::fprintf(stderr, "pukonbo-first-frame: the first frame was not one field without text\n");
    return 1;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(field);
  static char line[kClientWidth * 8 + 1];
  for (int y = 0; y < kClientHeight; ++y) {
    for (int i = 0; i < kClientWidth * 4; ++i)
      std::snprintf(line + 2 * i, 3, "%02x", bytes[y * kClientWidth * 4 + i]);
    std::puts(line);
  }
  return 0;
}
