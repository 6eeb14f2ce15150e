/*
 * Writes the played game's state as one line: once the platform has ended, the game over line with
 * its box's title and text, else the state line.
 */
#include "platform/web/state_line.h"

#include "replay/state_line.h"

namespace pukonbo {

std::string StateLine(const Form1& f, const WebPlatform& p, long long ticks) {
  std::string line;
  if (p.Ended()) {
    WriteGameOverLine(ticks, p.BoxTitle(), p.BoxText(), line);
  } else {
    // The text goes in as null while the platform has none to show.
    WriteStateLine({f, p.Sprites(), ticks, p.DrawCount(), p.Text() ? &*p.Text() : nullptr}, line);
  }
  return line;
}

}  // namespace pukonbo
