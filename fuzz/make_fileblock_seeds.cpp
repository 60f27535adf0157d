// Writes the seed corpus of the fileblock target: fileblocks made by the
// engine the way the program makes them, packed in the target's input layout
// (see targets/fileblock_target.cpp).
//
//   fuzz_make_fileblock_seeds OUT_DIR [NAME BASE OPTIONS]...
//
// Without NAME BASE OPTIONS it builds its own fileblocks in a folder under
// OUT_DIR and packs them; each NAME BASE OPTIONS triple packs an existing
// fileblock BASE (the data, index and dialog file) as OUT_DIR/NAME, with the
// options byte OPTIONS (decimal). fuzz/README.md shows how the corpus was made.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "isam/isam.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// Options byte, then the lengths of the data and index bytes, then the three files.
void Pack(const fs::path& out, const std::string& base, unsigned options) {
  const std::string data = Read(base + ".DAT"), index = Read(base + ".IX"), dialog = Read(base + ".DIA");
  std::string packed(1, static_cast<char>(options));
  Put32(packed, static_cast<std::uint32_t>(data.size()));
  Put32(packed, static_cast<std::uint32_t>(index.size()));
  packed += data + index + dialog;
  std::ofstream(out, std::ios::binary) << packed;
  std::cout << out.string() << ": " << packed.size() << " bytes\n";
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::cerr << what << " failed: engine code " << IsamErrorCode << "\n";
  std::exit(1);
}

FileBlock* Make(const std::string& base, std::int32_t length, const std::vector<std::pair<int, bool>>& keys,
                bool save_mode) {
  KeySpecification key_spec;
  for (std::size_t k = 0; k < keys.size(); ++k)
    key_spec.Set(static_cast<int>(k + 1), static_cast<std::uint8_t>(keys[k].first), keys[k].second);
  IsamCreateFileBlock(base, length, static_cast<std::uint16_t>(keys.size()), key_spec);
  Require(IsamSuccess, "create");
  FileBlock* fb = nullptr;
  IsamOpenFileBlock(fb, base, false, false, save_mode, true);
  Require(IsamSuccess, "open");
  return fb;
}

// Adds records "C0000".. with key 1 the code and key 2 a name (when there is one).
void Add(FileBlock* fb, std::int32_t length, int keys, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "C%04d", i);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
    record[4] = 5;
    std::copy(code, code + 5, record.begin() + 5);
    std::int32_t n = 0;
    IsamLockFileBlock(fb);
    IsamAddRecord(fb, n, record.data(), record.size());
    Require(IsamSuccess, "add record");
    for (int k = 1; k <= keys; ++k) {
      IsamAddKey(fb, k, n, k == 1 ? std::string(code) : "NAME " + std::to_string(i % 7));
      Require(IsamSuccess, "add key");
    }
    IsamUnlockFileBlock(fb);
  }
}

void Close(FileBlock*& fb) {
  IsamCloseFileBlock(fb);
  Require(IsamSuccess, "close");
}

void MakeOwnSeeds(const fs::path& out) {
  const fs::path work = out / "work";
  fs::create_directories(work);
  const std::string w = work.string() + "/";
  Require(IsamInit(2, 64) > 0, "init");

  // The vendor file's shape, three vendors.
  FileBlock* fb = Make(w + "VEND", 2322, {{10, false}, {30, true}}, false);
  Add(fb, 2322, 2, 0, 3);
  Close(fb);
  Pack(out / "vendor3-network", w + "VEND", 1);

  // Small records, a tree of two levels and freed records.
  fb = Make(w + "TREE", 32, {{10, false}, {8, true}}, false);
  Add(fb, 32, 2, 0, 150);
  for (int i = 0; i < 150; i += 3) {
    char code[16];
    std::snprintf(code, sizeof code, "C%04d", i);
    std::int32_t n = 0;
    IsamFindKey(fb, 1, n, code);
    Require(IsamSuccess, "find");
    IsamLockFileBlock(fb);
    IsamDeleteKey(fb, 1, n, code);
    IsamDeleteKey(fb, 2, n, "NAME " + std::to_string(i % 7));
    IsamDeleteRecord(fb, n);
    Require(IsamSuccess, "delete");
    IsamUnlockFileBlock(fb);
  }
  Close(fb);
  Pack(out / "tree-freed-network", w + "TREE", 1);

  // No keys at all; many keys of different lengths.
  fb = Make(w + "NOKEY", 40, {}, false);
  Add(fb, 40, 0, 0, 4);
  Close(fb);
  Pack(out / "no-keys", w + "NOKEY", 1);
  fb = Make(w + "MANY", 64, {{46, false}, {47, false}, {40, true}, {30, true}, {46, true}, {47, false}, {52, false}},
            false);
  Add(fb, 64, 7, 0, 5);
  Close(fb);
  Pack(out / "seven-keys", w + "MANY", 1);

  // Caught in the middle of an add: in save mode the dialog file holds the
  // save log (replayed by the next open); without it the data file carries
  // the in-use mark.
  fb = Make(w + "MIDS", 32, {{10, false}, {8, true}}, true);
  Add(fb, 32, 2, 0, 70);
  IsamLockFileBlock(fb);
  std::vector<std::uint8_t> record(32, 0);
  std::int32_t n = 0;
  IsamAddRecord(fb, n, record.data(), record.size());
  IsamAddKey(fb, 1, n, "C9999");
  Require(IsamSuccess, "add in the middle");
  Pack(out / "save-log-mid-add", w + "MIDS", 3);
  IsamUnlockFileBlock(fb);
  Close(fb);
  fb = Make(w + "MIDN", 32, {{10, false}, {8, true}}, false);
  Add(fb, 32, 2, 0, 70);
  IsamLockFileBlock(fb);
  IsamAddRecord(fb, n, record.data(), record.size());
  IsamAddKey(fb, 1, n, "C9999");
  IsamFlushFileBlock(fb);
  Pack(out / "in-use-mid-add", w + "MIDN", 1);
  IsamUnlockFileBlock(fb);
  Close(fb);

  IsamExit();
  fs::remove_all(work);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 3 != 0) {
    std::cerr << "usage: fuzz_make_fileblock_seeds OUT_DIR [NAME BASE OPTIONS]...\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  if (argc == 2) {
    MakeOwnSeeds(out);
    return 0;
  }
  for (int i = 2; i + 2 < argc; i += 3) Pack(out / argv[i], argv[i + 1], static_cast<unsigned>(std::atoi(argv[i + 2])));
  return 0;
}
