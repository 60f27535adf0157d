/*
 * Keeps the engine's error state and turns codes into a coarse group and a text. Fail records a
 * code in the two globals, and ReportDamage does the same after writing a description of the
 * damaged place. ResetStatus puts the two globals back but leaves that description alone.
 * IsamErrorGroup classifies whatever code the global holds at that moment, while IsamErrorText
 * works on the code it is handed and touches no shared state.
 */
#include "isam/status.h"

#include <array>
#include <utility>

// The initial values equal what ResetStatus sets, so a read before the first failure shows
// success. Nothing locks the pair, so calls from several threads would race on it.
bool IsamSuccess = true;
std::int32_t IsamErrorCode = 0;

namespace isam {
namespace {

// Survives ResetStatus, so it may describe damage from an earlier operation and does not tell
// whether the current status is a failure.
std::string last_damage;

// One row maps an inclusive range of codes to one text; a single code has first equal to last,
// while 10322 and 10323 share a row. The array takes its size from its rows, so a new row needs no
// count changed. Rows must not overlap, because the lookup stops at the first match.
struct CodeText {
  std::int32_t first;
  std::int32_t last;
  const char* text;
};

// Every text the engine knows, also for codes that other tools of the suite write.
constexpr std::array kTexts{
    CodeText{9900, 9900, "Invalid path name"},
    CodeText{9901, 9901, "Too many open files"},
    CodeText{9903, 9903, "File not found"},
    CodeText{9904, 9904, "Invalid handle"},
    CodeText{9908, 9908, "Invalid access code"},
    CodeText{10000, 10000, "Page buffer is smaller than MaxHeight"},
    CodeText{10001, 10009, "Serious I/O error occurred while in save mode"},
    CodeText{10010, 10010, "File defect, that can be corrected by reindexing"},
    CodeText{10020, 10020, "Record length less than 22 or more than 2147483647 bytes"},
    CodeText{10030, 10030, "Insufficient memory"},
    CodeText{10040, 10040, "Insufficient memory"},
    CodeText{10050, 10050, "Invalid number of keys specified"},
    CodeText{10055, 10055, "Key too long"},
    CodeText{10060, 10060, "Too many keys, or file read error"},
    CodeText{10065, 10065, "Attempt to write to read only Fileblock"},
    CodeText{10070, 10070, "File read error"},
    CodeText{10075, 10075, "File write error"},
    CodeText{10080, 10080, "Fileblock not open"},
    CodeText{10090, 10090, "Insufficient memory to allocate Fileblock"},
    CodeText{10100, 10100, "Insufficient memory to allocate Fileblock"},
    CodeText{10110, 10110, "Drive not ready"},
    CodeText{10120, 10120, "PageSize incompatible with Fileblock"},
    CodeText{10121, 10121, "MaxKeyLen too small"},
    CodeText{10122, 10122, "MaxPageSize too small"},
    CodeText{10125, 10125, "Key too long"},
    CodeText{10130, 10130, "Record 0 must not be accessed"},
    CodeText{10135, 10135, "Record 0 must not be accessed"},
    CodeText{10140, 10140, "Access not possible, undefined error"},
    CodeText{10150, 10150, "Insufficient handles for flush of network Fileblock"},
    CodeText{10160, 10160, "Fileblock not correctly closed"},
    CodeText{10164, 10164, "Invalid key number"},
    CodeText{10170, 10170, "Consistency of Fileblock endangered"},
    CodeText{10180, 10180, "Attempt to repair Fileblock failed"},
    CodeText{10190, 10190, "Extend handle function requires DOS 3.3 or later"},
    CodeText{10191, 10191, "Insufficient memory for new file handle table"},
    CodeText{10192, 10192, "Unable to initialize new file handle table"},
    CodeText{10200, 10200, "No matching key found"},
    CodeText{10205, 10205, "Data record is currently locked"},
    CodeText{10210, 10210, "No key found and no larger keys available"},
    CodeText{10215, 10215, "Reindex failed, the data file is inconsistent"},
    CodeText{10220, 10220, "Key to delete was not found"},
    CodeText{10230, 10230, "Cannot add duplicate key"},
    CodeText{10240, 10240, "No larger key found"},
    CodeText{10245, 10245, "No smaller key found"},
    CodeText{10250, 10250, "No larger key found"},
    CodeText{10255, 10255, "Sequential access not allowed"},
    CodeText{10260, 10260, "No smaller key found"},
    CodeText{10265, 10265, "Sequential access not allowed"},
    CodeText{10270, 10270, "No matching key and record number found"},
    CodeText{10275, 10275, "No matching reference found"},
    CodeText{10280, 10280, "Index empty"},
    CodeText{10285, 10285, "Index empty"},
    CodeText{10306, 10306, "Too many Fileblock accesses"},
    CodeText{10310, 10310, "Network initialization error"},
    CodeText{10315, 10315, "Network exit error"},
    CodeText{10322, 10323, "Close of Fileblock not possible because of a non-removeable lock"},
    CodeText{10330, 10330, "Fileblock lock attempt failed"},
    CodeText{10332, 10332, "Fileblock readlock attempt failed"},
    CodeText{10335, 10335, "Record lock attempt failed"},
    CodeText{10337, 10337, "Record lock attempt failed because of insufficient memory"},
    CodeText{10340, 10342, "Fileblock unlock attempt failed"},
    CodeText{10345, 10345, "Record unlock attempt failed"},
    CodeText{10355, 10355, "A lock prevents the operation"},
    CodeText{10356, 10356, "Insufficient memory to allocate Fileblock"},
    CodeText{10360, 10360, "No repair during open, because theFileblock is not exclusively used"},
    CodeText{10390, 10390, "A lock prevents the operation"},
    CodeText{10397, 10397, "A lock prevents the operation"},
    CodeText{10398, 10398, "Fileblock must be locked"},
    CodeText{10399, 10399, "A lock prevents the operation"},
    CodeText{10410, 10410, "Data file not found"},
    CodeText{10411, 10411, "Insufficient heap space for work buffers"},
    CodeText{10412, 10412, "Record section length exceeds 64K"},
    CodeText{10415, 10415, "Too much records"},
    CodeText{10420, 10420, "Relative position or scale invalid"},
    CodeText{10425, 10425, "Relative position or scale invalid"},
    CodeText{10430, 10430, "No repair in read only mode"},
    CodeText{10435, 10435, "Tree page greater than 16k"},
    CodeText{10440, 10440, "No creating of dialog file in read only mode"},
    CodeText{10445, 10445, "Invalid Fileblock"},
    CodeText{10446, 10446, "Recursive call of the ISAM engine"},
    CodeText{10450, 10450, "Initialization already done"},
    CodeText{10455, 10455, "Initialization not yet done"},
    CodeText{10460, 10460, "Reorganization aborted"},
    CodeText{10465, 10465, "Data and save file exist simultaneously"},
    CodeText{10470, 10470, "Error while building a key"},
    CodeText{10475, 10475, "Error while restructing the data record"},
    CodeText{10480, 10480, "Fileblock cannot be opened in net mode"},
};

// The engine's message-language setting; only 2 (English) produces text.
constexpr int kMessageLanguage = 2;

// Both ends count as inside: with 10001 and 10009 as limits, 10009 matches and 10010 does not.
bool In(std::int32_t code, std::int32_t first, std::int32_t last) { return code >= first && code <= last; }

}  // namespace

void ResetStatus() {
  IsamSuccess = true;
  IsamErrorCode = 0;
}

// Replaces whatever was recorded before, so the last failure is the one callers see. Passing 0
// would break the pair: IsamSuccess would be false while IsamErrorGroup reports no error.
void Fail(std::int32_t code) {
  IsamSuccess = false;
  IsamErrorCode = code;
}

void ReportDamage(std::int32_t code, const std::string& file, std::int64_t page, const char* what) {
  // A negative page leaves the page part out, while page 0 is printed. File "a.dat", page 12 and
  // "bad count" give "a.dat page 12: bad count"; page -1 gives "a.dat: bad count". The text `what`
  // must not be null.
  last_damage = file + (page >= 0 ? " page " + std::to_string(page) : std::string()) + ": " + what;
  Fail(code);
}

// Hands out a reference to the live string, so the next ReportDamage changes what the caller sees;
// copy it to keep it.
const std::string& LastDamage() { return last_damage; }

}  // namespace isam

