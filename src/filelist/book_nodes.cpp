#include "filelist/book_nodes.h"

#include <memory>
#include <vector>

#include "seams/message_box.h"
#include "spreadsheet/model/workbook_access.h"
#include "text/reason_text.h"
#include "text/value_text.h"

namespace velmora {

bool Fnc_GetCheckedBookInfo(const FileTree& tree, std::size_t index, std::string& path, std::string& extension) {
  if (index >= tree.count()) return false;
  const TreeNode& node = tree.node(index);
  if (!node.checked || node.tag.empty()) return false;
  const std::vector<std::string_view> fields = splitText(node.tag, '|');
  path = std::string(fields[0]);
  if (fields.size() > 1) extension = std::string(fields[1]);
  return true;
}

std::string unreadableBookMessage(const UserInterface& ui, const std::string& shownName, const std::string& path,
                                  const std::string& reason) {
  const std::string said = japaneseReason(reason);
  if (ui.commandLineMode()) return "ワークブックを読み込めません: " + path + ": " + said;
  return "Excelワークブック [" + shownName +
         "] を読み込むことができませんでした。\nワークブックが正常か確認してください。\n\n(" + said +
         ")\n\nリストから除外します。";
}

bool listsSheetsOf(const ConversionSettings& settings, std::string_view extension) {
  return toUpperAscii(settings.ExcelExt).find(toUpperAscii(extension)) != std::string::npos;
}

BookSheetList listBookSheets(Application& application, const std::string& path) {
  BookSheetList list;
  std::uint32_t count = 0;
  list.listed = Fnc_GetSheetNames(&application, nullptr, path, list.names, count);
  return list;
}

bool Fnc_ExpandBookNode(const ConversionSettings& settings, FileTree& tree, std::size_t index, Application* application,
                        UserInterface& ui, long* unreadableBooks, const BookSheetList* listing) {
  if (index >= tree.count()) return false;
  const TreeNode& book = tree.node(index);
  if (book.tag.empty()) return true;
  const std::vector<std::string_view> fields = splitText(book.tag, '|');
  const std::string path(fields[0]);
  const std::string extension = fields.size() > 1 ? std::string(fields[1]) : std::string();
  if (!listsSheetsOf(settings, extension)) return true;
  if (book.children.empty()) return false;
  if (!hasPlaceholder(tree, index)) return true;

  const std::string bookKey = book.key;
  tree.remove(tree.node(index).children.front());
  // Removing the placeholder may move the workbook's index.
  const auto bookIndex = tree.find(bookKey);
  if (!bookIndex) return false;

  BookSheetList listedHere;
  if (!listing) {
    std::unique_ptr<Application> own;
    if (application == nullptr) {
      Fnc_CreateExcel(own);
      if (!own) return false;
      application = own.get();
    }
    listedHere = listBookSheets(*application, path);
    listing = &listedHere;
  }
  const Outcome<>& listed = listing->listed;
  if (listed) {
    const bool mark = tree.node(*bookIndex).checked;
    for (const std::string& entry : listing->names) {
      if (toUpperAscii(std::string_view(entry).substr(0, 3)) != "[S]") continue;
      const std::string name = entry.substr(3);
      const auto sheet = tree.add(*bookIndex, childKey(bookKey, name), name, std::string(kSheetImage));
      if (sheet) tree.setChecked(*sheet, mark);
    }
  } else if (listed.reason().empty()) {
    ui.msgBox(noConvertibleSheetMessage(ui.commandLineMode() ? path : tree.node(*bookIndex).text), msgbox::kCritical);
    tree.remove(*bookIndex);
  } else {
    ui.msgBox(unreadableBookMessage(ui, tree.node(*bookIndex).text, path, listed.reason()), msgbox::kCritical);
    if (unreadableBooks) ++*unreadableBooks;
    tree.remove(*bookIndex);
  }
  return true;
}

bool expandNodeWithProgress(const ConversionSettings& settings, FileTree& tree, std::size_t index, UserInterface& ui,
                            long* unreadableBooks) {
  if (index >= tree.count()) return false;
  tree.setExpanded(index, true);
  ui.enableMainWindow(false);
  ui.showMessage(MessageKind::Progress, std::string("Excel ワークブックの確認"),
                 "[" + tree.node(index).text + "] のシートを確認しています...", false);
  const bool done = Fnc_ExpandBookNode(settings, tree, index, nullptr, ui, unreadableBooks);
  ui.closeMessage();
  ui.enableMainWindow(true);
  return done;
}

}  // namespace velmora
