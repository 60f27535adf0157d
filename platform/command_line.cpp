/*
 * Chooses between two ways of splitting a command line. ChooseArguments keeps the system's split
 * unless a quote survived in it; then SplitKeepingBackslashes splits the raw line again, and that
 * result counts only if its folder test passes. AfterProgramName can supply that raw line from a
 * full command line.
 */
#include "platform/command_line.h"

#include <algorithm>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HoldsQuote(const std::string& argument) { return argument.find('"') != std::string::npos; }

}  // namespace

std::vector<std::string> SplitKeepingBackslashes(std::string_view line) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;  // "" is an empty argument
    } else if (IsBlank(c) && !quoted) {
      if (in_argument) arguments.push_back(current);
      current.clear();
      in_argument = false;
    } else {
      current += c;
      in_argument = true;
    }
  }
  // A quote left open is tolerated: the rest of the line, blanks included, becomes the last
  // argument.
  if (in_argument) arguments.push_back(current);
  return arguments;
}

std::vector<std::string> ChooseArguments(const std::vector<std::string>& usual, std::string_view line,
                                         const std::function<bool(const std::string&)>& is_folder) {
  if (std::none_of(usual.begin(), usual.end(), HoldsQuote)) return usual;
  std::vector<std::string> kept = SplitKeepingBackslashes(line);
  const auto ends_in_backslash = [](const std::string& argument) { return !argument.empty() && argument.back() == '\\'; };
  // The any_of is needed because all_of alone would also pass when no argument ends in a
  // backslash.
  const bool usable = std::any_of(kept.begin(), kept.end(), ends_in_backslash) &&
                      std::all_of(kept.begin(), kept.end(), [&](const std::string& argument) {
                        return !ends_in_backslash(argument) || is_folder(argument);
                      });
  return usable ? kept : usual;
}

std::string_view AfterProgramName(std::string_view command_line) {
  std::size_t i = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    // Without a closing quote the whole line counts as the program's name, and the result is
    // empty.
    const std::size_t close = command_line.find('"', 1);
    i = close == std::string_view::npos ? command_line.size() : close + 1;
  }
  while (i < command_line.size() && !IsBlank(command_line[i])) ++i;
  while (i < command_line.size() && IsBlank(command_line[i])) ++i;
  return command_line.substr(i);
}

}  // namespace platform
