// Converts the first worksheet of a workbook with the default settings (or
// with CSS classes, with pixel widths of columns fitted to their texts, or
// as a style-sheet page in Shift_JIS or UTF-8) and prints the time, cells
// per second and peak memory, and how much of the time reading the sheet
// and writing its page took.
//
//   convert_bench WORKBOOK OUTPUT.htm [--css | --fit | --styled | --styled-utf8] [--one-thread]
//
// --one-thread builds the table's rows on the writing thread alone, as a
// run does when no core is free.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "spreadsheet/data/core_share.h"
#include "convert/sheet_converter.h"
#include "settings/settings_file.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/worksheet.h"

namespace {

// The window is not part of what is measured.
class QuietUi : public velmora::UserInterface {
 public:
  void showMessage(std::optional<velmora::MessageKind>, std::optional<std::string>, std::optional<std::string>,
                   std::optional<bool>) override {}
  void showProgress(std::string_view) override {}
  // A front end redraws a few times a second: almost no cell builds a text.
  bool progressDue() override { return false; }
  void closeMessage() override {}
  int messageResult() const override { return -1; }
  int msgBox(const std::string&, long, int defaultAnswer) override { return defaultAnswer; }
  bool commandLineMode() const override { return true; }
  void doEvents() override {}
  void enableMainWindow(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
  // The rows of the table built on the writing thread alone, to compare.
  const bool oneThread = argc >= 4 && std::string(argv[argc - 1]) == "--one-thread";
  const int options = argc - (oneThread ? 1 : 0);
  const std::string option = options == 4 ? argv[3] : "";
  const bool known = option == "--css" || option == "--fit" || option == "--styled" || option == "--styled-utf8";
  if (options < 3 || options > 4 || (options == 4 && !known)) {
    std::fprintf(
        stderr, "usage: convert_bench WORKBOOK OUTPUT.htm [--css | --fit | --styled | --styled-utf8] [--one-thread]\n");
    return 2;
  }
  velmora::ConversionSettings settings;
  const std::string ini = std::string(argv[2]) + ".settings.ini";
  std::filesystem::remove(ini);
  static_cast<void>(velmora::Fnc_LoadSettings(settings, ini, nullptr));  // no file: the defaults
  std::filesystem::remove(ini);
  settings.CssFONT = option == "--css";
  if (option == "--fit") {
    settings.I_Table_TblWidth = 1;      // pixels
    settings.I_Table_TblWidthKind = 0;  // columns fitted to their texts
  }
  if (option.starts_with("--styled")) settings.I_Page_Style = velmora::kPageStyleSheet;
  if (option == "--styled-utf8") settings.I_Page_Charset = velmora::kPageCharsetUtf8;
  velmora::HtmlWords words;
  velmora::Fnc_SetHtmlWords(words, settings.TagString);
  QuietUi ui;
  // As the terminal run converts one workbook: a large table's rows are built
  // on the cores beside the writing thread.
  velmora::CoreShare cores(velmora::CoreShare::machineCores() - 1);
  velmora::ConvertEnvironment environment{settings, words, ui};
  if (!oneThread) environment.cores = &cores;

  const auto start = std::chrono::steady_clock::now();
  velmora::Application application;
  auto book = application.openWorkbook(argv[1]);
  velmora::Worksheet& sheet = *book->worksheets().front();
  const velmora::Range used = sheet.usedRange();
  const double cells = static_cast<double>(used.rowsCount()) * used.columnsCount();
  const double readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool abort = false;
  const bool ok = velmora::Fnc_ConvertSheet(environment, sheet, argv[2], abort, "  ");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "convert%s%s: %.0f cells in %.3f s, %.0f cells/s, peak %.1f MiB, page %.1f MiB (sheet read %.3f s, page %.3f "
      "s)%s\n",
      option.empty()         ? ""
      : option == "--css"    ? " (CSS)"
      : option == "--fit"    ? " (fitted widths)"
      : option == "--styled" ? " (style sheet)"
                             : " (style sheet, UTF-8)",
      oneThread ? " (rows on one thread)" : "", cells, seconds, cells / seconds, usage.ru_maxrss / 1024.0,
      std::filesystem::file_size(argv[2]) / 1048576.0, readSeconds, seconds - readSeconds, ok ? "" : " FAILED");
  return ok ? 0 : 1;
}
