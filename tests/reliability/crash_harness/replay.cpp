/*
 * Turns a run's journal into a list of steps over names and file ids, then replays a prefix of
 * that list to get the folder's contents after a kill or a power cut. The constructor loads the
 * snapshot into initial_, and Resolve walks the journal once with a second model, issued, that
 * gives names and handles their meaning at each entry. Add numbers and stores the steps. The later
 * queries are const and cut the list with EndOf, and the state builders work on their own copy of
 * initial_, so calls may come in any order. ReadFolder and WriteFolder carry whole folders between
 * disk and memory.
 */
#include "tests/reliability/crash_harness/replay.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace crash {

namespace fs = std::filesystem;

namespace {

// Works on the text alone and never asks the disk, so a path through a symbolic link stays
// different from the path it leads to.
std::string Normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

std::string Bare(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

// Subfolders are skipped, not descended into. A folder that does not exist throws from the
// iterator.
FolderFiles ReadFolder(const fs::path& folder) {
  FolderFiles files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    // An empty file puts this stream in a failed state, but str() still gives the empty string, so
    // the file is listed with no bytes.
    bytes << in.rdbuf();
    files[e.path().filename().string()] = bytes.str();
  }
  return files;
}

void WriteFolder(const fs::path& folder, const FolderFiles& files) {
  // Must come first: the iterator below throws when the folder is missing.
  fs::create_directories(folder);
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (!files.count(e.path().filename().string())) fs::remove_all(e.path());
  // The temporary stream is closed at the end of the statement, so each file is written out before
  // the next one is opened.
  for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
}

Replay::Replay(std::string folder, FolderFiles snapshot, const std::vector<JournalEntry>& journal)
    : folder_(Normal(folder)) {
  for (auto& [name, bytes] : snapshot) {
    // The id is the file's index in files, taken before the push: the first name gets 0, the
    // second 1. Steps refer to files by this id, so it must never be reused or moved.
    initial_.names[Normal(folder_ + "/" + name)] = static_cast<int>(initial_.files.size());
    initial_.files.push_back(std::move(bytes));
  }
  Resolve(journal);
}

// True only for direct children: the parent's text must equal folder_, so a file in a subfolder is
// outside. On false, bare is left as it was.
bool Replay::InFolder(const std::string& path, std::string& bare) const {
  const fs::path p(path);
  if (p.parent_path().string() != folder_) return false;
  bare = p.filename().string();
  return true;
}

// Every file the run touched is followed, inside the folder or not (a file
// written elsewhere may be moved in); only changes that reach the folder's
// files become steps.
void Replay::Resolve(const std::vector<JournalEntry>& journal) {
  // A working copy, so that initial_ remains the starting point from which every state is rebuilt.
  Model issued = initial_;
  std::map<std::int64_t, int> handles;  // handle -> file
  // Gives the id behind a path, and when the path is unknown registers it with a new empty file.
  // Ids only grow: a deleted name leaves its entry in files behind.
  const auto file_at = [&issued](const std::string& path) {
    const auto found = issued.names.find(path);
    if (found != issued.names.end()) return found->second;
    const int id = static_cast<int>(issued.files.size());
    issued.files.emplace_back();
    issued.names[path] = id;
    return id;
  };
  const auto inside = [this](const std::string& path) {
    std::string bare;
    return InFolder(path, bare);
  };
  const auto name_of = [&issued](int file) {
    for (const auto& [path, id] : issued.names)
      if (id == file) return Bare(path);
    return std::string("(deleted file)");
  };
  // A file whose name was deleted has no entry here and counts as outside, so later writes through
  // a handle still open on it make no steps.
  const auto in_folder_file = [&](int file) {
    for (const auto& [path, id] : issued.names)
      if (id == file) return inside(path);
    return false;
  };
  for (const JournalEntry& e : journal) {
    const std::string a = e.name.empty() ? std::string() : Normal(e.name);
    const std::string b = e.name2.empty() ? std::string() : Normal(e.name2);
    switch (e.kind) {
      case OpKind::kOpen: {
        const bool known = issued.names.count(a) != 0;
        const int id = file_at(a);
        if (!known && inside(a)) {  // there before the snapshot knew of it: empty
          // Opening made no change, so the file belongs to the starting state, not to the steps.
          // The loop below pads files until the id is a valid index.
          initial_.names[a] = id;
          while (initial_.files.size() <= static_cast<std::size_t>(id)) initial_.files.emplace_back();
        }
        // The handle is tied to the id, not the path, so a write after a rename still reaches the
        // same file.
        handles[e.handle] = id;
        break;
      }
      case OpKind::kCreate: {
        if (issued.names.count(a)) {
          handles[e.handle] = issued.names[a];
          if (inside(a)) Add({Step::kTruncate, issued.names[a], 0, {}, {}, {}, 0, "create (truncate) " + Bare(a)}, issued);
          else issued.files[issued.names[a]].clear();
        } else {
          const int id = file_at(a);
          handles[e.handle] = id;
          if (inside(a)) Add({Step::kLink, id, 0, {}, a, {}, 0, "create " + Bare(a)}, issued);
        }
        break;
      }
      case OpKind::kClose:
        handles.erase(e.handle);
        break;
      case OpKind::kWrite:
      case OpKind::kTruncate:
      case OpKind::kFlush: {
        const auto h = handles.find(e.handle);
        if (h == handles.end()) break;
        const int id = h->second;
        if (!in_folder_file(id)) {
          Resolved r{e.kind == OpKind::kWrite ? Step::kWrite : Step::kTruncate, id, e.offset, e.bytes, {}, {}, 0, {}};
          // Bytes of files elsewhere are kept up to date because a later move or copy into the
          // folder takes them from here. A flush is given a truncate step above and must not be
          // applied.
          if (e.kind != OpKind::kFlush) ApplyData(r, issued.files[id]);
          break;
        }
        const std::string name = name_of(id);
        if (e.kind == OpKind::kWrite)
          Add({Step::kWrite, id, e.offset, e.bytes, {}, {}, 0,
               "write " + name + " " + std::to_string(e.bytes.size()) + " bytes at " + std::to_string(e.offset)},
              issued);
        else if (e.kind == OpKind::kTruncate)
          Add({Step::kTruncate, id, e.offset, {}, {}, {}, 0, "truncate " + name + " to " + std::to_string(e.offset)},
              issued);
        else
          Add({Step::kFlush, id, 0, {}, {}, {}, 0, "flush " + name}, issued);
        break;
      }
      case OpKind::kDelete:
        if (inside(a)) Add({Step::kUnlink, -1, 0, {}, a, {}, 0, "delete " + Bare(a)}, issued);
        else issued.names.erase(a);
        break;
      case OpKind::kRename:
      case OpKind::kReplace: {
        const Step step = e.kind == OpKind::kRename ? Step::kMove : Step::kReplace;
        const std::string what = (e.kind == OpKind::kRename ? "rename " : "replace by rename ") + Bare(a) + " to " + Bare(b);
        if (inside(a) && inside(b)) {
          Add({step, -1, 0, {}, a, b, 0, what}, issued);
        } else if (inside(a)) {
          Add({Step::kUnlink, -1, 0, {}, a, {}, 0, "move " + Bare(a) + " out"}, issued);
        } else if (inside(b)) {  // a file made elsewhere comes in: its name and bytes are changes
          const auto from = issued.names.find(a);
          // A copy of the bytes as they stand at this entry; a source the run never touched counts
          // as empty.
          const std::string bytes = from == issued.names.end() ? std::string() : issued.files[from->second];
          if (from != issued.names.end()) issued.names.erase(from);
          // A move in becomes up to three changes: the old name goes, the new name appears, the
          // bytes arrive. A kill between them shows the name missing or the file empty, and a
          // power cut may keep one without the others.
          if (issued.names.count(b)) Add({Step::kUnlink, -1, 0, {}, b, {}, 0, "replace " + Bare(b)}, issued);
          const int id = file_at(b);
          issued.names.erase(b);
          Add({Step::kLink, id, 0, {}, b, {}, 0, "move in " + Bare(b)}, issued);
          Add({Step::kWrite, id, 0, bytes, {}, {}, 0, "bytes of " + Bare(b)}, issued);
        } else {
          const auto from = issued.names.find(a);
          if (from != issued.names.end()) {
            issued.names[b] = from->second;
            issued.names.erase(a);
          }
        }
        break;
      }
      case OpKind::kCopy: {
        const auto from = issued.names.find(a);
        // Copied before any step is added, so the truncate below cannot empty them even when
        // source and target are one file.
        const std::string bytes = from == issued.names.end() ? std::string() : issued.files[from->second];
        if (!inside(b)) {
          issued.files[file_at(b)] = bytes;
          break;
        }
        if (issued.names.count(b)) {
          const int id = issued.names[b];
          // The target keeps its id, so handles open on it stay valid, and only data changes are
          // recorded because its name was there already.
          Add({Step::kTruncate, id, 0, {}, {}, {}, 0, "copy over " + Bare(b)}, issued);
          Add({Step::kWrite, id, 0, bytes, {}, {}, 0, "copy bytes to " + Bare(b)}, issued);
        } else {
          const int id = file_at(b);
          issued.names.erase(b);
          Add({Step::kLink, id, 0, {}, b, {}, 0, "copy " + Bare(a) + " to " + Bare(b)}, issued);
          Add({Step::kWrite, id, 0, bytes, {}, {}, 0, "copy bytes to " + Bare(b)}, issued);
        }
        break;
      }
      case OpKind::kFolderFlush:
        if (a == folder_) Add({Step::kFolderFlush, -1, 0, {}, {}, {}, 0, "flush the folder"}, issued);
        break;
    }
  }
  file_count_ = issued.files.size();
  // Gives every id a slot, so the replays can index files by a step's id without a bounds check.
  initial_.files.resize(file_count_);
}

// Records a step and applies it to the issued model (what a kill would leave).
void Replay::Add(Resolved r, Model& issued) {
  // Changes count from 1 and flushes keep 0: write, flush, write get 1, 0, 2.
  if (IsChange(r)) r.change = ++changes_;
  // Tested before the file id, because a link carries an id too but alters names, not bytes.
  if (r.step == Step::kLink) {
    issued.names[r.name] = r.file;
  } else if (r.file >= 0 && r.step != Step::kFlush) {
    ApplyData(r, issued.files[r.file]);
  } else if (r.step != Step::kFlush && r.step != Step::kFolderFlush) {
    ApplyFolder(r, issued.names);
  }
  steps_.push_back(std::move(r));
}

void Replay::ApplyData(const Resolved& r, std::string& bytes) {
  switch (r.step) {
    case Step::kWrite: {
      const auto end = static_cast<std::size_t>(r.offset) + r.bytes.size();
      // Only ever lengthens. Writing 3 bytes at 5 into a 4-byte file gives end 8: byte 4 becomes
      // zero and bytes 5 to 7 are the new ones.
      if (bytes.size() < end) bytes.resize(end, '\0');
      std::copy(r.bytes.begin(), r.bytes.end(), bytes.begin() + r.offset);
      break;
    }
    case Step::kTruncate:
      // Also lengthens with zeros when the size asked for is beyond the present end.
      bytes.resize(static_cast<std::size_t>(r.offset), '\0');
      break;
    case Step::kGrow: {
      const auto end = static_cast<std::size_t>(r.offset) + r.bytes.size();
      if (bytes.size() < end) bytes.resize(end, '\0');
      break;
    }
    default:
      break;
  }
}

void Replay::ApplyFolder(const Resolved& r, std::map<std::string, int>& names) {
  const auto from = names.find(r.name);
  switch (r.step) {
    case Step::kUnlink:
      if (from != names.end()) names.erase(from);
      break;
    case Step::kMove:
      // A plain rename does nothing when the target name is taken; kReplace is the step that takes
      // it over.
      if (from != names.end() && !names.count(r.name2)) {
        names[r.name2] = from->second;
        names.erase(from);
      }
      break;
    case Step::kReplace:
      if (from != names.end()) {
        // The id is saved because erasing ends the iterator. The file that held the target name
        // keeps its bytes in files but has no name, so Contents leaves it out.
        const int id = from->second;
        names.erase(from);
        names[r.name2] = id;
      }
      break;
    default:
      break;
  }
}

// Stops at change k + 1, not right after change k, so flushes that directly follow change k are
// counted in. With write, flush, write, EndOf(1) is 2 and EndOf(2) is 3, the whole list.
std::size_t Replay::EndOf(std::size_t k) const {
  for (std::size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].change == k + 1) return i;
  return steps_.size();
}

