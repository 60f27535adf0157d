// Files, share modes, names and folders of the platform layer.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/text.h"
#include "tests/platform/temp_folder.h"

namespace {

using platform::Access;
using platform::FileHandle;
using platform::files;
using platform::kNoHandle;
using platform::Share;
using platform_test::ReadWhole;
using platform_test::TempFolder;
using platform_test::WriteWhole;

// Gives each test its own folder and keeps a list of the handles it opened. A test that wants a
// handle closed early goes through Close below, which also takes it off the list; whatever is left
// is closed in TearDown, before the folder member is destroyed.
class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (FileHandle h : open_) files().Close(h);
  }

  // Opens and remembers the handle for closing; returns the error number.
  std::uint32_t Open(const std::string& name, Access access, Share share, FileHandle* out = nullptr) {
    FileHandle h = kNoHandle;
    const std::uint32_t e = files().Open(dir_ / name, access, share, h);
    if (e == 0) open_.push_back(h);
    // Set on failure too, so a test can check that a refused open hands back kNoHandle.
    if (out != nullptr) *out = h;
    return e;
  }

  FileHandle Create(const std::string& name) {
    FileHandle h = kNoHandle;
    EXPECT_EQ(files().Create(dir_ / name, h), 0u);
    open_.push_back(h);
    return h;
  }

  void Close(FileHandle h) {
    EXPECT_EQ(files().Close(h), 0u);
    std::erase(open_, h);
  }

  // Returns the error so that refusals can be tested, but a write that reports success must have
  // written all its bytes.
  std::uint32_t Write(FileHandle h, std::int64_t offset, const std::string& data) {
    std::size_t done = 0;
    const std::uint32_t e = files().WriteAt(h, offset, data.data(), data.size(), done);
    if (e == 0) {
      EXPECT_EQ(done, data.size());
    }
    return e;
  }

  // The result is cut to the bytes really read, so a short read shows as a shorter string and a
  // read past the end as an empty one.
  std::string Read(FileHandle h, std::int64_t offset, std::size_t n) {
    std::string buffer(n, '\0');
    std::size_t done = 0;
    EXPECT_EQ(files().ReadAt(h, offset, buffer.data(), n, done), 0u);
    buffer.resize(done);
    return buffer;
  }

  std::int64_t SizeOf(FileHandle h) {
    // Starts at -1 so that a call which reports success without setting the size cannot pass for
    // an empty file.
    std::int64_t size = -1;
    EXPECT_EQ(files().Size(h, size), 0u);
    return size;
  }

  // dir_ / name gives the string passed to the platform layer, in code page 874; dir_.path() /
  // name gives the std::filesystem path used to look at the disk directly. The two differ for Thai
  // names.
  TempFolder dir_;
  std::vector<FileHandle> open_;
};

TEST_F(FilesTest, WriteReadTruncateAndSize) {
  const FileHandle h = Create("DATA.DAT");
  EXPECT_EQ(SizeOf(h), 0);
  ASSERT_EQ(Write(h, 0, "hello"), 0u);
  ASSERT_EQ(Write(h, 10, "world"), 0u);  // leaves a hole of zeros
  EXPECT_EQ(SizeOf(h), 15);
  // The length is given because the literal contains zero bytes; without it the string would end
  // after "hello".
  EXPECT_EQ(Read(h, 0, 15), std::string("hello\0\0\0\0\0world", 15));
  EXPECT_EQ(Read(h, 12, 100), "rld");  // short read at the end of the file
  EXPECT_EQ(Read(h, 15, 4), "");
  EXPECT_EQ(Read(h, 1000, 4), "");

  // Cutting to 3 and growing to 8 must bring back zeros at offsets 3 to 7, not the old "lo" that
  // stood at 3 and 4.
  ASSERT_EQ(files().Truncate(h, 3), 0u);
  EXPECT_EQ(SizeOf(h), 3);
  ASSERT_EQ(files().Truncate(h, 8), 0u);  // growing fills with zeros
  EXPECT_EQ(Read(h, 0, 8), std::string("hel\0\0\0\0\0", 8));
  EXPECT_EQ(files().Flush(h), 0u);
  Close(h);
  EXPECT_EQ(ReadWhole(dir_.path() / "DATA.DAT"), std::string("hel\0\0\0\0\0", 8));
}

