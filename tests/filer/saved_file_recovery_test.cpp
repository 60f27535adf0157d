// Files left by an interrupted repair: what is asked, and what a Yes or a No
// does to the files of a fileblock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>

#include "../datasets/company_folder.h"
#include "filer/SavedFileRecovery.h"
#include "isam/checker.h"
#include "isam/isam.h"
#include "platform/text.h"
#include "ui/CommandLineTexts.h"
#include "ui/Messages.h"
#include "tests/support/forwarding_files.h"
#include "ui/ScriptedUi.h"

namespace {

using datasets_test::ByteString;
using datasets_test::CompanyFolder;
using datasets_test::Pattern;

TEST(FormatByteCountTest, GroupsOfThreeFromTheRight) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1,000"},
      {50000, "50,000"},  {100000, "100,000"},    {1000000, "1,000,000"},
      {2147483647, "2,147,483,647"}, {5000000000, "5,000,000,000"}, {-1234, "-1,234"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(FormatByteCount(count), text) << count;
}

// The fileblock of these tests: records of 40 bytes whose bytes 4.. hold the
// code ("C1", "C2" ...), one unique key of 10 bytes: the code.
constexpr std::int32_t kLength = 40;

KeySpecification Keys() {
  KeySpecification keys;
  keys.Set(1, 10, false);
  return keys;
}

std::optional<std::string> CodeKey(std::string_view record, int) {
  if (record.size() != static_cast<std::size_t>(kLength)) return std::nullopt;
  const std::string_view code = record.substr(4, 10);
  return std::string(code.substr(0, std::min(code.find('\0'), code.size())));
}

// The shape the program keeps in the fileblock, as the file set names it.
void ExpectTheShape(const std::string& name) { ExpectSavedFileShape(name, {kLength, 1, Keys(), CodeKey}); }

// A sound pair of `records` records (length `length`), made by the engine.
std::pair<ByteString, ByteString> MakeFileBlock(int records, std::int32_t length = kLength) {
  EXPECT_GT(IsamInit(0, 16), 0);
  IsamCreateFileBlock("MADE", length, 1, Keys());
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, "MADE", false, false, false, false);
  for (int i = 1; i <= records; ++i) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
    const std::string code = "C" + std::to_string(i);
    std::copy(code.begin(), code.end(), record.begin() + 4);
    std::int32_t n = 0;
    IsamAddRecord(fb, n, record.data(), record.size());
    IsamAddKey(fb, 1, n, code);
  }
  IsamCloseFileBlock(fb);
  IsamExit();
  const auto read = [](const char* file) {
    std::ifstream in(file, std::ios::binary);
    return ByteString(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::pair<ByteString, ByteString> files{read("MADE.DAT"), read("MADE.IX")};
  for (const char* ext : {".DAT", ".IX", ".DIA"}) std::remove((std::string("MADE") + ext).c_str());
  return files;
}

ByteString Text(const std::string& text) { return ByteString(text.begin(), text.end()); }
ByteString Cut(ByteString bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}
ByteString WithI32(ByteString bytes, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

std::time_t FixedTime() { return 1767225600 + 3600 * 9 + 61; }  // a morning of 1 January 2026

class RecoveryTest : public CompanyFolder {
 public:
  using CompanyFolder::Path;
  using CompanyFolder::Read;
  using CompanyFolder::Write;

  // The saved pair of `saved` records and the pair in use of `in_use`.
  void MakePairs(const std::string& name, int saved, int in_use, bool index_in_use = true) {
    saved_ = MakeFileBlock(saved);
    in_use_ = MakeFileBlock(in_use);
    Write(name + ".SAV", saved_.first);
    Write(name + ".IX~", saved_.second);
    Write(name + ".DAT", in_use_.first);
    if (index_in_use) Write(name + ".IX", in_use_.second);
  }
  std::pair<ByteString, ByteString> saved_, in_use_;

  // Every file of the folder and its bytes.
  std::map<std::string, ByteString> Folder() const {
    std::map<std::string, ByteString> files;
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      files[entry.path().filename().string()] = Read(entry.path().filename().string());
    return files;
  }

 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    scoped_ = std::make_unique<ui::ScopedUi>(ui_);
    previous_clock_ = SetSavedFileClock(FixedTime);
    ui::cli::SetLanguage(ui::cli::Language::kEnglish);
    TakeSavedFileRefusal();
    ExpectTheShape("APFILE01");
    ExpectTheShape("GLFILE01");
  }
  void TearDown() override {
    SetSavedFileClock(previous_clock_);
    scoped_.reset();
    CompanyFolder::TearDown();
  }
  void Check(const std::string& name) {
    CheckSavedDataFile(name);
    CheckSavedIndexFile(name);
  }
  // The name a file replaced now is kept under.
  static std::string Kept(const std::string& file) {
    const std::time_t now = FixedTime();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return file + ".before-restore-" + stamp;
  }
  std::vector<std::string> Informations() const {
    std::vector<std::string> texts;
    for (const auto& m : ui_.messages())
      if (m.kind == ui::kInformation) texts.push_back(m.text);
    return texts;
  }
  ui::ScriptedUi ui_;
  std::unique_ptr<ui::ScopedUi> scoped_;
  SavedFileClock previous_clock_ = nullptr;
};

TEST_F(RecoveryTest, NothingIsAskedWithoutSavedFiles) {
  Write("GLFILE01.DAT", Pattern(300, 1));
  Write("GLFILE01.IX", Pattern(200, 2));
  Check("GLFILE01");
  EXPECT_TRUE(ui_.transcript.empty());
  EXPECT_EQ(Read("GLFILE01.DAT"), Pattern(300, 1));
}

// A newer, larger saved pair: one question (Yes the default), both pairs put
// back, the files in use kept beside under the names the message gives.
TEST_F(RecoveryTest, YesToTheDataFileRestoresBothPairsAndKeepsTheReplacedFiles) {
  MakePairs("GLFILE01", 2500, 1250);  // 100,040 and 50,040 bytes
  std::filesystem::last_write_time(Path("GLFILE01.DAT"), std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(1));
  ui_.QueueRecoveryAnswer(true);
  Check("GLFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  const ui::RecoveryOffer& offer = ui_.recoveries()[0].offer;
  EXPECT_EQ(offer.file_name, "GLFILE01.SAV");
  EXPECT_EQ(offer.saved_size, "100,040 byte(s)");
  EXPECT_EQ(offer.regular_size, "50,040 byte(s)");
  EXPECT_NE(offer.details.find("GLFILE01.SAV: 2,500 records, last changed "), std::string::npos) << offer.details;
  EXPECT_NE(offer.details.find("GLFILE01.DAT: 1,250 records, last changed "), std::string::npos) << offer.details;
  EXPECT_NE(offer.details.find("Yes puts back GLFILE01.SAV + GLFILE01.IX~"), std::string::npos) << offer.details;
  EXPECT_FALSE(offer.no_by_default);
  EXPECT_EQ(Read("GLFILE01.DAT"), saved_.first);
  EXPECT_EQ(Read("GLFILE01.IX"), saved_.second);
  EXPECT_FALSE(Exists("GLFILE01.SAV"));
  EXPECT_FALSE(Exists("GLFILE01.IX~"));
  EXPECT_EQ(Read(Kept("GLFILE01.DAT")), in_use_.first);
  EXPECT_EQ(Read(Kept("GLFILE01.IX")), in_use_.second);
  ASSERT_EQ(Informations().size(), 1u);
  EXPECT_NE(Informations()[0].find("kept as " + Kept("GLFILE01.DAT")), std::string::npos) << Informations()[0];
  EXPECT_NE(Informations()[0].find("kept as " + Kept("GLFILE01.IX")), std::string::npos) << Informations()[0];
  EXPECT_TRUE(TakeSavedFileRefusal().empty());
  EXPECT_FALSE(ui::ApplicationEndRequested());
}

// The trial's case: an older, smaller but consistent pair. The question says
// so with No the default; a Yes puts it back, keeps the files it replaced and
// names them, and renaming them back undoes the restore to the byte.
TEST_F(RecoveryTest, AnOlderPairRestoredOnYesCanBeUndoneByRenaming) {
  MakePairs("APFILE01", 36, 391);
  std::filesystem::last_write_time(Path("APFILE01.SAV"), std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(2));
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  const ui::RecoveryOffer& offer = ui_.recoveries()[0].offer;
  EXPECT_TRUE(offer.no_by_default);
  EXPECT_NE(offer.details.find("APFILE01.SAV: 36 records"), std::string::npos) << offer.details;
  EXPECT_NE(offer.details.find("APFILE01.DAT: 391 records"), std::string::npos) << offer.details;
  EXPECT_NE(offer.details.find("the saved file is older than the file in use"), std::string::npos);
  EXPECT_NE(offer.details.find("the saved file holds fewer records than the file in use"), std::string::npos);
  EXPECT_EQ(Read("APFILE01.DAT"), saved_.first);
  EXPECT_EQ(Read("APFILE01.IX"), saved_.second);
  ASSERT_EQ(Informations().size(), 1u);
  const std::string told = Informations()[0];
  for (const std::string& kept : {Kept("APFILE01.DAT"), Kept("APFILE01.IX")})
    EXPECT_NE(told.find(kept), std::string::npos) << told;
  EXPECT_TRUE(isam::CheckFileBlock("APFILE01", CodeKey).Sound());

  // Undone by renaming: the restored files aside, the kept ones back.
  std::filesystem::rename(Path("APFILE01.DAT"), Path("restored.DAT"));
  std::filesystem::rename(Path("APFILE01.IX"), Path("restored.IX"));
  std::filesystem::rename(Path(Kept("APFILE01.DAT")), Path("APFILE01.DAT"));
  std::filesystem::rename(Path(Kept("APFILE01.IX")), Path("APFILE01.IX"));
  EXPECT_EQ(Read("APFILE01.DAT"), in_use_.first);
  EXPECT_EQ(Read("APFILE01.IX"), in_use_.second);
  EXPECT_EQ(isam::CheckFileBlock("APFILE01", CodeKey).slots_in_use, 391);
}

// Files that are no copy of this fileblock beside a sound pair (a lone .SAV,
// or a lone .IX~): the question shows no figure the file does not hold and
// has No as the default; a Yes is refused with every byte of the folder as
// it was and a reason that names the file and what is wrong with it.
TEST_F(RecoveryTest, ForeignSavedFilesAreRefusedWithTheFolderUnchanged) {
  const auto [dat, ix] = MakeFileBlock(800);
  const auto other = MakeFileBlock(20, 60);
  const std::size_t slot = kLength;
  struct Case {
    const char* label;
    const char* file;  // ".SAV" or ".IX~"
    ByteString bytes;
    const char* reason;  // a part of the reason
    bool figure_known;   // the question may show a count for the saved file
  };
  const std::vector<Case> cases = {
      {"empty", ".SAV", {}, "holds 0 bytes", false},
      {"ten bytes of text", ".SAV", Text("0123456789"), "holds 10 bytes", false},
      {"cut to 500 slots, header intact", ".SAV", Cut(dat, 501 * slot), "the file holds 500 whole record slots", false},
      {"cut in the middle of a record", ".SAV", Cut(dat, 300 * slot + 17), "do not check sound", false},
      {"the header slot alone", ".SAV", Cut(dat, slot), "do not check sound", false},
      {"another fileblock's data file", ".SAV", other.first, "record length of 60", true},
      {"zeros", ".SAV", ByteString(4096, 0), "does not give APFILE01's record length", false},
      {"a header claiming 4,000-byte records", ".SAV", WithI32(dat, 12, 4000), "record length of 4000", false},
      {"a CSV sheet", ".SAV",
       Text("code,name,a,b,c,d,e,type,f,g,h,i\r\nA1,Vendor one,,,,,,1,,,,0\r\nA2,Vendor two,,,,,,1,,,,0\r\n"),
       "does not give APFILE01's record length", false},
      {"a garbage lone .IX~", ".IX~", Pattern(8192, 7), "do not check sound", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [file, bytes] : Folder()) std::filesystem::remove(Path(file));
    Write("APFILE01.DAT", dat);
    Write("APFILE01.IX", ix);
    Write(std::string("APFILE01") + c.file, c.bytes);
    const std::map<std::string, ByteString> before = Folder();
    const std::size_t asked = ui_.recoveries().size();
    ui_.QueueRecoveryAnswer(true);
    const int restores = SavedFileRestores();
    Check("APFILE01");
    const std::string why = TakeSavedFileRefusal();
    EXPECT_NE(why.find(std::string("APFILE01") + c.file), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_NE(why.find("Run the repair"), std::string::npos) << why;
    EXPECT_EQ(SavedFileRestores(), restores);
    EXPECT_TRUE(Folder() == before);
    ASSERT_EQ(ui_.recoveries().size(), asked + 1);
    const ui::RecoveryOffer& offer = ui_.recoveries().back().offer;
    EXPECT_TRUE(offer.no_by_default);
    EXPECT_NE(offer.details.find("Yes will be refused"), std::string::npos) << offer.details;
    const std::string saved_line = offer.details.substr(0, offer.details.find('\n'));
    EXPECT_EQ(saved_line.find("not known") == std::string::npos, c.figure_known) << saved_line;
  }
  EXPECT_TRUE(Informations().empty());
}

// A saved pair older than the files in use (a stale .SAV beside a newer
// index, or the newer index beside the older data) does not fit: refused,
// nothing changed.
TEST_F(RecoveryTest, APairThatDoesNotFitIsRefusedWithNothingChanged) {
  struct Case {
    const char* label;
    std::function<void(RecoveryTest&)> make;
  };
  const std::vector<Case> cases = {
      {"stale .SAV beside a newer index", [](RecoveryTest& t) {
         t.MakePairs("APFILE01", 30, 50);
         std::filesystem::remove(t.Path("APFILE01.IX~"));
       }},
      {"lone stale .IX~", [](RecoveryTest& t) {
         t.MakePairs("APFILE01", 30, 50);
         std::filesystem::remove(t.Path("APFILE01.SAV"));
       }},
      {"stale pair with the newer index as its copy", [](RecoveryTest& t) {
         t.MakePairs("APFILE01", 30, 50);
         t.Write("APFILE01.IX~", t.in_use_.second);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [file, bytes] : Folder()) std::filesystem::remove(Path(file));
    c.make(*this);
    const std::map<std::string, ByteString> before = Folder();
    ui_.QueueRecoveryAnswer(true);
    ui_.QueueRecoveryAnswer(true);
    const int restores = SavedFileRestores();
    Check("APFILE01");
    EXPECT_FALSE(TakeSavedFileRefusal().empty());
    EXPECT_EQ(SavedFileRestores(), restores);
    EXPECT_TRUE(Folder() == before);
  }
}

// A copy of a file left in use (the commonest reason for a repair) fits
// otherwise: it is put back, and the question says the repair follows.
TEST_F(RecoveryTest, ASavedFileWithTheInUseMarkIsPutBack) {
  MakePairs("APFILE01", 40, 20);
  saved_.first[20] = 1;
  Write("APFILE01.SAV", saved_.first);
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  EXPECT_NE(ui_.recoveries()[0].offer.details.find("in-use mark"), std::string::npos);
  EXPECT_TRUE(TakeSavedFileRefusal().empty());
  EXPECT_EQ(Read("APFILE01.DAT"), saved_.first);
}

TEST_F(RecoveryTest, SavedIndexAloneShowsBareNumbersAndKeysFound) {
  const auto [dat, ix] = MakeFileBlock(100);
  Write("APFILE01.DAT", dat);
  Write("APFILE01.IX~", ix);
  Write("APFILE01.IX", Pattern(4096, 4));
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  const ui::RecoveryOffer& offer = ui_.recoveries()[0].offer;
  EXPECT_EQ(offer.file_name, "APFILE01.IX~");
  EXPECT_EQ(offer.saved_size, FormatByteCount(static_cast<std::int64_t>(ix.size())));
  EXPECT_EQ(offer.regular_size, "4,096");
  EXPECT_NE(offer.details.find("APFILE01.IX~: 100 keys in index 1"), std::string::npos) << offer.details;
  EXPECT_NE(offer.details.find("APFILE01.IX: keys in index 1 not known"), std::string::npos) << offer.details;
  EXPECT_EQ(Read("APFILE01.IX"), ix);
  EXPECT_EQ(Read(Kept("APFILE01.IX")), Pattern(4096, 4));
  EXPECT_FALSE(Exists("APFILE01.IX~"));
}

TEST_F(RecoveryTest, SavedIndexWithoutIndexFileIsStillOffered) {
  const auto [dat, ix] = MakeFileBlock(10);
  Write("APFILE01.DAT", dat);
  Write("APFILE01.IX~", ix);
  ui_.QueueRecoveryAnswer(true);
  Check("APFILE01");
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  EXPECT_EQ(ui_.recoveries()[0].offer.regular_size, "0");
  EXPECT_EQ(Read("APFILE01.IX"), ix);
  ASSERT_EQ(Informations().size(), 1u);
  EXPECT_EQ(Informations()[0].find("kept as"), std::string::npos) << "nothing was replaced";
}

// The verdict and the figures follow the user's language.
TEST_F(RecoveryTest, TheQuestionsLinesAreThaiOnAThaiSystem) {
  MakePairs("APFILE01", 30, 50);
  ui::cli::SetLanguage(ui::cli::Language::kThai);
  ui_.QueueRecoveryAnswer(false);
  Check("APFILE01");
  ui::cli::SetLanguage(ui::cli::Language::kEnglish);
  ASSERT_EQ(ui_.recoveries().size(), 1u);
  const std::string details = platform::Cp874ToUtf8(ui_.recoveries()[0].offer.details);
  EXPECT_NE(details.find("APFILE01.SAV: 30 ระเบียน"), std::string::npos) << details;
  EXPECT_NE(details.find("แฟ้มที่บันทึกไว้มีระเบียนน้อยกว่าแฟ้มที่ใช้อยู่"), std::string::npos) << details;
  EXPECT_EQ(details.find("records"), std::string::npos) << details;
}

TEST_F(RecoveryTest, SavedDataFileWithoutDataFileIsLeftAlone) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Check("APFILE01");
  EXPECT_TRUE(ui_.transcript.empty());
  EXPECT_TRUE(Exists("APFILE01.SAV"));
  EXPECT_FALSE(Exists("APFILE01.DAT"));
}

TEST_F(RecoveryTest, NoTouchesNothingAndLaterQuestionsCloseAtOnce) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Write("APFILE01.DAT", Pattern(20, 2));
  Write("APFILE01.IX~", Pattern(30, 3));
  Write("APFILE02.IX~", Pattern(40, 4));
  const std::map<std::string, ByteString> before = Folder();
  const int declines = SavedFileDeclines();
  ui_.QueueRecoveryAnswer(false);
  Check("APFILE01");
  Check("APFILE02");
  EXPECT_EQ(ui_.recoveries().size(), 1u);  // the rest answered "No" without being shown
  EXPECT_TRUE(ui::ApplicationEndRequested());
  EXPECT_GT(SavedFileDeclines(), declines);
  EXPECT_TRUE(Folder() == before);
}

// A file layer that fails the first call of one kind whose file name ends
// with a given text.
class FailingStep : public test_support::ForwardingFiles {
 public:
  enum class Kind { kCopy, kReplace, kRename, kFlush, kFlushFolder };
  FailingStep(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {
    previous_ = platform::SetFiles(this);
  }
  ~FailingStep() override { platform::SetFiles(previous_ == &real_ ? nullptr : previous_); }

  std::uint32_t Open(const std::string& name, platform::Access a, platform::Share s, platform::FileHandle& out) override {
    const std::uint32_t e = real_.Open(name, a, s, out);
    if (e == 0) names_[out] = name;
    return e;
  }
  std::uint32_t Flush(platform::FileHandle h) override {
    return Fails(Kind::kFlush, names_[h]) ? platform::kDiskFull : real_.Flush(h);
  }
  std::uint32_t Rename(const std::string& from, const std::string& to) override {
    return Fails(Kind::kRename, to) ? platform::kAccessDenied : real_.Rename(from, to);
  }
  std::uint32_t Replace(const std::string& from, const std::string& to) override {
    return Fails(Kind::kReplace, to) ? platform::kSharingViolation : real_.Replace(from, to);
  }
  std::uint32_t Copy(const std::string& from, const std::string& to, bool fail_if_exists) override {
    return Fails(Kind::kCopy, from) ? platform::kDiskFull : real_.Copy(from, to, fail_if_exists);
  }
  std::uint32_t FlushFolder(const std::string& folder) override {
    return Fails(Kind::kFlushFolder, name_) ? platform::kGeneralFailure : real_.FlushFolder(folder);
  }

 private:
  bool Fails(Kind kind, const std::string& name) {
    if (failed_ || kind != kind_ || name.size() < name_.size() ||
        name.compare(name.size() - name_.size(), name_.size(), name_) != 0)
      return false;
    failed_ = true;
    return true;
  }
  Kind kind_;
  std::string name_;
  bool failed_ = false;
  platform::Files* previous_ = nullptr;
  std::map<platform::FileHandle, std::string> names_;
};

// A step of the restore that fails (the copy kept of a file in use, the
// replace, the flush of a file put back or of the folder) is told as not
// finished, with what was done before it; never as done. Whatever the step,
// the company's data stays whole in the folder: the files in use, or the
// pair put back with the kept copies of the files it replaced.
TEST_F(RecoveryTest, AFailedStepOfTheRestoreIsToldNeverDone) {
  using Kind = FailingStep::Kind;
  struct Case {
    const char* label;
    Kind kind;
    const char* name;
    bool data_replaced;  // the data pair was put back before the failure
  };
  const std::vector<Case> cases = {
      {"copy of the data file in use", Kind::kCopy, "APFILE01.DAT", false},
      {"flush of the kept copy", Kind::kFlush, ".tmp", false},
      {"replace of the data file", Kind::kReplace, "APFILE01.DAT", false},
      {"replace of the index file", Kind::kReplace, "APFILE01.IX", true},
      {"flush of the data file put back", Kind::kFlush, "APFILE01.DAT", true},
      {"flush of the folder", Kind::kFlushFolder, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [file, bytes] : Folder()) std::filesystem::remove(Path(file));
    MakePairs("APFILE01", 60, 30);
    ui_.QueueRecoveryAnswer(true);
    const std::size_t told = Informations().size();
    {
      FailingStep failing(c.kind, c.name);
      Check("APFILE01");
    }
    const std::string why = TakeSavedFileRefusal();
    EXPECT_NE(why.find("did not finish"), std::string::npos) << why;
    EXPECT_EQ(Informations().size(), told) << "no message of a restore done";
    EXPECT_FALSE(Exists(Kept("APFILE01.DAT") + ".tmp"));
    EXPECT_EQ(Read("APFILE01.DAT"), c.data_replaced ? saved_.first : in_use_.first);
    if (c.data_replaced) EXPECT_EQ(Read(Kept("APFILE01.DAT")), in_use_.first);
    if (!c.data_replaced) EXPECT_EQ(Read("APFILE01.SAV"), saved_.first);
  }
}

// A saved file held without sharing by another program counts as absent.
TEST_F(RecoveryTest, SavedFileHeldExclusivelyCountsAsAbsent) {
  Write("APFILE01.SAV", Pattern(10, 1));
  Write("APFILE01.DAT", Pattern(20, 2));
  platform::FileHandle holder = platform::kNoHandle;
  ASSERT_EQ(platform::RealFiles().Open("APFILE01.SAV", platform::Access::kReadWrite, platform::Share::kExclusive,
                                       holder),
            platform::kOk);
  Check("APFILE01");
  platform::RealFiles().Close(holder);
  EXPECT_TRUE(ui_.transcript.empty());
}

}  // namespace
