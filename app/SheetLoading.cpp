/*
 * Sorts one load attempt into the three outcomes of SheetLoadResult. LoadVendorSheet empties the
 * grid, loads the file and tells failures apart by exception type; a load that does not throw goes
 * on to SheetRefusalReason.
 */
#include "app/SheetLoading.h"

#include "app/SheetTexts.h"
#include "platform/files.h"
#include "platform/language.h"

namespace app {

std::string CannotLoadMessage(const std::string& reason) {
  std::string text = platform::Say(texts::kCannotLoad);
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

std::string UnreadableReason(std::uint32_t system_code) {
  switch (system_code) {
    case platform::kSharingViolation:
    case platform::kLockViolation:
      return platform::Say(texts::kHeldElsewhere);
    case platform::kAccessDenied:
      return platform::Say(texts::kNoRightToRead);
    case platform::kFileNotFound:
    case platform::kPathNotFound:
      return platform::Say(texts::kSheetGone);
    default:
      return platform::Say(texts::kOpenError, {std::to_string(system_code)});
  }
}

SheetLoadResult LoadVendorSheet(SheetGrid& grid, const std::string& path) {
  using Kind = SheetLoadResult::Kind;
  // LoadFromFile leaves the grid as it was when it throws, so clearing first keeps the former
  // sheet's cells from outliving a failed load.
  grid.Clear();
  try {
    grid.LoadFromFile(path);
  } catch (const SheetEncodingError& e) {
    // Handled ahead of its base class SheetError, or an encoding failure would come out as
    // kUnreadable.
    return {Kind::kRefused, CannotLoadMessage(e.what())};
  } catch (const SheetError& e) {
    std::string message = e.what();
    if (e.system_code() != 0) message += "\n" + UnreadableReason(e.system_code());
    return {Kind::kUnreadable, message};
  }
  const std::string reason = SheetRefusalReason(grid);
  if (reason.empty()) return {Kind::kAccepted, {}};
  return {Kind::kRefused, CannotLoadMessage(reason)};
}

}  // namespace app
