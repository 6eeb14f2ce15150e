// The catalogues built into the program from po/*.po (cmake/catalogue.cmake
// writes their table); read by platform/i18n.cpp alone.
#pragma once

#include <span>

namespace pukonbo {

struct Message {
  const char* english;
  const char* translated;
};

struct Catalogue {
  const char* language;  // "ja", or "pt_BR" where a country needs its own
  std::span<const Message> messages;
};

extern const std::span<const Catalogue> kCatalogues;

}  // namespace pukonbo
