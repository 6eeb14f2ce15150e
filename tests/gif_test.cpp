// The game reads its pictures with its own GIF reader: every embedded picture
// must come out exactly as drawn in its text map, and a damaged file must be
// refused, never read past its end.
#include "scene/gif.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scene/pictures.h"

namespace pukonbo {
namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Character to colour, from the legend shared by every map.
std::map<char, Rgb> Legend() {
  std::map<char, Rgb> legend;
  for (const std::string& line : Lines(PICTURES_SRC "/palette.txt")) {
    std::istringstream words(line);
    char c;
    std::string hex;
    if (!(words >> c >> hex) || c == '#') continue;
    const unsigned v = std::stoul(hex, nullptr, 16);
    legend[c] = Rgb{static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                    static_cast<unsigned char>(v)};
  }
  return legend;
}

const struct {
  const char* map;
  Image image;
} kPictures[] = {
    {"hero_right", Image::kHeroRight},
    {"hero_left", Image::kHeroLeft},
    {"hero_down", Image::kHeroDown},
    {"hero_up", Image::kHeroUp},
    {"man_left", Image::kManLeft},
    {"man_right", Image::kManRight},
    {"man_fallen", Image::kManFallen},
    {"bus_left", Image::kBusLeft},
    {"bus_right", Image::kBusRight},
    {"terminal", Image::kTerminal},
    {"banana", Image::kBanana},
    {"house", Image::kHouse},
    {"tree", Image::kTree},
    {"icon", Image::kNone},  // kNone: the icon
};

std::span<const unsigned char> FileOf(Image image) {
  return image == Image::kNone ? IconFile() : ImageFile(image);
}

TEST(GifTest, EveryPictureReadsAsItsMapIsDrawn) {
  const auto legend = Legend();
  ASSERT_GT(legend.size(), 2u);
  for (const auto& p : kPictures) {
    SCOPED_TRACE(p.map);
    const auto gif = DecodeGif(FileOf(p.image));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->width, 32);
    ASSERT_EQ(gif->height, 32);
    const auto rows = Lines(std::string(PICTURES_SRC "/") + p.map + ".txt");
    ASSERT_EQ(rows.size(), 32u);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const Rgb got = gif->colours.at(gif->pixels[y * 32 + x]);
        if (!(got == legend.at(rows[y][x])) && wrong++ < 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is not '" << rows[y][x] << "'";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(GifTest, RefusesEveryCutOfAPictureAndOtherDamage) {
  const auto file = FileOf(Image::kBusLeft);
  const std::vector<unsigned char> whole(file.begin(), file.end());
  // Cut anywhere before the image data ends: the trailer alone may go.
  for (std::size_t n = 0; n + 2 < whole.size(); ++n) {
    EXPECT_FALSE(DecodeGif(std::span(whole.data(), n))) << "cut at " << n;
  }
  auto damaged = [&](std::size_t at, unsigned char value) {
    auto copy = whole;
    copy.at(at) = value;
    return DecodeGif(copy);
  };
  EXPECT_FALSE(damaged(0, 'J')) << "not a GIF signature";
  EXPECT_FALSE(damaged(13 + 3 * 256, 0x99)) << "neither an image nor an extension";
  EXPECT_FALSE(damaged(13 + 3 * 256 + 10, 12)) << "an LZW code size no GIF has";
}

}  // namespace
}  // namespace pukonbo
