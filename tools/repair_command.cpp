/*
 * Rebuilds the vendor files of one company from the command line and tells the user how it went.
 * RunRepairCommand checks the single argument, enters the directory, starts the engine, runs the
 * repair, ends the engine and only then prints. The order matters: the change of directory holds
 * for the whole process, and the test for the company's file uses a bare name that is looked up
 * there. The report arrives as code page 874 text and is turned into UTF-8 line by line as
 * PrintReport writes it.
 */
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

// main returns these numbers unchanged as the exit status. 1 and 2 agree with the import's codes
// for a usage error and an unusable company.
enum ExitCode : int { kDone = 0, kUsage = 1, kCompanyUnusable = 2, kRefused = 3 };

// The page buffers of the import; the rebuild uses a private fileblock, so
// the engine runs single-user.
constexpr std::int32_t kPageBuffers = 500;

using ui::cli::Say;
using ui::cli::Text;

// A negative count means not known, so 0 is still printed as a real count of none.
std::string Count(std::int64_t n) { return n < 0 ? Say(Text::kUnknownCount) : std::to_string(n); }

bool Thai() { return ui::cli::UserLanguage() == ui::cli::Language::kThai; }

// The Thai twin of a line when there is one, else the English line.
const std::string& InLanguage(const std::string& english, const std::vector<std::string>& thai, std::size_t i) {
  // The index test lets the Thai list be shorter: with three English lines and two Thai ones, the
  // third is shown in English. The result refers to a caller's string, so that string must outlive
  // its use.
  return Thai() && i < thai.size() ? thai[i] : english;
}

void PrintReport(const RepairTarget& target, const RepairReport& report) {
  const std::string name = platform::Cp874ToUtf8(target.name);
  const auto utf8 = [](const std::string& cp874) { return platform::Cp874ToUtf8(cp874); };
  for (std::size_t i = 0; i < report.found.size(); ++i)
    std::cout << Say(Text::kRepairFound, {name, utf8(InLanguage(report.found[i], report.found_thai, i))}) << "\n";
  for (std::size_t i = 0; i < report.done.size(); ++i)
    std::cout << Say(Text::kRepairDid, {name, utf8(InLanguage(report.done[i], report.done_thai, i))}) << "\n";
  // The records not made vendors (the first ones; the side sheet holds all).
  constexpr std::size_t kListed = 20;
  // With 23 records left out, 20 are listed here and the next line reports 3 more; with exactly 20
  // that line is not printed. Its size test also keeps the unsigned subtraction from wrapping.
  for (std::size_t i = 0; i < report.not_placed.size() && i < kListed; ++i) {
    const NotPlacedRecord& n = report.not_placed[i];
    const std::string& why = Thai() && !n.why_thai.empty() ? n.why_thai : n.why;
    std::cout << Say(Text::kRepairNotPlaced, {name, std::to_string(n.record), utf8(n.code), utf8(n.name), utf8(why)})
              << "\n";
  }
  if (report.not_placed.size() > kListed)
    std::cout << Say(Text::kRepairMoreNotPlaced, {name, std::to_string(report.not_placed.size() - kListed)}) << "\n";
  if (!report.side_sheet.empty()) std::cout << Say(Text::kRepairSideSheet, {name, utf8(report.side_sheet)}) << "\n";
  // The count after the repair is passed as -1 unless the repair finished, so Count shows it as
  // unknown instead of a number that was never reached.
  std::cout << Say(Text::kRepairVendorsBefore) << ": " << Count(report.key1_before) << "\n"
            << Say(Text::kRepairVendorsAfter) << ": "
            << Count(report.result == RepairResult::kDone ? report.key1_after : -1) << "\n";
  if (report.result == RepairResult::kDone) {
    std::cout << Say(Text::kRepairDone) << std::endl;
  } else {
    const std::string& why = Thai() && !report.problem_thai.empty() ? report.problem_thai : report.problem;
    std::cerr << Say(Text::kRepairNotDone, {name, utf8(why)}) << std::endl;
  }
}

}  // namespace

int RunRepairCommand(const std::vector<std::string>& args) {
  // There are no options here, so a leading dash is refused as a usage error before any directory
  // is entered.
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
  // A return of 0 means the engine did not start; the reason is then read from IsamErrorCode.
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
