// Reading and rewriting the settings files on disk.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "config/MyConfig.h"
#include "config/StartupFolders.h"
#include "config/TextFile.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "tests/config/TempFolder.h"

namespace {

using config::settings;
using testing_support::ReadFile;
using testing_support::ReadLines;
using testing_support::WriteLines;

// Runs the reading, updating and first-use writing of settings against real files in a temporary
// folder, then compares the lines or bytes left on disk. A typical test writes a user file, makes
// one call to the config code, and checks the file, the process-wide settings, or both. Those
// settings and the two file paths are shared by the whole process, so the fixture resets them
// before a test and its folder member restores them afterwards. The line splitter and the drive
// root are checked without the fixture, as they need no file.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Runs after folder_ has been constructed, so the folder has already saved the earlier settings,
  // paths and current directory that are overwritten here.
  void SetUp() override {
    settings() = config::Settings{};
    config::paths().UserSettingsPath = folder_ / "KTLGR.CFG";
    // This path is relative and is found through the current directory, which is why the next step
    // enters the temporary folder.
    config::paths().InstallSettingsPath = "KTLGR.INI";
    std::filesystem::current_path(folder_.path());
  }
  std::string UserFile() const { return folder_ / "KTLGR.CFG"; }

  // Its destructor leaves the folder before deleting it and puts back the settings and paths, even
  // when a test stops early at an ASSERT.
  testing_support::TempFolder folder_;
};

// A key matches without regard to case, but it must start its line and run right up to the "=".
// OPENCOMPANY_DIR_PR is therefore a different key, and the line with blanks before its key is no
// match either.
TEST_F(SettingsFileTest, UpdateChangesOnlyTheLineOfTheKey) {
  WriteLines(UserFile(), {
                             "; settings of the suite",
                             "OPENCOMPANY_DIR_PR=/payroll",
                             "FOREIGN_KEY=keep me",
                             "",
                             "opencompany_dir=/old",
                             "OPENCOMPANY_DIR=/second",
                             "  OPENCOMPANY_COMPANY=blank before the key",
                             "LASTLINE",
                         });
  // The first match, "opencompany_dir=/old", is replaced where it stands and takes the caller's
  // spelling; "/second" stays. OPENCOMPANY_COMPANY has no matching line, so it goes to the end.
  // The empty line is lost in the rewrite, while LASTLINE, which has no "=", is kept.
  config::UpdateSettingsFile({{"OPENCOMPANY_DIR", "/new"}, {"OPENCOMPANY_COMPANY", "ACME"}});
  EXPECT_EQ(ReadLines(UserFile()), (std::vector<std::string>{
                                       "; settings of the suite",
                                       "OPENCOMPANY_DIR_PR=/payroll",
                                       "FOREIGN_KEY=keep me",
                                       "OPENCOMPANY_DIR=/new",
                                       "OPENCOMPANY_DIR=/second",
                                       "  OPENCOMPANY_COMPANY=blank before the key",
                                       "LASTLINE",
                                       "OPENCOMPANY_COMPANY=ACME",
                                   }));
}

TEST_F(SettingsFileTest, RemoveDropsTheFirstLineOfTheKey) {
  WriteLines(UserFile(), {"INFOPOPUPSKIP_KTLGR1=abc", "A=1", "infopopupskip_ktlgr1=second"});
  // The third member asks for removal, and the value is then of no account. Only the first match
  // goes, so the lower-case duplicate survives, and removing a key that is not there is no error.
  config::UpdateSettingsFile({{"INFOPOPUPSKIP_KTLGR1", "", true}, {"MISSING", "", true}});
  EXPECT_EQ(ReadLines(UserFile()), (std::vector<std::string>{"A=1", "infopopupskip_ktlgr1=second"}));
}

TEST_F(SettingsFileTest, UpdateCreatesAMissingFile) {
  config::UpdateSettingsFile({{"OPENCOMPANY_SELECT", "1"}});
  // Compared as raw bytes to pin the CR LF ending and to show that nothing else is put into a new
  // file.
  EXPECT_EQ(ReadFile(UserFile()), "OPENCOMPANY_SELECT=1\r\n");
}

TEST_F(SettingsFileTest, LongFileKeepsEveryLine) {
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i) lines.push_back("KEY" + std::to_string(i) + "=" + std::to_string(i));
  WriteLines(UserFile(), lines);
  // KEY399 sits on the very last of the 400 lines, so a file read only in part would lose lines or
  // append the key a second time instead of changing it.
  config::UpdateSettingsFile({{"KEY399", "changed"}, {"NEWKEY", "appended"}});
  lines[399] = "KEY399=changed";
  lines.push_back("NEWKEY=appended");
  EXPECT_EQ(ReadLines(UserFile()), lines);
}

