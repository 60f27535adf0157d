/*
 * Takes back an earlier import from its undo record. The arguments are parsed, a console for
 * questions is installed, and both paths are made full before TakeBackImport runs; it gets a
 * callback through which the user is asked. What it returns decides which lines are printed, on
 * which stream, and the exit status.
 */
#include "tools/undo_command.h"

#include <iostream>

#include "app/ImportUndo.h"
#include "app/UndoTexts.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"
#include "ui/ConsoleUi.h"
#include "ui/Messages.h"

namespace tools {
namespace {

// 4 is also what the import returns when a No ended it.
enum ExitCode : int { kDone = 0, kUsage = 1, kCompanyUnusable = 2, kRefused = 3, kDeclined = 4 };

using ui::cli::Say;
using ui::cli::Text;

struct UndoArguments {
  std::string company_dir;
  std::string record;
  bool dry_run = false;
  bool yes = false;
};

// Options are tested before the paths and may stand anywhere: "C --yes U --dry-run" gives company
// C, record U and both flags. A third path, an empty argument or an unknown option fails. On
// false, `out` may be partly filled.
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

// Depends on the current directory, so it must be called before anything changes it.
std::string Absolute(const std::string& path) {
  if (platform::IsAbsolutePath(path)) return path;
  return platform::CurrentDirectory() + platform::kSeparator + path;
}

void Print(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << line << "\n";
  out << std::flush;
}

// Results not named here end as 3, including kNotMarkedUsed, where the vendors were already taken
// back.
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
  // Declared before `installed`, so it is destroyed after it and the installed console stays valid
  // throughout.
  ui::ConsoleUi console(a.yes, &std::cerr);
  ui::ScopedUi installed(console);
  const std::string company = Absolute(a.company_dir);
  // The number of vendors comes from the record, so the question can only be asked once that has
  // been read. The text is built in UTF-8 and turned back to code page 874 for the console.
  const app::UndoQuestion ask = [&company](const app::UndoRecord& record) {
    const std::string question =
        Say(Text::kUndoQuestion, {platform::Cp874ToUtf8(company), std::to_string(record.vendors.size())});
    return ui::AskYesNo(platform::Utf8ToCp874(question));
  };
  const app::UndoOutcome o = app::TakeBackImport(company, Absolute(a.record), a.dry_run, ask);
  const ui::cli::Language language = ui::cli::UserLanguage();
  // A run that changed nothing and was no dry run lists no vendors, only the result lines below.
  if (o.result == app::UndoResult::kWouldDo || o.Changed()) {
    Print(std::cout, app::UndoVendorLines(o, o.result == app::UndoResult::kWouldDo, language));
  }
  const std::vector<std::string> result = app::UndoResultLines(o, company, language);
  Print(o.result == app::UndoResult::kDone || o.result == app::UndoResult::kWouldDo ? std::cout : std::cerr, result);
  // Done but the record not marked: the line above says so; the undo itself was made.
  if (o.result == app::UndoResult::kNotMarkedUsed)
    Print(std::cout, {ui::cli::Say(Text::kUndoDone, {std::to_string(o.record.vendors.size()), platform::Cp874ToUtf8(company)})});
  return ExitCodeOf(o);
}

}  // namespace tools
