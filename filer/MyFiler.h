// The program's layer over the fileblock engine.
//
// Turns the engine's status pair into this program's conventions:
//   - a fileblock whose files are missing is created and then opened;
//   - a record is added with all of its keys or not at all;
//   - a lock conflict (an engine error of class 2) is retried at once, 900
//     times or for 20 seconds in all (the engine's own pauses between
//     attempts included), whichever ends first, then put to the user, whose
//     "No" ends the program;
//   - a fileblock whose files the user has no right to change is reported as
//     such, naming the file, not taken for a lock conflict;
//   - an engine failure the program cannot live with is reported (two error
//     boxes, the explanation from the message file) and ends the program.
//
// Results travel in the program-wide flag `FilerOK`, read by the caller after
// each call, beside the engine's own `IsamSuccess` / `IsamErrorCode`.
//
// "Ends the program" means ui::EndOperation(): the main window is closed once
// (its close steps write the files back) and ui::OperationEnded unwinds the
// operation in progress, so that none of its later steps runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "isam/isam.h"

// Result of the last FilerOpen, FilerClose, FilerAdd or FilerFind.
extern bool FilerOK;

// The two switches of the flush after an add. The flush runs only when save
// mode is off and the flush switch is on; save mode is also the option every
// open passes to the engine. The program's start-up sets both off.
extern bool FilerSaveMode;
extern bool FilerFlushAfterAdd;

// Largest record length a fileblock may have.
inline constexpr std::int32_t kFilerMaxRecordLength = 6000;
// Lock conflicts retried at once before the user is asked.
inline constexpr int kFilerLockRetries = 900;
// The longest wait, in milliseconds, for one lock conflict before the user
// is asked. Each retry includes the engine's own pauses (up to about 3 s for
// the fileblock lock), so 900 retries alone could mean most of an hour; 20 s
// is far longer than another workstation holds a fileblock for a group of
// writes, and short enough that a lock held for good is put to the user soon.
inline constexpr std::int64_t kFilerLockWaitMs = 20000;

// The clock the retry measures its wait with: milliseconds since any fixed
// moment, never going back. Tests install their own; nullptr restores the
// system's steady clock. Returns the previous one.
using FilerClock = std::int64_t (*)();
FilerClock SetFilerClock(FilerClock clock);

// Builds key `key_number` (from 1) of a record.
using FilerKeyBuilder = std::string (*)(std::span<const std::uint8_t> record, int key_number);

// Opens the fileblock `name` (bare name, no extension, current directory),
// creating its files first when they are missing. Before the first attempt
// it runs the checks for files left by an interrupted repair. Never returns
// without the fileblock open: a record length above the limit, a failed
// create or any other open failure ends the program.
void FilerOpen(FileBlock*& handle, const std::string& name, std::int32_t record_length, std::uint16_t key_count,
               const KeySpecification& keys);

// FilerOpen for a look that changes nothing (a dry run): no files left by a
// repair are moved back or asked about, nothing is created, the fileblock is
// opened read-only (without network locks only when nobody uses it in
// network mode) and put to the same checks as FilerOpen's (the engine's open
// and the record's shape), and, as the first lock of an add would, its in-use
// mark is refused. True with the fileblock open, or with `handle` nullptr
// when its files are missing (FilerOpen would create them empty); false,
// nothing reported and the engine's status telling why, when FilerOpen or
// the first add would refuse it. Lock conflicts are retried as usual, never
// put to the user.
bool FilerOpenReadOnly(FileBlock*& handle, const std::string& name, std::int32_t record_length,
                       std::uint16_t key_count, const KeySpecification& keys);

// Closes the fileblock; FilerOK takes the engine's success flag. Nothing is
// reported.
void FilerClose(FileBlock*& handle);

// Stores `record` (of the fileblock's record length) under the fileblock
// lock together with keys 1 .. key_count built by `build_key`; on any refusal
// withdraws the keys already added and the record. FilerOK tells which, and
// LastFilerAddCode why: the withdrawal and the unlock reset the engine's
// status, so the code that made the add fail is kept here.
void FilerAdd(FileBlock* handle, FilerKeyBuilder build_key, int key_count, std::int32_t& record_number,
              std::span<const std::uint8_t> record);