// The parent folder does not exist, so the file can be neither opened nor created. A direct update
// reports this as FileError; WriteUserSettings swallows it, so its callers get no sign that
// nothing was saved.
TEST_F(SettingsFileTest, UnwritableFileIsRaisedToTheCallerAndIgnoredByTheFullRewrite) {
  config::paths().UserSettingsPath = folder_ / "no such folder/KTLGR.CFG";
  EXPECT_THROW(config::UpdateSettingsFile({{"A", "1"}}), config::FileError);
  EXPECT_NO_THROW(config::WriteUserSettings());
}

// An existing file that cannot be opened must not be treated like a missing one: starting from an
// empty list would replace the user's lines with just the new key.
TEST_F(SettingsFileTest, FileThatCannotBeReadIsNotReplaced) {
  WriteLines(UserFile(), {"OPENCOMPANY_DIR=/kept", "OTHER=1"});
  const std::string before = ReadFile(UserFile());
  platform::FileHandle holder = platform::kNoHandle;
  // Holding the file with exclusive sharing makes the update's own attempt to open it fail.
  ASSERT_EQ(platform::files().Open(UserFile(), platform::Access::kReadWrite, platform::Share::kExclusive, holder),
            platform::kOk);
  EXPECT_THROW(config::UpdateSettingsFile({{"OPENCOMPANY_DIR", "/new"}}), config::FileError);
  // Released before the comparison, because on Windows the exclusive handle would also keep
  // ReadFile out.
  platform::files().Close(holder);
  EXPECT_EQ(ReadFile(UserFile()), before);
}

// The set of WriteUserSettings for fresh settings, in order, as the suite writes it.
std::vector<std::string> FreshUserSet(const std::string& wallpaper) {
  // The list is compared element by element, so its order counts as much as its values.
  // LOOKANDFEEL is 0 although fresh settings hold -1, since the unset value has been replaced by
  // the time the set is written. The export folders are computed because they depend on the
  // machine.
  return {
      "LOOKANDFEEL=0", "LOOKANDFEEL_MENU=0", "COMPANYBARWIDTH=6", "PASSSETTING=0", "PREVIEWSETTING=2",
      "DEFAULT_PRINTERNAME=Default", "REPORTDISPLAYZERO=FALSE", "SHOWPRINTDIALOG=FALSE", "ASKFORENTERDATE=1",
      "ASKFORENTERDATE_PR=1", "SHOWTIPONSTART=1", "SHOWTIPONSTART_PR=1", "SHOWSOFTWARETYPE=1",
      "GL_USESMARTMOVE=FALSE", "AR_USEPAIDOLDSTYLE=TRUE", "AP_USEPAIDOLDSTYLE=TRUE", "IC_PRINTTRANSFER=TRUE",
      "AR_AUTORUNINVOICE=FALSE", "BACKGROUND_TYPE_GL=1", "BACKGROUND_COLOR0_GL=0",
      "BACKGROUND_IMG_GL=" + wallpaper, "BACKGROUND_TRANSPARENT_GL=80", "BACKGROUND_POSITION_GL=0",
      "BACKGROUND_SHOWCOMPANY_GL=1", "BACKGROUND_SHOWTRANSPARENT_GL=1", "BACKGROUND_POSITION_FITWIDTH_GL=1",
      "USER_COLOR_TYPE=1", "CUSTOM_PANEL_COLOR=0", "CUSTOM_PANEL_COLORTO=0", "CUSTOM_GRID_COLOR=0",
      "CUSTOM_REPTMENU_COLOR=0", "CUSTOM_REPTMENU_COLORTO=0", "CUSTOM_BACKGROUND_COLOR=0", "DEFAULT_MAIN_COLOR=2",
      "APS_DRIVE_LIST=", "APS_USBONLY=TRUE", "AUTOCHECKUPDATE=", "AUTOCHECKUPDATE_PR=",
      "PREXPORT32_DIR=" + config::DriveRootText(), "APEXPORT_DIR=" + config::DriveRootText(), "BI_PRINTINV_DEFAULT=111", "PO_PRINTINV_DEFAULT=111", "AP_PRINTPAYMENTAFTERSAVE=TRUE",
      "AR_PRINTRECEIPTAFTERSAVE=TRUE", "REPORTDATEFORMAT=2", "CUSTOMFONTNAME=", "FA_SORTBYGROUP=FALSE",
  };
}

