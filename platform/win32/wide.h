// Names at the Windows boundary: code page 874 text <-> UTF-16.
//
// The program's text is code page 874 bytes converted with the program's own
// table (platform/text.h), never with the system's "ANSI" tables, which differ
// on the bytes code page 874 leaves undefined. A name holding such a byte, or
// a NUL, cannot be represented: the conversion refuses it (error 123) instead
// of letting two different names meet on one U+FFFD file.
//
// Paths given to the file calls are made absolute and, when long (the classic
// limit is 260 characters), get the "\\?\" prefix ("\\?\UNC\server\share\..."
// for a shared folder), which lifts the limit; such a path is not normalised
// by the system any more, so it is normalised here first.
#pragma once

#include <string>

namespace platform::win32 {

// Converts code page 874 text to UTF-16; false when it holds a NUL or an
// undefined byte.
bool ToWide(const std::string& cp874, std::wstring& wide);
// UTF-16 to code page 874; characters without a byte become "?".
std::string FromWide(const std::wstring& wide);
// A name ready for the file calls: converted and, when long, prefixed.
bool ToSystemPath(const std::string& cp874, std::wstring& path);
// The length from which the prefix is used (kept below 260 so that a folder
// path still has room for a file name of 8.3 form, as the system demands).
inline constexpr std::size_t kLongPath = 248;

}  // namespace platform::win32
