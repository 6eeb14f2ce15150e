// The fill of a message's %s, and the choice of a language from gettext's
// variables; what the programs print in each language is l10n_test.py's.
#include "platform/i18n.h"

#include <gtest/gtest.h>

namespace pukonbo {
namespace {

TEST(Fill, TakesArgumentsInTurnOrByNumber) {
  struct Row {
    const char* text;
    std::initializer_list<std::string_view> args;
    std::string want;
  } rows[] = {
      {"line %s: %s", {"3", "bad"}, "line 3: bad"},
      {"%2$s before %1$s", {"a", "b"}, "b before a"},
      {"%s%%", {"50"}, "50%"},
      {"%s and %s", {"one"}, "one and "},  // a missing argument is left out, not read past
      {"100% sure", {}, "100% sure"},
      {"ends in %", {}, "ends in %"},
  };
  for (const Row& row : rows) EXPECT_EQ(Tr(row.text, row.args), row.want) << row.text;
}

TEST(Language, FromGettextsVariables) {
  struct Row {
    const char *language, *lc_all, *lc_messages, *lang;
    std::string_view want;
  } rows[] = {
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {nullptr, nullptr, nullptr, "ja", "ja"},
      {nullptr, nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", "ja"},
      {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", nullptr, ""},
      {"fr:ja", nullptr, nullptr, "de_DE.UTF-8", "ja"},
      {"en:ja", nullptr, nullptr, "ja_JP.UTF-8", ""},
      {"ja", nullptr, nullptr, "C", ""},
      {"ja", nullptr, nullptr, "POSIX", ""},
      {"ja", nullptr, nullptr, nullptr, ""},
      {"ja", "", "", "C.UTF-8", "ja"},
      {nullptr, nullptr, nullptr, "jam_JM.UTF-8", ""},
      {nullptr, nullptr, nullptr, "ja_JP@fancy", "ja"},
      {nullptr, nullptr, nullptr, "", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(LanguageFor(r.language, r.lc_all, r.lc_messages, r.lang), r.want)
        << (r.language ? r.language : "-") << " " << (r.lc_all ? r.lc_all : "-") << " "
        << (r.lc_messages ? r.lc_messages : "-") << " " << (r.lang ? r.lang : "-");
  }
}

}  // namespace
}  // namespace pukonbo
