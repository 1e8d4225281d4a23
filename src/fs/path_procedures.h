#pragma once
// Tests on paths and path texts for display.

#include <string>
#include <string_view>

namespace velmora {

// True when something exists at the path (trimmed, one trailing "/" dropped;
// links followed, so a dangling link does not exist). isFile tells a file
// (True) from a folder (False).
bool Fnc_PathExists(std::string_view path, bool& isFile);

// The text before its first NUL character; all of it when there is none.
std::string Fnc_CutNull(std::string_view text);

// The stored name (without folder) of the file the path names. The last part
// of the path may hold "*" (any run of characters) and "?" (one character);
// every other character, "[" included, stands for itself and letter case
// counts. With wildcards, the first matching file in name order. Folders are
// never taken. False when nothing matches.
bool Fnc_GetRealFileName(std::string_view path, std::string& name);

// The path shortened for a label of at most maxLength CP932 bytes: folders
// after the root (after server and share for a path beginning "//", the share
// first) give way to ".." until it fits or only root, ".." and the last part
// remain. The result may still be too long.
std::string Fnc_ShortenPath(std::string_view path, long maxLength);

// Number of bytes the text takes in CP932 (a full-width character counts 2).
bool Fnc_GetByteLength(std::string_view text, long& length);

}  // namespace velmora
