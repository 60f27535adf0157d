#include "app/UndoTexts.h"

#include "platform/text.h"

namespace app {
namespace {

using ui::cli::Language;
using ui::cli::Say;
using ui::cli::Text;

std::string U(const std::string& cp874) { return platform::Cp874ToUtf8(cp874); }

std::string Argument(const UndoOutcome& o, std::size_t i) { return i < o.arguments.size() ? U(o.arguments[i]) : ""; }

std::string ResultLine(const UndoOutcome& o, const std::string& company, Language l) {
  const std::string a = Argument(o, 0), b = Argument(o, 1), count = std::to_string(o.record.vendors.size());
  switch (o.result) {
    case UndoResult::kDone: return Say(l, Text::kUndoDone, {count, company});
    case UndoResult::kWouldDo: return Say(l, Text::kUndoWouldDo, {count, company});
    case UndoResult::kDeclined: return Say(l, Text::kUndoDeclined);
    case UndoResult::kUnreadable: return Say(l, Text::kUndoUnreadable, {a});
    case UndoResult::kNotAnUndoRecord: return Say(l, Text::kUndoNotARecord, {a});
    case UndoResult::kDamaged: return Say(l, Text::kUndoDamaged, {a});
    case UndoResult::kUsed: return Say(l, Text::kUndoUsed, {a});
    case UndoResult::kCutShort: return Say(l, Text::kUndoCutShort, {a, company});
    case UndoResult::kNotACompany: return Say(l, Text::kNotACompany, {a});
    case UndoResult::kOtherCompany: return Say(l, Text::kUndoOtherCompany, {a});
    case UndoResult::kFileChanged: return Say(l, Text::kUndoFileChanged, {a});
    case UndoResult::kVendorChanged: return Say(l, Text::kUndoVendorChanged, {a, b});
    case UndoResult::kCannotOpen: return Say(l, Text::kUndoCannotOpen, {a});
    case UndoResult::kLocked: return Say(l, Text::kUndoLocked, {a});
    case UndoResult::kWriteFailed: return Say(l, Text::kUndoWriteFailed, {a, b, company});
    case UndoResult::kNotMarkedUsed: return Say(l, Text::kUndoNotMarkedUsed, {a});
  }
  return {};
}

}  // namespace

std::vector<std::string> UndoVendorLines(const UndoOutcome& outcome, bool predicted, Language language) {
  std::vector<std::string> lines;
  for (const UndoVendor& v : outcome.record.vendors)
    lines.push_back(Say(language, predicted ? Text::kUndoVendorWouldLine : Text::kUndoVendorLine,
                        {std::to_string(v.record), U(v.code)}));
  return lines;
}

std::vector<std::string> UndoResultLines(const UndoOutcome& outcome, const std::string& company_dir,
                                         Language language) {
  std::vector<std::string> lines{ResultLine(outcome, U(company_dir), language)};
  if (outcome.ChangedSince()) lines.push_back(Say(language, Text::kUndoRemoveByHand));
  return lines;
}

}  // namespace app
