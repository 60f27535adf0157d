/*
 * Looks for a .SAV or .IX~ file beside a fileblock, works out whether putting it back would leave
 * a sound pair, and asks the user before anything is moved. Each of the two checks gathers sizes,
 * counts and times, has CheckPair judge the pair in memory, and passes the finished offer to Ask,
 * which goes on to the restore only after a Yes on a pair that fits. A refused or unfinished
 * restore leaves its text in the shared `refusal`, and while that is not empty no further question
 * is put, until TakeSavedFileRefusal collects it. The program's own record and key layout takes
 * part only if ExpectSavedFileShape was called for the name beforehand; otherwise the pair is
 * judged by the checker alone.
 */
#include "filer/SavedFileRecovery.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "filer/SavedFileRestore.h"
#include "isam/little_endian.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"
#include "ui/Messages.h"

namespace {

// The header fields read here are the freed count at 4, the slot count at 8, the record length at
// 12 and the in-use mark at 20, so 21 bytes is the least that covers them all.
constexpr std::size_t kDataHeaderSize = 21;
constexpr std::size_t kInUseMarkAt = 20;

// Counts restores that moved at least one file, including those that then stopped halfway.
int restores = 0;
int declines = 0;
// Doubles as a stop flag: Ask puts no question while it holds text, whichever fileblock the text
// is about.
std::string refusal;
// Keyed by the fileblock's bare name, exactly as the checks are given it.
std::map<std::string, SavedFileShape> shapes;

std::time_t SystemTime() { return std::time(nullptr); }
// Never null, because SetSavedFileClock turns a null into SystemTime; the restore calls it without
// a test.
SavedFileClock clock_now = SystemTime;

// ---- the user's language

bool InThai() { return ui::cli::UserLanguage() == ui::cli::Language::kThai; }

// The English text, or the Thai one (UTF-8 here) as code page 874.
std::string Say(const std::string& english, const std::string& thai_utf8) {
  // Both texts are already built when the choice is made, so building either must have no side
  // effect.
  return InThai() ? platform::Utf8ToCp874(thai_utf8) : english;
}

std::string Count(std::int64_t n) { return FormatByteCount(n); }

// ---- reading the files

// The size of a file opened the way the suite opens an untyped file
// (read-write, shared), or nothing when it cannot be opened.
std::optional<std::int64_t> SizeWhenOpenable(const std::string& file) {
  platform::Files& fs = platform::files();
  platform::FileHandle handle = platform::kNoHandle;
  if (fs.Open(file, platform::Access::kReadWrite, platform::Share::kShared, handle) != platform::kOk) {
    return std::nullopt;
  }
  std::int64_t size = 0;
  // The outcome is remembered so that the handle is closed on both paths before the result is
  // judged.
  const bool known = fs.Size(handle, size) == platform::kOk;
  fs.Close(handle);
  if (!known) return std::nullopt;
  return size;
}

// Up to `limit` bytes from the start of the file (the whole file by
// default), read-only and shared; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& file, std::int64_t limit = -1) {
  platform::Files& fs = platform::files();
  platform::FileHandle handle = platform::kNoHandle;
  if (fs.Open(file, platform::Access::kReadOnly, platform::Share::kShared, handle) != platform::kOk)
    return std::nullopt;
  std::int64_t size = 0;
  std::string bytes;
  std::size_t done = 0;
  std::uint32_t code = fs.Size(handle, size);
  if (code == platform::kOk) {
    // With a limit of 21, a file of 4,096 bytes yields 21 bytes, but one of 10 bytes yields 10 and
    // still succeeds. Callers that need a full header must therefore check the length themselves.
    bytes.assign(static_cast<std::size_t>(limit >= 0 && limit < size ? limit : size), '\0');
    code = fs.ReadAt(handle, 0, bytes.data(), bytes.size(), done);
  }
  fs.Close(handle);
  // A short read counts as a failure, so the checker never sees a buffer padded with zeros. An
  // empty file is no failure: it gives an empty string, not nothing.
  if (code != platform::kOk || done != bytes.size()) return std::nullopt;
  return bytes;
}

