// The suite's two settings files and the process-wide settings read from them.
//
// Files (both 8-bit code page 874, one entry a line, CR LF line ends):
//   user settings file          "KTLGR.CFG" in the profile folder (paths().UserSettingsPath)
//   installation settings file  "KTLGR.INI" (paths().InstallSettingsPath)
// An entry is a key name, "=", and a value; the key name includes its "=" when
// matched. A line whose first non-blank character is ";" is a comment; empty
// lines are ignored. A key may occur more than once: the last one read wins.
//
// Every setting is named after its key without the "=". The files are shared
// with the whole suite, so every key of both files is parsed and kept, though
// this program acts on only a few of them (the OPENCOMPANY_ family,
// USER_COLOR_TYPE, LOOKANDFEEL, CUSTOMFONTNAME, USERDRV_INI).
//
// Settings keep their values between reads: reading a file again overwrites
// only the settings whose keys it contains. Used from one thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ColorTables.h"

namespace config {

// Suite modules: 1 "GL", 2 "IC", 3 "AP", 4 "AR", 5 "BI", 6 "PO", 7 "PR", 8 "PS".
inline constexpr int kModuleCount = 8;
using PerModule = std::array<std::int32_t, kModuleCount>;
using PerModuleFlag = std::array<bool, kModuleCount>;
using PerModuleText = std::array<std::string, kModuleCount>;
using Digits3 = std::array<std::int32_t, 3>;

// The default of the export folders, "C:\" for most of the suite's users: the
// root of the drive or shared folder ("\\server\share\") the program lies
// on; "/" on Linux. Worked out once.
const std::string& DriveRootText();

struct Settings {
  // -- which program is running ------------------------------------------
  std::int32_t ModuleIndex = 1;  // this program is module 1
  bool PayrollMode = false;
  bool PointOfSaleMode = false;

  // -- user settings file "KTLGR.CFG" ------------------------------------
  std::string NETWORK;                  // short text 2
  std::string FREEHEAP;                 // the digit "1" to "6" as read
  std::int32_t HeapReserve = 0;         // 30000 to 80000, chosen by FREEHEAP
  std::int32_t LOOKANDFEEL = -1;        // -1: not set yet (filled in on first use)
  std::int32_t LOOKANDFEEL_MENU = 0;
  std::int32_t COMPANYBARWIDTH = 6;     // also set to 6 at start
  std::int32_t PASSSETTING = 0;
  std::int32_t PREVIEWSETTING = 2;
  bool REPORTDISPLAYZERO = false;       // "TRUE"
  bool SHOWPRINTDIALOG = false;         // "TRUE"
  bool ASKFORENTERDATE = true;          // "1"
  bool ASKFORENTERDATE_PR = true;       // "1"
  bool SHOWTIPONSTART = true;           // "1"
  bool SHOWTIPONSTART_PR = true;        // "1"
  bool SHOWSOFTWARETYPE = true;         // "1"
  // One setting for the three variants (plain, "_PR", "_POS") of each family.
  std::string OPENCOMPANY_DIR;
  std::string OPENCOMPANY_COMPANY;
  bool OPENCOMPANY_SELECT = false;      // "1"
  std::int32_t OPENCOMPANY_COLPOSITION = 0;
  std::string DEFAULT_PRINTERNAME = "Default";
  std::string QXBACKUP_DIR;
  std::int32_t MAINMENU_TYPE = 0;
  // Per-module keys: key + module code + "=", e.g. "BACKGROUND_TYPE_GL=".
  PerModule BACKGROUND_TYPE = {1, 1, 1, 1, 1, 1, 1, 1};
  PerModule BACKGROUND_COLOR0 = {};
  PerModuleFlag BACKGROUND_SHOWCOMPANY = {true, true, true, true, true, true, true, true};
  PerModuleFlag BACKGROUND_SHOWTRANSPARENT = {true, true, true, true, true, true, true, true};
  PerModuleText BACKGROUND_IMG;         // the default wallpaper, set at start
  PerModule BACKGROUND_TRANSPARENT = {80, 80, 80, 80, 80, 80, 80, 80};
  PerModule BACKGROUND_POSITION = {};
  PerModuleFlag BACKGROUND_POSITION_FITWIDTH = {true, true, true, true, true, true, true, true};
  bool GL_USESMARTMOVE = false;         // "TRUE"
  bool AR_AUTORUNINVOICE = false;       // "TRUE"
  bool AR_USEPAIDOLDSTYLE = true;       // "TRUE"
  bool AP_USEPAIDOLDSTYLE = true;       // "TRUE"
  bool IC_PRINTTRANSFER = true;         // "TRUE"
  std::int32_t USER_COLOR_TYPE = 1;     // colour scheme 1 to 6
  bool USEESCFORMENU = true;            // off only for "FALSE"
  std::string PREXPORT32_DIR = DriveRootText();
  std::string APEXPORT_DIR = DriveRootText();
  std::string APS_DRIVE_LIST;           // family, one setting for the variants
  bool APS_USBONLY = true;              // family; off only for "FALSE"
  std::string AUTOCHECKUPDATE;          // short text 8
  std::string AUTOCHECKUPDATE_PR;       // short text 8
  bool AP_PRINTPAYMENTAFTERSAVE = true; // off only for "FALSE"
  bool AR_PRINTRECEIPTAFTERSAVE = true; // off only for "FALSE"
  std::string KTLGR_BACKGROUNDPICTURE;
  std::string QXPAY_BACKGROUNDPICTURE;
  Digits3 BI_PRINTINV_DEFAULT = {1, 1, 1};
  Digits3 PO_PRINTINV_DEFAULT = {1, 1, 1};
  bool IGNOREWINHELP = false;           // "TRUE"
  bool CHANGEFONTWHENZOOM = true;       // off only for "FALSE"
  std::int32_t REPORTDATEFORMAT = 2;    // 1 is stored as 2
  std::string CUSTOMFONTNAME;
  bool FA_SORTBYGROUP = false;          // "TRUE"
  std::string INFOPOPUPSKIP_KTLGR1;     // short text 5
  std::string INFOPOPUPSKIP_QXPAY1;     // short text 5
  std::string INFOPOPUPSKIP_KTLGR2;     // short text 5
  std::string INFOPOPUPSKIP_QXPAY2;     // short text 5
  bool GRIDREPORTSHOWDATEASTEXT = false;  // "TRUE"
  std::string RELEASE_SUPPORT;
  std::string INFOPOPUP_PREVIEW;
  std::string KDATA_TEST_URL;
  // Written to the user file, never read back.
  std::int32_t DEFAULT_MAIN_COLOR = 2;

