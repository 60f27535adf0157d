// The message and question boxes as plain procedures, the explanation of an
// engine error code from the message file, and the two ways of stopping.
//
// The boxes forward to CurrentUi(). Once the end of the application has been
// requested, every box opened afterwards closes at once with a cancel result:
// a message is not shown, a question and the recovery offer answer "No".
//
// Message file "QXERROR.MSG" (in the start directory, 8-bit code page 874,
// CR LF or LF): any number of sections; a section begins with a header line
// made of exactly "%ERROR%" and the code in decimal (no sign, leading zeros or
// spaces, nothing after it) and runs up to the next line that begins with
// "%ERROR%" or the end of the file. Lines before the first header and the
// sections of other codes are skipped.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "ui/Ui.h"

namespace ui {

void ShowMessageBox(std::int32_t kind, const std::string& text);
void ShowInformation(const std::string& text);  // kind 1
void ShowError(const std::string& text);        // kind 2

// `text` with "?" appended unless it already ends in "?" or ".".
std::string WithQuestionMark(const std::string& text);
// True only when the user chose "Yes". The question mark rule is applied
// before the Ui sees the text.
bool AskQuestion(std::int32_t kind, const std::string& text);
bool AskYesNo(const std::string& text);  // kind 1

// Tells the Ui that a lock conflict on `file_block` is being waited out
// (empty: the wait is over); nothing is asked.
void TellLockWait(const std::string& file_block);

// The recovery offer for a left-over repair file pair.
bool AskRecovery(const RecoveryOffer& offer);

// Writes the explanation lines of `code` from "QXERROR.MSG" in the start
// directory, each followed by a line break, to `out` (the second form: the
// process's standard output, as UTF-8). A missing or locked file writes
// nothing. The current directory is the same afterwards, in every case.
// Throws config::FileError on a read error after the file was opened.
void ShowErrorExplanation(std::uint16_t code, std::ostream& out);
void ShowErrorExplanation(std::uint16_t code);

// A failure in the user's words (code page 874; Thai, or the program's chosen
// language, platform/language.h): what went wrong for
// the engine code `engine_code` and, when known, the operating system's error
// number `os_error` (Windows numbering) behind it, e.g. "ดิสก์เต็ม" for a
// write refused with 112; empty when there are no better words than the
// code's own text. The words come first and the numbers after them
// (FailureNamed), so that the user reads what happened before the code.
//
//   words                         OS errors (Windows numbers)     engine codes
//   disk full                     39, 112                         -
//   access denied                 5, 65                           10065 (read-only)
//   write-protected disk          19                              -
//   file in use / locked          32, 33                          lock class: 10306, 10330, 10355, 10397..10399
//   network gone                  51, 53, 59, 64, 67, 121, 240,   -
//                                 1231, 1232, 1236
//   drive not ready               21                              10110
//   device cannot read or write   23, 29, 30, 31, 1117            (with 10070, 10075 and no OS error: cannot read / write)
//   not found                     2, 3                            9903
// Engine codes 9500 .. 9899 carry the OS error number n as 9500 + n.
std::string FailureInWords(std::int32_t engine_code, std::uint32_t os_error = 0);
// FailureInWords, then the numbers in brackets: "ดิสก์เต็ม (10075, I/O error
// 112)"; without words, "10075: <the code's text>" as before.
std::string FailureNamed(std::int32_t engine_code, const std::string& code_text, std::uint32_t os_error = 0);

// Requests the end of the application ("posts the quit message"): the main
// loop is left as soon as it is reached, and every box opened before that
// returns at once.
void RequestApplicationEnd();
bool ApplicationEndRequested();

// Ends the operation in progress: the main window closes once (writing the
// files back) and OperationEnded unwinds the operation to the event-handler
// boundary. Never returns.
[[noreturn]] void EndOperation();

}  // namespace ui
