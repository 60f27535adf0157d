#include "app/VendorRepair.h"

#include "app/CompanySession.h"
#include "app/ImportOutcome.h"
#include "app/ReportFolder.h"
#include "config/StartupFolders.h"
#include "datasets/ApFile.h"
#include "datasets/VendorRecord.h"
#include "isam/isam.h"
#include "isam/status.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/Messages.h"

namespace app {
namespace {

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// The page buffers of the import; the rebuild uses a private fileblock, so
// the engine runs single-user.
constexpr std::int32_t kRepairPageBuffers = 500;

std::string VendorKey(std::span<const std::uint8_t> record, int key_number) {
  return datasets::BuildVendorKey(record, key_number);
}

// A code is readable when its count byte is within the field and no byte of
// it is a control character (a slot of zeros has the empty code).
RecordText DescribeVendor(std::span<const std::uint8_t> record) {
  using datasets::VendorRecord;
  RecordText text;
  if (record.size() != VendorRecord::kLength) {
    text.code_readable = false;
    return text;
  }
  text.code = datasets::Get(record, VendorRecord::kVendorCode);
  text.name = datasets::Get(record, VendorRecord::kVendorName);
  text.code_readable = record[VendorRecord::kVendorCode.offset] <= VendorRecord::kVendorCode.capacity;
  for (const char c : text.code)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) text.code_readable = false;
  return text;
}

// The process's temporary folder, ending in a separator; empty when it is
// not an absolute path (a relative one would be read from the data folder).
std::string TemporaryFolder() {
  std::string temp = config::paths().TempDir;
  if (temp.empty()) temp = config::ReadStartupEnvironment().temporary;
  const bool absolute = !temp.empty() && (temp.front() == '/' || temp.front() == '\\' ||
                                          (temp.size() > 2 && temp[1] == ':' && (temp[2] == '\\' || temp[2] == '/')));
  if (!absolute) return {};
  if (temp.back() != platform::kSeparator) temp += platform::kSeparator;
  return temp;
}

}  // namespace

std::string VendorSideSheetPath() {
  const std::string temp = TemporaryFolder();
  if (temp.empty()) return {};
  const platform::LocalClock now = platform::LocalTimeNow();
  const ReportNames names =
      PrepareReportFolder(temp, ReportMoment{now.year, now.month, now.day, now.hour, now.minute, now.second});
  return names.base + "-" + kRepairableFileBlock + "-not-placed.csv";
}

RepairTarget VendorRepairTarget() {
  const datasets::FileBlockLayout& vendors = datasets::kApFile01Layout;
  RepairTarget target;
  target.name = std::string(vendors.name);
  target.record_length = vendors.record_length;
  target.key_count = vendors.key_count();
  target.keys = vendors.KeyLayout();
  target.build_key = &VendorKey;
  target.describe = &DescribeVendor;
  target.side_sheet = VendorSideSheetPath();
  return target;
}

// All three conditions must hold: the stop was a failure, its code asks for a reindex, and it
// concerned the one fileblock that can be repaired here.
bool VendorFileNeedsRepair() {
  return LastFilerStop() == FilerStop::kFailure && LastFilerFailureCode() == isam::kNeedsReindex &&
         FilerOperationFileBlock() == kRepairableFileBlock;
}

std::string RepairQuestionText(const std::string& company_dir) {
  // The folder is appended unconverted because it is already in code page 874; only the UTF-8
  // literals go through Thai().
  return Thai("แฟ้มเจ้าหนี้ APFILE01 ของบริษัท (") + company_dir +
         Thai(") ต้องซ่อมแซมก่อนใช้งาน\n"
              "การซ่อมจะสร้างแฟ้มดัชนีใหม่จากข้อมูลเจ้าหนี้ที่มีอยู่ โดยไม่ลบข้อมูลใด "
              "และทำสำเนา APFILE01.SAV และ APFILE01.IX~ ไว้ก่อน\n"
              "ทุกโปรแกรมที่ใช้แฟ้มนี้ (ทุกเครื่อง) ต้องปิดก่อนซ่อม\n"
              "Yes: ซ่อมตอนนี้ แล้วกลับมาที่หน้าต่างหลักเพื่อนำเข้าต่อ    No: ปิดโปรแกรมโดยไม่เปลี่ยนแฟ้มใด\n"
              "ต้องการซ่อมแฟ้มเจ้าหนี้ตอนนี้หรือไม่?");
}

