#include "tools/repair_command.h"

#include <iostream>

#include "app/VendorRepair.h"
#include "datasets/ApFile.h"
#include "filer/FileBlockRepair.h"
#include "isam/isam.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"

namespace tools {
namespace {

enum ExitCode : int { kDone = 0, kUsage = 1, kCompanyUnusable = 2, kRefused = 3 };

// The page buffers of the import; the rebuild uses a private fileblock, so
// the engine runs single-user.
constexpr std::int32_t kPageBuffers = 500;

void Print(const std::string& cp874) { std::cout << platform::Cp874ToUtf8(cp874) << "\n"; }

using ui::cli::Say;
using ui::cli::Text;

std::string Count(std::int64_t n) { return n < 0 ? Say(Text::kUnknownCount) : std::to_string(n); }

void PrintReport(const RepairTarget& target, const RepairReport& report) {
  for (const std::string& line : report.found) Print(target.name + ": found: " + line);
  for (const std::string& line : report.done) Print(target.name + ": done: " + line);
  // The records not made vendors (the first ones; the side sheet holds all).
  constexpr std::size_t kListed = 20;
  for (std::size_t i = 0; i < report.not_placed.size() && i < kListed; ++i) {
    const NotPlacedRecord& n = report.not_placed[i];
    Print(target.name + ": record " + std::to_string(n.record) + " (code \"" + n.code + "\", name \"" + n.name +
          "\") is not placed: " + n.why);
  }
  if (report.not_placed.size() > kListed)
    Print(target.name + ": and " + std::to_string(report.not_placed.size() - kListed) + " more record(s) not placed");
  if (!report.side_sheet.empty())
    Print(target.name + ": every record not placed is written whole to " + report.side_sheet);
  std::cout << Say(Text::kRepairVendorsBefore) << ": " << Count(report.key1_before) << "\n"
            << Say(Text::kRepairVendorsAfter) << ": "
            << Count(report.result == RepairResult::kDone ? report.key1_after : -1) << "\n";
  if (report.result == RepairResult::kDone) {
    std::cout << Say(Text::kRepairDone) << std::endl;
  } else {
    // Why, in the language of the line that carries it.
    const bool thai = ui::cli::UserLanguage() == ui::cli::Language::kThai && !report.problem_thai.empty();
    const std::string& why = thai ? report.problem_thai : report.problem;
    std::cerr << Say(Text::kRepairNotDone, {platform::Cp874ToUtf8(target.name), platform::Cp874ToUtf8(why)})
              << std::endl;
  }
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    std::cerr << Say(Text::kRepairUsage) << std::endl;
    return kUsage;
  }
  const std::string& dir = args[0];  // code page 874, as every argument (platform/console.h)
  if (platform::ChangeDirectory(dir) != platform::kOk) {
    std::cerr << Say(Text::kCannotEnterCompany, {platform::Cp874ToUtf8(args[0])}) << std::endl;
    return kCompanyUnusable;
  }
  if (!platform::FileExists(std::string(datasets::apinfo::kName))) {
    std::cerr << Say(Text::kNotACompany, {platform::Cp874ToUtf8(args[0])}) << std::endl;
    return kCompanyUnusable;
  }
  if (IsamInit(0, kPageBuffers) == 0) {
    std::cerr << Say(Text::kRepairEngineFailed, {std::to_string(IsamErrorCode)}) << std::endl;
    return kRefused;
  }
  const RepairTarget target = app::VendorRepairTarget();
  const RepairReport report = RepairFileBlock(target);
  IsamExit();  // status: the repair closed what it opened and reports itself; the exit always ends the engine
  PrintReport(target, report);
  return report.result == RepairResult::kDone ? kDone : kRefused;
}

}  // namespace tools
