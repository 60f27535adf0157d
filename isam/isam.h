// The fileblock engine: the public operations.
//
// A fileblock is one table of the suite: a data file of fixed-length records
// (".DAT"), an index file with one B-tree per key (".IX") and a dialog file
// (".DIA") for save mode and shared use. The engine is a process-wide
// singleton used from one thread; every operation reports through the status
// pair `IsamSuccess` / `IsamErrorCode` (isam/status.h), never by exceptions.
//
// Key strings are 8-bit byte strings of at most 100 bytes (longer ones are
// cut), compared bytewise unsigned, shorter first. Record numbers are signed
// 32-bit values from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "isam/status.h"

namespace isam {
struct FileBlock;
}
using isam::FileBlock;

// The key descriptors of a new fileblock: entry i (from 1) describes key i,
// first byte the key length (1..100), second byte 1 when duplicates are allowed.
struct KeySpecification {
  std::array<std::uint8_t, 200> bytes{};
  void Set(int key, std::uint8_t length, bool duplicates) {
    bytes[static_cast<std::size_t>(2 * (key - 1))] = length;
    bytes[static_cast<std::size_t>(2 * (key - 1) + 1)] = duplicates ? 1 : 0;
  }
};

// Starts the engine: mode 0 single-user, 2 network; n page buffers (at least
// 8). Returns the number of buffers obtained, 0 on failure.
std::int32_t IsamInit(std::uint8_t mode, std::int32_t buffers);
// Closes every open fileblock and stops the engine.
void IsamExit();

// Creates the data and index files of a fileblock (both left closed). Files
// that exist are never removed or replaced: when the data file is there
// already (another program made the fileblock a moment ago) nothing is
// written and the call succeeds, so that the caller opens those files; an
// index file found without its data file is refused with 10010 unless it is
// the empty index a stopped create leaves (see lifecycle.cpp).
void IsamCreateFileBlock(const std::string& name, std::int32_t record_length, std::uint16_t keys,
                         const KeySpecification& key_spec);
// Opens a fileblock; `fb` is nullptr on failure.
void IsamOpenFileBlock(FileBlock*& fb, const std::string& name, bool read_only, bool no_net_locks,
                       bool save_mode, bool net_use);
void IsamFlushFileBlock(FileBlock* fb);
// Forces what the fileblock's files hold to the disk (every write published
// so far, by this program or another; nothing is written): what a program
// says is stored must survive a power cut. Not while the fileblock is locked
// (10398: its changes are not yet published). A flush that fails is a failed
// write: the fileblock is then failed (see FailedCode in fileblock.h).
void IsamSyncFileBlock(FileBlock* fb);
// Whether one more record and its keys fit the files as the suite addresses
// them: record and page offsets are 32-bit in its programs, so neither file
// may grow past 2^31 - 1 bytes. A record taken from the free chain grows
// nothing; the index is judged for the deepest split an add can make.
bool IsamAddFits(const FileBlock* fb);
// The code of the failure that ended the fileblock's changes, 0 when none
// (see FailedCode in fileblock.h), and the file it met.
std::int32_t IsamFailedCode(const FileBlock* fb);
std::string IsamFailedFile(const FileBlock* fb);
// Closes the fileblock; `fb` becomes nullptr on success.
void IsamCloseFileBlock(FileBlock*& fb);

// Fileblock lock for shared use (writes need it when opened with NetUse).
void IsamLockFileBlock(FileBlock* fb);
void IsamUnlockFileBlock(FileBlock* fb);
// True when a workstation other than this one holds a number on the fileblock,
// that is, another program has it open for shared use (single lock attempts,
// nothing waited for). False, with success, when nobody else does or the
// fileblock is not in shared use. A program that keeps the fileblock lock for
// several operations asks this between two such holds to learn whether it
// must leave the others room to take the lock.
bool IsamOtherWorkstations(FileBlock* fb);
// Whether the data file's in-use mark is set, read as a lookup reads (under
// the temporary read lock in network use, which no writer holds the
// fileblock lock against): a mark seen so was left by a writer that stopped
// in the middle of a change, and the next lock of the fileblock refuses it.
bool IsamInUseMark(FileBlock* fb);
// Marks the lock just taken as the start of a batch of adds that ends with
// the unlock: appended records of the batch that lie next to each other are
// then written in one request (at the latest first thing at the unlock,
// which publishes the batch as it publishes one add). Needs the lock. Each
// add of a batch begins with IsamAddRecord; the index pages come out byte for
// byte as the same adds made one by one, each under its own lock, leave them
// (unused slot tails included: see isam/page_pool.h).
void IsamBeginBatch(FileBlock* fb);
// After an unlock that failed to publish a batch (the lock is then still
// held): the appended records the batch still holds unwritten, `count`
// records of the record length from number `first`; count 0 when none.
const std::uint8_t* IsamHeldRecords(const FileBlock* fb, std::int32_t& first, std::int32_t& count);
// Gives the held records up once the caller has removed their keys: they are
// the last slots handed out, so the slots in use end before the first of
// them again, as if they had never been added.
void IsamDropHeldRecords(FileBlock* fb);

// Stores a record of the fileblock's record length L; `n` receives its number.
// `record_size` is the size of the caller's buffer: the engine reads L bytes
// of it and never more, so a buffer shorter than L (a data header claiming a
// longer record than the caller's) is refused with 10010 and nothing changes.
void IsamAddRecord(FileBlock* fb, std::int32_t& n, const void* record, std::size_t record_size);
void IsamDeleteRecord(FileBlock* fb, std::int32_t n);
// The record number the next IsamAddRecord would hand out, and the L bytes
// its slot holds now when the add would write over bytes the data file holds
// already: a freed record taken from the free chain, or a whole slot found
// beyond the slots in use at open. `bytes` is left empty for a plain append
// (nothing is read then). A caller that knows how its records are keyed asks
// whether an index still names that record: then a header points at a live
// record and the add must not write. Needs the lock in shared use.
void IsamNextRecordSlot(FileBlock* fb, std::int32_t& n, std::vector<std::uint8_t>& bytes);
void IsamAddKey(FileBlock* fb, int k, std::int32_t n, const std::string& key);
void IsamDeleteKey(FileBlock* fb, int k, std::int32_t n, const std::string& key);
// Exact lookup: `n` receives the record number of the entry with this key
// (with duplicates: the smallest record number).
void IsamFindKey(FileBlock* fb, int k, std::int32_t& n, const std::string& key);

// The search path and the step to the next larger entry (used by lookups and
// by tools that list an index). A search that meets no entry with the key
// leaves the "found nothing" state (isam::FoundNothing in status.h).
bool SearchKeyPath(FileBlock* fb, int k, const std::string& key, std::int32_t& n);
void NextKeyStep(FileBlock* fb, int k, std::int32_t& n, std::string& key);

// Facts about an open fileblock, for tools and tests.
std::int32_t IsamRecordLength(const FileBlock* fb);
int IsamKeyCount(const FileBlock* fb);
std::int32_t IsamKeysStored(const FileBlock* fb, int k);
std::int32_t IsamSlotsInUse(const FileBlock* fb);
// Key k's key length and whether it allows duplicates, as its header says
// (0 and false for a key the fileblock does not have).
int IsamKeyLength(const FileBlock* fb, int k);
bool IsamKeyAllowsDuplicates(const FileBlock* fb, int k);
