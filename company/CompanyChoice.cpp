/*
 * Copies the remembered company choice from the in-memory settings to the user settings file;
 * switching automatic selection off changes the memory first, so the same write carries it.
 */
#include "company/CompanyChoice.h"

#include <string>

#include "config/MyConfig.h"

namespace company {

void StoreCompanyChoice() {
  const config::Settings& s = config::settings();
  config::UpdateSettingsFile({
      {"OPENCOMPANY_DIR", s.OPENCOMPANY_DIR},
      {"OPENCOMPANY_COMPANY", s.OPENCOMPANY_COMPANY},
      {"OPENCOMPANY_SELECT", s.OPENCOMPANY_SELECT ? "1" : "0"},
      {"OPENCOMPANY_COLPOSITION", std::to_string(s.OPENCOMPANY_COLPOSITION)},
  });
}

void DisableAutoSelect() {
  config::settings().OPENCOMPANY_SELECT = false;
  StoreCompanyChoice();
}

}  // namespace company
