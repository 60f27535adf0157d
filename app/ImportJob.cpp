#include "app/ImportJob.h"

#include "app/CompanySession.h"
#include "app/ImportOutcome.h"
#include "app/ImportReport.h"
#include "app/ProgressPace.h"
#include "app/VendorImport.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {

namespace {

void ImportRows(const SheetGrid& grid, const ImportJobSetup& setup, ImportLog& log) {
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

}  // namespace

std::string ReportLine(const std::string& written) {
  if (written.empty()) return platform::Utf8ToCp874("บันทึกรายงานผลการนำเข้าแต่ละแถวไม่ได้");
  return platform::Utf8ToCp874("รายงานผลการนำเข้าแต่ละแถว: ") + written;
}

ImportJobResult RunImportJob(const SheetGrid& grid, const ImportJobSetup& setup) {
  const std::string directory = platform::CurrentDirectory();
  ImportLog log;
  ImportJobResult result;
  try {
    ImportRows(grid, setup, log);
  } catch (const SheetNumberError& e) {
    platform::ChangeDirectory(directory);
    if (setup.end_waiting) setup.end_waiting();
    result.end = ImportJobResult::End::kNumberError;
    result.message = std::string(e.what()) + "\n" + e.Detail() + "\n" + WriteReport(grid, setup, log, directory);
    return result;
  } catch (const ui::OperationEnded&) {
    // The failure report or a No closed the window already.
    result.end = ImportJobResult::End::kEnded;
  }
  if (platform::ChangeDirectory(directory) != platform::kOk) {
    ui::ShowError("I/O error: cannot change back to the directory " + directory);
  }
  if (setup.end_waiting) setup.end_waiting();
  const std::string report_line = WriteReport(grid, setup, log, directory);
  if (result.end == ImportJobResult::End::kEnded) return result;
  if (log.counts().stop.reason == ImportStopReason::kInterrupted) {
    result.end = ImportJobResult::End::kInterrupted;  // not done: the files are written back and the program ends
    return result;
  }
  if (!CloseCompanySession()) {
    result.end = ImportJobResult::End::kNotSaved;
    std::string names;
    for (const std::string& name : FilesNotWrittenBack()) names += (names.empty() ? "" : ", ") + name;
    result.message = platform::Utf8ToCp874("การทำงานไม่เสร็จสมบูรณ์: บันทึกแฟ้มข้อมูลไม่ได้ ") + names + "\n" +
                     ImportCountsText(log.counts(), false) + "\n" + report_line;
    return result;
  }
  result.message = platform::Utf8ToCp874("การทำงานเสร็จเรียบร้อยแล้ว") + "\n" +
                   ImportCountsText(log.counts(), false) + "\n" + report_line;
  return result;
}

}  // namespace app