TEST_F(FilesTest, NegativeOffsetsAndSizesAreInvalidParameters) {
  const FileHandle h = Create("DATA.DAT");
  char byte = 0;
  // A value other than 0, so that the check below proves the failed read resets the count.
  std::size_t done = 7;
  EXPECT_EQ(files().ReadAt(h, -1, &byte, 1, done), platform::kInvalidParameter);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(files().WriteAt(h, -1, &byte, 1, done), platform::kInvalidParameter);
  // One byte at INT64_MAX would end past the largest signed 64-bit offset, so the call has to be
  // refused before that sum is used.
  EXPECT_EQ(files().WriteAt(h, INT64_MAX, &byte, 1, done), platform::kInvalidParameter);
  EXPECT_EQ(files().Truncate(h, -1), platform::kInvalidParameter);
  EXPECT_EQ(SizeOf(h), 0);
}

TEST_F(FilesTest, HandlesNeverOpenedOrClosedAreInvalid) {
  FileHandle h = Create("DATA.DAT");
  Close(h);
  char byte = 0;
  std::size_t done = 0;
  std::int64_t size = 0;
  // Four kinds of bad handle: one that was valid and is closed, the "no handle" value, zero, and a
  // number that was never given out. Each operation must answer with the same error.
  for (const FileHandle bad : {h, kNoHandle, FileHandle{0}, FileHandle{987654}}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(files().ReadAt(bad, 0, &byte, 1, done), platform::kInvalidHandle);
    EXPECT_EQ(files().WriteAt(bad, 0, &byte, 1, done), platform::kInvalidHandle);
    EXPECT_EQ(files().Truncate(bad, 0), platform::kInvalidHandle);
    EXPECT_EQ(files().Size(bad, size), platform::kInvalidHandle);
    EXPECT_EQ(files().Flush(bad), platform::kInvalidHandle);
    EXPECT_EQ(files().Lock(bad, 0, 1), platform::kInvalidHandle);
    EXPECT_EQ(files().Unlock(bad, 0, 1), platform::kInvalidHandle);
    EXPECT_EQ(files().Close(bad), platform::kInvalidHandle);
  }
  // A later open must not revive the closed handle number.
  const FileHandle again = Create("OTHER.DAT");
  EXPECT_NE(again, h);
  EXPECT_EQ(files().Close(h), platform::kInvalidHandle);
}

TEST_F(FilesTest, ReadOnlyHandleRefusesChanges) {
  WriteWhole(dir_.path() / "DATA.DAT", "content");
  FileHandle h = kNoHandle;
  ASSERT_EQ(Open("DATA.DAT", Access::kReadOnly, Share::kShared, &h), 0u);
  EXPECT_EQ(Read(h, 0, 7), "content");
  EXPECT_EQ(Write(h, 0, "X"), platform::kAccessDenied);
  EXPECT_EQ(files().Truncate(h, 0), platform::kAccessDenied);
  EXPECT_EQ(ReadWhole(dir_.path() / "DATA.DAT"), "content");
}

// The error depends on which part of the name is missing. If only the last part is absent the
// answer is kFileNotFound; if a folder before it is absent, or is really a file, it is
// kPathNotFound. Open, Delete and FileSizeOf must agree on this, whatever the access or share
// mode.
TEST_F(FilesTest, MissingFileVersusMissingFolder) {
  WriteWhole(dir_.path() / "PLAIN.DAT", "x");
  struct Case {
    const char* name;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"MISSING.DAT", platform::kFileNotFound},
      {"NOFOLDER/MISSING.DAT", platform::kPathNotFound},
      {"NOFOLDER/DEEPER/MISSING.DAT", platform::kPathNotFound},
      {"PLAIN.DAT/MISSING.DAT", platform::kPathNotFound},  // a file used as a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle h = kNoHandle;
    EXPECT_EQ(Open(c.name, Access::kReadWrite, Share::kShared, &h), c.expected);
    EXPECT_EQ(h, kNoHandle);
    EXPECT_EQ(Open(c.name, Access::kReadOnly, Share::kExclusive), c.expected);
    EXPECT_EQ(files().Delete(dir_ / c.name), c.expected);
    std::int64_t size = 0;
    EXPECT_EQ(platform::FileSizeOf(dir_ / c.name, size), c.expected);
  }
  FileHandle h = kNoHandle;
  EXPECT_EQ(files().Create(dir_ / "NOFOLDER/NEW.DAT", h), platform::kPathNotFound);
  EXPECT_EQ(files().Create(dir_ / "PLAIN.DAT/NEW.DAT", h), platform::kPathNotFound);
  // A failed Create must not have made the folder on the way.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NOFOLDER"));
}