int IsamErrorGroup() {
  const std::int32_t c = IsamErrorCode;
  // Zero has to leave here, since the final return would put it in group 4.
  if (c == 0) return 0;
  // The whole block 10200 to 10299 counts, so a new code placed there lands in group 1 without an
  // edit here.
  if (c == 9903 || isam::In(c, 10200, 10299) || c == 10410) return 1;
  // These codes are listed one by one because their neighbours differ: 10335 is group 2, but 10340
  // matches no test and ends in group 4.
  switch (c) {
    case 9900: case 10065: case 10110: case 10306: case 10330: case 10332:
    case 10335: case 10355: case 10360: case 10390: case 10397: case 10399:
      return 2;
    default:
      break;
  }
  if (isam::In(c, 10001, 10009)) return 3;
  return 4;
}

std::string IsamErrorText(std::int32_t code) {
  if (isam::kMessageLanguage != 2) return {};
  // Takes the 9500 offset off again: 9532 gives "DOS error code <32>".
  if (isam::In(code, 9500, 9899)) return "DOS error code <" + std::to_string(code - 9500) + ">";
  for (const auto& t : isam::kTexts) {
    if (isam::In(code, t.first, t.last)) return t.text;
  }
  // Codes without a row, such as 0 and 9902, give an empty string, so callers must be ready for
  // one.
  return {};
}
