/*
 * Runs one import from the first row to the text of its ending. RunImportJob feeds the rows to the
 * vendor file, turns exceptions and stop requests into one ending, writes the report, and closes
 * the company's files where that ending needs it. The log is filled during the run and passed by
 * reference, so it still tells what was done when an exception cuts the run short. The text
 * functions share the layout made by Ending, and showing the ending's message is left to the
 * caller.
 */
#include "app/ImportJob.h"

#include "app/CompanySession.h"
#include "app/ImportCancel.h"
#include "app/ImportOutcome.h"
#include "app/ImportReport.h"
#include "app/ImportUndo.h"
#include "app/ProgressPace.h"
#include "app/VendorRepair.h"
#include "app/VendorImport.h"
#include "filer/MyFiler.h"
#include "isam/status.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {

namespace {

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

std::string RowText(std::int64_t grid_row) { return GroupedCount(UserRowNumber(grid_row)); }

void ImportRows(const SheetGrid& grid, const ImportJobSetup& setup, ImportLog& log) {
  // Lives only for this call, so it is destroyed before the ending is worked out, also when an
  // exception leaves the loop.
  VendorFileStore store;
  ProgressPace pace(kProgressIntervalMs, setup.progress_clock);
  ImportAllRows(grid, store, log, [&pace, &setup](int row, int rows) {
    if (setup.show_progress && pace.Due(row, rows)) setup.show_progress(row, rows);
  });
}

// The company's data folder is the folder current during the run.
std::string WriteReport(const SheetGrid& grid, const ImportJobSetup& setup, const ImportLog& log,
                        const std::string& company_dir) {
  const platform::LocalClock now = setup.clock ? setup.clock() : platform::LocalTimeNow();
  return ReportLine(WriteReportBesideSheet(setup.sheet_path, setup.temp_dir, now, grid, log, company_dir));
}

// The undo record of a done import, beside the report; the box's line about it.
std::string WriteUndoRecord(UndoCapture& capture, const SheetGrid& grid, const ImportJobSetup& setup,
                            const ImportLog& log, const std::string& company_dir, ImportJobResult& result) {
  const platform::LocalClock now = setup.clock ? setup.clock() : platform::LocalTimeNow();
  std::string problem;
  // WriteRecord returns the path it wrote; an empty one means failure, with the reason in
  // `problem`. The path is kept in the result, where the done box looks for it to offer the
  // take-back.
  result.undo_record = capture.WriteRecord(UndoRecordPaths({}, setup.sheet_path, company_dir, setup.temp_dir, now),
                                           company_dir, setup.sheet_path, grid, log, problem);
  if (result.undo_record.empty())
    return Thai("ไม่ได้บันทึกแฟ้มสำหรับยกเลิกการนำเข้า (") + problem + Thai(") การนำเข้าครั้งนี้ต้องลบออกเองในโปรแกรมบัญชี");
  return Thai("แฟ้มสำหรับยกเลิกการนำเข้า: ") + result.undo_record;
}

// The lines every ending shares: the counts, the report, what to do next.
std::string Ending(const std::string& first_lines, const ImportLog& log, const std::string& report_line,
                   const std::string& next) {
  return first_lines + "\n" + ImportCountsText(log.counts(), false) + "\n" + report_line + "\n" + next;
}

// Rows already added are skipped as already stored by the next run.
std::string AgainLine() { return Thai(" แถวที่เพิ่มไปแล้วจะถูกข้ามเพราะมีรหัสนี้อยู่แล้ว"); }

std::string NumberStopText(const SheetNumberError& e, const ImportLog& log, const std::string& report_line) {
  // The row comes from the exception itself, not from the stop in the log.
  const std::string row = RowText(e.row());
  return Ending(std::string(e.what()) + "\n" + e.Detail() + "\n" + Thai("การนำเข้าหยุดที่แถว ") + row, log,
                report_line,
                Thai("ทำต่อ: แก้ไขแถว ") + row + Thai(" ของแฟ้มแล้วกด Import อีกครั้ง") + AgainLine());
}

std::string DeclinedText(const ImportLog& log, const std::string& report_line) {
  const std::string file = FilerOperationFileBlock();
  return Ending(Thai("หยุดการนำเข้าที่แถว ") + RowText(log.counts().stop.row) + Thai(" ตามที่ตอบ No: แฟ้ม ") +
                    file + Thai(" ถูกโปรแกรมอื่นล็อคอยู่"),
                log, report_line,
                Thai("ทำต่อ: เมื่อโปรแกรมอื่นใช้แฟ้ม ") + file +
                    Thai(" เสร็จแล้ว ให้เปิดโปรแกรมนี้และนำเข้าแฟ้มเดิมอีกครั้ง") + AgainLine());
}

std::string FailureText(const ImportLog& log, const std::string& report_line) {
  const ImportStop& stop = log.counts().stop;
  // The code recorded with the stop goes first; 0 there means none was noted, and the wrapper's
  // last failure is used.
  const std::int32_t code = stop.engine_code != 0 ? stop.engine_code : LastFilerFailureCode();
  std::string first = Thai("การนำเข้าหยุด");
  if (stop.reason == ImportStopReason::kEngineFailure) first += Thai("ที่แถว ") + RowText(stop.row);
  // In words first when there are some (a full disk, no access, the network gone), the code after.
  const std::uint32_t os_error = code == LastFilerFailureCode() ? LastFilerFailureOsError() : 0;
  // The system's error is passed on only when it belongs to the same failure code; otherwise 0
  // keeps another failure's reason out of the message.
  first += Thai(" เพราะเกิดข้อผิดพลาด ") + ui::FailureNamed(code, IsamErrorText(code), os_error);
  // The vendor file needing a rebuild: the repair's question comes next.
  if (VendorFileNeedsRepair()) {
    return Ending(first, log, report_line,
                  Thai("ทำต่อ: ซ่อมแฟ้มเจ้าหนี้ ") + kRepairableFileBlock +
                      Thai(" (คำถามถัดไป) แล้วกด Import อีกครั้ง") + AgainLine());
  }
  return Ending(first, log, report_line,
                Thai("ทำต่อ: แก้ไขสาเหตุตามข้อความก่อนหน้านี้ แล้วเปิดโปรแกรมนี้และนำเข้าแฟ้มเดิมอีกครั้ง") +
                    AgainLine());
}

// Some files could not be written back at the end (each was shown as it failed).
std::string NotSavedText(const ImportLog& log, const std::string& report_line) {
  std::string names;
  for (const std::string& name : FilesNotWrittenBack()) names += (names.empty() ? "" : ", ") + name;
  return Ending(Thai("การทำงานไม่เสร็จสมบูรณ์: บันทึกแฟ้มข้อมูลไม่ได้ ") + names, log, report_line,
                Thai("ทำต่อ: แก้ไขสาเหตุ (เช่น พื้นที่ดิสก์เต็ม หรือแฟ้มถูกห้ามเขียน) แล้วนำเข้าแฟ้มเดิมอีกครั้ง") +
                    AgainLine());
}

std::string InterruptText(const ImportLog& log, const std::string& report_line) {
  return Ending(Thai("หยุดการนำเข้าที่แถว ") + RowText(log.counts().stop.row) +
                    Thai(" เพราะได้รับคำสั่งให้ปิดโปรแกรม แฟ้มข้อมูลทุกแฟ้มปิดเรียบร้อยแล้ว"),
                log, report_line, Thai("ทำต่อ: เปิดโปรแกรมนี้และนำเข้าแฟ้มเดิมอีกครั้ง") + AgainLine());
}

// Stopped by the user's "Cancel" (or Yes to the question after a close): the
// files were written back before this box.
std::string CancelledText(const ImportLog& log, const std::string& report_line) {
  return Ending(Thai("หยุดการนำเข้าก่อนแถว ") + RowText(log.counts().stop.row) +
                    Thai(" ตามที่สั่งยกเลิก แฟ้มข้อมูลทุกแฟ้มบันทึกและปิดเรียบร้อยแล้ว"),
                log, report_line,
                Thai("ทำต่อ: เปิดโปรแกรมนี้และนำเข้าแฟ้มเดิมอีกครั้งเพื่อนำเข้าแถวที่เหลือ") + AgainLine());
}

// A user's cancel and an interrupt from the system share the stop reason kInterrupted, so the
// other two tests tell them apart. When both happened, the system's interrupt wins and the run
// ends as interrupted.
bool StoppedByTheUser(const ImportLog& log) {
  return log.counts().stop.reason == ImportStopReason::kInterrupted && ImportCancelled() &&
         platform::InterruptRequested() == platform::InterruptKind::kNone;
}

}  // namespace

