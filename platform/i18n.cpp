// The lookup of our words in the catalogues built in, and the choice of the
// player's language: gettext's variables, Windows' interface language (a
// few lines, so here), and the page's own choice (page.js) in the page.
#include "platform/i18n.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/catalogue.h"

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <forward_list>

// The page chooses its language itself (page.js) and keeps the chosen
// table as Module.words, null for English: a translation's length in bytes,
// or -1 where it has none; then its bytes.
EM_JS(int, pk_words_length, (const char* english), {
  const w = Module.words && Module.words[UTF8ToString(english)];
  return w ? new TextEncoder().encode(w).length : -1;
});
EM_JS(void, pk_words_copy, (const char* english, char* out),
      { HEAPU8.set(new TextEncoder().encode(Module.words[UTF8ToString(english)]), out); });
#endif

namespace pukonbo {
namespace {

const Catalogue* Find(std::string_view language) {
  for (const Catalogue& c : kCatalogues) {
    if (language == c.language) return &c;
  }
  return nullptr;
}

bool Set(const char* v) { return v && *v; }

#ifdef _WIN32
// "ja_JP" from the user's interface language ("ja-JP"), as the variables
// would name it.
std::string InterfaceLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (!LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                        LOCALE_NAME_MAX_LENGTH, 0)) {
    return "";
  }
  std::string out;
  for (const wchar_t* c = name; *c; ++c) out += *c == L'-' ? '_' : static_cast<char>(*c);
  return out;
}
#endif

}  // namespace

std::string_view LanguageFor(const char* language, const char* lc_all, const char* lc_messages,
                             const char* lang) {
  const char* locale = Set(lc_all) ? lc_all : Set(lc_messages) ? lc_messages : lang;
  if (!Set(locale) || !std::strcmp(locale, "C") || !std::strcmp(locale, "POSIX")) return "";
  std::string_view wanted = Set(language) ? language : "";
  std::string all = std::string(wanted) + (wanted.empty() ? "" : ":") + locale;
  std::string_view rest = all;
  while (!rest.empty()) {
    std::string_view name = rest.substr(0, rest.find(':'));
    rest.remove_prefix(std::min(rest.size(), name.size() + 1));
    name = name.substr(0, name.find_first_of(".@"));  // ja_JP.UTF-8, sr_RS@latin
    const std::string_view bare = name.substr(0, name.find('_'));
    if (bare == "en" || bare == "C" || bare == "POSIX") return "";  // English is no catalogue
    if (const Catalogue* c = Find(name)) return c->language;
    if (const Catalogue* c = Find(bare)) return c->language;
  }
  return "";
}

namespace {

const Catalogue* FromEnvironment() {
#ifdef __EMSCRIPTEN__
  // The page carries no catalogue and no environment: see Tr.
  return nullptr;
#else
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  const char* values[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) any = Set(values[i] = std::getenv(names[i])) || any;
  std::string_view language = LanguageFor(values[0], values[1], values[2], values[3]);
#ifdef _WIN32
  // Windows sets none of them; a console or Wine may.
  const std::string windows = any ? "" : InterfaceLanguage();
  if (!any) language = LanguageFor(nullptr, nullptr, nullptr, windows.c_str());
  // Our words are UTF-8; a console shows them only in that code page.
  if (!language.empty()) SetConsoleOutputCP(CP_UTF8);
#else
  (void)any;
#endif
  return language.empty() ? nullptr : Find(language);
#endif
}

// Chosen on the first lookup, by whichever thread comes first (a lost
// display is reported from a thread of its own).
std::atomic<bool> english_only{false};

const Catalogue* Chosen() {
  static const Catalogue* const chosen = FromEnvironment();
  return english_only.load(std::memory_order_relaxed) ? nullptr : chosen;
}

}  // namespace

void UseEnglish() { english_only.store(true, std::memory_order_relaxed); }

const char* Tr(const char* english) {
#ifdef __EMSCRIPTEN__
  // Asked of the page each time, as the player may choose another language;
  // each translation is kept once (our words in the page are few).
  const int length = english_only.load(std::memory_order_relaxed) ? -1 : pk_words_length(english);
  if (length < 0) return english;
  std::string text(static_cast<std::size_t>(length), '\0');
  pk_words_copy(english, text.data());
  static std::forward_list<std::string> kept;
  for (const std::string& k : kept) {
    if (k == text) return k.c_str();
  }
  return kept.emplace_front(std::move(text)).c_str();
#endif
  const Catalogue* chosen = Chosen();
  if (!chosen) return english;
  for (const Message& m : chosen->messages) {
    if (!std::strcmp(m.english, english)) return m.translated;
  }
  return english;
}

std::string Tr(const char* english, std::initializer_list<std::string_view> args) {
  const std::string_view text = Tr(english);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    std::size_t at = i + 1, n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') n = n * 10 + (text[at++] - '0');
    const bool numbered = n > 0 && at + 1 < text.size() && text[at] == '$' && text[at + 1] == 's';
    if (numbered || text[i + 1] == 's') {
      const std::size_t k = numbered ? n - 1 : next++;
      if (k < args.size()) out += args.begin()[k];
      i = numbered ? at + 1 : i + 1;
    } else if (text[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += '%';
    }
  }
  return out;
}

}  // namespace pukonbo
