#include "convert/batch_run.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/listing_ahead.h"
#include "convert/page_names.h"
#include "convert/read_ahead.h"
#include "convert/recording_ui.h"
#include "convert/run_pages.h"
#include "convert/sheet_converter.h"
#include "convert/sheet_workers.h"
#include "convert/text_escape.h"
#include "filelist/book_nodes.h"
#include "fonts/text_measurer.h"
#include "fs/file_system_object.h"
#include "fs/folder_create_clear.h"
#include "fs/replacing_file.h"
#include "fs/run_inputs.h"
#include "html/html_words.h"
#include "seams/message_box.h"
#include "spreadsheet/data/core_share.h"
#include "spreadsheet/model/formula_engine.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_access.h"
#include "text/value_text.h"

namespace velmora {
namespace {

constexpr const char* kRunCaption = "ファイルの変換";
// "/" joins the list because a name holding it would leave the destination.
constexpr std::string_view kRefusedCharacters = "<>?[]:|*/";

// Ends a run that would destroy what it reads, before anything is deleted.
class RunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ConvertSheet {
  std::string SheetName;
  std::string OutputPath;
};

struct ConvertBook {
  std::string BookPath;
  std::vector<ConvertSheet> Sheets;
  std::string BookFolder;  // created before converting, when not ""
};

std::string tagPath(const TreeNode& node) { return node.tag.substr(0, node.tag.find('|')); }

std::string trimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// How a control character is named in a message: TAB, LF, CR, NUL, or its code.
std::string controlName(char c) {
  switch (c) {
    case '\t': return "TAB";
    case '\n': return "LF";
    case '\r': return "CR";
    case '\0': return "NUL";
    default: {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      return code;
    }
  }
}

// The control characters of a name, each named once, in order.
std::string controlCharacterNames(std::string_view name) {
  std::string names;
  std::string seen;
  for (const char c : name) {
    if (!isControl(c) || seen.find(c) != std::string::npos) continue;
    seen += c;
    names += (names.empty() ? "" : ", ") + controlName(c);
  }
  return names;
}

// The name with each control character shown as <NAME>.
std::string visibleControls(std::string_view name) {
  std::string shown;
  for (const char c : name) shown += isControl(c) ? "<" + controlName(c) + ">" : std::string(1, c);
  return shown;
}

std::string dateTimeName(const LocalDateTime& when) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", when.year, when.month, when.day, when.hour, when.minute,
                when.second);
  return text;
}

void status(UserInterface& ui, const std::string& text) {
  ui.showMessage(std::nullopt, std::nullopt, text, std::nullopt);
}

void openProgress(UserInterface& ui, MessageKind kind) {
  ui.showMessage(kind, std::string(kRunCaption), std::string(), false);
}

// Whether the sheets of tree node `i` are still to be listed.
bool stillToList(const FileTree& tree, std::size_t i, const std::set<std::string>& unlisted,
                 const std::function<bool(const TreeNode&)>& wanted, std::string& path, std::string& extension) {
  return Fnc_GetCheckedBookInfo(tree, i, path, extension) && hasPlaceholder(tree, i) &&
         !unlisted.count(tree.node(i).key) && wanted(tree.node(i));
}

// With more than one job, other threads list the workbooks the walk below
// will expand, in its order; their lists are looked up by node key.
struct ListedAhead {
  std::unordered_map<std::string, std::size_t> index;  // node key -> position
  std::unique_ptr<ListingAhead> lists;
};

ListedAhead listAhead(const ConversionSettings& settings, const FileTree& tree,
                      const std::function<bool(const TreeNode&)>& wanted, unsigned jobs) {
  ListedAhead ahead;
  if (jobs < 2) return ahead;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < tree.count(); ++i) {
    std::string path, extension;
    if (!stillToList(tree, i, {}, wanted, path, extension) || !listsSheetsOf(settings, extension)) continue;
    ahead.index.emplace(tree.node(i).key, paths.size());
    paths.push_back(path);
  }
  if (paths.size() > 1) ahead.lists = std::make_unique<ListingAhead>(std::move(paths), jobs);
  return ahead;
}

