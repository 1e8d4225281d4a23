#pragma once
// A check-box tree showing one FileTree. The model is the truth: the view is
// rebuilt from it after the program changes it, and the user's own actions
// (ticking, opening, choosing a node, dropping files) are handed to the
// owner. Marks set by the program are shown without being propagated.

#include <QIcon>
#include <QStringList>
#include <QTreeWidget>
#include <cstddef>
#include <optional>
#include <string>

#include "filelist/file_tree.h"

namespace velmora::gui {

// The two icons of the image list: "XLS" a workbook, "SHEET" a sheet.
QIcon workbookIcon();
QIcon sheetIcon();

class FileTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  FileTreeView(FileTree& model, QWidget* parent = nullptr);

  FileTree& model() const { return model_; }

  // Rebuilds every item from the model, keeping the chosen node (by key)
  // and the scroll position.
  void rebuild();
  // Shows the model's marks without rebuilding.
  void refreshChecks();

  QTreeWidgetItem* itemForNode(std::size_t index) const;
  std::optional<std::size_t> nodeOfItem(const QTreeWidgetItem* item) const;
  // The node of the current item.
  std::optional<std::size_t> selectedNode() const;
  void selectNode(std::optional<std::size_t> index);

  void setAcceptsFileDrops(bool accepts);
  // While the engine's thread changes the model the view does not read it.
  void setModelBusy(bool busy) { modelBusy_ = busy; }

 signals:
  // The user opened a node (the sheet listing runs after the event, so the
  // view may be rebuilt safely).
  void nodeExpanded(std::size_t index);
  void nodeClicked(std::size_t index);
  void popupRequested(const QPoint& globalPosition);
  void filesDropped(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void userChangedItem(QTreeWidgetItem* item, int column);
  void userExpandedItem(QTreeWidgetItem* item);
  void userCollapsedItem(QTreeWidgetItem* item);
  void announceExpansion(const std::string& key);

  FileTree& model_;
  std::vector<QTreeWidgetItem*> items_;  // by node index
  bool acceptsDrops_ = false;
  bool modelBusy_ = false;
};

// Local paths of the files and folders a drag carries.
QStringList droppedPaths(const class QMimeData* data);

}  // namespace velmora::gui