// The caller makes sure that four bytes exist at `at`; nothing is checked here.
std::int32_t I32(const std::string& b, std::size_t at) { return isam::GetI32(b.data() + at); }

// The records a data file really holds: its header's count of records in use
// (slots in use less freed) when the header's record length and counts fit
// the file's size; nothing otherwise.
std::optional<std::int64_t> RecordsHeld(const std::string& file) {
  const std::optional<std::int64_t> size = SizeWhenOpenable(file);
  const std::optional<std::string> header = ReadFile(file, kDataHeaderSize);
  if (!size || !header || header->size() < kDataHeaderSize) return std::nullopt;
  // Held in 64 bits so that the product of slots and length below cannot overflow.
  const std::int64_t length = I32(*header, 12), freed = I32(*header, 4), slots = I32(*header, 8);
  // The header occupies the first slot, so a record length under 21 bytes cannot be real. More
  // freed slots than slots would make the count negative.
  if (length < static_cast<std::int64_t>(kDataHeaderSize) || slots < 0 || freed < 0 || freed > slots)
    return std::nullopt;
  // The extra slot is the header's. With records of 100 bytes, 9 slots and 2 freed, the file must
  // be exactly (9 + 1) * 100 = 1,000 bytes, and 9 - 2 = 7 records are held. Any other size means
  // the counts do not describe this file, and the question then says "not known" instead of
  // showing a wrong number.
  if (*size != (slots + 1) * length) return std::nullopt;
  return slots - freed;
}

std::optional<std::chrono::system_clock::time_point> LastChange(const std::string& file) {
  std::error_code error;
  // The overload with an error code does not throw for a missing file; the time is then simply
  // unknown.
  const auto when = std::filesystem::last_write_time(std::filesystem::path(file), error);
  if (error) return std::nullopt;
  // File times run on a clock of their own, so the value is converted before it can be compared or
  // printed as calendar time.
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(when));
}

std::string TimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  // The result points to storage that later calls reuse, so it is formatted at once and not kept.
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local->tm_year + 1900, local->tm_mon + 1,
                local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
  return text;
}

// ---- the check of the pair a restore would leave

struct Verdict {
  // When false, `why` says what is wrong and the other two members stay at their defaults, since
  // Refused sets them so. A pair that fits has an empty `why`.
  bool fits = false;
  std::string why;  // when it does not: what is wrong (code page 874)
  bool in_use_mark = false;
  // Stays empty when index 1 was not walked, which is different from a walk that found 0 entries.
  std::optional<std::int64_t> key1_entries;  // entries of index 1 that the walk found
};

Verdict Refused(std::string why) { return {false, std::move(why), false, std::nullopt}; }