// Lists the sheets of every checked workbook that still has its placeholder.
// A workbook whose expansion leaves the placeholder is passed over later, so
// the walk cannot repeat without end.
// False when the run was cancelled before every workbook was listed.
bool listSheets(const ConversionSettings& settings, FileTree& tree, Application& application, UserInterface& ui,
                const std::function<bool(const TreeNode&)>& wanted, unsigned jobs, BatchRunSummary& counts,
                std::set<std::string>& unlisted) {
  ListedAhead ahead = listAhead(settings, tree, wanted, jobs);
  // Expanding a node changes neither the nodes before it nor their places,
  // so each walk goes on from the node it expanded.
  std::size_t from = 0;
  for (;;) {
    bool expanded = false;
    for (std::size_t i = from; i < tree.count(); ++i) {
      std::string path, extension;
      if (!stillToList(tree, i, unlisted, wanted, path, extension)) continue;
      // Listing a large folder takes a while: a cancel is seen between workbooks.
      ui.doEvents();
      if (ui.messageResult() == 0) return false;
      const std::string key = tree.node(i).key;
      status(ui, "[" + tree.node(i).text + "] のシートを確認しています...");
      RecordingUi recording(ui);
      const long unreadable = counts.booksUnreadable;
      std::optional<BookSheetList> listed;
      if (const auto found = ahead.index.find(key); found != ahead.index.end() && ahead.lists) {
        listed = ahead.lists->take(found->second);
        ahead.index.erase(found);
      }
      // A workbook that cannot be listed is counted and keeps its
      // placeholder, which the lines below look at.
      static_cast<void>(Fnc_ExpandBookNode(settings, tree, i, &application, recording, &counts.booksUnreadable,
                                           listed ? &*listed : nullptr));
      if (counts.booksUnreadable != unreadable) counts.unreadable.push_back({path, "", "", recording.lastBox});
      if (const auto again = tree.find(key); again && hasPlaceholder(tree, *again)) unlisted.insert(key);
      expanded = true;
      from = i;
      break;
    }
    if (!expanded) return true;
  }
}

// Appends the checked sheets of one workbook node with their output paths.
// Sheets whose file name is not allowed are reported and left out.
void addBook(const ConversionSettings& settings, const FileTree& tree, std::size_t index, int currentList,
             const std::string& destination, bool listed, const std::string& bookPath, UserInterface& ui,
             std::vector<ConvertBook>& books, BatchRunSummary& summary) {
  ConvertBook book{bookPath, {}, {}};
  const TreeNode& node = tree.node(index);
  std::string baseName;
  Fnc_GetBaseName(node.text, baseName);
  if (currentList == kSpecifiedFileList) baseName = toUpperAscii(baseName);
  const std::string folderName = currentList == kFolderTreeList ? trimSpaces(baseName) : baseName;
  // ".." would put the book folder above the destination.
  const bool folderAllowed = folderName != ".." && folderName != "." && folderName.find('/') == std::string::npos;
  std::string bookFolder;
  if (settings.CreateBookFolder) {
    Fnc_BuildPath(destination, folderName, bookFolder);
    // Made once the run knows it writes something (after a clear).
    if (folderAllowed) book.BookFolder = bookFolder;
  }
  if (listed) {
    for (const std::size_t child : node.children) {
      const TreeNode& sheet = tree.node(child);
      if (!sheet.checked) continue;
      std::string fileName = sheet.text + "." + settings.HtmExt;
      if (!settings.CreateBookFolder) fileName = baseName + "_" + fileName;
      std::string outputPath;
      Fnc_BuildPath(settings.CreateBookFolder ? bookFolder : destination, fileName, outputPath);
      // A control character (a NUL above all, possible in .xls sheet names)
      // would cut or garble the file name.
      if (const std::string controls = controlCharacterNames(fileName); !controls.empty()) {
        const std::string message = "ファイル名: " + visibleControls(fileName) + "\n\nシート名に制御文字 (" + controls +
                                    ") が含まれているため、HTMLファイルを出力できません。";
        ui.msgBox(message, msgbox::kCritical);
        ++summary.sheetsRefused;
        summary.refused.push_back({bookPath, sheet.text, fileName, message});
        continue;
      }
      const bool refused = fileName.find_first_of(kRefusedCharacters) != std::string::npos ||
                           (settings.CreateBookFolder && !folderAllowed);
      if (refused) {
        const std::string message = "ファイル名: " + fileName +
                                    "\n\nMicrosoft Excelのファイル名制限により、出力されるHTMLファイルに以下の"
                                    "文字は使用できません。\n\n" +
                                    std::string(kRefusedCharacters);
        ui.msgBox(message, msgbox::kCritical);
        ++summary.sheetsRefused;
        summary.refused.push_back({bookPath, sheet.text, fileName, message});
        continue;
      }
      book.Sheets.push_back({sheet.text, outputPath});
    }
  }
  books.push_back(std::move(book));
}