TEST_F(SettingsFileTest, EmptyUserFileReceivesTheWholeSetOnFirstUse) {
  // The file exists with no lines at all. That counts as first use, unlike a missing file, which
  // is left missing.
  WriteLines(UserFile(), {});
  // Fills the slot of every module, though only the _GL one appears in the written set.
  settings().BACKGROUND_IMG.fill("/start/Wallpaper/Wallpaper_011.jpg");
  config::ReadSettings();
  EXPECT_EQ(settings().LOOKANDFEEL, 0);
  EXPECT_EQ(ReadLines(UserFile()), FreshUserSet("/start/Wallpaper/Wallpaper_011.jpg"));
}

TEST_F(SettingsFileTest, FirstUseKeepsTheFilesOwnLinesInPlace) {
  WriteLines(UserFile(), {
                             "; kept comment",
                             "OPENCOMPANY_DIR=/data/acme",
                             "USER_COLOR_TYPE=3",
                             "CUSTOM_GRID_COLOR=12345",
                             "OTHER_PROGRAM_KEY=x",
                         });
  config::ReadSettings();

  std::vector<std::string> expected = {"; kept comment", "OPENCOMPANY_DIR=/data/acme", "USER_COLOR_TYPE=3",
                                       "CUSTOM_GRID_COLOR=12345", "OTHER_PROGRAM_KEY=x"};
  // The two keys already in the file are updated in place with the values just read, so they must
  // not be expected again among the appended lines.
  for (const std::string& line : FreshUserSet(""))
    if (!line.starts_with("USER_COLOR_TYPE=") && !line.starts_with("CUSTOM_GRID_COLOR=")) expected.push_back(line);
  EXPECT_EQ(ReadLines(UserFile()), expected);
  // The custom colour was written back as read; the rebuild then replaced it in memory.
  EXPECT_NE(config::SchemeColor(settings().Colors.GridColor, 6), 12345u);
}

TEST_F(SettingsFileTest, FileWithLookAndFeelIsNotRewritten) {
  // The sample mixes CR LF, an empty line and a bare LF, so any rewrite would show in the bytes.
  // ReadLines could not be used here, as it fails on a line without CR.
  const std::string bytes = "LOOKANDFEEL=2\r\n\r\nFOREIGN=1\n";
  testing_support::WriteFile(UserFile(), bytes);
  config::ReadSettings();
  EXPECT_EQ(settings().LOOKANDFEEL, 2);
  EXPECT_EQ(ReadFile(UserFile()), bytes);
}

TEST_F(SettingsFileTest, MissingFilesAreSkippedAndNothingIsCreated) {
  settings().OPENCOMPANY_DIR = "/before";
  config::ReadSettings();
  EXPECT_EQ(settings().OPENCOMPANY_DIR, "/before");
  // Still -1, the unset value: a missing user file does not start the first-use step that would
  // set it to 0.
  EXPECT_EQ(settings().LOOKANDFEEL, -1);
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  // The colour tables are built all the same.
  EXPECT_NE(config::SchemeColor(settings().Colors.GridColor, 1), 0u);
}

TEST_F(SettingsFileTest, InstallFileIsReadFromTheCurrentDirectoryOrTheRedirect) {
  WriteLines(folder_ / "KTLGR.INI", {"SaveMode = True", "USERDRV_INI=5"});
  config::ReadSettings();
  EXPECT_TRUE(settings().SAVEMODE);
  EXPECT_EQ(settings().ListFileName, "USERDRV5.INI");

  std::filesystem::create_directory(folder_.path() / "shared");
  WriteLines(folder_ / "shared/KTLGR.INI", {"WSNUMBER=9"});
  // A full path replaces the relative one, so the second read no longer touches the first file.
  // That file alone set SAVEMODE, which is why the value below must come from memory.
  config::paths().InstallSettingsPath = folder_ / "shared/KTLGR.INI";
  config::ReadSettings();
  EXPECT_EQ(settings().WSNUMBER, 9);
  EXPECT_TRUE(settings().SAVEMODE);  // settings keep their values between reads
}

TEST_F(SettingsFileTest, BareLineFeedsAndAMissingLastLineEndRead) {
  // LOOKANDFEEL is present so that reading does not go on to rewrite the file.
  testing_support::WriteFile(UserFile(), "LOOKANDFEEL=1\nOPENCOMPANY_COMPANY=A\r\nOPENCOMPANY_DIR=/d");
  config::ReadSettings();
  EXPECT_EQ(settings().OPENCOMPANY_COMPANY, "A");
  EXPECT_EQ(settings().OPENCOMPANY_DIR, "/d");
}