std::string ReportLine(const std::string& written) {
  if (written.empty()) return platform::Utf8ToCp874("บันทึกรายงานผลการนำเข้าแต่ละแถวไม่ได้");
  return platform::Utf8ToCp874("รายงานผลการนำเข้าแต่ละแถว: ") + written;
}

ImportJobResult RunImportJob(const SheetGrid& grid, const ImportJobSetup& setup) {
  // The company folder is current when the job starts; its name is kept because the report, the
  // undo record and the way back need it after the rows.
  const std::string directory = platform::CurrentDirectory();
  UndoCapture capture;  // the first images of what the rows overwrite
  // A cancel left from an earlier run would stop this one at its first row.
  ClearImportStop();
  ImportLog log;
  ImportJobResult result;
  bool ended = false;
  try {
    ImportRows(grid, setup, log);
  } catch (const SheetNumberError& e) {
    platform::ChangeDirectory(directory);
    if (setup.end_waiting) setup.end_waiting();
    // The company's files stay open here and the exit code is left alone, since the window stays
    // for another try.
    result.end = ImportJobResult::End::kNumberError;
    result.message = NumberStopText(e, log, WriteReport(grid, setup, log, directory));
    return result;
  } catch (const ui::OperationEnded&) {
    // The failure report or a No closed the window already.
    ended = true;
  }
  // Done before the report is written, so that a relative path means the same as at the start.
  if (platform::ChangeDirectory(directory) != platform::kOk) {
    ui::ShowError("I/O error: cannot change back to the directory " + directory);
  }
  if (setup.end_waiting) setup.end_waiting();
  // Written once, before the close below, so each later ending can quote the same line, also when
  // the close fails.
  const std::string report_line = WriteReport(grid, setup, log, directory);
  if (ended) {
    // Both a No and an engine failure arrive as OperationEnded; the wrapper's last stop tells
    // which it was.
    if (LastFilerStop() == FilerStop::kDeclined) {
      result.end = ImportJobResult::End::kDeclined;
      result.exit_code = kExitDeclined;
      result.message = DeclinedText(log, report_line);
    } else {
      result.end = ImportJobResult::End::kFailure;
      result.exit_code = kExitEngineFailure;
      result.message = FailureText(log, report_line);
    }
    return result;
  }
  // Worked out before ClearImportStop, which wipes the flag that StoppedByTheUser reads.
  const bool cancelled = StoppedByTheUser(log);
  ClearImportStop();
  if (cancelled) {
    // The files are written back first, so that the box tells what is on disk.
    if (!CloseCompanySession()) {
      result.end = ImportJobResult::End::kNotSaved;
      result.exit_code = kExitEngineFailure;
      result.message = NotSavedText(log, report_line);
      return result;
    }
    result.end = ImportJobResult::End::kCancelled;
    result.message = CancelledText(log, report_line);
    return result;
  }
  // Reached only for the system's interrupt, as a user's cancel has returned above.
  if (log.counts().stop.reason == ImportStopReason::kInterrupted) {
    // Not done: the files are written back and the program ends.
    result.end = ImportJobResult::End::kInterrupted;
    result.message = InterruptText(log, report_line);
    return result;
  }
  // The close decides between done and not saved: rows counted as added do not make the run done
  // while a file is not written back.
  if (!CloseCompanySession()) {
    result.end = ImportJobResult::End::kNotSaved;
    result.exit_code = kExitEngineFailure;
    result.message = NotSavedText(log, report_line);
    return result;
  }
  result.message = Thai("การทำงานเสร็จเรียบร้อยแล้ว") + "\n" + ImportCountsText(log.counts(), false) + "\n" + report_line;
  // Without an added row there is nothing to take back. The record is written only after the close
  // succeeded, so it never describes a run that ended as not saved; a failure to write it changes
  // the message but not the ending.
  if (log.counts().added > 0) result.message += "\n" + WriteUndoRecord(capture, grid, setup, log, directory, result);
  return result;
}

}  // namespace app