bool failedCheck(UserInterface& ui, const std::string& message) {
  ui.msgBox(message, msgbox::kCritical);
  return false;
}

// What the run reads: the source folder, every workbook of the shown list
// and the settings file being run.
std::vector<std::string> runInputs(const ConversionSettings& settings, const FileTree& tree,
                                   const std::string& settingsFile) {
  std::vector<std::string> inputs;
  if (!settings.ReadFolder.empty()) inputs.push_back(settings.ReadFolder);
  for (std::size_t i = 0; i < tree.count(); ++i)
    if (!tree.node(i).tag.empty()) inputs.push_back(tagPath(tree.node(i)));
  if (!settingsFile.empty()) inputs.push_back(settingsFile);
  return inputs;
}

std::string keptInputMessage(const std::string& destination, const std::string& input) {
  return "保存先のフォルダ " + destination + " を空にできません。\n変換で読み込む " + input +
         " がその中にあります。\n何も削除せずに終了します。";
}

// A page replaces the file of its name and the numbered pages "name(n).ext"
// beside it, and a style-sheet page its pictures "name.img<n>.<ext>": none
// of them may be something the run reads.
std::optional<std::string> inputReplacedByPage(const std::string& page, const RunInputs& inputs, bool pictures) {
  if (auto same = inputs.atPath(page)) return same;
  const PageName name = splitPageName(page);
  for (const std::string& input : inputs.paths())
    if (pageNumberText(input, name) || (pictures && isPictureName(input, name))) return input;
  return std::nullopt;
}

// What the steps of one run share.
struct Run {
  const RunRequest& request;
  UserInterface& ui;
  FileTree& tree;  // the list being converted
  BatchRunSummary counts;
  std::int16_t overwriteMode = kOverwriteAsk;  // as the questions' answers leave it
  std::vector<std::string> problems = {};      // why sheets failed, for the end message
  std::size_t sheetsListed = 0;                // sheets the work list holds to convert
  bool cancelledWhileListing = false;          // nothing was deleted or written
};

// The checks before anything is touched: folders, a selection, the listed
// files. False, after saying why, when the run cannot start.
bool checkRun(const Run& run) {
  const ConversionSettings& settings = run.request.settings;
  if (run.request.currentList == kFolderTreeList && settings.ReadFolder.empty())
    return failedCheck(run.ui, "変換元のフォルダを選択してください。");
  if (settings.DestFolder.empty()) return failedCheck(run.ui, "保存先のフォルダを選択してください。");
  bool destinationExists = false;
  Fnc_FolderExists(settings.DestFolder, destinationExists);
  if (!destinationExists) return failedCheck(run.ui, "保存先のフォルダが存在しません。");
  bool anyChecked = false;
  for (std::size_t i = 0; i < run.tree.count() && !anyChecked; ++i) anyChecked = run.tree.node(i).checked;
  if (!anyChecked) return failedCheck(run.ui, "変換を行うファイルをひとつ以上選択してください。");
  for (std::size_t i = 0; i < run.tree.count(); ++i) {
    const TreeNode& node = run.tree.node(i);
    if (node.tag.empty()) continue;
    const std::string path = tagPath(node);
    bool exists = false;
    Fnc_FileExists(path, exists);
    if (!exists)
      return failedCheck(run.ui, "変換対象のファイル " + path +
                                     "が見つかりません。\nファイルリストを更新し、ファイルの有無を確認"
                                     "してください。");
  }
  return true;
}

bool clearsDestination(const Run& run) {
  return run.ui.commandLineMode() && run.request.settings.I_Cmd_Folder == kCommandLineFolderCleared;
}

