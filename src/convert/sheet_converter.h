#pragma once
// Turns one worksheet into its HTML page, or into numbered pages of at most
// a given number of rows.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/date_line.h"
#include "html/html_words.h"
#include "seams/user_interface.h"
#include "settings/conversion_settings.h"

namespace velmora {

class CoreShare;
class RunPages;
class TextMeasurer;

class Worksheet;

// What a conversion needs besides the sheet: the settings, the tag words of
// this run, the window (progress, cancel) and the clock of the date lines.
struct ConvertEnvironment {
  const ConversionSettings& settings;
  const HtmlWords& words;
  UserInterface& ui;
  std::function<LocalDateTime()> clock = currentLocalDateTime;
  long* pagesWritten = nullptr;  // counts the pages put in place, when given
  // Pages this run has put in place: cleaning up after a split never removes one.
  RunPages* pagesOfThisRun = nullptr;
  // The input being converted, as messages name it: a page an earlier input
  // of this run wrote is never replaced.
  const std::string* currentInput = nullptr;
  // Why each failed sheet failed, as told to the window, for the run's end message.
  std::vector<std::string>* problems = nullptr;
  // Measures texts for the width methods that fit columns; a run shares one
  // so fonts are opened once. Without it each sheet that needs one opens its own.
  TextMeasurer* measurer = nullptr;
  // Lends the threads a large table's rows are built on besides this one;
  // without it every row is built here.
  CoreShare* cores = nullptr;
  // The cells of a band of rows built on one of those threads; a table of
  // fewer than four bands' cells is built here.
  std::uint32_t bandCells = 8192;
};

// Writes the page(s) of `sheet` for `outputPath`. True when every table was
// written. A cancel sets `abort` and returns False; any other failure returns
// False with `abort` unchanged and tells the window why. Each page replaces
// its old file whole when it is finished; the table being written is lost
// with its temporary file and its old page stays.
[[nodiscard]] bool Fnc_ConvertSheet(const ConvertEnvironment& environment, Worksheet& sheet,
                                    const std::string& outputPath, bool& abort, std::string_view indent);

// Deletes the numbered pages base(N)ext of an earlier split run with N above
// `keepUpTo` (the pages just written), except those in `keep`. Only names of
// that exact form go: a user's own base(old)ext stays. Stops at the first
// file that cannot be deleted.
void deleteNumberedPages(const std::string& base, const std::string& extension, std::uint64_t keepUpTo = 0,
                         RunPages* keep = nullptr);

}  // namespace velmora