// A batch: several lookups and adds of one fileblock under one fileblock
// lock, so that the lock, the other workstations' news and the publishing of
// the changes are paid once for all of them instead of once per add.
//
//   FilerBeginBatch   takes the fileblock lock as FilerAdd does (retries, the
//                     question, a "No" ends the program); FilerOK tells
//                     whether it holds the lock, LastFilerAddCode why not.
//   FilerFind/FilerAdd inside a batch: the lookup reads under the held lock
//                     (no lock of its own), the add stores the record and its
//                     keys (or withdraws them, as outside a batch) without
//                     taking or releasing the lock.
//   FilerEndBatch     flushes (when the flush switch asks for it) and
//                     unlocks, which writes every change of the batch back and
//                     tells the other workstations once, exactly as the unlock
//                     of one add does. Only then are the batch's adds stored
//                     for everyone; false (LastFilerAddCode set) when that
//                     write-back failed, in which case none of them may be
//                     taken as stored. Ending no batch returns the result of
//                     the last one ended.
//
// Fair to the others: a program that wants the lock retries after a pause
// (the engine's 64 ms). Taking the lock again at once after a batch would
// let such a retry meet the next batch again and again (the lock is free
// only between two batches). So FilerBeginBatch waits as
// filer/BatchSchedule.h tells: batches in blocks, a gap longer than that
// pause after each block; blocks of less than two pauses while another
// workstation has the fileblock open, long ones while nobody else has.
// Whether others have it open is asked (four lock calls) under the lock of
// every batch that started alone, where the answer holds for the whole
// batch (FilerBatchAlone: the caller may then make the batch long), and
// beside others at most every kFilerPresenceCheckMs before the lock.
//
// A batch's records appended one after another go out in one write at its
// end. Should that write fail (a full disk), the rows whose records it held
// are taken out again before the lock is given up: their keys removed
// (`build_key`, keys 1 .. `key_count`, as for FilerAdd) and their slots
// handed back, so that the fileblock is published whole, without them, and
// not left marked in use. FilerEndBatch still returns false: the batch did
// not go out as made.
void FilerBeginBatch(FileBlock* handle, FilerKeyBuilder build_key, int key_count);
bool FilerEndBatch(FileBlock* handle);
bool FilerInBatch(const FileBlock* handle);
// Whether the batch in hand found nobody else with its fileblock open.
bool FilerBatchAlone();
// Whether the adds of the last batch ended were written back.
bool FilerLastBatchStored();

// How often a batching program asks whether others have the fileblock open.
inline constexpr std::int64_t kFilerPresenceCheckMs = 250;
// The wait between batches, for tests (nullptr: the system's sleep).
using FilerSleep = void (*)(std::int64_t milliseconds);
FilerSleep SetFilerSleep(FilerSleep sleep);

// The engine code of the first failure of the last FilerAdd (the lock, the
// record, a key, or the unlock that writes the changes back); 0 when it
// stored everything. A failed unlock also makes FilerOK false: the row's
// bytes may not have reached the files.
std::int32_t LastFilerAddCode();
// The add's code when the files would grow past what the suite's programs
// address (2^31 - 1 bytes, see IsamAddFits): "DOS error code 112", a full
// disk, as the suite reports a file that cannot grow. Nothing was written.
inline constexpr std::int32_t kFilerFileLimit = 9500 + 112;
// Why such an add stopped, naming the limit (code page 874).
std::string FilerFileLimitText(const std::string& file_block);
// Forces the fileblock's files to the disk (IsamSyncFileBlock): what the
// program reports as stored is then on disk. A failure is a failed write and
// goes through FilerFailure, naming the file and the repair.
void FilerSync(FileBlock* handle);

// Exact lookup of `key` (cut to 100 bytes) in index `key_number`: FilerOK true
// and `record_number` set when found; any failure reads as "not found".
void FilerFind(FileBlock* handle, int key_number, std::int32_t& record_number, std::string_view key);
// The same lookup when a lock held too long must not ask the lock question:
// the conflict is then the status (an engine error of class 2).
void FilerFindWithoutQuestion(FileBlock* handle, int key_number, std::int32_t& record_number, std::string_view key);

// The failure report: "<code>: <engine text>", then `message` when not empty,
// then the explanation of the code from the message file; ends the program.
[[noreturn]] void FilerFailure(std::int32_t code, const std::string& message);

// Asked after an engine call: true when the call should be tried again. A
// success or an error of another class resets the retry count. After 900
// consecutive conflicts, or kFilerLockWaitMs since the first of them, the
// user is asked when `may_ask` (Yes: go on trying as before; No: the program
// ends); otherwise the count restarts and the answer is no. When nobody is
// there to answer (ui::Ui::Attended() false, the command line with "--yes"),
// a Yes buys one more such wait, and a conflict that outlasts it is reported
// with FilerFailure, which ends the program.
bool RetryAfterLockConflict(bool may_ask);

// The lock question for the engine code `code`: its first line the suite's
// own "(<code>) มีการล็อคข้อมูลซ้อนกัน. โปรดลองใหม่อีกครั้ง?", then the file
// and the company (name and folder) it is about, and what Yes (wait once
// more, up to kFilerLockWaitMs) and No (stop here; what was stored stays)
// do.
std::string LockQuestionText(std::int32_t code);

// The text that tells the user they lack the right to change `file_name`.
std::string FilerAccessDeniedText(const std::string& file_name);

// Why the last operation that ended the program did so (for the command-line
// importer's exit code).
enum class FilerStop { kNone, kFailure, kDeclined };
FilerStop LastFilerStop();
// The fileblock the operation in progress works on (its base name as opened),
// or empty: for a message that names the files after the program ended.
std::string FilerOperationFileBlock();
// The engine code of the last failure report (0 when none was made).
std::int32_t LastFilerFailureCode();
// The operating system's error number behind that failure when it was an
// input/output one (10070, 10075), else 0.
std::uint32_t LastFilerFailureOsError();