TEST_F(FilesTest, FoldersAreNotFiles) {
  std::filesystem::create_directory(dir_.path() / "SUB");
  FileHandle h = kNoHandle;
  EXPECT_EQ(Open("SUB", Access::kReadOnly, Share::kShared), platform::kAccessDenied);
  EXPECT_EQ(files().Create(dir_ / "SUB", h), platform::kAccessDenied);
  // The folder is empty, so a removal call that also accepts folders would succeed here; Delete
  // must refuse it.
  EXPECT_EQ(files().Delete(dir_ / "SUB"), platform::kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "SUB"));
}

// Two opens of one file, the second tried while the first is open.
struct ShareCase {
  const char* name;
  Access first_access;
  Share first_share;
  Access second_access;
  Share second_share;
  // 0 when the second open must succeed, otherwise the error number it must return.
  std::uint32_t expected;
};

// Two opens go together only if both are shared. Access plays no part: in the last two rows both
// sides only read, and the exclusive one still shuts out the other, whichever came first.
TEST_F(FilesTest, ShareModesBetweenTwoHandles) {
  const ShareCase cases[] = {
      {"shared, shared", Access::kReadWrite, Share::kShared, Access::kReadWrite, Share::kShared, 0},
      {"shared reader, shared", Access::kReadOnly, Share::kShared, Access::kReadWrite, Share::kShared, 0},
      {"exclusive, shared", Access::kReadWrite, Share::kExclusive, Access::kReadWrite, Share::kShared, 32},
      {"shared, exclusive", Access::kReadWrite, Share::kShared, Access::kReadWrite, Share::kExclusive, 32},
      {"exclusive, exclusive", Access::kReadWrite, Share::kExclusive, Access::kReadWrite, Share::kExclusive, 32},
      {"exclusive reader, shared reader", Access::kReadOnly, Share::kExclusive, Access::kReadOnly, Share::kShared,
       32},
      {"shared reader, exclusive reader", Access::kReadOnly, Share::kShared, Access::kReadOnly, Share::kExclusive,
       32},
  };
  WriteWhole(dir_.path() / "DATA.DAT", "content");
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle first = kNoHandle;
    ASSERT_EQ(Open("DATA.DAT", c.first_access, c.first_share, &first), 0u);
    FileHandle second = kNoHandle;
    EXPECT_EQ(Open("DATA.DAT", c.second_access, c.second_share, &second), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(second, kNoHandle);
    }
    // Both handles are closed before the retry and the retry's handle after it, so each row starts
    // with the file free.
    if (second != kNoHandle) Close(second);
    Close(first);
    // Once the first handle is gone, the second open works.
    ASSERT_EQ(Open("DATA.DAT", c.second_access, c.second_share, &second), 0u);
    Close(second);
  }
}

// A file nobody may write still opens read-only, exclusive or not, and its
// handles still lock ranges (with read locks underneath; see files.h).
TEST_F(FilesTest, WriteProtectedFilesOpenReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  WriteWhole(dir_.path() / "DATA.DAT", "content");
  ASSERT_EQ(::chmod((dir_.path() / "DATA.DAT").c_str(), 0444), 0);
  EXPECT_EQ(Open("DATA.DAT", Access::kReadWrite, Share::kShared), platform::kAccessDenied);
  FileHandle h = kNoHandle;
  ASSERT_EQ(Open("DATA.DAT", Access::kReadOnly, Share::kExclusive, &h), 0u);
  EXPECT_EQ(Read(h, 0, 7), "content");
  EXPECT_EQ(files().Lock(h, 3, 1), 0u);
  EXPECT_EQ(files().Unlock(h, 3, 1), 0u);
  FileHandle h2 = kNoHandle;
  // The file is both write-protected and held exclusively by h; the answer is kAccessDenied, so
  // the protection takes precedence over the share conflict.
  EXPECT_EQ(files().Create(dir_ / "DATA.DAT", h2), platform::kAccessDenied);
  EXPECT_EQ(ReadWhole(dir_.path() / "DATA.DAT"), "content");
}