std::string Replay::Describe(std::size_t k) const {
  for (const Resolved& r : steps_)
    if (r.change == k) return r.what;
  return k == 0 ? "before the first change" : "?";
}

std::string Replay::FileOf(std::size_t k) const {
  for (const Resolved& r : steps_) {
    if (r.change != k) continue;
    // The second name comes first in the test, so a rename answers with its target.
    if (!r.name2.empty()) return Bare(r.name2);
    if (!r.name.empty()) return Bare(r.name);
    const std::size_t space = r.what.find(' ');
    const std::size_t next = r.what.find(' ', space + 1);
    return r.what.substr(space + 1, next == std::string::npos ? std::string::npos : next - space - 1);
  }
  return {};
}

FolderFiles Replay::Contents(const Model& model) const {
  FolderFiles out;
  for (const auto& [path, id] : model.names) {
    std::string bare;
    if (InFolder(path, bare)) out[bare] = model.files[static_cast<std::size_t>(id)];
  }
  return out;
}

FolderFiles Replay::KillState(std::size_t k) const {
  Model model = initial_;
  const std::size_t end = EndOf(k);
  for (std::size_t i = 0; i < end; ++i) {
    const Resolved& r = steps_[i];
    if (r.step == Step::kLink) model.names[r.name] = r.file;
    else if (r.file >= 0) ApplyData(r, model.files[r.file]);
    else ApplyFolder(r, model.names);
  }
  return Contents(model);
}

