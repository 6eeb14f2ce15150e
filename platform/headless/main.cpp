// pukonbo-replay [SCRIPT | LINK]: runs a script through the game's rules
// headless; pukonbo-replay --link [SCRIPT] prints the script as a link.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "generated/version.h"
#include "platform/file/script_file.h"
#include "platform/headless/replay_tool.h"
#include "platform/i18n.h"
#include "platform/link/link.h"
#include "replay/script.h"
#include "replay/text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define PK_OPEN _open
#define PK_READ_ONLY (_O_RDONLY | _O_BINARY)
#else
#include <fcntl.h>
#define PK_OPEN open
#define PK_READ_ONLY (O_RDONLY | O_NOCTTY | O_CLOEXEC)
#endif

namespace {

// TRANSLATORS: keep each line within 80 columns (a Japanese letter counts two).
constexpr char kUsage[] =
    N_("Usage: pukonbo-replay [SCRIPT | LINK]\n"
       "       pukonbo-replay --link [SCRIPT]\n"
       "Plays a recorded game or replay script without a window and prints the\n"
       "state of the game as JSON Lines. Without SCRIPT, or with -, it reads\n"
       "standard input, playing each line as it comes. A LINK (an address with\n"
       "#r=) plays the replay it holds.\n"
       "\n"
       "  --link [SCRIPT]  print the replay as a link's #r= part, and exit\n"
       "  --help           show this help and exit\n"
       "  --version        show the version and exit\n"
       "\n"
       "See the manual page, pukonbo-replay(6).\n");

// Text for stdout: status 0, or 1 and one line when it could not be written
// (a full disk; a closed pipe too, as SIGPIPE is ignored here).
int Say(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    const std::string reason = pukonbo::Tr("cannot write the output: %s", {std::strerror(errno)});
    std::fprintf(stderr, "pukonbo-replay: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}

// A source that keeps what it hands on: the text a link is made of is the
// text the reader accepted.
class Keeping final : public pukonbo::ByteSource {
 public:
  explicit Keeping(pukonbo::ByteSource& from) : from_(from) {}
  std::size_t Read(char* to, std::size_t n) override {
    const std::size_t got = from_.Read(to, n);
    text_.append(to, got);
    return got;
  }
  const std::string& Text() const { return text_; }

 private:
  pukonbo::ByteSource& from_;
  std::string text_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes as they are: JSON Lines and messages end in LF, and a script reads
  // the same as from a file, not through Windows' CRLF text mode.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  // A closed pipe is a write that fails, said in a line, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const bool to_link = argc > 1 && std::strcmp(argv[1], "--link") == 0;
  if (to_link) --argc, ++argv;
  const std::string arg = argc == 2 ? argv[1] : "";
  if (!to_link && arg == "--help") return Say(pukonbo::Tr(kUsage));
  if (!to_link && arg == "--version") return Say("pukonbo-replay " PUKONBO_VERSION "\n");
  if (argc > 2 || (arg.starts_with("-") && arg != "-")) {
    std::cerr << pukonbo::Tr(
                     "usage: pukonbo-replay [SCRIPT | LINK], pukonbo-replay --link [SCRIPT]"
                     " (pukonbo-replay --help tells more)")
              << "\n";
    return 2;
  }
  // A link plays as the file it was made from; its &t= is the viewer's.
  if (!to_link && argc == 2 && pukonbo::IsLink(argv[1])) {
    pukonbo::Link link;
    std::string error;
    if (!pukonbo::ReadLink(argv[1], link, error)) {
      std::cerr << "pukonbo-replay: " << error << "\n";
      return 2;
    }
    std::ios::sync_with_stdio(false);
    pukonbo::TextBytes in(link.script);
    return pukonbo::RunReplay(in, std::cout, std::cerr);
  }
  // A script file is read as standard input is, by the same path.
  const bool file = argc == 2 && arg != "-";
  const std::string name = file ? pukonbo::Printable(arg) : pukonbo::Tr("standard input");
  const int fd = file ? PK_OPEN(argv[1], PK_READ_ONLY) : 0;
  if (fd < 0) {
    std::cerr << "pukonbo-replay: "
              << pukonbo::Tr("cannot read %s: %s", {name, std::strerror(errno)}) << "\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  // A script larger than any game is refused before anything is played.
  if (pukonbo::LargerThanAScript(fd)) {
    std::cerr << "pukonbo-replay: " << name << ": " << pukonbo::Tr(pukonbo::ScriptLines::kTooLarge)
              << "\n";
    return 2;
  }
  pukonbo::FileBytes bytes(fd);
  if (to_link) {
    // The whole script, read as --play reads it, so a link is only ever
    // made of a replay.
    Keeping kept(bytes);
    pukonbo::Script script;
    std::string error;
    if (!pukonbo::ReadScript(kept, script, error) || bytes.Error() != 0) {
      std::cerr << "pukonbo-replay: " << name << ": "
                << (bytes.Error() != 0 ? std::strerror(bytes.Error()) : error) << "\n";
      return 2;
    }
    const std::string fragment = pukonbo::LinkFragment(kept.Text());
    std::cout << fragment << "\n" << std::flush;
    if (fragment.empty() || !std::cout) {
      std::cerr << "pukonbo-replay: " << pukonbo::Tr("cannot write the link") << "\n";
      return 1;
    }
    return 0;
  }
  const int status = pukonbo::RunReplay(bytes, std::cout, std::cerr);
  if (bytes.Error() != 0) {  // a directory opens, then fails on the first read
    std::cerr << "pukonbo-replay: "
              << pukonbo::Tr("cannot read %s: %s", {name, std::strerror(bytes.Error())}) << "\n";
    return 2;
  }
  return status;
}
