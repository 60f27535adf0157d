#include "app/MainWindowRules.h"

#include "platform/files.h"
#include "platform/text.h"

namespace app {

EnterAction EnterKeyAction(const MainWindowState& state, bool ctrl) {
  switch (state.focus) {
    case MainWindowFocus::kFileField:
      if (ctrl) return EnterAction::kChooseSheet;
      if (state.field_edited) return EnterAction::kLoadTypedPath;
      return state.import_enabled ? EnterAction::kImport : EnterAction::kNothing;
    case MainWindowFocus::kEllipsisButton:
      return EnterAction::kChooseSheet;
    case MainWindowFocus::kImportButton:
      return state.import_enabled ? EnterAction::kImport : EnterAction::kNothing;
    case MainWindowFocus::kExitButton:
      return EnterAction::kExit;
    case MainWindowFocus::kOther:
      break;
  }
  return EnterAction::kNothing;
}

std::string TypedSheetPath(const std::string& typed, const std::string& current_directory) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t begin = 0, end = typed.size();
  while (begin < end && blank(typed[begin])) ++begin;
  while (end > begin && blank(typed[end - 1])) --end;
  if (end - begin >= 2 && typed[begin] == '"' && typed[end - 1] == '"') {
    ++begin;
    --end;
  }
  const std::string path = typed.substr(begin, end - begin);
  if (path.empty() || platform::IsAbsolutePath(path) || current_directory.empty()) return path;
  if (current_directory.back() == platform::kSeparator) return current_directory + path;
  return current_directory + platform::kSeparator + path;
}

std::optional<std::string> TypedPathProblem(const std::string& path) {
  if (path.empty()) return platform::Utf8ToCp874("ยังไม่ได้ระบุชื่อแฟ้ม");
  if (platform::DirectoryExists(path)) return platform::Utf8ToCp874("เป็นโฟลเดอร์ ไม่ใช่แฟ้ม: ") + path;
  if (!platform::FileExists(path)) return platform::Utf8ToCp874("ไม่พบแฟ้ม ") + path;
  return std::nullopt;
}

AfterSheetLoad AfterLoading(SheetLoadResult::Kind kind) {
  AfterSheetLoad after;
  switch (kind) {
    case SheetLoadResult::Kind::kAccepted:
      after.import_enabled = true;
      after.focus = AfterSheetLoad::Focus::kImportButton;
      break;
    case SheetLoadResult::Kind::kRefused:
      after.clear_field = true;
      after.focus = AfterSheetLoad::Focus::kFileField;
      break;
    case SheetLoadResult::Kind::kUnreadable:
      break;
  }
  return after;
}

}  // namespace app
