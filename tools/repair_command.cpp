#include "tools/repair_command.h"

#include <iostream>

#include "datasets/ApFile.h"
#include "datasets/VendorRecord.h"
#include "filer/FileBlockRepair.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tools {
namespace {

enum ExitCode : int { kDone = 0, kUsage = 1, kCompanyUnusable = 2, kRefused = 3 };

// The page buffers of the import; the rebuild uses a private fileblock, so
// the engine runs single-user.
constexpr std::int32_t kPageBuffers = 500;

std::string VendorKey(std::span<const std::uint8_t> record, int key_number) {
  return datasets::BuildVendorKey(record, key_number);
}

RepairTarget VendorFileTarget() {
  const datasets::FileBlockSpec& vendors = datasets::kApFile01Spec;
  RepairTarget target;
  target.name = std::string(vendors.name);
  target.record_length = vendors.record_length;
  target.key_count = vendors.key_count();
  target.keys = vendors.KeyLayout();
  target.build_key = &VendorKey;
  return target;
}

void Print(const std::string& cp874) { std::cout << platform::Cp874ToUtf8(cp874) << "\n"; }
void PrintError(const std::string& cp874) { std::cerr << platform::Cp874ToUtf8(cp874) << std::endl; }

// Every text this command prints itself, in one place (code page 874 where
// it carries a name).
namespace text {
std::string Usage() { return "usage: impvnd-cli repair COMPANY_DIR"; }
std::string CannotEnter(const std::string& dir) { return "Cannot enter the company directory " + dir; }
std::string NoApInfo(const std::string& dir) { return dir + " holds no APINFO.DAT: not a company directory"; }
std::string EngineStartFailed(std::int32_t code) { return "engine start failed: " + std::to_string(code); }
std::string Found(const std::string& name, const std::string& line) { return name + ": found: " + line; }
std::string Did(const std::string& name, const std::string& line) { return name + ": done: " + line; }
std::string Collision(const std::string& name, const RepairCollision& c) {
  return name + ": record " + std::to_string(c.record) + " has the key " + std::to_string(c.key) + " \"" +
         c.key_text + "\" of record " + std::to_string(c.kept_record) +
         "; kept, without that key in the index (its other keys stay)";
}
std::string Before(const std::string& count) { return "vendors before: " + count; }
std::string After(const std::string& count) { return "vendors after: " + count; }
std::string Done() { return "repair done"; }
std::string NotDone(const std::string& name, const std::string& why) { return name + ": repair not done: " + why; }
}  // namespace text

std::string Count(std::int64_t n) { return n < 0 ? std::string("unknown") : std::to_string(n); }

void PrintReport(const RepairTarget& target, const RepairReport& report) {
  for (const std::string& line : report.found) Print(text::Found(target.name, line));
  for (const std::string& line : report.done) Print(text::Did(target.name, line));
  for (const RepairCollision& c : report.collisions) Print(text::Collision(target.name, c));
  Print(text::Before(Count(report.key1_before)));
  Print(text::After(Count(report.result == RepairResult::kDone ? report.key1_after : -1)));
  if (report.result == RepairResult::kDone) {
    Print(text::Done());
    std::cout.flush();
  } else {
    PrintError(text::NotDone(target.name, report.problem));
  }
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    PrintError(text::Usage());
    return kUsage;
  }
  // The arguments are code page 874 already (platform/console.h).
  const std::string& dir = args[0];
  if (platform::ChangeDirectory(dir) != platform::kOk) {
    PrintError(text::CannotEnter(dir));
    return kCompanyUnusable;
  }
  if (!platform::FileExists(std::string(datasets::apinfo::kName))) {
    PrintError(text::NoApInfo(dir));
    return kCompanyUnusable;
  }
  if (IsamInit(0, kPageBuffers) == 0) {
    PrintError(text::EngineStartFailed(IsamErrorCode));
    return kRefused;
  }
  const RepairTarget target = VendorFileTarget();
  const RepairReport report = RepairFileBlock(target);
  IsamExit();
  PrintReport(target, report);
  return report.result == RepairResult::kDone ? kDone : kRefused;
}

}  // namespace tools
