/*
 * Builds the two ordered tables that pair a settings key with the action that stores its value.
 * Small factories each capture a pointer to member and return a closure, so a row needs only the
 * key, the setting and the way to read the text; keys with rules of their own use a named function
 * or a lambda. The closures hold no reference to the Settings that shaped the keys: the object to
 * change is passed in when a rule is applied.
 */
#include "config/SettingsKeys.h"

#include "config/SettingsParse.h"

namespace config {

namespace {

using Apply = std::function<void(Settings&, const std::string&)>;
// A member pointer names a setting without an object, so one table serves whatever Settings is
// handed to it.
template <class T>
using Field = T Settings::*;

// The parser reports no errors, so the setting is overwritten whatever the text is: "abc" stores 0
// rather than keeping the earlier value.
Apply Integer(Field<std::int32_t> f) {
  return [f](Settings& s, const std::string& v) { s.*f = ParseSettingInteger(v); };
}
// Only the low eight bits are kept: "256" stores 0 and "-1" stores 255.
Apply Byte(Field<std::uint8_t> f) {
  return [f](Settings& s, const std::string& v) { s.*f = static_cast<std::uint8_t>(ParseSettingInteger(v)); };
}
Apply Text(Field<std::string> f) {
  return [f](Settings& s, const std::string& v) { s.*f = v; };
}
// `n` counts bytes, and a shorter value is kept whole. With n = 2, "ABC" becomes "AB".
Apply ShortText(Field<std::string> f, std::size_t n) {
  return [f, n](Settings& s, const std::string& v) { s.*f = v.substr(0, n); };
}
// All three numbers are replaced each time: "102" gives 1, 0, 2, and "2" gives 2, 0, 0.
Apply Digits(Field<Digits3> f) {
  return [f](Settings& s, const std::string& v) { s.*f = ParseSettingDigits3(v); };
}
// On exactly when the value is `literal`.
Apply FlagIs(Field<bool> f, const char* literal) {
  // The comparison is exact, so "true" in small letters turns a "TRUE" flag off. The closure keeps
  // just the pointer `literal`, which must outlive the table; string literals do.
  return [f, literal](Settings& s, const std::string& v) { s.*f = v == literal; };
}
// Off exactly when the value is "FALSE".
Apply FlagNotFalse(Field<bool> f) {
  // An empty value and "0" both turn the flag on, the reverse of how FlagIs treats unexpected
  // text.
  return [f](Settings& s, const std::string& v) { s.*f = v != "FALSE"; };
}
// Changes only on `literal`; any other value leaves the setting.
Apply OneWay(Field<bool> f, const char* literal, bool to) {
  return [f, literal, to](Settings& s, const std::string& v) {
    // A later value cannot undo an earlier one: once "TRUE" has turned an on_true setting on,
    // "FALSE" leaves it on.
    if (v == literal) s.*f = to;
  };
}

// `m` is copied into the closure and used as an index as it stands, so it must already be a valid
// slot.
Apply ModuleInteger(Field<PerModule> f, int m) {
  return [f, m](Settings& s, const std::string& v) { (s.*f)[m] = ParseSettingInteger(v); };
}
Apply ModuleFlagIs(Field<PerModuleFlag> f, int m, const char* literal) {
  return [f, m, literal](Settings& s, const std::string& v) { (s.*f)[m] = v == literal; };
}
// ResolveStartupFolders fills every slot of BACKGROUND_IMG with the default wallpaper, so this
// rule has to run after it or its value is overwritten.
Apply ModuleText(Field<PerModuleText> f, int m) {
  return [f, m](Settings& s, const std::string& v) { (s.*f)[m] = v; };
}

// The member pointer picks the table and kCustomScheme the entry in it. Hexadecimal text works
// too: "$FF" is read as 255.
Apply CustomColor(ColorTable ColorTables::*table) {
  return [table](Settings& s, const std::string& v) {
    SchemeEntry(s.Colors.*table, kCustomScheme) = static_cast<Color>(ParseSettingInteger(v));
  };
}

// "1" to "6" choose a heap reserve of 30000 to 80000; the digit is kept as read.
void ApplyFreeHeap(Settings& s, const std::string& v) {
  // Only the first character counts. "3" gives 30000 + 2 * 10000 = 50000; a character outside "1"
  // to "6" is still stored here but leaves HeapReserve at its earlier value.
  s.FREEHEAP = v.substr(0, 1);
  if (!s.FREEHEAP.empty() && s.FREEHEAP[0] >= '1' && s.FREEHEAP[0] <= '6')
    s.HeapReserve = 30000 + (s.FREEHEAP[0] - '1') * 10000;
}

// 1 is stored as 2, so this key never leaves 1 in the setting. Other numbers pass unchecked, and
// text without digits gives 0.
void ApplyReportDateFormat(Settings& s, const std::string& v) {
  const std::int32_t format = ParseSettingInteger(v);
  s.REPORTDATEFORMAT = format == 1 ? 2 : format;
}

// Serves both BRANCHFILLZERO= and BRANCHNOFILLZERO=, so whichever is applied last decides the
// count. "5" stores 5 and "12" stores 0.
void ApplyBranchFillZero(Settings& s, const std::string& v) {
  const std::int32_t digits = ParseSettingInteger(v);
  if (digits >= 0 && digits <= 9) {
    s.BRANCHFILLZERO = digits;
  } else {
    s.BRANCHFILLZERO = 0;
    // -1 stores a count of 0 and also raises the flag. Nothing here lowers it again, so a later
    // "5" sets the count and leaves the flag raised.
    if (digits == -1) s.BranchNoFillZero = true;
  }
}

// The value is taken when it lies between "2" and "9" in text order (so "25"
// passes and "1" or "90" do not). It becomes part of a file name, so only
// digits are taken, and at most four of them, which bounds the list size.
void ApplyUserDrvIni(Settings& s, const std::string& v) {
  // "25" sorts after "2" and before "9", but "90" sorts after "9". An empty value sorts before "2"
  // and is refused too. A refusal leaves both list settings unchanged.
  if (v < "2" || v > "9" || v.size() > 4) return;
  for (char c : v)
    if (c < '0' || c > '9') return;
  // "25" gives USERDRV25.INI and a capacity of 25 * 100 = 2500. The largest text that passes is
  // "8999", so the capacity never exceeds 899900.
  s.ListFileName = "USERDRV" + v + ".INI";
  s.ListCapacity = ParseSettingInteger(v) * 100;
}

}  // namespace

// Module, variant and slot are read from `s` once. A table built before one of them changes goes
// on naming the old keys and slot, so it must be built again.
std::vector<KeyRule> UserFileRules(const Settings& s) {
  const std::string module = ModuleCode(s);
  const std::string variant = VariantSuffix(s);
  const int m = ModuleSlot(s);
  // The lambdas refer to local strings but return finished keys, and the slot is copied into the
  // closures, so the returned table does not point back into this call. If the module code were
  // "XX", "BACKGROUND_IMG_" would give "BACKGROUND_IMG_XX=".
  auto per_module = [&](const char* prefix) { return std::string(prefix) + module + "="; };
  auto family = [&](const char* name) { return std::string(name) + variant + "="; };

  // The "=" in each key keeps "LOOKANDFEEL=" from being found at the start of a
  // "LOOKANDFEEL_MENU=" line. Mind the literal of each flag, for the rows differ: SHOWPRINTDIALOG=
  // reads "1" as off, while SHOWTIPONSTART= reads "TRUE" as off.
  return {
      {"NETWORK=", ShortText(&Settings::NETWORK, 2)},
      {"FREEHEAP=", ApplyFreeHeap},
      {"LOOKANDFEEL=", Integer(&Settings::LOOKANDFEEL)},
      {"LOOKANDFEEL_MENU=", Integer(&Settings::LOOKANDFEEL_MENU)},
      {"COMPANYBARWIDTH=", Integer(&Settings::COMPANYBARWIDTH)},
      {"PASSSETTING=", Integer(&Settings::PASSSETTING)},
      {"PREVIEWSETTING=", Integer(&Settings::PREVIEWSETTING)},
      {"REPORTDISPLAYZERO=", FlagIs(&Settings::REPORTDISPLAYZERO, "TRUE")},
      {"SHOWPRINTDIALOG=", FlagIs(&Settings::SHOWPRINTDIALOG, "TRUE")},
      {"ASKFORENTERDATE=", FlagIs(&Settings::ASKFORENTERDATE, "1")},
      {"ASKFORENTERDATE_PR=", FlagIs(&Settings::ASKFORENTERDATE_PR, "1")},
      {"SHOWTIPONSTART=", FlagIs(&Settings::SHOWTIPONSTART, "1")},
      {"SHOWTIPONSTART_PR=", FlagIs(&Settings::SHOWTIPONSTART_PR, "1")},
      {"SHOWSOFTWARETYPE=", FlagIs(&Settings::SHOWSOFTWARETYPE, "1")},
      {family("OPENCOMPANY_DIR"), Text(&Settings::OPENCOMPANY_DIR)},
      {family("OPENCOMPANY_COMPANY"), Text(&Settings::OPENCOMPANY_COMPANY)},
      {family("OPENCOMPANY_SELECT"), FlagIs(&Settings::OPENCOMPANY_SELECT, "1")},
      {"OPENCOMPANY_COLPOSITION=", Integer(&Settings::OPENCOMPANY_COLPOSITION)},
      {"DEFAULT_PRINTERNAME=", Text(&Settings::DEFAULT_PRINTERNAME)},
      {"QXBACKUP_DIR=", Text(&Settings::QXBACKUP_DIR)},
      {"MAINMENU_TYPE=", Integer(&Settings::MAINMENU_TYPE)},
      {per_module("BACKGROUND_TYPE_"), ModuleInteger(&Settings::BACKGROUND_TYPE, m)},
      {per_module("BACKGROUND_COLOR0_"), ModuleInteger(&Settings::BACKGROUND_COLOR0, m)},
      {per_module("BACKGROUND_SHOWCOMPANY_"), ModuleFlagIs(&Settings::BACKGROUND_SHOWCOMPANY, m, "1")},
      {per_module("BACKGROUND_SHOWTRANSPARENT_"), ModuleFlagIs(&Settings::BACKGROUND_SHOWTRANSPARENT, m, "1")},
      {per_module("BACKGROUND_IMG_"), ModuleText(&Settings::BACKGROUND_IMG, m)},
      {per_module("BACKGROUND_TRANSPARENT_"), ModuleInteger(&Settings::BACKGROUND_TRANSPARENT, m)},
      {per_module("BACKGROUND_POSITION_"), ModuleInteger(&Settings::BACKGROUND_POSITION, m)},
      {per_module("BACKGROUND_POSITION_FITWIDTH_"), ModuleFlagIs(&Settings::BACKGROUND_POSITION_FITWIDTH, m, "1")},
      {"GL_USESMARTMOVE=", FlagIs(&Settings::GL_USESMARTMOVE, "TRUE")},
      {"AR_AUTORUNINVOICE=", FlagIs(&Settings::AR_AUTORUNINVOICE, "TRUE")},
      {"AR_USEPAIDOLDSTYLE=", FlagIs(&Settings::AR_USEPAIDOLDSTYLE, "TRUE")},
      {"AP_USEPAIDOLDSTYLE=", FlagIs(&Settings::AP_USEPAIDOLDSTYLE, "TRUE")},
      {"IC_PRINTTRANSFER=", FlagIs(&Settings::IC_PRINTTRANSFER, "TRUE")},
      {"USER_COLOR_TYPE=", Integer(&Settings::USER_COLOR_TYPE)},
      {"CUSTOM_PANEL_COLOR=", CustomColor(&ColorTables::PanelColor)},
      {"CUSTOM_PANEL_COLORTO=", CustomColor(&ColorTables::PanelColorTo)},
      {"CUSTOM_GRID_COLOR=", CustomColor(&ColorTables::GridColor)},
      {"CUSTOM_REPTMENU_COLOR=", CustomColor(&ColorTables::ReportMenuColor)},
      {"CUSTOM_REPTMENU_COLORTO=", CustomColor(&ColorTables::ReportMenuColorTo)},
      {"CUSTOM_BACKGROUND_COLOR=", CustomColor(&ColorTables::BackgroundColor)},
      {"USEESCFORMENU=", FlagNotFalse(&Settings::USEESCFORMENU)},
      {"PREXPORT32_DIR=", Text(&Settings::PREXPORT32_DIR)},
      {"APEXPORT_DIR=", Text(&Settings::APEXPORT_DIR)},
      {family("APS_DRIVE_LIST"), Text(&Settings::APS_DRIVE_LIST)},
      {family("APS_USBONLY"), FlagNotFalse(&Settings::APS_USBONLY)},
      {"AUTOCHECKUPDATE=", ShortText(&Settings::AUTOCHECKUPDATE, 8)},
      {"AUTOCHECKUPDATE_PR=", ShortText(&Settings::AUTOCHECKUPDATE_PR, 8)},
      {"AP_PRINTPAYMENTAFTERSAVE=", FlagNotFalse(&Settings::AP_PRINTPAYMENTAFTERSAVE)},
      {"AR_PRINTRECEIPTAFTERSAVE=", FlagNotFalse(&Settings::AR_PRINTRECEIPTAFTERSAVE)},
      {"KTLGR_BACKGROUNDPICTURE=", Text(&Settings::KTLGR_BACKGROUNDPICTURE)},
      {"QXPAY_BACKGROUNDPICTURE=", Text(&Settings::QXPAY_BACKGROUNDPICTURE)},
      {"BI_PRINTINV_DEFAULT=", Digits(&Settings::BI_PRINTINV_DEFAULT)},
      {"PO_PRINTINV_DEFAULT=", Digits(&Settings::PO_PRINTINV_DEFAULT)},
      {"IGNOREWINHELP=", FlagIs(&Settings::IGNOREWINHELP, "TRUE")},
      {"CHANGEFONTWHENZOOM=", FlagNotFalse(&Settings::CHANGEFONTWHENZOOM)},
      {"REPORTDATEFORMAT=", ApplyReportDateFormat},
      {"CUSTOMFONTNAME=", Text(&Settings::CUSTOMFONTNAME)},
      {"FA_SORTBYGROUP=", FlagIs(&Settings::FA_SORTBYGROUP, "TRUE")},
      {"INFOPOPUPSKIP_KTLGR1=", ShortText(&Settings::INFOPOPUPSKIP_KTLGR1, 5)},
      {"INFOPOPUPSKIP_QXPAY1=", ShortText(&Settings::INFOPOPUPSKIP_QXPAY1, 5)},
      {"INFOPOPUPSKIP_KTLGR2=", ShortText(&Settings::INFOPOPUPSKIP_KTLGR2, 5)},
      {"INFOPOPUPSKIP_QXPAY2=", ShortText(&Settings::INFOPOPUPSKIP_QXPAY2, 5)},
      {"GRIDREPORTSHOWDATEASTEXT=", FlagIs(&Settings::GRIDREPORTSHOWDATEASTEXT, "TRUE")},
      {"RELEASE_SUPPORT=", Text(&Settings::RELEASE_SUPPORT)},
      {"INFOPOPUP_PREVIEW=", Text(&Settings::INFOPOPUP_PREVIEW)},
      {"KDATA_TEST_URL=", Text(&Settings::KDATA_TEST_URL)},
  };
}

// No key here depends on the module, so no Settings is needed. Most flags are one-way, so the
// value held before the rules run stays when a line has other text. SAVEMODE= differs: "TRUE" or
// "1" turns it on and everything else turns it off.
std::vector<KeyRule> InstallFileRules() {
  auto on_true = [](Field<bool> f) { return OneWay(f, "TRUE", true); };
  return {
      {"WSNUMBER=", Integer(&Settings::WSNUMBER)},
      {"SAVEMODE=", [](Settings& s, const std::string& v) { s.SAVEMODE = v == "TRUE" || v == "1"; }},
      {"VIEWREPTBUFSIZE=", Integer(&Settings::VIEWREPTBUFSIZE)},
      {"PRINTWAREHOUSE=", on_true(&Settings::PRINTWAREHOUSE)},
      {"CHECKSTOCKTYPE=", Integer(&Settings::CHECKSTOCKTYPE)},
      {"VIEWREPTTHAIBLANK=", on_true(&Settings::VIEWREPTTHAIBLANK)},
      {"VATSORTTYPE=", Integer(&Settings::VATSORTTYPE)},
      {"PRINTTOSCREEN=", on_true(&Settings::PRINTTOSCREEN)},
      {"BEGINBALANCETYPE=", Integer(&Settings::BEGINBALANCETYPE)},
      {"INVCALCVATTYPE=", Integer(&Settings::INVCALCVATTYPE)},
      {"INVOICEOLDFORM=", on_true(&Settings::INVOICEOLDFORM)},
      {"HISTREPTINCLUDEVAT=", on_true(&Settings::HISTREPTINCLUDEVAT)},
      {"AUDITTRAILOFF=", on_true(&Settings::AUDITTRAILOFF)},
      {"DEFEATLOCALCACHE=", on_true(&Settings::DEFEATLOCALCACHE)},
      {"BTINITISAM_FREE=", Integer(&Settings::BTINITISAM_FREE)},
      {"PROVIDEUSEDEPT_TFB=", on_true(&Settings::PROVIDEUSEDEPT_TFB)},
      {"USEVENDORITEM=", on_true(&Settings::USEVENDORITEM)},
      {"DECOFAMOUNT_IC=", Byte(&Settings::DECOFAMOUNT_IC)},
      {"IGNOREDECLIMIT_IC=", on_true(&Settings::IGNOREDECLIMIT_IC)},
      {"ALLOWEDITUNITLEVEL1=", on_true(&Settings::ALLOWEDITUNITLEVEL1)},
      {"TAXREPORT2TYPE=", Integer(&Settings::TAXREPORT2TYPE)},
      {"PO_USECOMPONENT=", on_true(&Settings::PO_USECOMPONENT)},
      {"DESCOFINVOICESHOWZERO=", OneWay(&Settings::DESCOFINVOICESHOWZERO, "FALSE", false)},
      {"QTYOFINVOICESHOWCOMMA=", OneWay(&Settings::QTYOFINVOICESHOWCOMMA, "FALSE", false)},
      {"TAX1USENEXTMONTH=", on_true(&Settings::TAX1USENEXTMONTH)},
      {"SOCIALMAXAGES=", Integer(&Settings::SOCIALMAXAGES)},
      {"CITIBANK_USETRANSREFNO=", on_true(&Settings::CITIBANK_USETRANSREFNO)},
      {"KTB_USEFORMATTYPE=", OneWay(&Settings::KTB_USEFORMATTYPE, "2", true)},
      {"USEOLDBACKUPNAME=", on_true(&Settings::USEOLDBACKUPNAME)},
      {"PR_CUSTOMOVERTIME=", on_true(&Settings::PR_CUSTOMOVERTIME)},
      {"BALANCESHEET_NAME=", Text(&Settings::BALANCESHEET_NAME)},
      {"TRANSFILLVATOLDTYPE=", on_true(&Settings::TRANSFILLVATOLDTYPE)},
      {"BRANCHFILLZERO=", ApplyBranchFillZero},
      {"BRANCHNOFILLZERO=", ApplyBranchFillZero},
      {"KRUNGSRI_EXPORTUSECOMPANYNAME=", on_true(&Settings::KRUNGSRI_EXPORTUSECOMPANYNAME)},
      {"ALLOWENDWITHSPACE=", on_true(&Settings::ALLOWENDWITHSPACE)},
      {"BI_RETURNCHECKINVCODE=", on_true(&Settings::BI_RETURNCHECKINVCODE)},
      {"PO_RETURNCHECKINVCODE=", on_true(&Settings::PO_RETURNCHECKINVCODE)},
      {"CHECKPAYMENTANDRECEIPTDATE=", on_true(&Settings::CHECKPAYMENTANDRECEIPTDATE)},
      {"TRANSENTRYUSENEWTYPE=", on_true(&Settings::TRANSENTRYUSENEWTYPE)},
      {"ALLUSERCHECKUPDATE=", on_true(&Settings::ALLUSERCHECKUPDATE)},
      {"BI_COPYINVOICEINCLUDEHEAD=", on_true(&Settings::BI_COPYINVOICEINCLUDEHEAD)},
      {"GL_USEJOURNAL2=", on_true(&Settings::GL_USEJOURNAL2)},
      {"USERDRV_INI=", ApplyUserDrvIni},
      {"BI_UNITPRICE4DEC=", on_true(&Settings::BI_UNITPRICE4DEC)},
      {"PO_UNITPRICE4DEC=", on_true(&Settings::PO_UNITPRICE4DEC)},
      {"PRINTINVOICEQTYDECIMAL=", Byte(&Settings::PRINTINVOICEQTYDECIMAL)},
      {"PR_SURNAMENOTITLE=", on_true(&Settings::PR_SURNAMENOTITLE)},
      {"BI_CODEOFCOMMENTPRINTZERO=", on_true(&Settings::BI_CODEOFCOMMENTPRINTZERO)},
      {"BI_DISCOUNTBYPRICEOLDTYPE=", on_true(&Settings::BI_DISCOUNTBYPRICEOLDTYPE)},
      {"INVOICEDATEFORMAT=", Integer(&Settings::INVOICEDATEFORMAT)},
      {"PR_SHOWTITLEALLREPORT=", on_true(&Settings::PR_SHOWTITLEALLREPORT)},
      {"PO_GETLASTCOST=", on_true(&Settings::PO_GETLASTCOST)},
      {"PROV_TISCO_NEWFORMAT=", on_true(&Settings::PROV_TISCO_NEWFORMAT)},
  };
}

}  // namespace config