// `text` with the checker's names of the fileblock's files replaced by the
// files it really read.
std::string NamingTheFiles(std::string text, const std::string& name, const std::string& data_file,
                           const std::string& index_file) {
  // The search resumes behind the inserted text. This matters when ".IX" becomes ".IX~": the
  // replacement contains the text searched for, and resuming at its start would find it again
  // without end.
  const auto swap = [&text](const std::string& from, const std::string& to) {
    if (from == to) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  swap(name + ".DAT", data_file);
  swap(name + ".IX", index_file);
  return text;
}

// The record and key layout of `report` against the program's own for the
// fileblock; empty when it is the same.
std::string DataShapeMisfit(const isam::CheckReport& report, const SavedFileShape& shape, const std::string& name,
                            const std::string& data_file, std::size_t size) {
  const std::string own = std::to_string(shape.record_length);
  // The length is compared before the key count, because it tells best whether the file belongs to
  // this fileblock at all. In the test for an impossible length the lower bound comes first, so a
  // negative value never reaches the unsigned comparison with the file size.
  if (report.record_length != shape.record_length) {
    // A length that no slot of the file could have is no figure of the file.
    if (report.record_length < static_cast<std::int32_t>(kDataHeaderSize) ||
        static_cast<std::size_t>(report.record_length) > size)
      return Say(data_file + " is no data file of " + name + ": its header does not give " + name +
                     "'s record length (" + own + " bytes)",
                 data_file + " ไม่ใช่แฟ้มข้อมูลของ " + name + ": ส่วนหัวของแฟ้มไม่ได้ระบุความยาวระเบียนของ " +
                     name + " (" + own + " ไบต์)");
    return Say(data_file + " gives a record length of " + std::to_string(report.record_length) + " bytes; " + name +
                   " keeps records of " + own + " bytes",
               data_file + " ระบุความยาวระเบียน " + std::to_string(report.record_length) + " ไบต์ แต่ " + name +
                   " เก็บระเบียนยาว " + own + " ไบต์");
  }
  if (report.number_of_keys != shape.key_count)
    return Say(data_file + " gives " + std::to_string(report.number_of_keys) + " keys; " + name + " has " +
                   std::to_string(shape.key_count),
               data_file + " ระบุจำนวนคีย์ " + std::to_string(report.number_of_keys) + " แต่ " + name + " มี " +
                   std::to_string(shape.key_count) + " คีย์");
  return std::string();
}

std::string KeyShapeMisfit(const isam::CheckReport& report, const SavedFileShape& shape, const std::string& name,
                           const std::string& index_file) {
  for (const isam::CheckedKey& key : report.keys) {
    // The specification keeps two bytes a key, the length and then the duplicates flag: key 1 is
    // at 0 and 1, key 3 at 4 and 5.
    const std::size_t at = static_cast<std::size_t>(2 * (key.key_number - 1));
    // A key the specification does not cover is passed over, not reported; the number of keys has
    // been compared by DataShapeMisfit before. A key number below 1 would give a meaningless
    // offset, so it is ruled out before the offset is used.
    if (key.key_number < 1 || at + 1 >= shape.keys.bytes.size()) continue;
    // A nonzero flag byte means duplicates are allowed, so it is reduced to true or false before
    // the comparison.
    if (key.key_length != shape.keys.bytes[at] || key.duplicates != (shape.keys.bytes[at + 1] != 0))
      return Say("key " + std::to_string(key.key_number) + " of " + index_file + " is not laid out as " + name + "'s",
                 "คีย์ที่ " + std::to_string(key.key_number) + " ของ " + index_file + " ไม่ตรงกับรูปแบบของ " + name);
  }
  return std::string();
}

// The pair of `data_file` and `index_file` (an index that does not exist is
// read as empty) checked as fbcheck checks it; nothing is written.
Verdict CheckPair(const std::string& name, const std::string& data_file, const std::string& index_file) {
  // Both files are read whole, so the check works on copies and the verdict describes the bytes as
  // they were at this moment. The first problem found decides the reason given.
  const std::optional<std::string> data = ReadFile(data_file);
  if (!data) return Refused(Say(data_file + " cannot be read", "อ่านแฟ้ม " + data_file + " ไม่ได้"));
  if (data->size() < kDataHeaderSize)
    return Refused(Say(data_file + " holds " + Count(static_cast<std::int64_t>(data->size())) +
                           " bytes, less than the 21 bytes of a data file's header",
                       data_file + " มีเพียง " + Count(static_cast<std::int64_t>(data->size())) +
                           " ไบต์ น้อยกว่าส่วนหัวของแฟ้มข้อมูล (21 ไบต์)"));
  // Starts as an empty string, not as nothing: a missing index goes to the checker as empty, while
  // one that exists but cannot be read leaves nothing and is refused below.
  std::optional<std::string> index = std::string();
  if (platform::FileExists(index_file)) index = ReadFile(index_file);
  if (!index) return Refused(Say(index_file + " cannot be read", "อ่านแฟ้ม " + index_file + " ไม่ได้"));
  // The in-use mark alone is let through (see the header): the pair is
  // checked as if it were clear.
  std::string unmarked = *data;
  // Only the value 1 is taken for the mark and cleared in the copy. Any other value reaches the
  // checker unchanged.
  const bool marked = unmarked[kInUseMarkAt] == 1;
  if (marked) unmarked[kInUseMarkAt] = 0;
  // Looked up with find, because the subscript operator would add an empty shape for an unknown
  // name, and the pair would then be measured against a record length that nobody registered.
  const auto shape = shapes.find(name);
  // Without a shape, or with one that has no key builder, the checker is told that the keys are
  // not known.
  const isam::RecordKeyBuilder& keys =
      shape != shapes.end() && shape->second.record_keys ? shape->second.record_keys : isam::kKeysNotKnown;
  const isam::CheckReport report = isam::CheckFileBlockBytes(name, unmarked, *index, keys);
  if (!report.readable) return Refused(NamingTheFiles(report.unreadable, name, data_file, index_file));
  // The layout is compared before soundness, so a file of another fileblock is named as such
  // instead of being described by the faults it causes.
  if (shape != shapes.end()) {
    if (std::string misfit = DataShapeMisfit(report, shape->second, name, data_file, data->size()); !misfit.empty())
      return Refused(std::move(misfit));
  }
  if (!report.Sound()) {
    const std::string first =
        report.faults.empty() ? std::string("?") : NamingTheFiles(report.faults.front(), name, data_file, index_file);
    return Refused(Say(data_file + " and " + index_file + " do not check sound (faults: " + Count(report.fault_count) +
                           "; the first: " + first + ")",
                       data_file + " กับ " + index_file + " ตรวจแล้วไม่สมบูรณ์ (พบข้อผิดพลาด " +
                           Count(report.fault_count) + " จุด จุดแรก: " + first + ")"));
  }
  // Key layout comes after soundness, so a damaged index is reported by its first fault and not as
  // a difference in layout.
  if (shape != shapes.end()) {
    if (std::string misfit = KeyShapeMisfit(report, shape->second, name, index_file); !misfit.empty())
      return Refused(std::move(misfit));
  }
  // The mark is carried along from the original bytes, so VerdictLine can announce the repair
  // although the pair was checked without it.
  Verdict verdict{true, {}, marked, std::nullopt};
  if (!report.keys.empty() && report.keys.front().walked) verdict.key1_entries = report.keys.front().entries_found;
  return verdict;
}

// ---- the question

struct Side {
  std::string file;
  std::optional<std::int64_t> count;
  std::optional<std::chrono::system_clock::time_point> changed;
};

// `index` chooses the unit: keys in index 1 for an index file, records for a data file.
std::string SideLine(const Side& side, bool index) {
  const std::string when = side.changed ? TimeText(*side.changed) : std::string("?");
  if (!side.count)
    return Say(side.file + ": " + (index ? "keys in index 1" : "records") + " not known, last changed " + when,
               side.file + ": ไม่ทราบจำนวน" + (index ? "คีย์ในดัชนี 1" : "ระเบียน") + " แก้ไขล่าสุด " + when);
  return Say(side.file + ": " + Count(*side.count) + (index ? " keys in index 1" : " records") + ", last changed " +
                 when,
             side.file + ": " + (index ? "คีย์ในดัชนี 1 จำนวน " : "") + Count(*side.count) +
                 (index ? "" : " ระเบียน") + " แก้ไขล่าสุด " + when);
}

// Strictly older only; equal times, or a time that is not known on either side, raise no warning.
bool Older(const Side& saved, const Side& regular) {
  return saved.changed && regular.changed && *saved.changed < *regular.changed;
}
// As with Older, an unknown count is no ground for a warning: 120 against 150 is fewer, 150
// against 150 or against nothing is not.
bool Fewer(const Side& saved, const Side& regular) { return saved.count && regular.count && *saved.count < *regular.count; }

// Tells before the answer what a Yes will do. It relies on the same verdict that Ask acts on, so
// the two must not be computed separately.
std::string VerdictLine(const Verdict& verdict, const std::string& saved_files) {
  if (!verdict.fits)
    return Say("Yes will be refused and nothing changed: " + verdict.why,
               "หากตอบ Yes จะไม่นำแฟ้มกลับมาใช้ และไม่มีการเปลี่ยนแปลงแฟ้มใด: " + verdict.why);
  std::string line = Say("Yes puts back " + saved_files +
                             " (they check sound); the files in use are kept beside under new names, "
                             "nothing is deleted",
                         "หากตอบ Yes จะนำ " + saved_files +
                             " กลับมาใช้ (ตรวจแล้วสมบูรณ์) แฟ้มที่ใช้อยู่จะถูกเก็บไว้ข้างกันในชื่อใหม่ ไม่มีการลบแฟ้มใด");
  if (verdict.in_use_mark)
    line += Say("\nthe saved data file carries the in-use mark: the repair is offered after the restore",
                "\nแฟ้มข้อมูลที่บันทึกไว้มีเครื่องหมายกำลังใช้งาน หลังนำกลับมาใช้ โปรแกรมจะเสนอให้ซ่อมแฟ้ม");
  return line;
}

// The lines after the question, and whether No answers Enter.
void Describe(ui::RecoveryOffer& offer, const Side& saved, const Side& regular, bool index, const Verdict& verdict,
              const std::string& saved_files) {
  offer.details = SideLine(saved, index) + "\n" + SideLine(regular, index);
  if (Older(saved, regular))
    offer.details += Say("\nthe saved file is older than the file in use", "\nแฟ้มที่บันทึกไว้เก่ากว่าแฟ้มที่ใช้อยู่");
  if (Fewer(saved, regular))
    offer.details += Say(std::string("\nthe saved file holds fewer ") + (index ? "keys" : "records") +
                             " than the file in use",
                         std::string("\nแฟ้มที่บันทึกไว้มี") + (index ? "คีย์" : "ระเบียน") + "น้อยกว่าแฟ้มที่ใช้อยู่");
  offer.details += "\n" + VerdictLine(verdict, saved_files);
  // One doubt is enough to make No the default. A saved file that checks sound but holds 120
  // records against 150 in use still needs a deliberate Yes. A count or time that is not known
  // does not change the default by itself.
  offer.no_by_default = Older(saved, regular) || Fewer(saved, regular) || !verdict.fits;
}

// ---- after the answer

// The step that gets the user out after a refused or unfinished restore.
std::string NextStep(const std::string& name, const std::string& saved_file) {
  // This one fileblock has a repair that sets the saved file aside; for the others the user is
  // told to move it by hand.
  if (name == "APFILE01")
    return Say("Run the repair of the vendor file: it sets " + saved_file + " aside (renamed, not deleted).",
               "ให้ซ่อมแฟ้มเจ้าหนี้: การซ่อมจะย้าย " + saved_file + " ไปเก็บไว้ในชื่ออื่น (ไม่ลบ)");
  return Say("Move " + saved_file + " out of the company folder (keep it until you know what it holds); "
                 "the next start then opens the files in use.",
             "ให้ย้าย " + saved_file + " ออกจากโฟลเดอร์ของบริษัท (เก็บไว้จนกว่าจะทราบว่าเป็นข้อมูลใด) "
                                     "แล้วเปิดโปรแกรมอีกครั้ง");
}

std::string RefusalText(const std::string& name, const std::string& saved_file, const Verdict& verdict) {
  return Say(saved_file + " was not put back; no file was changed: " + verdict.why + ".\n",
             "ไม่ได้นำ " + saved_file + " กลับมาใช้ ไม่มีการเปลี่ยนแปลงแฟ้มใด: " + verdict.why + "\n") +
         NextStep(name, saved_file);
}

std::string MovesText(const SavedFileRestoreOutcome& outcome) {
  std::string text;
  // Each entry begins with its own line break, so the list can follow a heading directly. The part
  // about the replaced file is left out when no kept name was recorded.
  for (const SavedFileMove& move : outcome.moved) {
    text += Say("\n" + move.saved + " is now " + move.in_use, "\n" + move.saved + " ถูกนำกลับมาเป็น " + move.in_use);
    if (!move.kept.empty())
      text += Say("; the replaced " + move.in_use + " is kept as " + move.kept,
                  " แฟ้ม " + move.in_use + " เดิมเก็บไว้ในชื่อ " + move.kept);
  }
  return text;
}

std::string UndoText() {
  return Say("\nTo undo the restore, rename the kept files back to their names (move the restored ones aside first).",
             "\nหากต้องการย้อนกลับ ให้เปลี่ยนชื่อแฟ้มที่เก็บไว้กลับเป็นชื่อเดิม (ย้ายแฟ้มที่นำกลับมาไปไว้ที่อื่นก่อน)");
}

std::string DoneText(const std::string& name, const SavedFileRestoreOutcome& outcome) {
  return Say("The saved files of " + name + " were put back:", "นำแฟ้มที่บันทึกไว้ของ " + name + " กลับมาใช้แล้ว:") +
         MovesText(outcome) + UndoText();
}

std::string FailureText(const std::string& name, const std::string& saved_file,
                        const SavedFileRestoreOutcome& outcome) {
  std::string text = Say("The restore of " + name + " did not finish: cannot " + outcome.failed_step + " (error " +
                             std::to_string(outcome.error) + ").",
                         "นำแฟ้มของ " + name + " กลับมาใช้ไม่สำเร็จ: ทำขั้นตอน \"" + outcome.failed_step +
                             "\" ไม่ได้ (error " + std::to_string(outcome.error) + ")");
  // A failure may come before the first move or after some of them, and the user must know which:
  // either no file in use was replaced, or the moves made so far are listed.
  text += outcome.moved.empty() ? Say("\nNo file in use was replaced.", "\nยังไม่มีแฟ้มใดถูกแทนที่")
                                : Say("\nDone before it:", "\nที่ทำไปแล้ว:") + MovesText(outcome);
  for (const std::string& kept : outcome.kept)
    text += Say("\nA copy of the file in use is kept as " + kept, "\nสำเนาของแฟ้มที่ใช้อยู่เก็บไว้ในชื่อ " + kept);
  // The advice on undoing makes sense only when something was moved.
  if (!outcome.moved.empty()) text += UndoText();
  return text + "\n" + NextStep(name, saved_file);
}

std::string DeclinedText(const std::string& saved_file) {
  return Say("No: nothing was moved or changed; " + saved_file +
                 " and the files in use stay as they are. The program ends without opening the company; the next "
                 "start asks again.",
             "ตอบ No: ไม่ได้ย้ายหรือเปลี่ยนแปลงแฟ้มใด " + saved_file +
                 " และแฟ้มที่ใช้อยู่ยังคงเดิม โปรแกรมจะจบการทำงานโดยไม่เปิดบริษัทนี้ ครั้งหน้าจะถามอีกครั้ง");
}

// Puts the pair back after a Yes whose pair fits; tells the outcome.
void PutBack(const std::string& name, bool data_too, const std::string& saved_file) {
  const SavedFileRestoreOutcome outcome = PutSavedFilesBack(name, data_too, clock_now());
  // Counted before the outcome is judged, because a restore that failed after its first move has
  // changed the files too.
  if (!outcome.moved.empty()) ++restores;
  if (!outcome.done) {
    // Not shown here; the text waits in `refusal` for the caller, and meanwhile blocks the index
    // question.
    refusal = FailureText(name, saved_file, outcome);
    return;
  }
  ui::ShowInformation(DoneText(name, outcome));
}

void Ask(const ui::RecoveryOffer& offer, const Verdict& verdict, const std::string& name, bool data_too) {
  if (!refusal.empty()) return;  // a Yes for this fileblock was refused: nothing more is put back
  if (!ui::AskRecovery(offer)) {
    // A No leaves `refusal` empty; it can be told from a refusal by SavedFileDeclines.
    ++declines;
    // The window programs tell the No in a box of their own; a command line
    // says it here, before the end is requested (no message after that).
    if (!ui::CurrentUi().Attended()) ui::ShowInformation(DeclinedText(offer.file_name));
    ui::RequestApplicationEnd();
    return;
  }
  // The question is put even when the pair does not fit, with the reason in its details. A Yes
  // then moves nothing and ends in the refusal text.
  if (!verdict.fits) {
    refusal = RefusalText(name, offer.file_name, verdict);
    return;
  }
  PutBack(name, data_too, offer.file_name);
}

// The index that would stand beside the data file after a restore: the saved .IX~ when there is
// one, else the index in use. Judging .SAV with the other index would describe a pair that the
// restore does not leave.
std::string IndexOfDataQuestion(const std::string& name) {
  return name + (platform::FileExists(name + ".IX~") ? ".IX~" : ".IX");
}

}  // namespace

