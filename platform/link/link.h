// A replay shared as a link: the page's address with "#r=" and the script's
// bytes, raw DEFLATE (RFC 1951) in base64url without padding (RFC 4648
// section 5), and an optional "&t=TICK" to open it paused there. The
// fragment never reaches a server. zlib does the DEFLATE; the page's own
// DecompressionStream reads the same links, and says the same words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/i18n.h"

namespace pukonbo {

// The words for a link refused, the same on every platform (marked here,
// looked up in the player's language where they are given).
namespace link_error {
inline constexpr char kNotALink[] = N_("not a replay link: it has no #r=");
inline constexpr char kBadBase64[] = N_("bad replay link: it is not base64url after #r=");
inline constexpr char kTruncated[] = N_("bad replay link: it is cut short");
inline constexpr char kBadDeflate[] = N_("bad replay link: its data is not DEFLATE");
inline constexpr char kBomb[] = N_("bad replay link: it unpacks to more than 16 MB");
// %s: the text after "&t=", as Printable shows it.
inline constexpr char kTickNotANumber[] = N_("bad replay link: &t= takes a tick, not '%s'");
// %s: the unknown part, as Printable shows it.
inline constexpr char kUnknownPart[] = N_("bad replay link: unknown part '%s'");
}  // namespace link_error

// True when text is a link rather than a file's name: it holds "#r=".
bool IsLink(std::string_view text);

// The fragment for script: "#r=" and its bytes packed, then "&t=TICK" when
// a tick is given. Empty only when zlib had no memory.
std::string LinkFragment(std::string_view script, std::optional<long long> tick = std::nullopt);

struct Link {
  std::string script;             // the bytes, not yet read as a script
  std::optional<long long> tick;  // "&t=", checked against the replay by TickWithin
};

// Reads a link, a whole address or its fragment from "#r=": true, or false
// and the reason in one line. Unpacking stops at the script limit (16 MB),
// so no link grows without bound. Whether the bytes are a replay is
// ReadScript's to say.
bool ReadLink(std::string_view text, Link& link, std::string& error);

// Once the replay is played and its ticks known: true when "&t=" is none or
// within 0..total, else false and "bad replay link: &t=N is past the end,
// tick TOTAL".
bool TickWithin(const Link& link, long long total, std::string& error);

}  // namespace pukonbo
