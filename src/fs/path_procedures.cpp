#include "fs/path_procedures.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "fs/path_text.h"
#include "text/code_page.h"
#include "text/value_text.h"

namespace velmora {

namespace {

namespace stdfs = std::filesystem;

std::size_t charLength(std::string_view text, std::size_t at) {
  std::size_t n = 1;
  while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// "*" and "?" only; "?" takes one whole UTF-8 character.
bool wildcardMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += charLength(text, t);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starT += charLength(text, starT);
      t = starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string joinWith(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string shorten(std::string_view path, long maxLength) {
  std::string text(trimBlanks(path));
  while (static_cast<long>(ansiByteLength(text)) > maxLength) {
    std::vector<std::string> parts;
    for (const std::string_view part : splitText(text, '/'))
      if (part.find("..") == std::string_view::npos) parts.emplace_back(part);
    const std::size_t position =
        (parts.size() >= 3 && parts[0].empty() && parts[1].empty()) ? 3 : 1;
    // Nothing is left to give way: the text stays as it is.
    if (position >= parts.size()) return text;
    parts[position] = "..";
    text = joinWith(parts, '/');
    if (parts.size() == position + 2) return text;
  }
  return text;
}

}  // namespace

bool Fnc_PathExists(std::string_view path, bool& isFile) {
  try {
    const fs_detail::PathKind kind =
        fs_detail::pathKind(std::string(fs_detail::trimFolderPath(path)));
    if (kind == fs_detail::PathKind::none) return false;
    isFile = kind == fs_detail::PathKind::file;
    return true;
  } catch (...) {
    return false;
  }
}

std::string Fnc_CutNull(std::string_view text) {
  try {
    return std::string(text.substr(0, text.find('\0')));
  } catch (...) {
    return {};
  }
}

bool Fnc_GetRealFileName(std::string_view path, std::string& name) {
  try {
    const std::size_t slash = path.rfind('/');
    const std::string_view pattern =
        slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (pattern.empty()) return false;
    const std::string folder = slash == std::string_view::npos ? std::string(".")
                               : slash == 0                     ? std::string("/")
                                                                : std::string(path.substr(0, slash));
    if (pattern.find_first_of("*?") == std::string_view::npos) {
      struct stat info {};
      if (::lstat(std::string(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
      name = std::string(pattern);
      return true;
    }
    std::error_code ec;
    stdfs::directory_iterator it(folder, ec);
    if (ec) return false;
    std::vector<std::string> matches;
    for (; it != stdfs::directory_iterator(); it.increment(ec)) {
      if (ec) return false;
      std::error_code typeError;
      if (it->symlink_status(typeError).type() == stdfs::file_type::directory) continue;
      std::string entry = it->path().filename().string();
      if (wildcardMatch(pattern, entry)) matches.push_back(std::move(entry));
    }
    if (ec || matches.empty()) return false;
    fs_detail::sortNames(matches);
    name = std::move(matches.front());
    return true;
  } catch (...) {
    return false;
  }
}

std::string Fnc_ShortenPath(std::string_view path, long maxLength) {
  try {
    return shorten(path, maxLength);
  } catch (...) {
    try {
      return std::string(path);
    } catch (...) {
      return {};
    }
  }
}

bool Fnc_GetByteLength(std::string_view text, long& length) {
  try {
    length = static_cast<long>(ansiByteLength(text));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace velmora
