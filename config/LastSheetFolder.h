// The folder of the last sheet the window program loaded, kept across starts
// in the user's settings folder, so that the open dialog starts there.
//
// FORMAT
//   ProfileDir + "IMPVND.CFG": a settings file of this program's own, beside
//   the suite's "KTLGR.CFG" (which belongs to the suite and is rewritten by
//   all its programs: a line of ours there would be lost to the next
//   rewrite of another program, or cost one of its 150 lines). Code page 874,
//   CR LF, one entry a line; the program owns the line
//     SHEET_DIR=<folder>
//   and keeps every other line as it stands. The file is replaced whole
//   (config/TextFile.h), so a failure never leaves half of it.
//
// Remembering is a convenience: a file that cannot be read or written is
// passed over without a message, and a remembered folder that no longer
// exists is not offered. Before the start-up folders are resolved (no
// ProfileDir) nothing is read or written.
#pragma once

#include <cstdint>
#include <string>

namespace config {

// The path of the file (ProfileDir + "/IMPVND.CFG").
std::string LastSheetFolderFile();

// The folder remembered, when it exists; empty otherwise.
std::string RememberedSheetFolder();

// Remembers `folder` (nothing when it is empty or already remembered).
// Returns 0 or the Windows error number of the failed write.
std::uint32_t RememberSheetFolder(const std::string& folder);

}  // namespace config
