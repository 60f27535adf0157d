// The Windows side of the file layer: share modes, locks, names and paths as
// the system gives them (run under Wine by the Windows leg of the tests).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

using platform::Access;
using platform::FileHandle;
using platform::files;
using platform::kNoHandle;
using platform::Share;

// Each case works in a folder of its own. Open and Create note the handles they get in open_, and
// Close takes a handle off that list again, so TearDown closes just what a case left open, even
// when an ASSERT ended it early.
class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per case and run: ctest runs the cases as processes of their own, side by side.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = (std::filesystem::temp_directory_path() /
            ("impvnd-w32-" + std::string(info->name()) + "-" + std::to_string(std::random_device{}())))
               .string();
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(platform::MakeDirectory(dir_), 0u);
  }
  void TearDown() override {
    // Handles go first: Windows can refuse to remove a file that is still open, and the folder
    // would then outlive the case.
    for (FileHandle h : open_) files().Close(h);
    std::error_code ignored;
    // The overload with an error code does not throw; a folder that stays behind is reported by
    // the check below instead.
    std::filesystem::remove_all(dir_, ignored);
    EXPECT_FALSE(platform::DirectoryExists(dir_));
  }
  std::string Name(const std::string& name) const { return dir_ + "\\" + name; }
  // Returns the error number instead of checking it, so that a case can expect a refusal. Only a
  // successful open is listed for TearDown.
  std::uint32_t Open(const std::string& name, Access access, Share share, FileHandle* out = nullptr) {
    FileHandle h = kNoHandle;
    const std::uint32_t e = files().Open(Name(name), access, share, h);
    if (e == 0) open_.push_back(h);
    if (out != nullptr) *out = h;
    return e;
  }
  // For files a case needs to exist, so a failure counts against the test. It is an EXPECT because
  // gtest's ASSERT macros only work in functions that return void.
  FileHandle Create(const std::string& name) {
    FileHandle h = kNoHandle;
    EXPECT_EQ(files().Create(Name(name), h), 0u);
    open_.push_back(h);
    return h;
  }
  void Close(FileHandle h) {
    EXPECT_EQ(files().Close(h), 0u);
    // Without this TearDown would close the same handle a second time.
    std::erase(open_, h);
  }

  std::string dir_;
  std::vector<FileHandle> open_;
};

TEST_F(Win32FilesTest, ShareModesAreTheSystems) {
  Close(Create("A.DAT"));
  FileHandle shared = kNoHandle;
  ASSERT_EQ(Open("A.DAT", Access::kReadWrite, Share::kShared, &shared), 0u);
  // This handle and the one above stay open to the end of the case; the refusals that follow
  // depend on that.
  EXPECT_EQ(Open("A.DAT", Access::kReadOnly, Share::kShared), 0u);
  EXPECT_EQ(Open("A.DAT", Access::kReadWrite, Share::kExclusive), platform::kSharingViolation);
  FileHandle h = kNoHandle;
  EXPECT_EQ(files().Create(Name("A.DAT"), h), platform::kSharingViolation);
  EXPECT_EQ(files().Delete(Name("A.DAT")), platform::kSharingViolation);
  EXPECT_EQ(files().Rename(Name("A.DAT"), Name("B.DAT")), platform::kSharingViolation);
}

