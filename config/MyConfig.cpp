/*
 * Holds the single Settings object of the process and moves it between memory and the two settings
 * files. Reading runs each line through a list of key rules that write into settings(); writing
 * turns the settings into a list of changes, merges them into the lines now in the user file and
 * writes the result back. The installation file is only read here. ReadSettings fixes the order:
 * user file, first-use default, installation file, colour tables.
 */
#include "config/MyConfig.h"

#include <array>

#include "config/SettingsKeys.h"
#include "config/SettingsParse.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace config {

const std::string& DriveRootText() {
  // The static is filled on the first call, so a later change of the current directory has no
  // effect. An empty root of the program folder falls back to that of the current directory, then
  // to a bare separator, so the result is not empty.
  static const std::string root = [] {
    std::string text = platform::RootOfPath(platform::ProgramDirectory());
    if (text.empty()) text = platform::RootOfPath(platform::CurrentDirectory());
    return text.empty() ? std::string(1, platform::kSeparator) : text;
  }();
  return root;
}

Settings& settings() {
  // Built on first use, which also runs DriveRootText for the two export folder defaults.
  static Settings instance;
  return instance;
}

int ModuleSlot(const Settings& s) {
  // A ModuleIndex outside 1 to 8 falls back to slot 0, so the result can index the per-module
  // arrays unchecked.
  return s.ModuleIndex >= 1 && s.ModuleIndex <= kModuleCount ? s.ModuleIndex - 1 : 0;
}

std::string ModuleCode(const Settings& s) {
  // The order must follow the module numbers, since ModuleSlot indexes this table.
  static constexpr std::array<const char*, kModuleCount> kCodes = {"GL", "IC", "AP", "AR", "BI", "PO", "PR", "PS"};
  return kCodes[ModuleSlot(s)];
}

std::string VariantSuffix(const Settings& s) {
  // Payroll is tested first and wins when both variants apply: module 8 with PayrollMode set gives
  // "_PR".
  if (s.ModuleIndex == 7 || s.PayrollMode) return "_PR";
  if (s.ModuleIndex == 8 || s.PointOfSaleMode) return "_POS";
  return "";
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// A busy file (another program of the suite is rewriting it) is tried again
// at once, this many opens in all.
constexpr int kBusyOpenAttempts = 1000;

// The first rule whose key starts `line` with something after it sets its
// setting; a key followed by nothing is no match.
void ApplyFirstMatch(const std::vector<KeyRule>& rules, const std::string& line) {
  // The comparison is exact, including case. As a key carries its "=", "LOOKANDFEEL=" does not
  // catch the line "LOOKANDFEEL_MENU=1", and the rule receives just the text after the "=".
  for (const KeyRule& rule : rules) {
    if (line.size() > rule.key.size() && line.starts_with(rule.key)) {
      rule.apply(settings(), line.substr(rule.key.size()));
      return;
    }
  }
}

// Callers strip blanks first, so an indented ";" also marks a comment.
bool IsIgnored(const std::string& line) { return line.empty() || line[0] == ';'; }

template <class ParseLine>
bool ReadFile(const std::string& name, ParseLine parse_line) {
  if (name.empty()) return false;
  std::vector<std::string> lines;
  // All lines are loaded before the first is parsed, so a failed read leaves the settings
  // untouched.
  if (ReadTextLines(name, lines, kBusyOpenAttempts) != platform::kOk) return false;
  for (const std::string& line : lines) parse_line(line);
  return true;
}

}  // namespace

void ParseUserSettingsLine(const std::string& line) {
  const std::string text = RemoveLeadingBlanks(line);
  if (IsIgnored(text)) return;
  ApplyFirstMatch(UserFileRules(settings()), text);
}

void ParseInstallSettingsLine(const std::string& line) {
  std::string text = RemoveAllBlanks(line);
  if (IsIgnored(text)) return;
  // Upper-casing the whole line makes keys match in either case, but it changes the value as well;
  // the user file's parser keeps both as written.
  ApplyFirstMatch(InstallFileRules(), UpperAscii(text));
}