TEST_F(FilesTest, CreateOverAnOpenFileFailsAndKeepsTheContent) {
  WriteWhole(dir_.path() / "DATA.DAT", "precious");
  // Even a shared reader blocks Create, since Create needs the file to itself. The conflict must
  // be noticed before the file is truncated, or the holder would lose "precious" although the call
  // failed.
  for (const Share share : {Share::kShared, Share::kExclusive}) {
    FileHandle holder = kNoHandle;
    ASSERT_EQ(Open("DATA.DAT", Access::kReadOnly, share, &holder), 0u);
    FileHandle h = kNoHandle;
    EXPECT_EQ(files().Create(dir_ / "DATA.DAT", h), platform::kSharingViolation);
    EXPECT_EQ(h, kNoHandle);
    EXPECT_EQ(ReadWhole(dir_.path() / "DATA.DAT"), "precious");
    Close(holder);
  }
  const FileHandle h = Create("DATA.DAT");  // nobody holds it now: truncated
  EXPECT_EQ(SizeOf(h), 0);
  // The created file is exclusive.
  EXPECT_EQ(Open("DATA.DAT", Access::kReadOnly, Share::kShared), platform::kSharingViolation);
}

TEST_F(FilesTest, OpenFilesCannotBeDeletedOrRenamed) {
  const FileHandle h = Create("DATA.DAT");
  // POSIX lets an open file be unlinked or renamed, so this refusal has to come from the platform
  // layer's own check.
  EXPECT_EQ(files().Delete(dir_ / "DATA.DAT"), platform::kSharingViolation);
  EXPECT_EQ(files().Rename(dir_ / "DATA.DAT", dir_ / "NEW.DAT"), platform::kSharingViolation);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "DATA.DAT"));
  Close(h);
  // The same rename now succeeds, which shows that the open handle was the only obstacle.
  EXPECT_EQ(files().Rename(dir_ / "DATA.DAT", dir_ / "NEW.DAT"), 0u);
  EXPECT_EQ(files().Delete(dir_ / "NEW.DAT"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NEW.DAT"));
}

TEST_F(FilesTest, RenameNeverReplaces) {
  WriteWhole(dir_.path() / "A.DAT", "a");
  WriteWhole(dir_.path() / "B.DAT", "b");
  // POSIX rename silently replaces an existing target, so the layer must prevent that itself. Both
  // files are then read to show that neither changed.
  EXPECT_EQ(files().Rename(dir_ / "A.DAT", dir_ / "B.DAT"), platform::kFileExists);
  EXPECT_EQ(ReadWhole(dir_.path() / "A.DAT"), "a");
  EXPECT_EQ(ReadWhole(dir_.path() / "B.DAT"), "b");

  EXPECT_EQ(files().Rename(dir_ / "A.DAT", dir_ / "C.DAT"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "A.DAT"));
  EXPECT_EQ(ReadWhole(dir_.path() / "C.DAT"), "a");

  // A.DAT was moved away just above, so the source is missing although its folder exists. The next
  // two calls take the folder away on the source side and then on the target side.
  EXPECT_EQ(files().Rename(dir_ / "A.DAT", dir_ / "D.DAT"), platform::kFileNotFound);
  EXPECT_EQ(files().Rename(dir_ / "NOFOLDER/A.DAT", dir_ / "D.DAT"), platform::kPathNotFound);
  EXPECT_EQ(files().Rename(dir_ / "C.DAT", dir_ / "NOFOLDER/D.DAT"), platform::kPathNotFound);
  EXPECT_EQ(ReadWhole(dir_.path() / "C.DAT"), "a");
}

TEST_F(FilesTest, ReplaceMovesOverTheOldFileUnlessEitherIsHeldOrTheTargetIsReadOnly) {
  WriteWhole(dir_.path() / "NEW.TMP", "new");
  WriteWhole(dir_.path() / "B.DAT", "old");
  FileHandle held = kNoHandle;
  ASSERT_EQ(Open("B.DAT", Access::kReadOnly, Share::kShared, &held), 0u);
  // First the target is held, then the source; a shared reader on either one is enough to stop the
  // move.
  EXPECT_EQ(files().Replace(dir_ / "NEW.TMP", dir_ / "B.DAT"), platform::kSharingViolation);
  Close(held);
  ASSERT_EQ(Open("NEW.TMP", Access::kReadOnly, Share::kShared, &held), 0u);
  EXPECT_EQ(files().Replace(dir_ / "NEW.TMP", dir_ / "B.DAT"), platform::kSharingViolation);
  Close(held);
  EXPECT_EQ(ReadWhole(dir_.path() / "B.DAT"), "old");

  ::chmod((dir_.path() / "B.DAT").c_str(), 0444);
  // A POSIX rename asks for write permission on the folder, not on the file it replaces, so a
  // read-only target needs a check of its own.
  EXPECT_EQ(files().Replace(dir_ / "NEW.TMP", dir_ / "B.DAT"), platform::kAccessDenied);
  ::chmod((dir_.path() / "B.DAT").c_str(), 0644);

  EXPECT_EQ(files().Replace(dir_ / "NEW.TMP", dir_ / "B.DAT"), 0u);
  EXPECT_EQ(ReadWhole(dir_.path() / "B.DAT"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NEW.TMP"));
  // A missing target is simply made; a missing source is 2.
  WriteWhole(dir_.path() / "NEW.TMP", "again");
  EXPECT_EQ(files().Replace(dir_ / "NEW.TMP", dir_ / "C.DAT"), 0u);
  EXPECT_EQ(ReadWhole(dir_.path() / "C.DAT"), "again");
  EXPECT_EQ(files().Replace(dir_ / "NEW.TMP", dir_ / "C.DAT"), platform::kFileNotFound);
}

TEST_F(FilesTest, CopyWithAndWithoutReplacing) {
  std::string big(200000, '\0');
  // Because 7 is odd, i * 7 cut to a byte takes all 256 values before it repeats: i = 37 gives
  // 259, stored as 3. Zero bytes and line ends are thus part of the copied data.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteWhole(dir_.path() / "SRC.DAT", big);
  WriteWhole(dir_.path() / "OLD.DAT", "old");

  // The last argument set to true means "fail if the target exists"; with false the old content is
  // replaced, and with no target in place true copies normally.
  EXPECT_EQ(files().Copy(dir_ / "SRC.DAT", dir_ / "OLD.DAT", true), platform::kFileExists);
  EXPECT_EQ(ReadWhole(dir_.path() / "OLD.DAT"), "old");
  EXPECT_EQ(files().Copy(dir_ / "SRC.DAT", dir_ / "OLD.DAT", false), 0u);
  EXPECT_EQ(ReadWhole(dir_.path() / "OLD.DAT"), big);
  EXPECT_EQ(files().Copy(dir_ / "SRC.DAT", dir_ / "NEW.DAT", true), 0u);
  EXPECT_EQ(ReadWhole(dir_.path() / "NEW.DAT"), big);

  EXPECT_EQ(files().Copy(dir_ / "MISSING.DAT", dir_ / "X.DAT", false), platform::kFileNotFound);
  // The source has to be opened before the target is created, or a failed copy would leave an
  // empty X.DAT behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "X.DAT"));
  // A file copied onto itself would be emptied before it is read.
  EXPECT_EQ(files().Copy(dir_ / "SRC.DAT", dir_ / "SRC.DAT", false), platform::kSharingViolation);
  EXPECT_EQ(ReadWhole(dir_.path() / "SRC.DAT"), big);
}

TEST_F(FilesTest, CopyRespectsShareModes) {
  WriteWhole(dir_.path() / "SRC.DAT", "source");
  WriteWhole(dir_.path() / "DST.DAT", "target");
  FileHandle owner = kNoHandle;
  ASSERT_EQ(Open("SRC.DAT", Access::kReadWrite, Share::kExclusive, &owner), 0u);
  // An exclusive owner keeps the copy from reading the source, and no target may appear. Below,
  // the source is free but a mere shared reader on the target is enough to refuse the overwrite.
  EXPECT_EQ(files().Copy(dir_ / "SRC.DAT", dir_ / "NEW.DAT", true), platform::kSharingViolation);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NEW.DAT"));
  Close(owner);

  FileHandle reader = kNoHandle;
  ASSERT_EQ(Open("DST.DAT", Access::kReadOnly, Share::kShared, &reader), 0u);
  EXPECT_EQ(files().Copy(dir_ / "SRC.DAT", dir_ / "DST.DAT", false), platform::kSharingViolation);
  EXPECT_EQ(ReadWhole(dir_.path() / "DST.DAT"), "target");
}

TEST_F(FilesTest, ThaiNamesAreConvertedAtTheBoundary) {
  // "ผู้ขาย.DAT" in code page 874.
  const std::string name = platform::Utf8ToCp874("ผู้ขาย.DAT");
  // The six Thai characters become one byte each and ".DAT" is unchanged. The file must still
  // appear on disk under its UTF-8 name, which the std::filesystem path below checks.
  ASSERT_EQ(name, "\xBC\xD9\xE9\xA2\xD2\xC2.DAT");
  const FileHandle h = Create(name);
  ASSERT_EQ(Write(h, 0, "x"), 0u);
  Close(h);
  EXPECT_EQ(ReadWhole(dir_.path() / "ผู้ขาย.DAT"), "x");
  EXPECT_TRUE(platform::FileExists(dir_ / name));

  EXPECT_EQ(platform::MakeDirectory(dir_ / platform::Utf8ToCp874("บริษัท")), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "บริษัท"));
}

TEST_F(FilesTest, NamesWithANulByteAreRefused) {
  // The length 7 keeps the zero byte and what follows it in the string.
  const std::string name = dir_ / std::string("A\0B.DAT", 7);
  FileHandle h = kNoHandle;
  EXPECT_EQ(files().Create(name, h), platform::kInvalidName);
  // A system call that takes a C string would stop at the zero byte and create "A" instead.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "A"));
}

TEST_F(FilesTest, FoldersAndExistence) {
  const std::string sub = dir_ / "SUB";
  EXPECT_FALSE(platform::DirectoryExists(sub));
  EXPECT_EQ(platform::MakeDirectory(sub), 0u);
  // An existing folder gives kAlreadyExists, whereas Rename and Copy answer kFileExists for an
  // existing file.
  EXPECT_EQ(platform::MakeDirectory(sub), platform::kAlreadyExists);
  EXPECT_EQ(platform::MakeDirectory(dir_ / "NOFOLDER/SUB"), platform::kPathNotFound);
  EXPECT_TRUE(platform::DirectoryExists(sub));
  // Each existence check answers for its own kind only: a folder is not a file, and below a file
  // is not a folder.
  EXPECT_FALSE(platform::FileExists(sub));

  WriteWhole(dir_.path() / "SUB" / "F.DAT", "12345");
  EXPECT_TRUE(platform::FileExists(dir_ / "SUB/F.DAT"));
  EXPECT_FALSE(platform::DirectoryExists(dir_ / "SUB/F.DAT"));
  std::int64_t size = 0;
  EXPECT_EQ(platform::FileSizeOf(dir_ / "SUB/F.DAT", size), 0u);
  EXPECT_EQ(size, 5);
}

TEST_F(FilesTest, CurrentDirectoryRoundTrip) {
  // The current folder belongs to the whole process, so it is kept here and put back at the end
  // for the tests that follow.
  const std::string before = platform::CurrentDirectory();
  ASSERT_FALSE(before.empty());
  EXPECT_NE(before.back(), '/');
  const std::string thai = platform::Utf8ToCp874("บริษัท");
  ASSERT_EQ(platform::MakeDirectory(dir_ / thai), 0u);

  ASSERT_EQ(platform::ChangeDirectory(dir_ / thai), 0u);
  // The system reports the current folder with symbolic links resolved, so the expected path is
  // resolved too.
  const std::string canonical = std::filesystem::canonical(dir_.path()).string();
  EXPECT_EQ(platform::CurrentDirectory(), canonical + "/" + thai);
  // Bare names now resolve in that folder.
  WriteWhole(std::filesystem::path(canonical) / "บริษัท" / "APINFO.DAT", "x");
  EXPECT_TRUE(platform::FileExists("APINFO.DAT"));

  // The same split as for files: only the last part missing gives kFileNotFound, an earlier part
  // kPathNotFound.
  EXPECT_EQ(platform::ChangeDirectory(dir_ / "MISSING"), platform::kFileNotFound);
  EXPECT_EQ(platform::ChangeDirectory(dir_ / "NOFOLDER/MISSING"), platform::kPathNotFound);
  ASSERT_EQ(platform::ChangeDirectory(before), 0u);
  EXPECT_EQ(platform::CurrentDirectory(), before);
}

// A wrapper that counts calls, as the fault-injecting test layers do.
class CountingFiles : public platform::Files {
 public:
  int opens = 0;
  std::uint32_t Open(const std::string& n, Access a, Share s, FileHandle& out) override {
    ++opens;
    return platform::RealFiles().Open(n, a, s, out);
  }
  std::uint32_t Create(const std::string& n, FileHandle& out) override { return real().Create(n, out); }
  std::uint32_t Close(FileHandle h) override { return real().Close(h); }
  std::uint32_t ReadAt(FileHandle h, std::int64_t o, void* b, std::size_t n, std::size_t& d) override {
    return real().ReadAt(h, o, b, n, d);
  }
  std::uint32_t WriteAt(FileHandle h, std::int64_t o, const void* b, std::size_t n, std::size_t& d) override {
    return real().WriteAt(h, o, b, n, d);
  }
  std::uint32_t Truncate(FileHandle h, std::int64_t s) override { return real().Truncate(h, s); }
  std::uint32_t Size(FileHandle h, std::int64_t& s) override { return real().Size(h, s); }
  std::uint32_t Flush(FileHandle h) override { return real().Flush(h); }
  std::uint32_t Lock(FileHandle h, std::int64_t o, std::int64_t n) override { return real().Lock(h, o, n); }
  std::uint32_t Unlock(FileHandle h, std::int64_t o, std::int64_t n) override { return real().Unlock(h, o, n); }
  std::uint32_t Delete(const std::string& n) override { return real().Delete(n); }
  std::uint32_t Rename(const std::string& f, const std::string& t) override { return real().Rename(f, t); }
  std::uint32_t Copy(const std::string& f, const std::string& t, bool x) override { return real().Copy(f, t, x); }

 private:
  // The forwarding target must be RealFiles() and not files(): while the wrapper is installed,
  // files() returns the wrapper itself, and each call would recurse without end.
  static platform::Files& real() { return platform::RealFiles(); }
};

TEST_F(FilesTest, AWrapperCanBeInstalledAndRemoved) {
  WriteWhole(dir_.path() / "DATA.DAT", "x");
  CountingFiles counting;
  // The wrapper is a local object, so it must be uninstalled before this test returns. The checks
  // in between are EXPECTs, which carry on after a failure, so the SetFiles(nullptr) below is
  // still reached.
  platform::Files* previous = platform::SetFiles(&counting);
  EXPECT_EQ(previous, &platform::RealFiles());
  EXPECT_EQ(&files(), &counting);
  // The fixture's Open goes through files() and so reaches the wrapper. TearDown closes the handle
  // through the real layer, which works because the wrapper passed on the real layer's handle.
  EXPECT_EQ(Open("DATA.DAT", Access::kReadOnly, Share::kShared), 0u);
  EXPECT_EQ(counting.opens, 1);
  // A null pointer puts the real layer back, and the return value is again the layer that was
  // installed until now.
  EXPECT_EQ(platform::SetFiles(nullptr), &counting);
  EXPECT_EQ(&files(), &platform::RealFiles());
}

}  // namespace
