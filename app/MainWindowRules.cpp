/*
 * Answers the main window's questions from plain values, keeping nothing between calls; the caller
 * carries out the answer. Typed text is trimmed, made absolute and normalised purely as text, and
 * the disk is consulted only when the resulting path is checked for a reason it cannot be loaded.
 */
#include "app/MainWindowRules.h"

#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace app {

EnterAction EnterKeyAction(const MainWindowState& state, bool ctrl) {
  switch (state.focus) {
    case MainWindowFocus::kFileField:
      if (ctrl) return EnterAction::kChooseSheet;
      // Tested before import_enabled, so a typed path not yet loaded wins even if that flag is
      // still true.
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
  // The length test keeps a lone quote from counting as its own pair. Blanks inside the quotes
  // stay.
  if (end - begin >= 2 && typed[begin] == '"' && typed[end - 1] == '"') {
    ++begin;
    --end;
  }
  const std::string path = typed.substr(begin, end - begin);
  // NormalisedPath would turn an empty path into ".", and TypedPathProblem would then report a
  // folder instead of a missing name.
  if (path.empty()) return path;
  if (platform::IsAbsolutePath(path) || current_directory.empty()) return NormalisedPath(path);
  if (current_directory.back() == platform::kSeparator) return NormalisedPath(current_directory + path);
  return NormalisedPath(current_directory + platform::kSeparator + path);
}

namespace {

bool IsSeparator(char c) { return c == platform::kSeparator || c == '/'; }

// The length of the root of `path`: "/", "C:\", "\\server\share\" (or 0).
std::size_t RootLength(const std::string& path) {
  if (platform::kSeparator == '\\') {
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
      std::size_t at = 2;
      // One pass for the server, one for the share, each taking its separator: "\\srv\share\a.xls"
      // gives 12.
      for (int part = 0; part < 2 && at < path.size(); ++part) {
        while (at < path.size() && !IsSeparator(path[at])) ++at;
        if (at < path.size()) ++at;
      }
      return at;
    }
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

}  // namespace

std::string NormalisedPath(const std::string& path) {
  const std::size_t root = RootLength(path);
  std::vector<std::string> parts;
  std::size_t at = root;
  // "<=" allows a last pass at the very end, where substr gives an empty part that is dropped; so
  // "a/" becomes "a".
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      // A kept ".." must not be cancelled by the next one: "../../a" stays whole, while
      // "a/../../b" becomes "../b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (root == 0) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  // Windows takes "/" too: a path written with "/" alone keeps it.
  const char joint = path.find(platform::kSeparator) == std::string::npos ? '/' : platform::kSeparator;
  std::string normal = path.substr(0, root);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal += joint;
    normal += parts[i];
  }
  // Parts that cancel out without a root, as in "a/..", leave the current folder.
  return normal.empty() ? "." : normal;
}

std::optional<std::string> TypedPathProblem(const std::string& path) {
  if (path.empty()) return platform::Utf8ToCp874("ยังไม่ได้ระบุชื่อแฟ้ม");
  // Tested first, so a folder gets its own message whatever FileExists says of it.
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
      after.reload_by_enter = true;
      after.focus = AfterSheetLoad::Focus::kFileField;
      break;
  }
  return after;
}

}  // namespace app

namespace app {

std::string SheetDialogFolder(const std::string& last_sheet) {
  const std::size_t end = last_sheet.find_last_of(platform::kSeparator == '/' ? "/" : "\\/");
  if (end == std::string::npos) return {};
  // The separator is kept only for a root: "C:\a.xls" gives "C:\", since "C:" alone means the
  // drive's current folder, while "C:\data\a.xls" gives "C:\data".
  return last_sheet.substr(0, end == 0 || (end == 2 && last_sheet[1] == ':') ? end + 1 : end);
}

}  // namespace app