bool ReadUserSettingsFile() {
  // The rules are built once for the whole file, whereas ParseUserSettingsLine builds them anew on
  // each call.
  const std::vector<KeyRule> rules = UserFileRules(settings());
  return ReadFile(paths().UserSettingsPath, [&rules](const std::string& line) {
    const std::string text = RemoveLeadingBlanks(line);
    if (!IsIgnored(text)) ApplyFirstMatch(rules, text);
  });
}

bool ReadInstallSettingsFile() {
  const std::vector<KeyRule> rules = InstallFileRules();
  return ReadFile(paths().InstallSettingsPath, [&rules](const std::string& line) {
    const std::string text = RemoveAllBlanks(line);
    if (!IsIgnored(text)) ApplyFirstMatch(rules, UpperAscii(text));
  });
}

bool DesktopCompositionEnabled() { return true; }

void ReadSettings() {
  const bool user_file_read = ReadUserSettingsFile();
  // A user file that could not be read leaves LOOKANDFEEL as it was and causes no write.
  if (user_file_read && settings().LOOKANDFEEL == -1) {
    // First use: the suite's look and feel follows the desktop's composition.
    settings().LOOKANDFEEL = DesktopCompositionEnabled() ? 0 : 2;
    // A failed write is swallowed, so the value then lives in memory only and the next start finds
    // -1 again.
    WriteUserSettings();
  }
  // The result is ignored: without this file the settings keep their present values.
  ReadInstallSettingsFile();
  BuildColorTables(settings().Colors, settings().DEFAULT_MAIN_COLOR);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

bool KeyOfLineIs(const std::string& line, const std::string& key) {
  // Only the first "=" splits the line, so a value may contain more of them. Blanks are not
  // trimmed: an indented entry is not found here, so a set is appended after it and, being read
  // last, wins.
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  return UpperAscii(std::string_view(line).substr(0, equals)) == UpperAscii(key);
}

}  // namespace

// Changes apply in order, so a later one for the same key acts on the result of an earlier one.
// Lines "A=1", "", "B=2" with A removed and C set to 3 end as "B=2", "C=3".
void ApplySettingChanges(std::vector<std::string>& lines, const std::vector<SettingChange>& changes) {
  for (const SettingChange& change : changes) {
    auto found = lines.begin();
    while (found != lines.end() && !KeyOfLineIs(*found, change.key)) ++found;
    if (change.remove) {
      // The line is emptied rather than erased; without an "=" it can no longer match a later
      // change, and the sweep at the end drops it.
      if (found != lines.end()) found->clear();
    } else if (found != lines.end()) {
      *found = change.key + "=" + change.value;
    } else {
      lines.push_back(change.key + "=" + change.value);
    }
  }
  // This also drops empty lines that were in the file before.
  std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}

// The rewrite keeps every line, however long the file: the suite's own
// rewrite worked on a table of 150 lines and lost the rest.
void UpdateSettingsFile(const std::vector<SettingChange>& changes) {
  const std::string& name = paths().UserSettingsPath;
  std::vector<std::string> lines;
  if (platform::FileExists(name)) {
    // A file that exists but cannot be read must not be replaced by the
    // changes alone: that would wipe every other setting in it.
    const std::uint32_t rc = ReadTextLines(name, lines, kBusyOpenAttempts);
    if (rc != platform::kOk) throw FileError(rc, name);
  }
  // When no file exists the list starts empty, so every set is appended and the write creates the
  // file from the changes alone.
  ApplySettingChanges(lines, changes);
  const std::uint32_t rc = WriteTextLines(name, lines);
  if (rc != platform::kOk) throw FileError(rc, name);
}

