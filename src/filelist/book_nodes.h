#pragma once
// Workbook nodes common to both trees: reading their tags and listing their
// sheets on first expansion.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/file_tree.h"
#include "seams/outcome.h"
#include "seams/user_interface.h"
#include "settings/conversion_settings.h"
#include "spreadsheet/model/workbook.h"

namespace velmora {

// Said when a workbook has no sheet to convert; it names the workbook as
// its node shows it (the terminal: its path).
inline std::string noConvertibleSheetMessage(const std::string& book) {
  return "指定のワークブック [" + book + "] には変換可能なシートが存在しません。\n\nリストから除外します。";
}

// When the node is checked and has a tag: the tag's first field (the full
// path) and, when the tag has one, its second (the extension); True.
// Otherwise False with the outputs unchanged.
[[nodiscard]] bool Fnc_GetCheckedBookInfo(const FileTree& tree, std::size_t index, std::string& path,
                                          std::string& extension);

// What listing a workbook's sheets found: the entries Fnc_GetSheetNames
// gives, or why there are none (an empty reason: nothing to convert).
struct BookSheetList {
  Outcome<> listed;
  std::vector<std::string> names;
};

// Whether a workbook node of this extension has its sheets listed.
bool listsSheetsOf(const ConversionSettings& settings, std::string_view extension);

// Lists the sheets of the workbook at `path`; touches no tree, so any
// thread may list with an application of its own.
BookSheetList listBookSheets(Application& application, const std::string& path);

// Replaces a workbook node's placeholder by one node per worksheet that
// holds something, each checked as the workbook is. Uses `listing` when
// given (the workbook listed beforehand), else lists with `application`, or
// starts one for the listing when it is null. A workbook whose sheets
// cannot be listed is reported (with the reader's reason when it cannot be
// read at all, counted in `unreadableBooks`) and removed from the tree. True
// also when there was nothing to do; False for a workbook node without any
// child.
[[nodiscard]] bool Fnc_ExpandBookNode(const ConversionSettings& settings, FileTree& tree, std::size_t index,
                                      Application* application, UserInterface& ui, long* unreadableBooks = nullptr,
                                      const BookSheetList* listing = nullptr);

// The message for a workbook that cannot be read: one line in a command-line
// run, where it is printed, the usual box text with the reason otherwise.
std::string unreadableBookMessage(const UserInterface& ui, const std::string& shownName, const std::string& path,
                                  const std::string& reason);

// What the view does when a node opens: the node is marked expanded and its
// sheets are listed behind a progress window, with the main window disabled
// meanwhile.
bool expandNodeWithProgress(const ConversionSettings& settings, FileTree& tree, std::size_t index, UserInterface& ui,
                            long* unreadableBooks = nullptr);

}  // namespace velmora
