// Our words around the game (help, errors, the boxes that are ours) in the
// player's language. The game's own texts ("SCORE", "GAME OVER") are never
// looked up: game/ does not include this file.
//
// The catalogues are po/*.po, built into the program (cmake/catalogue.cmake),
// the same lookup on every platform: no libintl, which the Windows build has
// not, and no setlocale, which would change how numbers are printed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for xgettext where it is defined; it is looked up where shown.
#define N_(text) text

namespace pukonbo {

// The text in the player's language, or english itself when the catalogue
// has none for it (or the player's language is English or unknown).
const char* Tr(const char* english);

// Tr(english) with each "%s" filled by the next of args in turn, or "%N$s"
// by the Nth (a translation may put them in another order).
std::string Tr(const char* english, std::initializer_list<std::string_view> args);

// Our words in English from now on, whatever the environment: for a
// program whose words are read by other programs (the score server's
// refusals, JSON for its clients).
void UseEnglish();

// The catalogue's language for the player's settings: the first of
// LANGUAGE (a list, split on ':'), LC_ALL, LC_MESSAGES and LANG that is set
// names it, as gettext reads them; "C" or "POSIX" there means English, and
// LANGUAGE is then ignored. Returns "" for English (also when none is set),
// else a language with a catalogue ("ja"). The programs ask it once, on
// their first lookup; on Windows, with none of the variables set, it is
// asked about the user's interface language.
std::string_view LanguageFor(const char* language, const char* lc_all, const char* lc_messages,
                             const char* lang);

}  // namespace pukonbo