namespace {

std::string TrueFalse(bool on) { return on ? "TRUE" : "FALSE"; }
std::string OneZero(bool on) { return on ? "1" : "0"; }
std::string Decimal(std::int32_t v) { return std::to_string(v); }
// The digits are joined without a separator, {1, 2, 3} giving "123", so the text has three
// characters only while each entry is 0 to 9.
std::string DigitsText(const Digits3& d) { return Decimal(d[0]) + Decimal(d[1]) + Decimal(d[2]); }

SettingChange Set(std::string key, std::string value) { return {std::move(key), std::move(value), false}; }

// Short texts that are removed from the file when empty.
SettingChange SetOrRemove(std::string key, const std::string& value, std::size_t length) {
  // An empty value asks for removal, so no bare "KEY=" line is left; a longer one is cut to length
  // bytes.
  if (value.empty()) return {std::move(key), {}, true};
  return Set(std::move(key), value.substr(0, length));
}

}  // namespace

std::vector<SettingChange> UserSettingChanges() {
  // Only the running module's per-module entries are listed, and lines of other modules survive
  // because the merge touches just the keys it is given. Module 7 writes slot 6 under
  // "BACKGROUND_TYPE_PR" and its drive list under "APS_DRIVE_LIST_PR".
  const Settings& s = settings();
  const std::string module = ModuleCode(s);
  const std::string variant = VariantSuffix(s);
  const int m = ModuleSlot(s);
  const Color panel = SchemeColor(s.Colors.PanelColor, kCustomScheme);
  const Color panel_to = SchemeColor(s.Colors.PanelColorTo, kCustomScheme);
  const Color grid = SchemeColor(s.Colors.GridColor, kCustomScheme);
  const Color menu = SchemeColor(s.Colors.ReportMenuColor, kCustomScheme);
  const Color menu_to = SchemeColor(s.Colors.ReportMenuColorTo, kCustomScheme);
  const Color background = SchemeColor(s.Colors.BackgroundColor, kCustomScheme);
  // Colours are written as signed decimal numbers, not as "#rrggbb": #80a0c0 is held as 0x00C0A080
  // and written as 12624000.
  auto color = [](Color c) { return Decimal(static_cast<std::int32_t>(c)); };

  std::vector<SettingChange> changes = {
      Set("LOOKANDFEEL", Decimal(s.LOOKANDFEEL)),
      Set("LOOKANDFEEL_MENU", Decimal(s.LOOKANDFEEL_MENU)),
      Set("COMPANYBARWIDTH", Decimal(s.COMPANYBARWIDTH)),
      Set("PASSSETTING", Decimal(s.PASSSETTING)),
      Set("PREVIEWSETTING", Decimal(s.PREVIEWSETTING)),
      Set("DEFAULT_PRINTERNAME", s.DEFAULT_PRINTERNAME),
      Set("REPORTDISPLAYZERO", TrueFalse(s.REPORTDISPLAYZERO)),
      Set("SHOWPRINTDIALOG", TrueFalse(s.SHOWPRINTDIALOG)),
      Set("ASKFORENTERDATE", OneZero(s.ASKFORENTERDATE)),
      Set("ASKFORENTERDATE_PR", OneZero(s.ASKFORENTERDATE_PR)),
      Set("SHOWTIPONSTART", OneZero(s.SHOWTIPONSTART)),
      Set("SHOWTIPONSTART_PR", OneZero(s.SHOWTIPONSTART_PR)),
      Set("SHOWSOFTWARETYPE", OneZero(s.SHOWSOFTWARETYPE)),
      Set("GL_USESMARTMOVE", TrueFalse(s.GL_USESMARTMOVE)),
      Set("AR_USEPAIDOLDSTYLE", TrueFalse(s.AR_USEPAIDOLDSTYLE)),
      Set("AP_USEPAIDOLDSTYLE", TrueFalse(s.AP_USEPAIDOLDSTYLE)),
      Set("IC_PRINTTRANSFER", TrueFalse(s.IC_PRINTTRANSFER)),
      Set("AR_AUTORUNINVOICE", TrueFalse(s.AR_AUTORUNINVOICE)),
      Set("BACKGROUND_TYPE_" + module, Decimal(s.BACKGROUND_TYPE[m])),
      Set("BACKGROUND_COLOR0_" + module, Decimal(s.BACKGROUND_COLOR0[m])),
      Set("BACKGROUND_IMG_" + module, s.BACKGROUND_IMG[m]),
      Set("BACKGROUND_TRANSPARENT_" + module, Decimal(s.BACKGROUND_TRANSPARENT[m])),
      Set("BACKGROUND_POSITION_" + module, Decimal(s.BACKGROUND_POSITION[m])),
      Set("BACKGROUND_SHOWCOMPANY_" + module, OneZero(s.BACKGROUND_SHOWCOMPANY[m])),
      Set("BACKGROUND_SHOWTRANSPARENT_" + module, OneZero(s.BACKGROUND_SHOWTRANSPARENT[m])),
      Set("BACKGROUND_POSITION_FITWIDTH_" + module, OneZero(s.BACKGROUND_POSITION_FITWIDTH[m])),
      Set("USER_COLOR_TYPE", Decimal(s.USER_COLOR_TYPE)),
      Set("CUSTOM_PANEL_COLOR", color(panel)),
      Set("CUSTOM_PANEL_COLORTO", color(panel_to)),
      Set("CUSTOM_GRID_COLOR", color(grid)),
      Set("CUSTOM_REPTMENU_COLOR", color(menu)),
      Set("CUSTOM_REPTMENU_COLORTO", color(menu_to)),
      Set("CUSTOM_BACKGROUND_COLOR", color(background)),
      Set("DEFAULT_MAIN_COLOR", Decimal(s.DEFAULT_MAIN_COLOR)),
      Set("APS_DRIVE_LIST" + variant, s.APS_DRIVE_LIST),
      Set("APS_USBONLY" + variant, TrueFalse(s.APS_USBONLY)),
      Set("AUTOCHECKUPDATE", s.AUTOCHECKUPDATE.substr(0, 8)),
      Set("AUTOCHECKUPDATE_PR", s.AUTOCHECKUPDATE_PR.substr(0, 8)),
      SetOrRemove("INFOPOPUPSKIP_KTLGR1", s.INFOPOPUPSKIP_KTLGR1, 5),
      SetOrRemove("INFOPOPUPSKIP_KTLGR2", s.INFOPOPUPSKIP_KTLGR2, 5),
      SetOrRemove("INFOPOPUPSKIP_QXPAY1", s.INFOPOPUPSKIP_QXPAY1, 5),
      SetOrRemove("INFOPOPUPSKIP_QXPAY2", s.INFOPOPUPSKIP_QXPAY2, 5),
      Set("PREXPORT32_DIR", s.PREXPORT32_DIR),
      Set("APEXPORT_DIR", s.APEXPORT_DIR),
      Set("BI_PRINTINV_DEFAULT", DigitsText(s.BI_PRINTINV_DEFAULT)),
      Set("PO_PRINTINV_DEFAULT", DigitsText(s.PO_PRINTINV_DEFAULT)),
      Set("AP_PRINTPAYMENTAFTERSAVE", TrueFalse(s.AP_PRINTPAYMENTAFTERSAVE)),
      Set("AR_PRINTRECEIPTAFTERSAVE", TrueFalse(s.AR_PRINTRECEIPTAFTERSAVE)),
      Set("REPORTDATEFORMAT", Decimal(s.REPORTDATEFORMAT)),
      Set("CUSTOMFONTNAME", s.CUSTOMFONTNAME),
      Set("FA_SORTBYGROUP", TrueFalse(s.FA_SORTBYGROUP)),
  };
  // Off is stored by removing the key, since a new process starts with false and stays there when
  // the key is absent.
  if (s.GRIDREPORTSHOWDATEASTEXT)
    changes.push_back(Set("GRIDREPORTSHOWDATEASTEXT", "TRUE"));
  else
    changes.push_back({"GRIDREPORTSHOWDATEASTEXT", {}, true});
  return changes;
}

void WriteUserSettings() {
  // Only FileError is caught, which covers both a failed read of an existing file and a failed
  // write; other exceptions pass through.
  try {
    UpdateSettingsFile(UserSettingChanges());
  } catch (const FileError&) {
    // The full rewrite is a convenience for the suite; the settings in memory stand.
  }
}

}  // namespace config
