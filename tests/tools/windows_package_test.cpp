// The Windows programs as a workstation receives them: the manifest and the
// version resource each carries, read back from the built files with the
// system's own calls; "--version" on every program; and command lines typed
// as cmd writes them, passed to the program as one raw line.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "impvnd_version.h"
#include "platform/text.h"
#include "tests/support/console_text.h"
#include "ui/CommandLineTexts.h"

namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"impvnd.exe", "impvnd-cli.exe", "fbcheck.exe"};

fs::path Program(const std::string& name) { return (fs::path(IMPVND_BIN_DIR) / name).make_preferred(); }

// A resource of `file` as bytes, read without running it.
std::string ResourceBytes(const fs::path& file, LPCWSTR type, LPCWSTR name) {
  HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string bytes;
  if (HRSRC found = ::FindResourceW(module, name, type); found != nullptr) {
    const void* data = ::LockResource(::LoadResource(module, found));
    if (data != nullptr) bytes.assign(static_cast<const char*>(data), ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return bytes;
}

struct VersionInfo {
  DWORD file_ms = 0, file_ls = 0, product_ms = 0;
  std::wstring file_version, product_version, description, original_name;
};

VersionInfo ReadVersion(const fs::path& file) {
  VersionInfo info;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return info;
  std::vector<char> block(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return info;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
    info.file_ms = fixed->dwFileVersionMS;
    info.file_ls = fixed->dwFileVersionLS;
    info.product_ms = fixed->dwProductVersionMS;
  }
  auto text = [&block](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars) || value == nullptr)
      return std::wstring();
    return std::wstring(value);
  };
  info.file_version = text(L"FileVersion");
  info.product_version = text(L"ProductVersion");
  info.description = text(L"FileDescription");
  info.original_name = text(L"OriginalFilename");
  return info;
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(WindowsPackageTest, EveryProgramCarriesItsManifest) {
  for (const char* name : kPrograms) {
    const std::string manifest = ResourceBytes(Program(name), MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));  // RT_MANIFEST
    ASSERT_FALSE(manifest.empty()) << name << ": no manifest";
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "level=\"asInvoker\"",
                             "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {
      EXPECT_NE(manifest.find(part), std::string::npos) << name << ": " << part << "\n" << manifest;
    }
    // Only the window program draws itself for each monitor's DPI.
    const bool windows = std::string(name) == "impvnd.exe";
    EXPECT_EQ(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>") != std::string::npos, windows) << name;
  }
}

TEST(WindowsPackageTest, EveryProgramCarriesTheBuildVersion) {
  for (const char* name : kPrograms) {
    const VersionInfo info = ReadVersion(Program(name));
    EXPECT_EQ(info.file_ms, static_cast<DWORD>(MAKELONG(IMPVND_VERSION_MINOR, IMPVND_VERSION_MAJOR))) << name;
    EXPECT_EQ(info.file_ls, static_cast<DWORD>(MAKELONG(0, IMPVND_VERSION_PATCH))) << name;
    EXPECT_EQ(info.product_ms, info.file_ms) << name;
    EXPECT_EQ(info.file_version, Widened(IMPVND_VERSION)) << name;
    EXPECT_EQ(info.product_version, Widened(IMPVND_VERSION)) << name;
    EXPECT_EQ(info.original_name, Widened(name));
    EXPECT_GT(info.description.size(), 10u) << name;
  }
}

struct Ran {
  DWORD status = 0;
  std::string out;  // standard output and standard error, as written
};

