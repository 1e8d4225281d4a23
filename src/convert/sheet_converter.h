#pragma once
// Turns one worksheet into its HTML page, or into numbered pages of at most
// a given number of rows.

#include <functional>
#include <string>
#include <string_view>

#include "convert/date_line.h"
#include "html/html_words.h"
#include "seams/user_interface.h"
#include "settings/conversion_settings.h"

namespace velmora {

class Worksheet;

// What a conversion needs besides the sheet: the settings, the tag words of
// this run, the window (progress, cancel) and the clock of the date lines.
struct ConvertEnvironment {
  const ConversionSettings& settings;
  const HtmlWords& words;
  UserInterface& ui;
  std::function<LocalDateTime()> clock = currentLocalDateTime;
  long* pagesWritten = nullptr;  // counts the pages copied into place, when given
};

// Writes the page(s) of `sheet` for `outputPath`. True when every table was
// written. A cancel sets `abort` and returns False; any other failure returns
// False with `abort` unchanged. Pages already copied into place stay; the
// table being written is lost with its temporary file.
bool Fnc_ConvertSheet(const ConvertEnvironment& environment, Worksheet& sheet,
                      const std::string& outputPath, bool& abort, std::string_view indent);

// Deletes the numbered pages base(1)ext, base(2)ext, ... of an earlier split
// run. Only names of that exact form go: a user's own base(old)ext stays.
// Stops at the first file that cannot be deleted.
void deleteNumberedPages(const std::string& base, const std::string& extension);

}  // namespace velmora
