/*
 * Gives each test its own current folder with a fixed date, and a file layer that counts calls and
 * fails chosen ones. SetUp saves the directory and the date source before changing them, and
 * TearDown puts both back. The fault layer learns which name belongs to a handle in Open and
 * Create, looks it up on reads and writes, and forgets it in Close. Read and Write of the fixture
 * use standard streams, so injected failures do not touch them and a test can inspect the disk
 * while a fault is active.
 */
#include "tests/datasets/company_folder.h"

#include <fstream>
#include <iterator>
#include <random>

#include "platform/text.h"

namespace datasets_test {

std::string Thai(const char* utf8) { return platform::Utf8ToCp874(utf8); }

// Each byte is 7 more than the one before, modulo 256. With seed 0 the bytes run 0, 7, 14 and so
// on, and a second record of 52 bytes starts at 52 * 7 = 364, stored as 108.
ByteString Pattern(std::size_t n, std::uint8_t seed) {
  ByteString bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

void CompanyFolder::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = "impvnd_datasets_" + std::string(info->test_suite_name()) + "_" + info->name();
  // A slash left in the name would make a nested folder, and TearDown would then remove the inner
  // one and leave its parent behind.
  for (char& c : leaf) {
    if (c == '/') c = '_';  // parameterised test names
  }
  // A random suffix keeps runs of two builds at the same time apart.
  std::random_device random;
  leaf += "_" + std::to_string(random()) + std::to_string(random());
  folder_ = std::filesystem::temp_directory_path() / leaf;
  // create_directories returns false for a folder that already exists, so files left by another
  // run cannot slip into a test.
  ASSERT_TRUE(std::filesystem::create_directories(folder_));
  previous_directory_ = platform::CurrentDirectory();
  ASSERT_EQ(platform::ChangeDirectory(folder_.string()), platform::kOk);
  previous_source_ = datasets::SetDateSource([] { return datasets::MakeDate(2024, 1, 5); });
}

void CompanyFolder::TearDown() {
  datasets::SetDateSource(previous_source_);
  // The folder must stop being the current directory before it is removed, since Windows refuses
  // to delete a directory that is in use as one.
  platform::ChangeDirectory(previous_directory_);
  std::filesystem::remove_all(folder_);
}

// A missing file gives an empty result, the same as an empty file. Tests that depend on the
// difference call Exists too.
ByteString CompanyFolder::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return ByteString(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CompanyFolder::Write(const std::string& name, const ByteString& bytes) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Installs itself on construction. Calls are forwarded to the real files and not to previous_, so
// a second instance made while one is active does not take over its failures.
FaultyFiles::FaultyFiles() : previous_(platform::SetFiles(this)), real_(platform::RealFiles()) {}

// Instances must end in the reverse order of their creation, or an outdated layer is put back.
FaultyFiles::~FaultyFiles() { platform::SetFiles(previous_); }

// Replaces an earlier setting for the same name, along with what was left of its count. The name
// has to match the string passed to Open exactly.
void FaultyFiles::FailOpen(const std::string& name, std::uint32_t code, int times) {
  open_failures_[name] = {code, times};
}

// Failed attempts are included, which lets the tests count retries.
int FaultyFiles::open_calls(const std::string& name) const {
  const auto it = open_calls_.find(name);
  return it == open_calls_.end() ? 0 : it->second;
}

// Goes from handle to name and from name to failure code. A handle or name that is not in the
// tables gives kOk, so the call goes through.
std::uint32_t FaultyFiles::Failing(const std::map<std::string, std::uint32_t>& table,
                                   platform::FileHandle h) const {
  const auto name = names_.find(h);
  if (name == names_.end()) return platform::kOk;
  const auto failure = table.find(name->second);
  return failure == table.end() ? platform::kOk : failure->second;
}

std::uint32_t FaultyFiles::Open(const std::string& name, platform::Access access, platform::Share share,
                                platform::FileHandle& out) {
  ++open_calls_[name];
  if (auto it = open_failures_.find(name); it != open_failures_.end() && it->second.times != 0) {
    // A positive count runs down to 0 and then lets calls through: with 2, the third open is the
    // first to reach the real files. A negative count is not changed and keeps failing.
    if (it->second.times > 0) --it->second.times;
    out = platform::kNoHandle;
    return it->second.code;
  }
  const std::uint32_t code = real_.Open(name, access, share, out);
  if (code == platform::kOk) names_[out] = name;
  return code;
}

// Cuts at the last tilde, so "APINFO.DAT~1" counts as "APINFO.DAT". A name without a tilde is
// returned whole.
std::string FaultyFiles::TargetOf(const std::string& name) {
  const std::size_t tilde = name.rfind('~');
  return tilde == std::string::npos ? name : name.substr(0, tilde);
}

int FaultyFiles::move_calls(const std::string& name) const {
  const auto it = move_calls_.find(name);
  return it == move_calls_.end() ? 0 : it->second;
}

// Renames and replaces share one count, kept under the destination name, and the attempt is
// counted before it is failed.
std::uint32_t FaultyFiles::FailingMove(const std::string& to) {
  ++move_calls_[to];
  if (auto it = move_failures_.find(to); it != move_failures_.end() && it->second.times != 0) {
    if (it->second.times > 0) --it->second.times;
    return it->second.code;
  }
  return platform::kOk;
}

std::uint32_t FaultyFiles::Create(const std::string& name, platform::FileHandle& out) {
  const std::uint32_t code = real_.Create(name, out);
  // Stored under the target's name, so FailWrites on a file also hits its temporary copy. Create
  // itself does not consult the open failures or add to the open count.
  if (code == platform::kOk) names_[out] = TargetOf(name);
  return code;
}

std::uint32_t FaultyFiles::Close(platform::FileHandle h) {
  // The system may give the same handle value to the next file opened, which must not inherit this
  // name.
  names_.erase(h);
  return real_.Close(h);
}

std::uint32_t FaultyFiles::ReadAt(platform::FileHandle h, std::int64_t offset, void* buffer, std::size_t n,
                                  std::size_t& done) {
  if (const std::uint32_t code = Failing(failing_reads_, h); code != platform::kOk) {
    // The failed call reports no bytes moved, so the caller does not work with a stale count.
    done = 0;
    return code;
  }
  return real_.ReadAt(h, offset, buffer, n, done);
}

std::uint32_t FaultyFiles::WriteAt(platform::FileHandle h, std::int64_t offset, const void* data, std::size_t n,
                                   std::size_t& done) {
  if (const std::uint32_t code = Failing(failing_writes_, h); code != platform::kOk) {
    done = 0;
    return code;
  }
  return real_.WriteAt(h, offset, data, n, done);
}

std::uint32_t FaultyFiles::Truncate(platform::FileHandle h, std::int64_t size) { return real_.Truncate(h, size); }
std::uint32_t FaultyFiles::Size(platform::FileHandle h, std::int64_t& size) { return real_.Size(h, size); }
std::uint32_t FaultyFiles::Flush(platform::FileHandle h) { return real_.Flush(h); }
std::uint32_t FaultyFiles::Lock(platform::FileHandle h, std::int64_t offset, std::int64_t length) {
  return real_.Lock(h, offset, length);
}
std::uint32_t FaultyFiles::Unlock(platform::FileHandle h, std::int64_t offset, std::int64_t length) {
  return real_.Unlock(h, offset, length);
}
std::uint32_t FaultyFiles::Delete(const std::string& name) { return real_.Delete(name); }
std::uint32_t FaultyFiles::Rename(const std::string& from, const std::string& to) {
  // Returning before the real call leaves the source file where it is and the destination
  // unchanged.
  if (const std::uint32_t code = FailingMove(to); code != platform::kOk) return code;
  return real_.Rename(from, to);
}
std::uint32_t FaultyFiles::Replace(const std::string& from, const std::string& to) {
  if (const std::uint32_t code = FailingMove(to); code != platform::kOk) return code;
  return real_.Replace(from, to);
}
std::uint32_t FaultyFiles::Copy(const std::string& from, const std::string& to, bool fail_if_exists) {
  return real_.Copy(from, to, fail_if_exists);
}

}  // namespace datasets_test
