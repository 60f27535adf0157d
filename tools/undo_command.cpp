#include "tools/undo_command.h"

#include <iostream>

#include "app/ImportUndo.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"
#include "ui/ConsoleUi.h"
#include "ui/Messages.h"

namespace tools {
namespace {

enum ExitCode : int { kDone = 0, kUsage = 1, kCompanyUnusable = 2, kRefused = 3, kDeclined = 4 };

using ui::cli::Say;
using ui::cli::Text;

struct UndoArguments {
  std::string company_dir;
  std::string record;
  bool dry_run = false;
  bool yes = false;
};

bool Parse(const std::vector<std::string>& args, UndoArguments& out) {
  std::vector<std::string> positional;
  for (const std::string& a : args) {
    if (a == "--dry-run") {
      out.dry_run = true;
    } else if (a == "--yes") {
      out.yes = true;
    } else if (a.empty() || a[0] == '-' || positional.size() == 2) {
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return false;
  out.company_dir = positional[0];
  out.record = positional[1];
  return true;
}

std::string Absolute(const std::string& path) {
  if (platform::IsAbsolutePath(path)) return path;
  return platform::CurrentDirectory() + platform::kSeparator + path;
}

std::string U(const std::string& cp874) { return platform::Cp874ToUtf8(cp874); }

std::string Argument(const app::UndoOutcome& o, std::size_t i) { return i < o.arguments.size() ? U(o.arguments[i]) : ""; }

// The line that tells a refusal or a failure.
std::string RefusalLine(const app::UndoOutcome& o, const std::string& company_dir) {
  const std::string a = Argument(o, 0), b = Argument(o, 1);
  switch (o.result) {
    case app::UndoResult::kUnreadable: return Say(Text::kUndoUnreadable, {a});
    case app::UndoResult::kNotAnUndoRecord: return Say(Text::kUndoNotARecord, {a});
    case app::UndoResult::kDamaged: return Say(Text::kUndoDamaged, {a});
    case app::UndoResult::kUsed: return Say(Text::kUndoUsed, {a});
    case app::UndoResult::kCutShort: return Say(Text::kUndoCutShort, {a, U(company_dir)});
    case app::UndoResult::kNotACompany: return Say(Text::kNotACompany, {a});
    case app::UndoResult::kOtherCompany: return Say(Text::kUndoOtherCompany, {a});
    case app::UndoResult::kFileChanged: return Say(Text::kUndoFileChanged, {a});
    case app::UndoResult::kVendorChanged: return Say(Text::kUndoVendorChanged, {a, b});
    case app::UndoResult::kCannotOpen: return Say(Text::kUndoCannotOpen, {a});
    case app::UndoResult::kLocked: return Say(Text::kUndoLocked, {a});
    case app::UndoResult::kWriteFailed: return Say(Text::kUndoWriteFailed, {a, b, U(company_dir)});
    case app::UndoResult::kNotMarkedUsed: return Say(Text::kUndoNotMarkedUsed, {a});
    case app::UndoResult::kDeclined: return Say(Text::kUndoDeclined);
    case app::UndoResult::kDone:
    case app::UndoResult::kWouldDo: break;
  }
  return {};
}

void PrintVendors(const app::UndoRecord& record, bool predicted) {
  for (const app::UndoVendor& v : record.vendors)
    std::cout << Say(predicted ? Text::kUndoVendorWouldLine : Text::kUndoVendorLine, {std::to_string(v.record), U(v.code)})
              << "\n";
}

int ExitCodeOf(const app::UndoOutcome& o) {
  switch (o.result) {
    case app::UndoResult::kDone:
    case app::UndoResult::kWouldDo: return kDone;
    case app::UndoResult::kDeclined: return kDeclined;
    case app::UndoResult::kNotACompany: return kCompanyUnusable;
    default: return kRefused;
  }
}

}  // namespace

int RunUndoCommand(const std::vector<std::string>& args) {
  UndoArguments a;
  if (!Parse(args, a)) {
    std::cerr << Say(Text::kUndoUsage) << std::endl;
    return kUsage;
  }
  ui::ConsoleUi console(a.yes, &std::cerr);
  ui::ScopedUi installed(console);
  const std::string company = Absolute(a.company_dir);
  const app::UndoQuestion ask = [&company](const app::UndoRecord& record) {
    const std::string question =
        Say(Text::kUndoQuestion, {U(company), std::to_string(record.vendors.size())});
    return ui::AskYesNo(platform::Utf8ToCp874(question));
  };
  const app::UndoOutcome o = app::TakeBackImport(company, Absolute(a.record), a.dry_run, ask);
  const std::string count = std::to_string(o.record.vendors.size());
  if (o.result == app::UndoResult::kWouldDo) {
    PrintVendors(o.record, true);
    std::cout << Say(Text::kUndoWouldDo, {count, U(company)}) << std::endl;
  } else if (o.Changed()) {
    PrintVendors(o.record, false);
    std::cout << Say(Text::kUndoDone, {count, U(company)}) << std::endl;
  }
  if (o.result != app::UndoResult::kDone && o.result != app::UndoResult::kWouldDo) {
    std::cerr << RefusalLine(o, company) << std::endl;
    if (o.ChangedSince()) std::cerr << Say(Text::kUndoRemoveByHand) << std::endl;
  }
  return ExitCodeOf(o);
}

}  // namespace tools