// A second call for the same name replaces the first shape.
void ExpectSavedFileShape(const std::string& name, const SavedFileShape& shape) { shapes[name] = shape; }

int SavedFileRestores() { return restores; }
int SavedFileDeclines() { return declines; }

std::string TakeSavedFileRefusal() {
  std::string why = std::move(refusal);
  // A string that was moved from may hold anything, and emptiness is what lets questions be asked
  // again, so it is cleared explicitly.
  refusal.clear();
  return why;
}

SavedFileClock SetSavedFileClock(SavedFileClock clock) {
  const SavedFileClock previous = clock_now;
  // Passing null restores the system's time.
  clock_now = clock != nullptr ? clock : SystemTime;
  return previous;
}

std::string FormatByteCount(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come form whole groups of three. For 1234567
    // that is before index 1 (6 left) and index 4 (3 left), giving 1,234,567. The test of `i`
    // keeps 123 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return count < 0 ? "-" + text : text;
}

// Puts the files back without a check or a question. The outcome is not passed on, and the
// counters and `refusal` stay as they were.
void RestoreSavedFiles(const std::string& name) { PutSavedFilesBack(name, true, clock_now()); }

void CheckSavedDataFile(const std::string& name) {
  const auto saved = SizeWhenOpenable(name + ".SAV");
  if (!saved) return;
  const auto regular = SizeWhenOpenable(name + ".DAT");
  // Both data files must open for the question to be put, since it is a comparison of the two.
  if (!regular) return;
  const std::string index_file = IndexOfDataQuestion(name);
  const Verdict verdict = CheckPair(name, name + ".SAV", index_file);
  ui::RecoveryOffer offer{name + ".SAV", FormatByteCount(*saved) + " byte(s)", FormatByteCount(*regular) + " byte(s)"};
  const Side saved_side{name + ".SAV", RecordsHeld(name + ".SAV"), LastChange(name + ".SAV")};
  const Side regular_side{name + ".DAT", RecordsHeld(name + ".DAT"), LastChange(name + ".DAT")};
  // The index is named in the offer only when it is a saved one too; an .IX in use is merely what
  // .SAV was checked against.
  const std::string saved_files = name + ".SAV" + (index_file == name + ".IX~" ? " + " + index_file : "");
  Describe(offer, saved_side, regular_side, false, verdict, saved_files);
  // The data question covers the saved index as well, hence the true.
  Ask(offer, verdict, name, true);
}

