// The folder field's picker on Windows: the system's own folder dialog
// (SHBrowseForFolderW), which shows the folder tree of the drives.
#pragma once

#include <windows.h>

#include <string>

namespace company::win32 {

// Shows the folder dialog modal to `owner`, starting on `start` (code page
// 874) when that names a folder. The chosen folder's full path, or an
// empty text when the user cancelled.
std::string PickFolder(HWND owner, const std::string& start);

}  // namespace company::win32
