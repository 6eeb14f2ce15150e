/*
 * Builds the table of every sprite's name, start position, picture and transparency during
 * compilation, one entry per Sprite in enum order. SpriteTable hands out that one constant table.
 */
#include "scene/sprites.h"

#include "scene/field.h"

namespace pukonbo {
namespace {

// Every hidden sprite stands at one spot right of the client area.
constexpr SpriteInfo Hidden(std::string_view name, Image image, bool transparent) {
  return {name, kHiddenX, kHiddenY, image, transparent};
}

constexpr std::string_view kKabeNames[25] = {
    "kabe0",  "kabe1",  "kabe2",  "kabe3",  "kabe4",  "kabe5",  "kabe6",  "kabe7",  "kabe8",
    "kabe9",  "kabe10", "kabe11", "kabe12", "kabe13", "kabe14", "kabe15", "kabe16", "kabe17",
    "kabe18", "kabe19", "kabe20", "kabe21", "kabe22", "kabe23", "kabe24"};

constexpr std::array<SpriteInfo, kSpriteCount> MakeTable() {
  // Value-initialised; each of the 42 enumerators is then set below.
  std::array<SpriteInfo, kSpriteCount> t{};
  // The player starts with its own copy of the right-facing pose, background
  // drawn, so it is a different picture from every pose.
  t[Index(zumika(0))] = {"zumika0", 160, 192, Image::kHeroRight, false};
  t[Index(zumika(1))] = Hidden("zumika1", Image::kHeroRight, true);
  t[Index(zumika(2))] = Hidden("zumika2", Image::kHeroLeft, true);
  t[Index(zumika(3))] = Hidden("zumika3", Image::kHeroDown, true);
  t[Index(zumika(4))] = Hidden("zumika4", Image::kHeroUp, true);
  t[Index(fukumen(0))] = {"fukumen0", 32, 128, Image::kManRight, false};
  t[Index(fukumen(1))] = {"fukumen1", 288, 0, Image::kManLeft, false};
  t[Index(fukumen(2))] = Hidden("fukumen2", Image::kManLeft, false);
  t[Index(fukumen(3))] = Hidden("fukumen3", Image::kManRight, false);
  t[Index(fukumen(4))] = Hidden("fukumen4", Image::kManFallen, true);
  t[Index(bus(0))] = {"bus0", 256, 320, Image::kBusLeft, true};
  t[Index(bus(1))] = Hidden("bus1", Image::kBusLeft, true);
  t[Index(bus(2))] = Hidden("bus2", Image::kBusRight, true);
  t[Index(terminal)] = {"terminal", 320, 0, Image::kTerminal, false};
  t[Index(banana)] = Hidden("banana", Image::kBanana, false);
  for (int k = 0; k < 25; ++k)
    t[Index(kabe(k))] = {kKabeNames[k], BlockX(k), BlockY(k), Image::kNone, false};
  t[Index(ie)] = Hidden("ie", Image::kHouse, false);
  t[Index(ki)] = Hidden("ki", Image::kTree, false);
  return t;
}

constexpr std::array<SpriteInfo, kSpriteCount> kTable = MakeTable();

}  // namespace

const std::array<SpriteInfo, kSpriteCount>& SpriteTable() { return kTable; }

}  // namespace pukonbo