std::size_t Replay::UnflushedChanges(std::size_t k) const {
  const std::size_t end = EndOf(k);
  // Holds step index + 1, so 0 means never flushed and makes every change of that file count as
  // unflushed.
  std::map<int, std::size_t> last_flush;
  std::size_t last_folder_flush = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (steps_[i].step == Step::kFlush) last_flush[steps_[i].file] = i + 1;
    if (steps_[i].step == Step::kFolderFlush) last_folder_flush = i + 1;
  }
  std::size_t unflushed = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const Resolved& r = steps_[i];
    if (!IsChange(r)) continue;
    // A link names a file but belongs to the folder: flushing the new file does not cover its
    // name, only a folder flush does.
    const bool data = r.file >= 0 && r.step != Step::kLink;
    const std::size_t flushed_up_to = data ? last_flush[r.file] : last_folder_flush;
    // For write A, flush A, write A, create B, the flush of A is stored as 2: the first write (1)
    // is covered, the second (3) is not, and the create (4) is not, as the folder was never
    // flushed. The result is 2.
    unflushed += i + 1 > flushed_up_to;
  }
  return unflushed;
}

FolderFiles Replay::PowerCutState(std::size_t k, const CutChoice& choice) const {
  const std::size_t end = EndOf(k);
  std::map<int, std::size_t> last_flush;  // step index + 1 of each file's last flush
  std::size_t last_folder_flush = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (steps_[i].step == Step::kFlush) last_flush[steps_[i].file] = i + 1;
    if (steps_[i].step == Step::kFolderFlush) last_folder_flush = i + 1;
  }
  // All chance comes from this one generator, so the same k and choice rebuild the same state.
  // Adding or moving a draw changes what every seed gives.
  std::mt19937 rng(choice.seed);
  const double rate = std::uniform_real_distribution<double>(0.1, 0.9)(rng);
  std::uniform_real_distribution<double> coin(0.0, 1.0);

  Model model = initial_;
  std::map<int, std::vector<Resolved>> durable, tail;  // data changes per file
  for (std::size_t i = 0; i < end; ++i) {
    const Resolved& r = steps_[i];
    if (!IsChange(r)) continue;
    const bool data = r.file >= 0 && r.step != Step::kLink;
    const bool on_disk = i + 1 <= (data ? last_flush[r.file] : last_folder_flush);
    // The coin is drawn only for changes no flush covers, and not at all with keep_none.
    const bool kept = on_disk || (!choice.keep_none && coin(rng) < rate);
    if (!data) {
      if (!kept) continue;
      if (r.step == Step::kLink) {
        // The name can still be taken when a delete before it was not kept. The old file then
        // stays under the name, and the new file's bytes go to an id no name points at.
        if (!model.names.count(r.name)) model.names[r.name] = r.file;
      } else {
        ApplyFolder(r, model.names);
      }
      continue;
    }
    if (on_disk) {
      durable[r.file].push_back(r);
    } else if (kept) {
      tail[r.file].push_back(r);
    } else if (choice.zeros && r.step == Step::kWrite) {
      // Keeps the write's offset and length, so the file reaches the same size, while bytes it
      // already holds stay as they are.
      Resolved grow = r;
      grow.step = Step::kGrow;
      tail[r.file].push_back(std::move(grow));
    }
  }
  for (auto& [file, changes] : tail)
    if (choice.shuffled) std::shuffle(changes.begin(), changes.end(), rng);
  // A file's flushed changes all precede its unflushed ones, so applying durable first keeps the
  // journal's order unless the tail was shuffled. Names are settled by now, which does no harm
  // because bytes are reached by id.
  for (const auto* part : {&durable, &tail}) {
    for (const auto& [file, changes] : *part) {
      for (const Resolved& r : changes) ApplyData(r, model.files[file]);
    }
  }
  return Contents(model);
}

}  // namespace crash
