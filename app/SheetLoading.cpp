#include "app/SheetLoading.h"

namespace app {

std::string CannotLoadMessage(const std::string& reason) {
  std::string text = "Can not load file.";
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

SheetLoadResult LoadVendorSheet(SheetGrid& grid, const std::string& path) {
  using Kind = SheetLoadResult::Kind;
  grid.Clear();
  try {
    grid.LoadFromFile(path);
  } catch (const SheetEncodingError& e) {
    return {Kind::kRefused, CannotLoadMessage(e.what())};
  } catch (const SheetError& e) {
    return {Kind::kUnreadable, e.what()};
  }
  const std::string reason = SheetRefusalReason(grid);
  if (reason.empty()) return {Kind::kAccepted, {}};
  return {Kind::kRefused, CannotLoadMessage(reason)};
}

}  // namespace app
