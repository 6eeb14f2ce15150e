// The pictures drawn for the game, embedded in the executable.
#pragma once

#include <span>

#include "scene/sprites.h"

namespace pukonbo {

// The GIF file of an image; empty for Image::kNone.
std::span<const unsigned char> ImageFile(Image image);
// The window icon: the hero's face, 32 x 32, 16 colours.
std::span<const unsigned char> IconFile();

}  // namespace pukonbo
