// A user without the right to change the company's files: the importer names
// the file and says so, asks no lock question and ends with exit code 3, also
// with "--yes". Run as an unprivileged user made for the test (the tests run
// as root, to whom every file is writable); skipped where none can be made.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/text.h"
#include "tests/reliability/company_run.h"

namespace reliability {
namespace {

constexpr const char* kUser = "impvnd-test";

// The user, made when missing; nullopt when that cannot be done.
std::optional<passwd> TestUser() {
  if (::getpwnam(kUser) == nullptr && ::geteuid() == 0) {
    const std::string command = std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") +
                                kUser + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
  }
  const passwd* user = ::getpwnam(kUser);
  if (user == nullptr || ::geteuid() != 0) return std::nullopt;
  return *user;
}

TEST(PermissionTest, FileTheUserMayNotChangeIsNamedNotTakenForALockOrDamage) {
  const std::optional<passwd> user = TestUser();
  if (!user) GTEST_SKIP() << "no unprivileged user could be made for the test (needs root and useradd)";

  Scratch scratch;
  const fs::path sheet = scratch.WriteSheet("sheet.csv", {{"P1", "vendor"}, {"P2", "vendor"}});
  ASSERT_EQ(scratch.Import(sheet, "first").status, 0);  // as root: makes every file
  for (const char* folder : {"appdata", "temp"}) fs::permissions(scratch.Path(folder), fs::perms::all);
  const auto only_this_read_only = [&](const std::string& name) {
    for (const auto& entry : fs::directory_iterator(scratch.Company())) {
      const bool read_only = name.empty() || entry.path().filename() == name;
      fs::permissions(entry.path(), read_only ? fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::others_read
                                              : fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                                   fs::perms::others_exec));
    }
  };
  const std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
  const std::string denied = "You have no right to change the data file ";

  struct Case {
    const char* read_only;  // empty: every file
    const char* named;      // the file the report names
    bool yes;
  };
  for (const Case& c : {Case{"", "APINFO.DAT", true}, Case{"APFILE01.DAT", "APFILE01.DAT", false},
                        Case{"APFILE01.IX", "APFILE01.IX", true}, Case{"APFILE01.DIA", "APFILE01.DIA", false},
                        Case{"GLBOOK.DAT", "GLBOOK.DAT", false}}) {
    SCOPED_TRACE(std::string("read-only: ") + (*c.read_only ? c.read_only : "every file"));
    only_this_read_only(c.read_only);
    std::vector<std::string> args = {"--reuid=" + uid, "--regid=" + gid, "--clear-groups", BinProgram("impvnd-cli"),
                                     "import", "co", sheet.string()};
    if (c.yes) args.push_back("--yes");
    const Outcome run = scratch.Run("/usr/bin/setpriv", args, "user", 60);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.err.find(denied + c.named), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Confirm:"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("10355"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("10010"), std::string::npos) << run.err;
  }
  only_this_read_only("APFILE01.IX");
  only_this_read_only("NONE");  // every file writable again
  EXPECT_TRUE(UnsoundFileBlocks(scratch.Company()).empty());
}

}  // namespace
}  // namespace reliability