// A part of a shared run writes beside the other parts: it may neither empty
// the destination nor write into a folder named for its own time. Empty when
// the run may go on.
std::string shardRefusal(const Run& run) {
  if (!run.request.shard || !run.ui.commandLineMode()) return {};
  const std::string mode = clearsDestination(run) ? "保存先のフォルダを空にする設定 (I_Cmd_Folder=1)"
                           : run.request.settings.I_Cmd_Folder == kCommandLineFolderDated
                               ? "日時の名前のフォルダに書き込む設定 (I_Cmd_Folder=2)"
                               : "";
  if (mode.empty()) return {};
  return "--shard で変換の一部だけを行うときは、" + mode +
         " は使えません。\n部分ごとに行うと、ほかの部分のページを消すか、部分ごとに別のフォルダになります。\n"
         "何も書き込まずに終了します。";
}

// The folder the pages go to: a command-line run may write into a new folder
// named for the time.
std::string prepareDestination(const Run& run) {
  const ConversionSettings& settings = run.request.settings;
  std::string destination = settings.DestFolder;
  if (!run.ui.commandLineMode()) return destination;
  // A clear waits until the work list holds something to write.
  if (settings.I_Cmd_Folder == kCommandLineFolderDated) {
    std::string stamped;
    Fnc_BuildPath(destination, dateTimeName(run.request.clock()), stamped);
    destination = stamped;
    long code = 0;
    // Without its folder no page could be written: the run ends here.
    if (const Outcome<> created = Fnc_CreateFolders(destination, code); !created)
      throw RunRefused(created.reason() + "\n変換を中止します。");
    // The terminal learns where this run's pages are.
    run.ui.note("日時のフォルダ " + destination + " に書き込みます。");
  }
  return destination;
}

// Lists the sheets of the checked workbooks and turns the checked ones into
// the run's work list, in the list's order.
std::vector<ConvertBook> buildWorkList(Run& run, Application& application, const std::string& destination) {
  // A part of a shared run lists and converts only its own workbooks.
  const auto wanted = [&run](const TreeNode& node) {
    return !run.request.shard || inShard(run.request.settings, node.text, *run.request.shard);
  };
  std::set<std::string> unlisted;
  if (!listSheets(run.request.settings, run.tree, application, run.ui, wanted, run.request.jobs, run.counts, unlisted)) {
    run.cancelledWhileListing = true;
    return {};
  }
  run.ui.closeMessage();
  std::vector<ConvertBook> books;
  for (std::size_t i = 0; i < run.tree.count(); ++i) {
    std::string path, extension;
    if (!Fnc_GetCheckedBookInfo(run.tree, i, path, extension) || !wanted(run.tree.node(i))) continue;
    const bool listed = !unlisted.count(run.tree.node(i).key) && !hasPlaceholder(run.tree, i);
    addBook(run.request.settings, run.tree, i, run.request.currentList, destination, listed, path, run.ui, books,
            run.counts);
  }
  return books;
}

// Refuses the run before anything is written when a page would replace a
// file the run reads.
void refuseReplacedInputs(const Run& run, const std::vector<ConvertBook>& books, const RunInputs& inputs) {
  for (const ConvertBook& book : books) {
    for (const ConvertSheet& sheet : book.Sheets) {
      const bool pictures = run.request.settings.I_Page_Style == kPageStyleSheet;
      if (const auto kept = inputReplacedByPage(sheet.OutputPath, inputs, pictures)) {
        run.ui.closeMessage();
        throw RunRefused("ページ " + sheet.OutputPath + " は変換で読み込む " + *kept +
                         " を置き換えてしまいます。\n何も削除せずに終了します。");
      }
    }
  }
}

// How a sheet of the work list is named in a message.
std::string inputName(const std::string& bookPath, const std::string& sheetName) {
  return bookPath + " のシート [" + sheetName + "]";
}

// Two pages are one page when their paths differ only in the case of ASCII
// letters: on the file systems pages are usually served from they are.
std::string pageKey(const std::string& path) { return toLowerAscii(path); }