// Starts `program` with `arguments` as the exact text of its command line
// after the program's name, in `folder`, and collects what it writes. The
// output goes to a file, not a pipe: a window program's first start under
// Wine also starts the desktop process, which would inherit a pipe's end.
Ran RunRaw(const std::string& program, const std::wstring& arguments, const fs::path& folder = fs::temp_directory_path()) {
  static int counter = 0;
  const fs::path output = fs::temp_directory_path() /
                          ("pkgout" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".txt");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = ::CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = file;
  startup.hStdError = file;
  std::wstring line = L"\"" + Program(program).wstring() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                       folder.c_str(), &startup, &process);
  ::CloseHandle(file);
  Ran run;
  if (!started) {
    ADD_FAILURE() << program << " did not start: " << ::GetLastError();
    return run;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &run.status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  std::ifstream in(output, std::ios::binary);
  run.out = test_support::FromConsoleCodePage(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  in.close();
  std::error_code ignored;  // a process the program started may still hold it open
  fs::remove(output, ignored);
  std::erase(run.out, '\r');
  return run;
}

TEST(WindowsPackageTest, VersionOnEveryProgram) {
  for (const char* name : kPrograms) {
    const Ran run = RunRaw(name, L"--version");
    EXPECT_EQ(run.status, 0u) << name;
    const std::string program = fs::path(name).stem().string();
    EXPECT_EQ(run.out, program + " " + IMPVND_VERSION + "\n") << name;
  }
}

// The help of every program in the system's language (Thai under the test
// prefix's Thai locale, English under another).
TEST(WindowsPackageTest, HelpInTheSystemLanguage) {
  using ui::cli::Text;
  const struct {
    const char* program;
    Text help;
  } cases[] = {{"impvnd-cli.exe", Text::kCliHelp}, {"fbcheck.exe", Text::kFbcheckHelp},
               {"impvnd.exe", Text::kWindowProgramHelp}};
  const bool thai = PRIMARYLANGID(LANGIDFROMLCID(::GetThreadLocale())) == LANG_THAI;
  for (const auto& c : cases) {
    const Ran run = RunRaw(c.program, L"--help");
    EXPECT_EQ(run.status, 0u) << c.program;
    EXPECT_EQ(run.out, ui::cli::Say(thai ? ui::cli::Language::kThai : ui::cli::Language::kEnglish, c.help))
        << c.program;
  }
}

class TrailingBackslashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pkg" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(root_);
    // A company folder with Thai words and spaces, as Tab completion quotes it.
    company_ = root_ / fs::path(L"\u0E1A\u0E23\u0E34\u0E29\u0E31\u0E17 \u0E17\u0E14\u0E2A\u0E2D\u0E1A");
    fs::create_directories(company_);
    std::ofstream(company_ / "APINFO.DAT", std::ios::binary) << std::string(1487, '\0');
    std::string sheet = platform::Utf8ToCp874("รหัสเจ้าหนี้,ชื่อเจ้าหนี้/ร้านค้า,c2,c3,c4,c5,c6,ประเภทเจ้าหนี้,c8,c9,c10,c11\r\n");
    sheet += "A1,one,,,,,,1,,,,\r\n";
    std::ofstream(root_ / "sheet.csv", std::ios::binary) << sheet;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::wstring Quoted(const fs::path& path, const wchar_t* tail = L"") const {
    return L"\"" + path.wstring() + tail + L"\"";
  }

  fs::path root_, company_;
};

TEST_F(TrailingBackslashTest, AFolderTypedWithABackslashBeforeItsClosingQuoteIsUsed) {
  using ui::cli::Say;
  using ui::cli::Text;
  // In the middle of the line, where the escaped quote used to swallow the
  // sheet's name, and at its end.
  const Ran middle = RunRaw("impvnd-cli.exe", L"import " + Quoted(company_, L"\\") + L" " + Quoted(root_ / "sheet.csv"),
                            root_);
  EXPECT_EQ(middle.status, 0u) << middle.out;
  EXPECT_NE(middle.out.find(Say(Text::kSummaryAdded) + ": 1\n"), std::string::npos) << middle.out;
  EXPECT_TRUE(fs::exists(company_ / "APFILE01.DAT"));

  const Ran last = RunRaw("impvnd-cli.exe", L"import --dry-run sheet.csv " + Quoted(company_, L"\\"), root_);
  // The order is fixed (COMPANY_DIR SHEET): here the folder stands where the
  // sheet belongs, and the sheet is refused by name, not the quote.
  EXPECT_EQ(last.status, 1u) << last.out;
  EXPECT_EQ(last.out.find("holds a quote"), std::string::npos) << last.out;

  const Ran repeat = RunRaw("impvnd-cli.exe", L"import --dry-run " + Quoted(company_, L"\\") + L" sheet.csv", root_);
  EXPECT_EQ(repeat.status, 0u) << repeat.out;
  EXPECT_NE(repeat.out.find(Say(Text::kSummaryKnownCode) + ": 1\n"), std::string::npos) << repeat.out;
}

TEST_F(TrailingBackslashTest, AFolderThatDoesNotExistIsNamedInTheUsageError) {
  const Ran run = RunRaw("impvnd-cli.exe", L"import " + Quoted(root_ / "nosuch", L"\\") + L" sheet.csv", root_);
  EXPECT_EQ(run.status, 1u) << run.out;
  // The argument as the system split it: the folder, the quote and the rest.
  const std::string shown = (root_ / "nosuch").string() + "\" sheet.csv";
  EXPECT_NE(run.out.find("\"" + shown + "\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("impvnd-cli --help"), std::string::npos) << run.out;
}

}  // namespace