TEST_F(Win32FilesTest, LocksConflictBetweenHandlesAndUnlockMustBeExact) {
  const FileHandle a = Create("L.DAT");
  Close(a);
  FileHandle first = kNoHandle, second = kNoHandle;
  ASSERT_EQ(Open("L.DAT", Access::kReadWrite, Share::kShared, &first), 0u);
  ASSERT_EQ(Open("L.DAT", Access::kReadWrite, Share::kShared, &second), 0u);
  // 2^62 + 100 still fits a signed 64-bit offset, and the file is empty, so the lock covers a byte
  // that does not exist.
  const std::int64_t beyond_end = (std::int64_t{1} << 62) + 100;  // beyond the end of the file
  // Locks bytes 10 to 14. The second handle's try at byte 14 below therefore meets the last locked
  // byte.
  EXPECT_EQ(files().Lock(first, 10, 5), 0u);
  EXPECT_EQ(files().Lock(first, beyond_end, 1), 0u);
  EXPECT_EQ(files().Lock(second, 14, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(second, beyond_end, 1), platform::kLockViolation);
  EXPECT_EQ(files().Lock(first, 12, 1), platform::kLockViolation);  // overlaps its own
  // Bytes 10 to 13 lie inside the lock, but a lock is only released by the same offset and length
  // it was taken with; the next line gives both.
  EXPECT_EQ(files().Unlock(first, 10, 4), platform::kNotLocked);
  EXPECT_EQ(files().Unlock(first, 10, 5), 0u);
  EXPECT_EQ(files().Lock(second, 14, 1), 0u);
  // The lock at beyond_end was not released by an Unlock, so the last line succeeds only if
  // closing the handle dropped it.
  Close(first);  // its locks go with it
  EXPECT_EQ(files().Lock(second, beyond_end, 1), 0u);
}

TEST_F(Win32FilesTest, ReadsAndWritesAtOffsets) {
  const FileHandle h = Create("R.DAT");
  std::size_t done = 0;
  // Writing 3 bytes at offset 5 of an empty file makes it 8 bytes long. The read below asks for 16
  // and must report 8 as done, with "abc" at the end.
  ASSERT_EQ(files().WriteAt(h, 5, "abc", 3, done), 0u);
  char buffer[16] = {};
  EXPECT_EQ(files().ReadAt(h, 0, buffer, sizeof buffer, done), 0u);
  EXPECT_EQ(done, 8u);
  EXPECT_EQ(std::string(buffer + 5, 3), "abc");
  EXPECT_EQ(files().ReadAt(h, 100, buffer, 4, done), 0u);  // past the end: nothing, no error
  EXPECT_EQ(done, 0u);
  std::int64_t size = 0;
  EXPECT_EQ(files().Truncate(h, 2), 0u);
  EXPECT_EQ(files().Size(h, size), 0u);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(files().Flush(h), 0u);
}

TEST_F(Win32FilesTest, NamesAndErrorNumbers) {
  Close(Create("X.DAT"));
  Close(Create("Y.DAT"));
  // Both files are closed, so the refusal is about the name: a rename does not replace an existing
  // file.
  EXPECT_EQ(files().Rename(Name("X.DAT"), Name("Y.DAT")), platform::kFileExists);
  EXPECT_EQ(Open("NONE.DAT", Access::kReadOnly, Share::kShared), platform::kFileNotFound);
  // A missing folder on the way has a different error number from a missing file in a folder that
  // exists.
  EXPECT_EQ(Open("NOFOLDER\\NONE.DAT", Access::kReadOnly, Share::kShared), platform::kPathNotFound);
  EXPECT_EQ(platform::MakeDirectory(dir_), platform::kAlreadyExists);
  // A Thai name round-trips; a byte code page 874 leaves undefined cannot be a name.
  const std::string thai = platform::Utf8ToCp874("บริษัท") + ".DAT";
  Close(Create(thai));
  EXPECT_TRUE(platform::FileExists(Name(thai)));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(dir_ + "\\" + platform::Cp874ToUtf8(thai))));
  FileHandle h = kNoHandle;
  EXPECT_EQ(files().Create(Name("BAD\xDB.DAT"), h), platform::kInvalidName);
}

TEST_F(Win32FilesTest, LongPathsWork) {
  std::string folder = dir_;
  // Each level adds a separator and 50 letters, so six add 306 characters to dir_. That takes the
  // path past 260 while each single name stays short.
  for (int i = 0; i < 6; ++i) {
    folder += "\\" + std::string(50, static_cast<char>('a' + i));
    // Fatal, because each folder is the parent of the next.
    ASSERT_EQ(platform::MakeDirectory(folder), 0u) << folder.size();
  }
  const std::string file = folder + "\\LONG.DAT";
  ASSERT_GT(file.size(), 300u);
  FileHandle h = kNoHandle;
  ASSERT_EQ(files().Create(file, h), 0u);
  EXPECT_EQ(files().Close(h), 0u);
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_EQ(files().Delete(file), 0u);
  // The folders go the way they came, deepest first, through the system's
  // long-path form (the run-time library's removal stops at 260 characters).
  for (; folder.size() > dir_.size(); folder.resize(folder.find_last_of('\\')))
    EXPECT_TRUE(::RemoveDirectoryW(std::filesystem::path("\\\\?\\" + folder).c_str())) << folder.size();
}

// A root comes back with a closing backslash even where the path has none, as for a bare share.
// "c:/data" gives "c:\": the slash is turned and the letter keeps its case. A path without a root
// gives an empty string.
TEST(Win32PathsTest, RootsAndFullPaths) {
  struct Case {
    const char* path;
    bool absolute;
    const char* root;
  };
  const Case cases[] = {
      {"C:\\DATA\\CO1", true, "C:\\"},
      {"c:/data", true, "c:\\"},
      {"\\\\server\\share\\CO1", true, "\\\\server\\share\\"},
      {"\\\\server\\share", true, "\\\\server\\share\\"},
      {"\\DATA", true, "\\"},
      {"DATA\\CO1", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(platform::RootOfPath(c.path), c.root) << c.path;
  }
}

TEST_F(Win32FilesTest, CurrentDirectoryKeepsARootsSeparator) {
  const std::string back = platform::CurrentDirectory();
  ASSERT_EQ(platform::ChangeDirectory(dir_), 0u);
  // dir_ ends in a digit of its random number, so this shows that no separator is added to an
  // ordinary folder; the drive root below must keep its own.
  EXPECT_EQ(platform::CurrentDirectory().back(), dir_.back());
  ASSERT_EQ(platform::ChangeDirectory("C:\\"), 0u);
  EXPECT_EQ(platform::CurrentDirectory(), "C:\\");
  // The current folder belongs to the whole process, so it is put back for whatever runs next.
  platform::ChangeDirectory(back);
}

TEST(Win32EnvironmentTest, TemporaryFolderAndStartingAProgram) {
  EXPECT_FALSE(platform::TemporaryFolderFallback().empty());
  EXPECT_TRUE(platform::GetEnvironment("APPDATA").has_value());
  EXPECT_EQ(platform::StartDetached("impvnd-no-such-program", {}), platform::kFileNotFound);
}

}  // namespace
