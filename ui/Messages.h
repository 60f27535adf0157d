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

// The recovery offer for a left-over repair file pair.
bool AskRecovery(const RecoveryOffer& offer);

// Writes the explanation lines of `code` from "QXERROR.MSG" in the start
// directory, each followed by a line break, to `out` (the second form: the
// process's standard output, as UTF-8). A missing or locked file writes
// nothing. The current directory is the same afterwards, in every case.
// Throws config::FileError on a read error after the file was opened.
void ShowErrorExplanation(std::uint16_t code, std::ostream& out);
void ShowErrorExplanation(std::uint16_t code);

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