  // -- installation settings file "KTLGR.INI" -----------------------------
  // Keys and values of this file are upper-cased and stripped of blanks
  // before they are matched. "One-way" flags change only on their literal.
  std::int32_t WSNUMBER = 1;
  bool SAVEMODE = false;                // "TRUE" or "1"
  std::int32_t VIEWREPTBUFSIZE = 0;
  bool PRINTWAREHOUSE = false;          // one-way "TRUE"
  std::int32_t CHECKSTOCKTYPE = 0;
  bool VIEWREPTTHAIBLANK = false;       // one-way "TRUE"
  std::int32_t VATSORTTYPE = 0;
  bool PRINTTOSCREEN = false;           // one-way "TRUE"
  std::int32_t BEGINBALANCETYPE = 0;
  std::int32_t INVCALCVATTYPE = 0;
  bool INVOICEOLDFORM = false;          // one-way "TRUE"
  bool HISTREPTINCLUDEVAT = false;      // one-way "TRUE"
  bool AUDITTRAILOFF = false;           // one-way "TRUE"
  bool DEFEATLOCALCACHE = false;        // one-way "TRUE"
  std::int32_t BTINITISAM_FREE = 0;
  bool PROVIDEUSEDEPT_TFB = false;      // one-way "TRUE"
  bool USEVENDORITEM = false;           // one-way "TRUE"
  std::uint8_t DECOFAMOUNT_IC = 0;      // byte
  bool IGNOREDECLIMIT_IC = false;       // one-way "TRUE"
  bool ALLOWEDITUNITLEVEL1 = false;     // one-way "TRUE"
  std::int32_t TAXREPORT2TYPE = 0;
  bool PO_USECOMPONENT = false;         // one-way "TRUE"
  bool DESCOFINVOICESHOWZERO = true;    // one-way "FALSE" turns it off
  bool QTYOFINVOICESHOWCOMMA = true;    // one-way "FALSE" turns it off
  bool TAX1USENEXTMONTH = false;        // one-way "TRUE"
  std::int32_t SOCIALMAXAGES = 0;
  bool CITIBANK_USETRANSREFNO = false;  // one-way "TRUE"
  bool KTB_USEFORMATTYPE = false;       // one-way "2"
  bool USEOLDBACKUPNAME = false;        // one-way "TRUE"
  bool PR_CUSTOMOVERTIME = false;       // one-way "TRUE"
  std::string BALANCESHEET_NAME;
  bool TRANSFILLVATOLDTYPE = false;     // one-way "TRUE"
  // "BRANCHFILLZERO=" and "BRANCHNOFILLZERO=": 0 to 9 stored as read; -1
  // stores 0 and turns BranchNoFillZero on; anything else stores 0.
  std::int32_t BRANCHFILLZERO = 5;
  bool BranchNoFillZero = false;
  bool KRUNGSRI_EXPORTUSECOMPANYNAME = false;  // one-way "TRUE"
  bool ALLOWENDWITHSPACE = false;       // one-way "TRUE"
  bool BI_RETURNCHECKINVCODE = false;   // one-way "TRUE"
  bool PO_RETURNCHECKINVCODE = false;   // one-way "TRUE"
  bool CHECKPAYMENTANDRECEIPTDATE = false;  // one-way "TRUE"
  bool TRANSENTRYUSENEWTYPE = false;    // one-way "TRUE"
  bool ALLUSERCHECKUPDATE = false;      // one-way "TRUE"
  bool BI_COPYINVOICEINCLUDEHEAD = false;  // one-way "TRUE"
  bool GL_USEJOURNAL2 = false;          // one-way "TRUE"
  // "USERDRV_INI=" n (n from "2" to "9" in text order, digits only) names the
  // company list file "USERDRV" + n + ".INI" with n × 100 positions.
  std::string ListFileName = "USERDRV.INI";
  std::int32_t ListCapacity = 90;
  bool BI_UNITPRICE4DEC = false;        // one-way "TRUE"
  bool PO_UNITPRICE4DEC = false;        // one-way "TRUE"
  std::uint8_t PRINTINVOICEQTYDECIMAL = 0;  // byte
  bool PR_SURNAMENOTITLE = false;       // one-way "TRUE"
  bool BI_CODEOFCOMMENTPRINTZERO = false;  // one-way "TRUE"
  bool BI_DISCOUNTBYPRICEOLDTYPE = false;  // one-way "TRUE"
  std::int32_t INVOICEDATEFORMAT = 0;
  bool PR_SHOWTITLEALLREPORT = false;   // one-way "TRUE"
  bool PO_GETLASTCOST = false;          // one-way "TRUE"
  bool PROV_TISCO_NEWFORMAT = false;    // one-way "TRUE"

