#include "dialogs/option_dialogs.h"

#include "dialogs/general_options.h"
#include "dialogs/page_options.h"
#include "dialogs/table_options.h"

namespace velmora::gui {

bool showGeneralOptions(QWidget* parent, ConversionSettings& settings, DialogSeam& dialogs) {
  SFrm_Option dialog(settings, dialogs, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool showPageOptions(QWidget* parent, ConversionSettings& settings, DialogSeam& dialogs) {
  SFrm_PageOption dialog(settings, dialogs, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool showTableOptions(QWidget* parent, ConversionSettings& settings, DialogSeam& dialogs) {
  SFrm_TableOption dialog(settings, dialogs, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace velmora::gui
