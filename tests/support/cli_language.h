// What the command-line programs print in each language, for the tests that
// read their output. The programs choose Thai or English by the locale
// (platform/console.h) and say every line in it, the texts of the logic below
// them included (platform/language.h); a test that runs them under a locale
// looks for the lines of that locale's language, and a test that checks a
// line is absent checks it in both languages.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/language.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"

namespace test_support {

using ui::cli::Language;

// The language the programs choose when LC_ALL is `locale` ("C", "th_TH.UTF-8" ...).
inline Language LanguageOfLocale(std::string_view locale) {
  const bool thai = locale.substr(0, 2) == "th" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.');
  return thai ? Language::kThai : Language::kEnglish;
}

// A text of the logic as the programs print it in `language`: UTF-8, the
// arguments (UTF-8) filled in.
inline std::string Printed(Language language, const platform::TextTwin& twin,
                           std::initializer_list<std::string_view> utf8_arguments = {}) {
  return platform::FillArguments(language == Language::kThai ? twin.thai : twin.english, utf8_arguments);
}

// The first line of the done ending of an import (or of a dry run).
inline std::string DoneText(Language language, bool dry_run = false) {
  return ui::cli::Say(language, dry_run ? ui::cli::Text::kDryRunDone : ui::cli::Text::kImportDone);
}

// True when `output` says the import (or the dry run) is done, in either language.
inline bool SaysDone(const std::string& output, bool dry_run = false) {
  for (const Language language : {Language::kEnglish, Language::kThai})
    if (output.find(DoneText(language, dry_run)) != std::string::npos) return true;
  return false;
}

}  // namespace test_support