  // -- colour tables, rebuilt at the end of every ReadSettings --------------
  // The custom keys of the user file are read into scheme 6.
  ColorTables Colors;
};

// The process-wide settings.
Settings& settings();

// Index 0 to 7 of the running module in the per-module tables.
int ModuleSlot(const Settings& s = settings());
// Module code of the running module ("GL" for module 1).
std::string ModuleCode(const Settings& s = settings());
// Suffix of the running variant of the three key families: "_PR" for the
// payroll module or mode, "_POS" for point of sale, else "" (this program).
std::string VariantSuffix(const Settings& s = settings());

// The line parsers; each applies one line to settings().
void ParseUserSettingsLine(const std::string& line);
void ParseInstallSettingsLine(const std::string& line);

// Read a whole file through its line parser; false when it could not be opened
// (then nothing changes). A busy file is tried again up to 1000 times.
bool ReadUserSettingsFile();
bool ReadInstallSettingsFile();

// True when the desktop composes its windows (this platform reports a current
// system with composition on).
bool DesktopCompositionEnabled();

// Reads the user settings file, completes it on first use (LOOKANDFEEL),
// reads the installation settings file and rebuilds the colour tables.
void ReadSettings();

// One change of UpdateSettingsFile: set `key` (without "=") to `value`, or remove it.
struct SettingChange {
  std::string key;
  std::string value;
  bool remove = false;
};

// Applies `changes` to the user settings file: a set replaces the first line
// whose text up to its first "=" equals the key without regard to ASCII case,
// or is appended; a remove empties that line. Empty lines are then dropped and
// every other line is written back in order. Throws FileError when the file
// cannot be written.
void UpdateSettingsFile(const std::vector<SettingChange>& changes);
// The same on a list of lines (the file's content).
void ApplySettingChanges(std::vector<std::string>& lines, const std::vector<SettingChange>& changes);

// The full set of user settings this unit writes, in order.
std::vector<SettingChange> UserSettingChanges();
// UpdateSettingsFile with UserSettingChanges(); a failure to write is ignored.
void WriteUserSettings();

}  // namespace config
