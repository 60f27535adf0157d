// The user settings file "KTLGR.CFG", read through its file reader as the
// program reads it, and what the program derives from it: the colour tables
// with the scheme the company dialog paints with, and the rewrite of the file
// (applied to the fuzzed lines in memory, as WriteUserSettings does).
//
// Properties: reading never fails on content; the rewrite leaves no empty
// line and holds "key=value" for every setting it writes.
#include <algorithm>
#include <string>
#include <vector>

#include "config/ColorTables.h"
#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch.h"

namespace {

std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

void UserSettingsTarget(const std::uint8_t* data, std::size_t size) {
  config::settings() = config::Settings{};
  const std::string text = Bytes(data, size);
  config::paths().UserSettingsPath = fuzz::WriteScratchFile("KTLGR.CFG", text);
  FUZZ_REQUIRE(config::ReadUserSettingsFile());

  const config::Settings& s = config::settings();
  config::ColorTables tables = s.Colors;
  config::BuildColorTables(tables, s.DEFAULT_MAIN_COLOR);
  (void)config::SchemeColor(tables.GridColor, s.USER_COLOR_TYPE);
  (void)config::ModuleCode();
  (void)config::VariantSuffix();

  // The rewrite as WriteUserSettings does it, on the file's own lines.
  std::vector<std::string> lines = config::SplitLines(text);
  const std::vector<config::SettingChange> changes = config::UserSettingChanges();
  config::ApplySettingChanges(lines, changes);
  for (const std::string& line : lines) FUZZ_REQUIRE(!line.empty());
  for (const config::SettingChange& change : changes) {
    if (change.remove) continue;
    FUZZ_REQUIRE(std::find(lines.begin(), lines.end(), change.key + "=" + change.value) != lines.end());
  }
}

}  // namespace

FUZZ_TARGET("user_settings", UserSettingsTarget)