void CheckSavedIndexFile(const std::string& name) {
  // Ask would stop here anyway; leaving early spares reading and checking the whole pair.
  if (!refusal.empty()) return;
  const auto saved = SizeWhenOpenable(name + ".IX~");
  if (!saved) return;
  // An index file that cannot be opened does not stop the question; it has
  // no size to show and is shown as 0.
  const auto regular = SizeWhenOpenable(name + ".IX");
  // The saved index is judged against the .DAT that is in place now, because an index restore
  // leaves the data file alone.
  const Verdict verdict = CheckPair(name, name + ".DAT", name + ".IX~");
  ui::RecoveryOffer offer{name + ".IX~", FormatByteCount(*saved), FormatByteCount(regular.value_or(0))};
  std::optional<std::int64_t> in_use_entries;
  if (regular) {
    // Run only to count the entries of the index in use. If that pair is refused, the count stays
    // unknown, and the reason is not shown: a damaged index in use must not stop the offer of the
    // saved one.
    const Verdict current = CheckPair(name, name + ".DAT", name + ".IX");
    in_use_entries = current.key1_entries;
  }
  const Side saved_side{name + ".IX~", verdict.key1_entries, LastChange(name + ".IX~")};
  const Side regular_side{name + ".IX", in_use_entries, LastChange(name + ".IX")};
  Describe(offer, saved_side, regular_side, true, verdict, name + ".IX~");
  // False: only the index is to be put back.
  Ask(offer, verdict, name, false);
}
