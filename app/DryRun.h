// The dry run: what an import of a sheet would do to a company now, without
// changing any file of it.
//
// It opens every fileblock the import opens, in the same order, through the
// wrapper's read-only open (FilerOpenReadOnly): the same engine open and the
// same checks as the import's, so that a fileblock the import would refuse
// (damaged headers, a record of another shape, an in-use mark) is predicted
// as refused, with the engine's code. The engine runs in network mode: no
// fileblock is created, no byte is written, the in-use mark is not set, and
// every lookup in the vendor file "APFILE01" takes the usual temporary read
// lock so that it reads consistent files while other programs write. A
// fileblock whose files do not exist yet is predicted as created empty. When
// a dialog file holds no workstation table (no program uses the fileblock in
// network mode), a shared read-only open cannot be made without writing one;
// the files are then read without locks (with nobody in network use there is
// nobody to lock against). Files left by an interrupted repair are neither
// moved back nor asked about. The plain record files are not looked at.
//
// The prediction follows the import row by row (VendorImport.h) with a store
// that answers the lookup from the file and from the codes the sheet's earlier
// rows would have added, and predicts key 1's refusal the same way; so codes
// repeated inside the sheet, in the same or in other letter case, are
// predicted as the import would meet them. What it cannot predict: engine
// failures of a real add (a full disk, say), and the rows other programs add
// between the dry run and the import.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/VendorImport.h"
#include "isam/isam.h"

namespace app {

enum class DryRunStart {
  kReady,        // the vendor file is open, or predicted empty
  kCannotEnter,  // the directory cannot be made current
  kNoApInfo,     // "APINFO.DAT" missing: the error box was shown
  kFailed,       // the engine could not start, or a fileblock would be refused:
                 // failure_code() and failure_name() tell why
};

// Answers the import's questions from the vendor file and the rows before.
class PredictedVendorStore : public VendorStore {
 public:
  // Makes `directory` current and opens the vendor file read-only.
  DryRunStart Open(const std::string& directory);
  // Closes the vendor file and stops the engine; nothing is written.
  void Close();
  ~PredictedVendorStore() override { Close(); }

  bool Contains(std::string_view code) override;
  void Add(std::string_view code, RowResult& result) override;

  std::int32_t failure_code() const { return failure_code_; }
  const std::string& failure_name() const { return failure_name_; }

 private:
  bool StoredInFile(const std::string& key);

  std::vector<FileBlock*> open_;      // every fileblock opened, in the open order
  FileBlock* vendor_file_ = nullptr;  // nullptr: predicted empty
  bool engine_started_ = false;
  std::set<std::string> added_;  // key 1 of every row predicted as added
  std::int32_t failure_code_ = 0;
  std::string failure_name_;  // the fileblock refused
};

}  // namespace app
