// Whole-file reading and safe rewriting of the suite's small text files
// (settings files, company list files, the message file).
//
// Format: 8-bit code page 874 bytes, one entry a line. Lines are written with
// CR LF; when reading, a line ends at LF and a CR right before it is dropped,
// so files with bare LF line ends read the same. A last line without a line
// end is still a line; an empty file has no lines.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// An input/output failure on a named file, carrying the Windows error number.
// Raised where a failure must reach the caller (a settings or list file that
// cannot be written, a read error after a successful open).
class FileError : public std::runtime_error {
 public:
  FileError(std::uint32_t code, const std::string& name);
  std::uint32_t code() const { return code_; }
  const std::string& name() const { return name_; }

 private:
  std::uint32_t code_;
  std::string name_;
};

// Splits file content into lines (see the format above).
std::vector<std::string> SplitLines(std::string_view content);

// Reads `name` into lines. An open refused with a sharing violation (the file
// is busy: another program is rewriting it) is tried again, up to
// `open_attempts` opens in all. Returns 0 or the Windows error number of the
// failing open or read; `lines` is empty on failure. `opened`, when given,
// tells whether the open succeeded (so a non-zero result was a read error).
std::uint32_t ReadTextLines(const std::string& name, std::vector<std::string>& lines,
                            int open_attempts = 1, bool* opened = nullptr);

// Replaces `name` with `lines`, each ended by CR LF. The text goes to a
// temporary file beside it first ("<name>.~new"), is flushed, and only then
// takes the old file's place, so a failure never leaves half a file: either
// the old file is still there, or (when the final rename fails) the complete
// new text waits in the temporary file. Returns 0 or a Windows error number.
std::uint32_t WriteTextLines(const std::string& name, const std::vector<std::string>& lines);

}  // namespace config
