// The installation settings file "KTLGR.INI", read through its file reader,
// and the company list file name and size it chooses.
//
// Properties: reading never fails on content; the list capacity stays
// between 90 and 999 900 positions and the list file name is "USERDRV.INI"
// or "USERDRV" + digits + ".INI" (it becomes part of a path).
#include <string>

#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch.h"

namespace {

std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

void InstallSettingsTarget(const std::uint8_t* data, std::size_t size) {
  config::settings() = config::Settings{};
  config::paths().InstallSettingsPath = fuzz::WriteScratchFile("KTLGR.INI", Bytes(data, size));
  FUZZ_REQUIRE(config::ReadInstallSettingsFile());

  const config::Settings& s = config::settings();
  FUZZ_REQUIRE(s.ListCapacity >= 90 && s.ListCapacity <= 999900);
  FUZZ_REQUIRE(s.ListFileName.rfind("USERDRV", 0) == 0);
  FUZZ_REQUIRE(s.ListFileName.size() >= 11 && s.ListFileName.ends_with(".INI"));
  for (std::size_t i = 7; i + 4 < s.ListFileName.size(); ++i)
    FUZZ_REQUIRE(s.ListFileName[i] >= '0' && s.ListFileName[i] <= '9');
  FUZZ_REQUIRE(s.BRANCHFILLZERO >= 0 && s.BRANCHFILLZERO <= 9);
}

}  // namespace

FUZZ_TARGET("install_settings", InstallSettingsTarget)
