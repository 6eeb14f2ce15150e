// Reads the game's own pictures: the first image of a GIF file as palette
// indices and a colour table. Small enough that the game needs no image
// library (and loads none of the codecs one brings along).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scene/field.h"

namespace pukonbo {

struct GifImage {
  int width = 0, height = 0;
  std::vector<Rgb> colours;          // the colour table in force, 2 to 256 entries
  std::vector<std::uint8_t> pixels;  // width * height indices, row by row from the top
};

// nullopt when the file is not a GIF this reader understands or is cut short.
std::optional<GifImage> DecodeGif(std::span<const unsigned char> file);

}  // namespace pukonbo