RepairReport RepairVendorFile() {
  if (IsamInit(0, kRepairPageBuffers) == 0) {
    RepairReport report;
    report.problem = "engine start failed: " + std::to_string(IsamErrorCode) + ": " + IsamErrorText(IsamErrorCode);
    report.problem_thai = Thai("เริ่มระบบฐานข้อมูลไม่ได้: ") + std::to_string(IsamErrorCode) + ": " +
                          IsamErrorText(IsamErrorCode);
    return report;
  }
  const RepairReport report = RepairFileBlock(VendorRepairTarget());
  IsamExit();  // status: the repair closed what it opened and reports itself; the exit always ends the engine
  return report;
}

std::string RepairOutcomeText(const RepairReport& report) {
  std::string text;
  if (report.result == RepairResult::kDone) {
    text = Thai("ซ่อมแฟ้มเจ้าหนี้ APFILE01 เรียบร้อยแล้ว");
  } else if (report.result == RepairResult::kInUse) {
    text = Thai("ยังซ่อมแฟ้มเจ้าหนี้ APFILE01 ไม่ได้: โปรแกรมอื่นเปิดแฟ้มนี้อยู่ ไม่มีการเปลี่ยนแปลงแฟ้มใด\n"
                "ให้ปิดทุกโปรแกรมที่ใช้แฟ้มนี้ (ทุกเครื่อง) ก่อน แล้วซ่อมอีกครั้ง: เปิดโปรแกรมนี้และนำเข้าใหม่ "
                "(โปรแกรมจะถามอีกเมื่อพบว่าแฟ้มต้องซ่อม)");
    // The command line is named only where the program does not offer the repair itself.
    if (!ui::CurrentUi().OffersRepair()) text += Thai(" หรือใช้คำสั่ง impvnd-cli repair");
  } else {
    text = Thai("ซ่อมแฟ้มเจ้าหนี้ APFILE01 ไม่ได้");
  }
  // The repair's own lines in Thai (the English ones are the command line's).
  for (const std::string& line : report.found_thai) text += "\n" + Thai("พบ: ") + line;
  for (const std::string& line : report.done_thai) text += "\n" + Thai("ทำแล้ว: ") + line;
  if (!report.side_sheet.empty()) {
    text += "\n" + Thai("ระเบียนที่ใช้เป็นเจ้าหนี้ไม่ได้ (ไม่มีรหัส อ่านรหัสไม่ได้ หรือรหัสซ้ำกับเจ้าหนี้ที่เก็บไว้): ") +
            GroupedCount(static_cast<std::int64_t>(report.not_placed.size())) +
            Thai(" ระเบียน ไม่ได้นำเข้าเป็นเจ้าหนี้ แต่เขียนไว้ครบในแฟ้มแยก ") + report.side_sheet +
            Thai(" เพื่อให้ตรวจและตัดสินใจ");
  }
  if (report.result == RepairResult::kDone) {
    if (report.key1_after >= 0) {
      text += "\n" + Thai("เจ้าหนี้ในแฟ้มหลังซ่อม ") + GroupedCount(report.key1_after) + Thai(" ราย");
    }
    text += "\n" + Thai("ทำต่อ: เลือกแฟ้มแล้วกด Import ได้ตามปกติ");
  } else if (report.result != RepairResult::kInUse) {
    if (!report.problem_thai.empty()) text += "\n" + Thai("สาเหตุ: ") + report.problem_thai;
    text += "\n" + Thai("ไม่มีการเปลี่ยนแปลงแฟ้มใด โปรแกรมจะปิดตัวลง");
  }
  return text;
}

bool OfferVendorRepair(const std::string& company_dir, const std::function<void()>& show_waiting,
                       const std::function<void()>& end_waiting) {
  // The failure test comes first, so the user is not asked about a repair after an unrelated stop.
  if (!VendorFileNeedsRepair() || !ui::AskYesNo(RepairQuestionText(company_dir))) return false;
  show_waiting();
  const RepairReport report = RepairVendorFile();
  // The wait window goes before either message box opens.
  end_waiting();
  if (report.result != RepairResult::kDone) {
    ui::ShowError(RepairOutcomeText(report));
    return false;
  }
  ui::ShowInformation(RepairOutcomeText(report));
  return OpenCompanySession(company_dir) == SessionStart::kReady;
}

}  // namespace app
