#include "platform/web/keys.h"

#include <string_view>

#include "platform/platform.h"

namespace pukonbo {

int VirtualKeyCode(const EmscriptenKeyboardEvent& e) {
  const std::string_view key = e.key;
  struct Named {
    std::string_view key;
    int code;
  };
  static constexpr Named kNamed[] = {
      {"ArrowLeft", kKeyLeft}, {"ArrowUp", kKeyUp},          {"ArrowRight", kKeyRight},
      {"ArrowDown", kKeyDown}, {"Backspace", kKeyBackspace}, {"Tab", kKeyTab},
      {"Enter", kKeyEnter},    {"Shift", kKeyShift},         {"Control", kKeyControl},
      {"Alt", kKeyAlt},        {"Escape", kKeyEscape},       {" ", kKeySpace}};
  for (const Named& n : kNamed) {
    if (key == n.key) return n.code;
  }
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return kKeyA + (c - 'a');
    if (c >= 'A' && c <= 'Z') return kKeyA + (c - 'A');
    if (c >= '0' && c <= '9') return kKey0 + (c - '0');
  }
  // A shifted digit types a sign, and a Cyrillic or Greek layout types its
  // own letters: the key is still the digit, or the Latin letter of its place.
  const std::string_view code = e.code;
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return kKey0 + (code[5] - '0');
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z' &&
      !(key.size() == 1 && static_cast<unsigned char>(key[0]) < 0x80))
    return kKeyA + (code[3] - 'A');
  return kNoKey;
}

int ShiftState(const EmscriptenKeyboardEvent& e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
}

bool StartsAGame(int code) {
  return code != kKeyTab && code != kKeyShift && code != kKeyControl && code != kKeyAlt &&
         code != kKeyEscape && code != kNoKey;
}

}  // namespace pukonbo