// Fails every write after the first `allowed` ones; everything else goes to the real files.
class FailingWrites : public platform::Files {
 public:
  explicit FailingWrites(int allowed) : allowed_(allowed) {}
  std::uint32_t Open(const std::string& n, platform::Access a, platform::Share s, platform::FileHandle& h) override {
    return real().Open(n, a, s, h);
  }
  std::uint32_t Create(const std::string& n, platform::FileHandle& h) override { return real().Create(n, h); }
  std::uint32_t Close(platform::FileHandle h) override { return real().Close(h); }
  std::uint32_t ReadAt(platform::FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real().ReadAt(h, o, b, n, d);
  }
  std::uint32_t WriteAt(platform::FileHandle h, std::int64_t o, const void* b, std::size_t n,
                        std::size_t& d) override {
    // The counter is tested before it is lowered: with 0 the first write already fails, with 2 two
    // writes pass and the third fails. Once used up it stays below 1, so later writes fail too.
    if (allowed_-- <= 0) return platform::kDiskFull;
    return real().WriteAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(platform::FileHandle h, std::int64_t s) override { return real().Truncate(h, s); }
  std::uint32_t Size(platform::FileHandle h, std::int64_t& s) override { return real().Size(h, s); }
  std::uint32_t Flush(platform::FileHandle h) override { return real().Flush(h); }
  std::uint32_t Lock(platform::FileHandle h, std::int64_t o, std::int64_t l) override { return real().Lock(h, o, l); }
  std::uint32_t Unlock(platform::FileHandle h, std::int64_t o, std::int64_t l) override {
    return real().Unlock(h, o, l);
  }
  std::uint32_t Delete(const std::string& n) override { return real().Delete(n); }
  std::uint32_t Rename(const std::string& f, const std::string& t) override { return real().Rename(f, t); }
  std::uint32_t Copy(const std::string& f, const std::string& t, bool e) override { return real().Copy(f, t, e); }

 private:
  // Takes the real implementation directly; going through platform::files() would lead back to
  // this object while it is installed.
  static platform::Files& real() { return platform::RealFiles(); }
  int allowed_;
};

TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileWhole) {
  WriteLines(UserFile(), {"OPENCOMPANY_DIR=/old", "OTHER=1"});
  const std::string before = ReadFile(UserFile());
  FailingWrites failing(0);
  platform::Files* previous = platform::SetFiles(&failing);
  EXPECT_THROW(config::UpdateSettingsFile({{"OPENCOMPANY_DIR", "/new"}}), config::FileError);
  // Must come before `failing` goes out of scope, or the process would keep a pointer to a dead
  // object. EXPECT_THROW does not leave the test on failure, so this line is reached either way.
  platform::SetFiles(previous);
  EXPECT_EQ(ReadFile(UserFile()), before);
  // No half-written companion file may stay beside the settings after the failure.
  EXPECT_FALSE(std::filesystem::exists(UserFile() + ".~new"));
}

TEST(TextFileTest, SplitLines) {
  struct Case {
    const char* content;
    std::vector<std::string> lines;
  };
  // LF ends a line and a CR right before it is dropped. A final line without an ending still
  // counts, but an ending at the very end adds no empty line: "a\r\n" gives one line, while
  // "a\r\n\r\nb" gives three.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r\n", {"a\rb"}},  // a lone CR is text
  };
  for (const Case& c : cases) EXPECT_EQ(config::SplitLines(c.content), c.lines) << c.content;
}

// The export folders start at the root of the program's own drive: "C:\" for
// a program on drive C:, a shared folder's root for one started from there.
TEST(DriveRootTest, TheRootOfTheDriveTheProgramLiesOn) {
  const std::string& root = config::DriveRootText();
#if defined(_WIN32)
  const std::string program = platform::ProgramDirectory();
  // An ASSERT, since the checks below index into the text.
  ASSERT_EQ(root.size(), 3u) << root;
  EXPECT_EQ(root.substr(1), ":\\");
  EXPECT_EQ(std::toupper(static_cast<unsigned char>(root[0])), std::toupper(static_cast<unsigned char>(program[0])));
#else
  EXPECT_EQ(root, "/");
#endif
  // Fresh settings carry the root as their default, before any file is read.
  EXPECT_EQ(config::Settings().APEXPORT_DIR, root);
}

}  // namespace