// Refuses, in the list's order, every sheet whose page an earlier sheet of
// this run writes (a workbook of the same base name, names that join alike,
// a trimmed book folder, names that differ in case): the later sheet is
// named with the earlier and counted as failed, and never converted.
void refuseCollidingPages(Run& run, std::vector<ConvertBook>& books) {
  std::unordered_map<std::string, std::string> claimed;  // page key -> input
  for (ConvertBook& book : books) {
    std::erase_if(book.Sheets, [&](const ConvertSheet& sheet) {
      const std::string input = inputName(book.BookPath, sheet.SheetName);
      const auto [earlier, fresh] = claimed.emplace(pageKey(sheet.OutputPath), input);
      if (fresh) return false;
      // One line each: a long path must not push the rest out of a message box.
      const std::string message = "ページ " + sheet.OutputPath + " は次の両方から作られます。\n" + earlier->second +
                                  "\n" + input + "\n先のページを残し、後のシートは変換しません。";
      run.ui.msgBox(message, msgbox::kCritical);
      ++run.counts.sheetsFailed;
      run.counts.failed.push_back({book.BookPath, sheet.SheetName, sheet.OutputPath, message});
      return true;
    });
  }
}

// Empties the destination (when asked) and makes the book folders, once the
// checks, the listing and the work list have left something to write.
void prepareFolders(const Run& run, const std::string& destination, const std::vector<ConvertBook>& books) {
  const bool anySheet =
      std::any_of(books.begin(), books.end(), [](const ConvertBook& book) { return !book.Sheets.empty(); });
  if (anySheet && clearsDestination(run))
    if (const Outcome<> cleared = Fnc_ClearFolder(destination, true); !cleared)
      throw RunRefused(cleared.reason() + "\n変換を中止します。");
  for (const ConvertBook& book : books) {
    if (book.BookFolder.empty()) continue;
    // A book folder that cannot be made would fail every page of the book.
    if (const Outcome<> created = Fnc_CreateFolder(book.BookFolder); !created)
      throw RunRefused(created.reason() + "\n変換を中止します。");
  }
}

// A run killed while writing leaves whole hidden temporary pages; they are
// removed from the folders this run writes, when older than this run.
void removeLeftovers(const std::vector<ConvertBook>& books, std::time_t startedAt) {
  std::set<std::string> folders;
  for (const ConvertBook& book : books)
    for (const ConvertSheet& sheet : book.Sheets)
      folders.insert(sheet.OutputPath.substr(0, sheet.OutputPath.rfind('/')));
  for (const std::string& folder : folders) removeLeftoverTemporaryFiles(folder.empty() ? "/" : folder, startedAt);
}

// What converting the sheets of the work list shares.
struct SheetWork {
  const ConvertEnvironment& environment;
  std::string& currentInput;  // the environment names the sheet being converted through it
  bool abort = false;
};

// Converts the listed sheets of one open workbook, asking before replacing a
// page when the settings say so. Stops at a cancel.
void convertSheets(Run& run, SheetWork& work, Workbook& workbook, const ConvertBook& book) {
  for (const ConvertSheet& sheet : book.Sheets) {
    const std::string sheetStatus = "[" + sheet.SheetName + "] ワークシートを変換しています...";
    status(run.ui, sheetStatus);
    run.ui.doEvents();
    if (run.ui.messageResult() == 0) break;
    work.currentInput = inputName(book.BookPath, sheet.SheetName);
    bool skip = false;
    // Never asked about a page this run wrote: the converter refuses that one.
    if (run.request.settings.OverWriteCheck && !work.environment.pagesOfThisRun->wrote(sheet.OutputPath)) {
      skip = Fnc_IsSkipOverWrite(run.ui, sheet.OutputPath, run.overwriteMode);
      status(run.ui, sheetStatus);
    }
    Worksheet& worksheet = workbook.sheet(sheet.SheetName);
    const std::size_t problemsBefore = run.problems.size();
    if (skip) {
      ++run.counts.sheetsSkipped;
      run.counts.skipped.push_back({book.BookPath, sheet.SheetName, sheet.OutputPath, ""});
    } else if (Fnc_ConvertSheet(work.environment, worksheet, sheet.OutputPath, work.abort, "  ")) {
      ++run.counts.sheetsConverted;
    } else if (!work.abort) {
      ++run.counts.sheetsFailed;  // a cancelled sheet is no failure
      const std::string reason =
          run.problems.size() > problemsBefore ? failureReason(run.problems.back(), sheet.SheetName) : std::string();
      run.counts.failed.push_back({book.BookPath, sheet.SheetName, sheet.OutputPath, reason});
    }
    if (work.abort) break;
  }
}

