/*
 * Picks one language of a two-language text, converts it to code page 874 and fills its
 * placeholders; a process-wide choice overrides the language each text carries.
 */
#include "platform/language.h"

#include <atomic>

#include "platform/text.h"

namespace platform {

namespace {

// 0: as given; else 1 + the Language.
std::atomic<int>& Chosen() {
  static std::atomic<int> chosen{0};
  return chosen;
}

}  // namespace

void SetTextLanguage(Language language) { Chosen().store(1 + static_cast<int>(language)); }

void SayTextsAsGiven() { Chosen().store(0); }

std::string FillArguments(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // With one argument, "%1" becomes it and "%2" vanishes; "%0" or a final "%" stays. Inserted
    // text is not scanned again.
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < arguments.size()) out += *(arguments.begin() + n);
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

std::string Say(Language language, const TextTwin& twin, std::initializer_list<std::string_view> cp874_arguments) {
  // Only the pattern is converted: the arguments are code page 874 already.
  return FillArguments(Utf8ToCp874(language == Language::kThai ? twin.thai : twin.english), cp874_arguments);
}

std::string Say(const TextTwin& twin, std::initializer_list<std::string_view> cp874_arguments) {
  const int chosen = Chosen().load();
  // Undoes the stored offset: 1 means the Language numbered 0.
  return Say(chosen == 0 ? twin.given : static_cast<Language>(chosen - 1), twin, cp874_arguments);
}

}  // namespace platform
