#pragma once
// Reading and writing single values of INI files, and reading a value with a
// check and a self-repairing default.

#include <string>
#include <string_view>

#include "settings/ini_document.h"

namespace velmora {

// How a stored text is checked before it is taken.
enum class SettingCheck {
  Number = 0,  // must be numeric
  Text = 1,    // must not be empty, unless the default is empty too
  Truth = 2,   // numeric, or TRUE/FALSE in any case
};

// Reads section/key. A missing file, section or key reads as "" with True;
// False (value "") only when the file cannot be read.
bool Fnc_ReadIniString(const std::string& file, std::string_view section, std::string_view key,
                       std::string& value);

// Writes section/key = value, creating the section when needed. False when the
// key is blank or the file cannot be written.
bool Fnc_WriteIniString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Reads section/key and checks it; a text that fails the check is replaced by
// `defaultValue`, which is written back into the file. True when `value`
// holds a usable text; False (value "") when the default could not be written.
bool Fnc_ReadSetting(const std::string& file, std::string_view section, std::string_view key,
                     std::string& value, std::string_view defaultValue, SettingCheck check);

// The same on a document already in memory; the caller saves it.
bool readSetting(IniDocument& document, std::string_view section, std::string_view key,
                 std::string& value, std::string_view defaultValue, SettingCheck check);

// Creates `file` empty when it does not exist. False when it cannot be created.
bool createFileIfMissing(const std::string& file);

}  // namespace velmora
