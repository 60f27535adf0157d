// The engine's status pair and its interpretation.
//
// Every public engine operation first resets the pair (IsamSuccess true,
// IsamErrorCode 0) and sets it on failure; callers read it after each call.
//
// The pair has three states: success (true, 0), a failure (false, its code)
// and "found nothing" (false, 0): a search of an index that met no entry with
// the key, which is no error (SearchKeyPath, and inside the engine a tree
// change that found nothing to do). IsamFindKey turns it into 10200; a caller
// of SearchKeyPath tells it apart with isam::FoundNothing().
//
// Code ranges:
//   0              no error
//   9500 .. 9899   operating-system error numbers 0 .. 399 ("DOS error code <n>")
//   9900 .. 9999   file-system conditions
//   10000 ..       engine conditions; 10001 .. 10009 belong to save mode
#pragma once

#include <cstdint>
#include <string>

// The process-wide status pair, read by every caller after every engine call.
extern bool IsamSuccess;
extern std::int32_t IsamErrorCode;

// 0 no error; 1 something looked for is not there; 2 temporary or lock
// condition (the caller may retry); 3 serious I/O error in save mode (the
// change was rolled back); 4 any other error. Reads IsamErrorCode.
int IsamErrorGroup();

// The English text of a code, at most 255 characters, possibly empty.
std::string IsamErrorText(std::int32_t code);

namespace isam {

// Engine codes used by the engine itself.
enum Code : std::int32_t {
  kNoError = 0,
  kInvalidPath = 9900,
  kTooManyOpenFiles = 9901,
  kFileNotFound = 9903,
  kInvalidHandle = 9904,
  kInvalidAccessCode = 9908,
  kPoolTooSmall = 10000,
  kSaveModeAddRecord = 10001,
  kSaveModeDeleteRecord = 10002,
  kSaveModeAddKey = 10003,
  kSaveModeDeleteKey = 10004,
  kNeedsReindex = 10010,
  kBadRecordLength = 10020,
  kBadKeyCount = 10050,
  kKeyTooLongAtCreate = 10055,
  kTooManyKeys = 10060,
  kReadOnlyWrite = 10065,
  kReadError = 10070,
  kWriteError = 10075,
  kNotOpen = 10080,
  kNoMemoryForCreate = 10090,
  kNoMemoryForOpen = 10100,
  kDriveNotReady = 10110,
  kPageSizeIncompatible = 10120,
  kMaxKeyLenTooSmall = 10121,
  kMaxPageSizeTooSmall = 10122,
  kKeyTooLong = 10125,
  kRecordZero = 10135,
  kUndefinedAccess = 10140,
  kNoHandlesForFlush = 10150,
  kNotCorrectlyClosed = 10160,
  kInvalidKeyNumber = 10164,
  kConsistency = 10170,
  kRepairFailed = 10180,
  kNoMatchingKey = 10200,
  kKeyToDeleteNotFound = 10220,
  kDuplicateKey = 10230,
  kNoLargerKey = 10250,
  kSequentialNotAllowed = 10255,
  kTooManyAccesses = 10306,
  kNetInitError = 10310,
  kCloseLocked = 10322,
  kLockFailed = 10330,
  kUnlockFailed = 10340,
  kUnlockFailed1 = 10341,
  kUnlockFailed2 = 10342,
  kOpenLocked = 10355,
  kNoMemoryForNetState = 10356,
  kNotExclusive = 10360,
  kLockPreventsWrite = 10397,
  kMustBeLocked = 10398,
  kLockPreventsRead = 10399,
  kNoRepairReadOnly = 10430,
  kNoDialogReadOnly = 10440,
  kInvalidFileBlock = 10445,
  kAlreadyInitialised = 10450,
  kTooFewBuffers = 10451,
  kNotInitialised = 10455,
};

// Resets the pair to success.
void ResetStatus();
// Records a failure: IsamSuccess false, IsamErrorCode `code`.
void Fail(std::int32_t code);
// True while no failure is recorded.
inline bool Ok() { return IsamSuccess; }
// The "found nothing" state: a search met no entry, and nothing failed.
inline bool FoundNothing() { return !IsamSuccess && IsamErrorCode == kNoError; }

// Reports damage found in a file: every corruption path goes through here so
// that they all look the same. Sets `code` (10010 or 10170) and remembers the
// place for diagnostics.
void ReportDamage(std::int32_t code, const std::string& file, std::int64_t page, const char* what);
// The place of the last damage reported, for diagnostics and tests.
const std::string& LastDamage();

}  // namespace isam