// Opens one workbook of the work list (or takes it from the read-ahead) and
// converts its sheets. False when the run stops here.
bool convertBook(Run& run, SheetWork& work, BookReadAhead& readAhead, const ConvertBook& book, std::size_t index) {
  std::string fileName;
  Fnc_GetFileName(book.BookPath, fileName);
  status(run.ui, "[" + fileName + "] ワークブックを確認しています...");
  run.ui.doEvents();
  if (run.ui.messageResult() == 0) return false;
  Outcome<std::unique_ptr<Workbook>> opened = readAhead.take(index);
  if (!opened) {
    ++run.counts.booksUnreadable;
    run.counts.unreadable.push_back({book.BookPath, "", "", opened.reason()});
    const std::string& shownName = run.request.currentList == kFolderTreeList ? fileName : book.BookPath;
    run.ui.msgBox(unreadableBookMessage(run.ui, shownName, book.BookPath, opened.reason()), msgbox::kCritical);
  } else {
    Workbook& workbook = *opened.value();
    workbook.shareCores(work.environment.cores);
    convertSheets(run, work, workbook, book);
    if (const FormulaReport formulas = workbook.formulaReport(); formulas.unsupported > 0)
      run.ui.note(unsupportedFormulasNote(fileName, formulas));
    Fnc_CloseWorkBook(workbook);
  }
  return run.ui.messageResult() != 0 && !work.abort;
}

std::vector<ReadAheadBook> readAheadList(const std::vector<ConvertBook>& books) {
  std::vector<ReadAheadBook> ahead;
  ahead.reserve(books.size());
  for (const ConvertBook& book : books) {
    ReadAheadBook entry{book.BookPath, {}};
    for (const ConvertSheet& sheet : book.Sheets) entry.sheetNames.push_back(sheet.SheetName);
    ahead.push_back(std::move(entry));
  }
  return ahead;
}

// Converts every workbook of the work list in order, on this thread.
void convertWorkListInOrder(Run& run, const std::vector<ConvertBook>& books, const HtmlWords& words, RunPages& pages) {
  std::string currentInput;
  TextMeasurer measurer;
  // One job keeps one core busy: this thread reads, builds and writes every
  // page (a run of more jobs lends its free cores to large sheets).
  CoreShare cores(0);
  const ConvertEnvironment environment{
      run.request.settings, words,     run.ui, run.request.clock, &run.counts.pagesWritten, &pages, &currentInput,
      &run.problems,        &measurer, &cores};
  BookReadAhead readAhead(readAheadList(books), 0, 1);
  SheetWork work{environment, currentInput};
  for (std::size_t index = 0; index < books.size(); ++index)
    if (!convertBook(run, work, readAhead, books[index], index)) break;
}

// The first listed sheet that is gone from the open workbook, if any: the
// run ends there, after the sheets before it.
std::size_t firstMissingSheet(Workbook& workbook, const ConvertBook& book) {
  for (std::size_t i = 0; i < book.Sheets.size(); ++i) {
    try {
      workbook.sheet(book.Sheets[i].SheetName);
    } catch (const SpreadsheetError&) {
      return i;
    }
  }
  return book.Sheets.size();
}

// Hands the sheets of one open workbook to the workers, each after its
// status and its question. False when the run stops here.
bool offerSheets(Run& run, SheetWorkers& workers, const RunPages& pages, std::unique_ptr<Workbook> workbook,
                 const ConvertBook& book, const std::string& fileName) {
  const std::size_t missing = firstMissingSheet(*workbook, book);
  const std::size_t handle = workers.addBook(std::move(workbook), fileName);
  std::int16_t& overwriteMode = run.overwriteMode;
  for (std::size_t i = 0; i < book.Sheets.size(); ++i) {
    const ConvertSheet& sheet = book.Sheets[i];
    const std::string sheetStatus = "[" + sheet.SheetName + "] ワークシートを変換しています...";
    status(run.ui, sheetStatus);
    if (!workers.stillGoing()) break;
    // What an earlier sheet still writes under this name is done first, as
    // the question and the converter's check of pages this run wrote expect.
    workers.waitForPage(sheet.OutputPath);
    bool skip = false;
    if (run.request.settings.OverWriteCheck && !pages.wrote(sheet.OutputPath)) {
      skip = Fnc_IsSkipOverWrite(run.ui, sheet.OutputPath, overwriteMode);
      status(run.ui, sheetStatus);
    }
    if (i == missing) {
      workers.endBook(handle);
      workers.finish();
      throw SpreadsheetError("no worksheet named " + sheet.SheetName);
    }
    if (skip)
      workers.skipped({book.BookPath, sheet.SheetName, sheet.OutputPath, ""});
    else
      workers.convert(handle, sheet.SheetName, sheet.OutputPath, inputName(book.BookPath, sheet.SheetName));
  }
  workers.endBook(handle);
  return workers.stillGoing();
}

