// bench-sqlite-import: the import's per-row work stored through SQLite, as a
// user who picked the usual embedded database would write it.
//
//   bench-sqlite-import rollback|wal|rollback-one|rollback-one-into DATABASE SHEET
//
// DATABASE is created afresh (an old one is removed first) with one table
//
//   vendor(recno INTEGER PRIMARY KEY, code BLOB, name BLOB, record BLOB)
//   UNIQUE INDEX on code      key 1: the upper-case code, no duplicates
//   INDEX on name             key 2: the 30-byte name key, duplicates allowed
//
// Keys are BLOBs, so SQLite compares them bytewise, shorter first, exactly as
// the fileblock engine orders its keys. Per row, as the importer does: look
// the code up as it stands in the cell (its own autocommit read transaction,
// the counterpart of the engine's read lock), and when it is absent insert
// the 2,322-byte record with both keys in one transaction (BEGIN, INSERT,
// COMMIT; a refused code key rolls back). synchronous=OFF, as the engine
// never flushes; journal_mode=DELETE (rollback journal, the mode that is safe
// on a network share) or WAL. rollback-one: the rollback journal with ONE
// transaction around the whole import (lookups and inserts inside it; a
// refused code fails only its own statement), committed at the end: what a
// single long hold of the database achieves. rollback-one-into: the same into
// a DATABASE that exists already (the counterpart of a company with vendors).
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/compare/bench_rows.h"

namespace {

[[noreturn]] void Die(sqlite3* db, const char* what) {
  std::fprintf(stderr, "bench-sqlite-import: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
  std::exit(3);
}

class SqliteStorage : public bench::Storage {
 public:
  SqliteStorage(const std::string& path, bool wal, bool one, bool existing) : one_(one) {
    if (!existing) {
      std::remove(path.c_str());
      std::remove((path + "-journal").c_str());
      std::remove((path + "-wal").c_str());
      std::remove((path + "-shm").c_str());
    }
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) Die(db_, "open");
    Exec(wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=OFF");
    if (!existing) {
      Exec("CREATE TABLE vendor(recno INTEGER PRIMARY KEY, code BLOB NOT NULL, name BLOB NOT NULL, "
           "record BLOB NOT NULL)");
      Exec("CREATE UNIQUE INDEX vendor_code ON vendor(code)");
      Exec("CREATE INDEX vendor_name ON vendor(name)");
    }
    find_ = Prepare("SELECT recno FROM vendor WHERE code = ?1");
    insert_ = Prepare("INSERT INTO vendor(code, name, record) VALUES (?1, ?2, ?3)");
    begin_ = Prepare("BEGIN");
    commit_ = Prepare("COMMIT");
    rollback_ = Prepare("ROLLBACK");
    if (one_) Step(begin_, "begin");
  }
  ~SqliteStorage() override {
    if (one_) Step(commit_, "commit");
    for (sqlite3_stmt* s : {find_, insert_, begin_, commit_, rollback_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  bool Find(std::string_view code) override {
    sqlite3_bind_blob(find_, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(find_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Die(db_, "lookup");
    sqlite3_reset(find_);
    return rc == SQLITE_ROW;
  }

  bool Add(datasets::ConstBytes record, const std::string& key1, const std::string& key2) override {
    if (!one_) Step(begin_, "begin");
    sqlite3_bind_blob(insert_, 1, key1.data(), static_cast<int>(key1.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 2, key2.data(), static_cast<int>(key2.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 3, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc == SQLITE_CONSTRAINT) {
      if (!one_) Step(rollback_, "rollback");
      return false;
    }
    if (rc != SQLITE_DONE) Die(db_, "insert");
    if (!one_) Step(commit_, "commit");
    return true;
  }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Die(db_, sql);
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) Die(db_, sql);
    return s;
  }
  void Step(sqlite3_stmt* s, const char* what) {
    if (sqlite3_step(s) != SQLITE_DONE) Die(db_, what);
    sqlite3_reset(s);
  }

  bool one_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const bool into = argc == 4 && std::strcmp(argv[1], "rollback-one-into") == 0;
  const bool one = into || (argc == 4 && std::strcmp(argv[1], "rollback-one") == 0);
  if (argc != 4 || (std::strcmp(argv[1], "rollback") != 0 && std::strcmp(argv[1], "wal") != 0 && !one)) {
    std::fprintf(stderr, "usage: bench-sqlite-import rollback|wal|rollback-one|rollback-one-into DATABASE SHEET\n");
    return 2;
  }
  int status = 0;
  {
    SqliteStorage storage(argv[2], std::strcmp(argv[1], "wal") == 0, one, into);
    status = bench::ImportSheet(argv[3], storage);
  }
  return status;
}
