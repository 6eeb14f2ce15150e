/*
 * Maps each Image to the bytes of its embedded GIF file, and gives the icon's bytes.
 */
#include "scene/pictures.h"

#include "generated/embedded_pictures.h"

namespace pukonbo {

std::span<const unsigned char> ImageFile(Image image) {
  using namespace embedded;
  switch (image) {
    case Image::kNone:
      return {};
    case Image::kHeroRight:
      return hero_right_gif;
    case Image::kHeroLeft:
      return hero_left_gif;
    case Image::kHeroDown:
      return hero_down_gif;
    case Image::kHeroUp:
      return hero_up_gif;
    case Image::kManLeft:
      return man_left_gif;
    case Image::kManRight:
      return man_right_gif;
    case Image::kManFallen:
      return man_fallen_gif;
    case Image::kBusLeft:
      return bus_left_gif;
    case Image::kBusRight:
      return bus_right_gif;
    case Image::kTerminal:
      return terminal_gif;
    case Image::kBanana:
      return banana_gif;
    case Image::kHouse:
      return house_gif;
    case Image::kTree:
      return tree_gif;
  }
  // Reached only for a value outside the enumerators, such as a cast from a larger number, which
  // is answered like kNone.
  return {};
}

std::span<const unsigned char> IconFile() { return embedded::icon_gif; }

}  // namespace pukonbo