// Converts the work list with more than one job: other threads open the
// next workbooks, workers convert and write the sheets, and this thread
// asks, reports and counts in the order of a run with one job.
void convertWorkListInParallel(Run& run, const std::vector<ConvertBook>& books, const HtmlWords& words, RunPages& pages) {
  const unsigned jobs = run.request.jobs;
  SheetWorkers workers({run.request.settings, words, run.request.clock, &pages, jobs, &run.problems}, run.ui, run.counts);
  BookReadAhead readAhead(readAheadList(books), std::max(1u, jobs / 2), jobs, false);
  for (std::size_t index = 0; index < books.size(); ++index) {
    const ConvertBook& book = books[index];
    std::string fileName;
    Fnc_GetFileName(book.BookPath, fileName);
    status(run.ui, "[" + fileName + "] ワークブックを確認しています...");
    if (!workers.stillGoing()) break;
    Outcome<std::unique_ptr<Workbook>> opened = readAhead.take(index, [&workers] { workers.stillGoing(); });
    if (workers.stopped()) break;
    if (!opened) {
      ++run.counts.booksUnreadable;
      run.counts.unreadable.push_back({book.BookPath, "", "", opened.reason()});
      const std::string& shownName = run.request.currentList == kFolderTreeList ? fileName : book.BookPath;
      workers.say({HeldMessage::Kind::Box, unreadableBookMessage(run.ui, shownName, book.BookPath, opened.reason()),
                   msgbox::kCritical});
    } else if (!offerSheets(run, workers, pages, std::move(opened.value()), book, fileName)) {
      break;
    }
  }
  workers.finish();
}

// Converts every workbook of the work list in the list's order.
void convertWorkList(Run& run, const std::vector<ConvertBook>& books) {
  if (books.empty()) return;
  openProgress(run.ui, MessageKind::ProgressCancel);
  HtmlWords words;
  Fnc_SetHtmlWords(words, run.request.settings.TagString);
  RunPages pages;
  if (run.request.jobs > 1)
    convertWorkListInParallel(run, books, words, pages);
  else
    convertWorkListInOrder(run, books, words, pages);
  run.counts.pages = pages.pages();
  std::sort(run.counts.pages.begin(), run.counts.pages.end());
}

// From the destination to the last page. True when the run reached its end;
// a refusal (nothing deleted or written) is handed back in `refusal`.
bool convertAll(Run& run, const RunInputs& inputs, std::string& refusal) {
  std::unique_ptr<Application> application;
  const std::time_t startedAt = std::time(nullptr);
  try {
    run.ui.enableMainWindow(false);
    // Cancelling is offered from the start: the listing of a large folder
    // may take a while, and a cancel there must leave the destination as it is.
    openProgress(run.ui, MessageKind::ProgressCancel);
    const std::string destination = prepareDestination(run);
    status(run.ui, "ワークブックを読み込む準備をしています...");
    Fnc_CreateExcel(application);
    if (!application) throw SpreadsheetError("no application");
    std::vector<ConvertBook> books = buildWorkList(run, *application, destination);
    if (run.cancelledWhileListing) return true;
    refuseReplacedInputs(run, books, inputs);
    refuseCollidingPages(run, books);
    prepareFolders(run, destination, books);
    for (const ConvertBook& book : books) run.sheetsListed += book.Sheets.size();
    removeLeftovers(books, startedAt);
    convertWorkList(run, books);
    return true;
  } catch (const RunRefused& refused) {
    refusal = refused.what();
  } catch (const SpreadsheetError&) {
    // The workbook changed under the run (a listed sheet is gone): the run ends.
  }
  return false;
}

