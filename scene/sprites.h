// The window's fixed sprite set: every sprite the game ever shows or borrows a
// picture from, where it starts and which picture it is created with.
// Plain data; no platform code here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pukonbo {

// The images drawn for the game, one per file in pictures/.
enum class Image : std::uint8_t {
  kNone,  // a block waits for start-up to give it a picture
  kHeroRight,
  kHeroLeft,
  kHeroDown,
  kHeroUp,
  kManLeft,
  kManRight,
  kManFallen,
  kBusLeft,
  kBusRight,
  kTerminal,
  kBanana,
  kHouse,
  kTree,
};
inline constexpr int kImageCount = 14;

// Sprite members in a fixed order; sets are consecutive so zumika(i) is
// kZumika0 + i.
enum class Sprite : std::uint8_t {
  kZumika0,
  kZumika1,
  kZumika2,
  kZumika3,
  kZumika4,
  kFukumen0,
  kFukumen1,
  kFukumen2,
  kFukumen3,
  kFukumen4,
  kBus0,
  kBus1,
  kBus2,
  kTerminal,
  kBanana,
  kKabe0,
  kIe = kKabe0 + 25,
  kKi,
};
inline constexpr int kSpriteCount = static_cast<int>(Sprite::kKi) + 1;

inline constexpr Sprite zumika(int i) {
  return static_cast<Sprite>(static_cast<int>(Sprite::kZumika0) + i);
}
inline constexpr Sprite fukumen(int i) {
  return static_cast<Sprite>(static_cast<int>(Sprite::kFukumen0) + i);
}
inline constexpr Sprite bus(int i) {
  return static_cast<Sprite>(static_cast<int>(Sprite::kBus0) + i);
}
inline constexpr Sprite kabe(int k) {
  return static_cast<Sprite>(static_cast<int>(Sprite::kKabe0) + k);
}
inline constexpr Sprite terminal = Sprite::kTerminal;
inline constexpr Sprite banana = Sprite::kBanana;
inline constexpr Sprite ie = Sprite::kIe;
inline constexpr Sprite ki = Sprite::kKi;

inline constexpr int Index(Sprite s) { return static_cast<int>(s); }

struct SpriteInfo {
  std::string_view name;  // as the replay tool prints it: "zumika0", "kabe12", "ie"
  int x, y;               // start position, top-left
  Image image;            // the picture it is created with, loaded for this sprite alone
  bool transparent;       // the grey background is not drawn
};

// Members that only lend their pictures stand here, right of the client area.
inline constexpr int kHiddenX = 448;
inline constexpr int kHiddenY = 0;

// One entry per Sprite, in enum order.
const std::array<SpriteInfo, kSpriteCount>& SpriteTable();

inline const SpriteInfo& Info(Sprite s) { return SpriteTable()[Index(s)]; }

// A loaded picture, shared by reference: two sprites show the same picture
// exactly when their handles are equal. Handle 0 is "no picture".
struct Picture {
  int handle = 0;
  friend constexpr bool operator==(Picture, Picture) = default;
};

// Every sprite is created with a picture loaded for it alone, so separately
// loaded copies of one image are different pictures: its handle is the
// sprite's table position + 1. This rule lives here and nowhere else.
inline constexpr int kPictureHandles = kSpriteCount + 1;  // 0 .. kSpriteCount
inline constexpr Picture PictureLoadedFor(Sprite s) { return Picture{Index(s) + 1}; }
// The picture sprite s is created with; none for a block waiting for start-up.
inline Picture StartPicture(Sprite s) {
  return Info(s).image == Image::kNone ? Picture{} : PictureLoadedFor(s);
}
// The sprite a picture was loaded for, which names it; nullopt for none.
inline std::optional<Sprite> LoadedFor(Picture p) {
  if (p.handle < 1 || p.handle > kSpriteCount) return std::nullopt;
  return static_cast<Sprite>(p.handle - 1);
}

}  // namespace pukonbo
