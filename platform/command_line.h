// A Windows command line as users type it.
//
// Windows hands a program one line of text; the C runtime and
// CommandLineToArgvW split it: spaces and tabs outside quotes separate
// arguments, a quote opens or closes a quoted part, and a run of n
// backslashes before a quote stands for n / 2 backslashes, the quote itself
// becoming a character when n is odd. So a folder typed as cmd's Tab
// completion writes it, "C:\data\บริษัท ทดสอบ จำกัด\", reaches the program as
// C:\data\บริษัท ทดสอบ จำกัด" (the last backslash escaped the closing quote),
// and the quote, still open, takes the rest of the line with it.
//
// A quote can never be part of a Windows file name. So when the usual split
// leaves a quote inside an argument, the line is split again with every
// backslash taken as it stands (a quote only opens or closes a quoted part),
// and that split is used when it has arguments that end in a backslash and
// each of them names a folder that exists. Otherwise the usual split stands, and the
// program refuses the argument that holds the quote, naming it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of `line` (UTF-8, without the program's name) with every
// backslash kept as typed: a quote only opens or closes a quoted part.
std::vector<std::string> SplitKeepingBackslashes(std::string_view line);

// The arguments to use: `usual` (the system's split) unless one of them holds
// a quote and the split that keeps the backslashes of `line` is usable by the
// rule above; `is_folder` tells whether a name (as in the split) is a folder.
std::vector<std::string> ChooseArguments(const std::vector<std::string>& usual, std::string_view line,
                                         const std::function<bool(const std::string&)>& is_folder);

// The part of a full command line after the program's name (which is split
// by its own rule: up to the first space, or between quotes, no escapes).
std::string_view AfterProgramName(std::string_view command_line);

}  // namespace platform
