// The language of the texts that shared logic gives the user.
//
// The window program is Thai by design: its boxes carry the system's own
// texts as the system gives them, Thai but for a few English captions ("Can
// not load file.", "Cannot open file ..."). The command-line programs follow
// the user's language (UserLanguageIsThai, platform/console.h) in every line
// they print, so each text that comes from the logic below them (a refused
// sheet, a file that cannot be opened, the lock question ...) has a twin in
// the other language. Each module keeps its twins in a table of its own (a
// TextTwin per text, Thai and English side by side, and the language the
// system gives it); Say picks one.
//
// Until a program chooses a language, every text is said as given (the
// window program). A command-line program chooses once, at the start of main,
// before any text is made; every text is then said in that language.
//
// Twins are UTF-8 in the source; Say returns code page 874 (the program's text,
// platform/text.h). "%1" to "%9" in a twin are replaced by the arguments, in
// order; the arguments are code page 874 already (names, numbers).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

enum class Language { kThai, kEnglish };

// Every text in `language` from now on.
void SetTextLanguage(Language language);
// Every text as given again (the state at the start; tests).
void SayTextsAsGiven();

struct TextTwin {
  const char* thai;
  const char* english;
  Language given = Language::kThai;  // the window program's language for it
};

// The twin in the chosen language, else as given (or in `language`), as code
// page 874.
std::string Say(const TextTwin& twin, std::initializer_list<std::string_view> cp874_arguments = {});
std::string Say(Language language, const TextTwin& twin, std::initializer_list<std::string_view> cp874_arguments = {});

// "%1" .. "%9" of `pattern` replaced by the arguments (a missing one by nothing).
std::string FillArguments(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace platform
