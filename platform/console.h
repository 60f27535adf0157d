// The command line and the console.
//
// Program arguments reach the program as code page 874 text, like every other
// text. On Linux they arrive as UTF-8 bytes and are converted with the
// program's table; on Windows they are read as wide characters from the
// system (the "ANSI" argv of a Windows program loses every character outside
// the system's code page), so any folder name a user can type arrives whole,
// Thai included. A character without a code page 874 byte becomes "?"; the
// file calls then report such a name as not found.
//
// Output: the programs write UTF-8 to standard output and standard error.
// On Windows, a stream that is a console gets the text as wide characters
// (WriteConsoleW), whatever the console's code page, so Thai shows. A stream
// redirected to a file or a pipe gets the text in the console's output code
// page (chcp; without a console, the system's OEM code page: 874 on a Thai
// system), the bytes `type`, `more` and `findstr` of that console read as the
// console shows them; a character the code page lacks becomes "?". Code page
// 65001 gets the UTF-8 unchanged. (A byte-order mark is no answer: `type`
// shows UTF-8's mark as three stray characters and takes only UTF-16's, which
// the other programs of a command prompt do not read as text.) On Linux the
// UTF-8 bytes go out unchanged.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name, as code page 874 text.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes std::cout and std::cerr (and only they) write as described above;
// nothing to do on Linux. Call once at the start of main.
void PrepareConsoleOutput();

// For a program without a console of its own (the Windows window program):
// when its standard output goes nowhere, writes std::cout and std::cerr to the
// console of the command prompt that started it, if any, then does what
// PrepareConsoleOutput does. On Linux the same as PrepareConsoleOutput.
void PrepareParentConsoleOutput();

// True when the user's language is Thai: on Windows the thread locale's
// language; on Linux the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty names a Thai locale ("th", "th_TH.UTF-8" ...). The programs'
// own lines (help, summary, errors) are then Thai, else English.
bool UserLanguageIsThai();

}  // namespace platform
