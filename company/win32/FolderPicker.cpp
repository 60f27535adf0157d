/*
 * Runs the Windows folder dialog and returns the chosen path as text, with COM initialized around
 * the call.
 */
#include "company/win32/FolderPicker.h"

#include <objbase.h>
#include <shlobj.h>

#include "ui/win32/WinText.h"

namespace company::win32 {

namespace {

int CALLBACK StartIn(HWND dialog, UINT message, LPARAM, LPARAM data) {
  // The start folder can be selected only once the dialog exists; TRUE says that data is a path
  // string.
  if (message == BFFM_INITIALIZED && data != 0) ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

std::string PickFolder(HWND owner, const std::string& start) {
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring start_wide = ui::win32::Widen(start);
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = StartIn;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start_wide.c_str());
  std::string chosen;
  if (PIDLIST_ABSOLUTE list = ::SHBrowseForFolderW(&browse)) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(list, path)) chosen = ui::win32::Narrow(path);
    ::CoTaskMemFree(list);
  }
  // S_FALSE, for COM already initialized, also counts as success and needs its matching
  // CoUninitialize.
  if (SUCCEEDED(com)) ::CoUninitialize();
  return chosen;
}

}  // namespace company::win32