// The end message: the end, what did not go as asked, or that nothing was
// there to convert. The window lists the reasons the terminal printed as
// they came.
std::string endMessage(const Run& run) {
  const BatchRunSummary& c = run.counts;
  if (run.sheetsListed == 0 && !run.cancelledWhileListing && c.sheetsFailed + c.sheetsRefused + c.booksUnreadable == 0)
    return "変換するシートがありませんでした。\nワークブックやシートにチェックが付いているか、変換するファイルの"
           "拡張子の設定を確認してください。";
  std::vector<std::string> lines;
  if (c.sheetsFailed > 0) lines.push_back(std::to_string(c.sheetsFailed) + " シートを変換できませんでした。");
  if (c.sheetsRefused > 0)
    lines.push_back(std::to_string(c.sheetsRefused) + " シートはファイル名に使えない文字のため変換しませんでした。");
  if (c.booksUnreadable > 0)
    lines.push_back(std::to_string(c.booksUnreadable) + " 個のワークブックを読み込めませんでした。");
  std::string text = "変換が終了しました。";
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "\n\n" : "\n") + lines[i];
  if (!run.ui.commandLineMode() && !run.problems.empty()) {
    constexpr std::size_t kShown = 10;
    text += "\n";
    for (std::size_t i = 0; i < run.problems.size() && i < kShown; ++i) text += "\n" + run.problems[i];
    if (run.problems.size() > kShown) text += "\nほか " + std::to_string(run.problems.size() - kShown) + " 件";
  }
  return text;
}

// Gives the window back and says how the run ended.
void endRun(const Run& run, const std::string& refusal) {
  run.ui.closeMessage();
  run.ui.enableMainWindow(true);
  if (!refusal.empty()) {
    run.ui.msgBox(refusal, msgbox::kCritical);
    return;
  }
  const std::string text = endMessage(run);
  run.ui.msgBox(text, text == "変換が終了しました。" ? msgbox::kInformation : msgbox::kExclamation);
}

}  // namespace

bool everySheetDone(const BatchRunSummary& summary) {
  return summary.sheetsFailed == 0 && summary.sheetsRefused == 0 && summary.booksUnreadable == 0 &&
         summary.sheetsConverted + summary.sheetsSkipped > 0;
}

bool Fnc_IsSkipOverWrite(UserInterface& ui, const std::string& path, std::int16_t& mode) {
  bool exists = false;
  Fnc_FileExists(path, exists);
  if (!exists) return false;
  if (mode == kOverwriteAll) return false;
  if (mode == kOverwriteNone) return true;
  ui.closeMessage();
  ui.showMessage(MessageKind::OverwriteQuestion, std::string("変換ファイルの上書確認"),
                 "\"" + path + "\" は既に存在します。\n既存のファイルを置き換えますか？", true);
  bool skip = false;
  switch (ui.messageResult()) {
    case 1: mode = kOverwriteAll; break;
    case 2: skip = true; break;
    case 3:
      skip = true;
      mode = kOverwriteNone;
      break;
    default: break;  // "はい" or closed without a button: write
  }
  ui.closeMessage();
  openProgress(ui, MessageKind::ProgressCancel);
  return skip;
}

bool Fnc_ChangeData(const RunRequest& request, UserInterface& ui, BatchRunSummary* summary) {
  Run run{request, ui, request.currentList == kFolderTreeList ? request.folderTree : request.fileList, {}};
  if (!checkRun(run)) return false;
  if (const std::string refused = shardRefusal(run); !refused.empty()) return failedCheck(ui, refused);
  const RunInputs inputs(runInputs(request.settings, run.tree, request.settingsFile));
  if (clearsDestination(run)) {
    if (const auto kept = inputs.insideFolder(request.settings.DestFolder))
      return failedCheck(ui, keptInputMessage(request.settings.DestFolder, *kept));
    if (const auto own = RunInputs(request.programPaths).insideFolder(request.settings.DestFolder))
      return failedCheck(ui, "保存先のフォルダ " + request.settings.DestFolder +
                                 " を空にできません。\nこのプログラムの " + *own +
                                 " がその中にあります。\n何も削除せずに終了します。");
  }
  std::string refusal;
  const bool reachedEnd = convertAll(run, inputs, refusal);
  endRun(run, refusal);
  if (summary) *summary = run.counts;
  return reachedEnd;
}

}  // namespace velmora
