// The lines the command-line programs print themselves (help, usage errors,
// the import's summary, their own errors) in Thai and in English.
//
// The language is the user's (platform::UserLanguageIsThai: the thread
// locale on Windows, LC_ALL / LC_MESSAGES / LANG on Linux), read once.
// Texts are UTF-8, ready for the standard streams. "%1" to "%9" in a text are
// replaced by the arguments given, in order; arguments are UTF-8 too.
//
// What stays the same in both languages: exit codes, option and command
// names, file names, engine error texts and the report's column names and
// outcomes (they are read by programs), and the messages of the boxes, which
// are the window program's own texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ui::cli {

enum class Language { kEnglish, kThai };

// The user's language, read once per process, unless set.
Language UserLanguage();
// Sets the language of every text from now on (tests that compare output).
void SetLanguage(Language language);

enum class Text {
  // impvnd-cli
  kCliHelp,
  kUsageSeeHelp,          // how to see the help after a usage error
  kUnknownOption,         // %1 the option
  kMissingValue,          // %1 the option
  kUnexpectedArgument,    // %1 the argument
  kMissingArguments,      // %1 the command
  kUnknownCommand,        // %1 the argument
  kStrayQuote,            // %1 the argument: a folder typed with \ before its closing quote
  kCannotEnterCompany,    // %1 the folder
  kNotACompany,           // %1 the folder
  kGuardHeld,
  kHeldWithoutSharing,    // %1 the file
  kCannotWriteReport,     // %1 the file
  kInterrupted,           // %1 the row
  kSummaryRows,
  kSummaryAdded,
  kSummaryEmptyCode,
  kSummaryCodeTooLong,
  kSummaryControlCharacter,
  kSummaryKnownCode,
  kSummaryRefused,
  kSummaryStoppedAt,
  kSummaryNotReached,
  kDryRunSummary,         // the first line of a dry run's summary
  kImportDone,            // the first line of the done ending
  kDryRunDone,            // the first line of a dry run's done ending
  kDryRunRefused,         // %1 the file, %2 the engine's code
  kProgress,              // %1 the row, %2 the rows
  kSheetWarnings,         // the title of the warnings after the summary
  kWarnPartialHeaders,    // %1 how many, %2 which
  kWarnMisplacedHeaders,  // %1 how many, %2 which
  kWarnForeignHeaders,    // %1 how many, %2 which
  kWarnExtraColumns,      // %1 how many
  kWarnDatesRead,         // %1 how many, %2 an example
  kWarnDatesOther,        // %1 how many, %2 an example
  kWarnDatesFarYear,      // %1 how many, %2 an example
  kWarnDigitCodes,        // %1 how many, %2 an example
  kWarnRewrittenNumbers,  // %1 how many, %2 an example
  kLayoutQuestion,        // asked before the import when the header row is unlike the template's
  kTemplateWritten,       // %1 the file
  kTemplateExists,        // %1 the file
  kTemplateNotWritten,    // %1 the file
  kTemplateNoFolder,      // %1 the file, %2 its folder
  kTemplateInDataFolder,  // %1 the file, %2 its folder
  kTemplateIsLink,        // %1 the file
  // impvnd-cli repair
  kRepairUsage,
  kRepairEngineFailed,    // %1 the engine's code
  kRepairVendorsBefore,
  kRepairVendorsAfter,
  kRepairDone,
  kRepairNotDone,         // %1 the file, %2 why
  kRepairFound,           // %1 the file, %2 what
  kRepairDid,             // %1 the file, %2 what
  kRepairNotPlaced,       // %1 the file, %2 the record, %3 the code, %4 the name, %5 why
  kRepairMoreNotPlaced,   // %1 the file, %2 how many
  kRepairSideSheet,       // %1 the file, %2 the side sheet
  kUnknownCount,
  // impvnd-cli undo, and the import's undo record
  kUndoUsage,
  kUndoRecordWritten,     // %1 the undo record
  kUndoRecordNotWritten,  // %1 why
  kUndoQuestion,          // %1 the company, %2 the number of vendors
  kUndoVendorLine,        // %1 the record number, %2 the vendor code
  kUndoVendorWouldLine,   // %1 the record number, %2 the vendor code
  kUndoWouldDo,           // %1 the number of vendors, %2 the company
  kUndoDone,              // %1 the number of vendors, %2 the company
  kUndoDeclined,
  kUndoUnreadable,        // %1 the undo record
  kUndoNotARecord,        // %1 the file
  kUndoDamaged,           // %1 the undo record
  kUndoUsed,              // %1 the undo record
  kUndoCutShort,          // %1 the undo record, %2 the company folder
  kUndoOtherCompany,      // %1 the company the record was made for
  kUndoFileChanged,       // %1 the file
  kUndoVendorChanged,     // %1 the file, %2 where
  kUndoRemoveByHand,
  kUndoCannotOpen,        // %1 the engine's code
  kUndoLocked,            // %1 the engine's code
  kUndoWriteFailed,       // %1 the file, %2 the error, %3 the company folder
  kUndoNotMarkedUsed,     // %1 the undo record
  // the console's messages and questions
  kPrefixInformation,
  kPrefixError,
  kPrefixWarning,
  kPrefixMessage,
  kPrefixConfirm,
  kAnswerYes,
  kAnswerNo,
  kRecoveryQuestion,      // %1 the saved file, %2 its size, %3 the size of the file in use
  // fbcheck
  kFbcheckHelp,
  kFbcheckBusy,           // %1 the dialog file
  kFbcheckSound,
  kFbcheckUnsound,        // %1 the number of faults
  kFbcheckMoreFaults,     // %1 how many more
  kFbcheckDataSummary,    // %1 the data file, %2 record length, %3 slots in use, %4 free records, %5 keys
  kFbcheckKeySummary,     // %1 the index file, %2 the key, %3 its length, %4 unique or duplicates, %5 root,
                          // %6 height, %7 pages in use, %8 in the tree, %9 free
  kFbcheckKeyCounts,      // %1 keys stored, %2 found
  kFbcheckUnique,
  kFbcheckDuplicates,
  // impvnd (the window program)
  kWindowProgramHelp,
  kCount
};

// `text` in the user's language with its arguments filled in.
std::string Say(Text text, std::initializer_list<std::string_view> arguments = {});
// The same in a given language.
std::string Say(Language language, Text text, std::initializer_list<std::string_view> arguments = {});

// "PROGRAM VERSION" and the program's purpose, one line: what --version prints.
std::string VersionLine(std::string_view program);

}  // namespace ui::cli
