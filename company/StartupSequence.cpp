/*
 * Tests the guard file before any shared state is changed, so a refused start leaves the list
 * folder and the Windows flag untouched.
 */
#include "company/StartupSequence.h"

#include <cstdlib>

#include "company/CompanyList.h"
#include "platform/files.h"
#include "ui/StartupUtilities.h"

namespace company {

bool RunUtilitiesStartup() {
  if (ui::IsFileHeldByOther(ui::kSingleRunGuardFile)) return false;
  SetListFolder(platform::CurrentDirectory());
  ApplyListRedirect();
  ui::SetNewerWindows(true);
  return true;
}

void InitialiseUtilities() {
  if (!RunUtilitiesStartup()) std::exit(0);
}

}  // namespace company
