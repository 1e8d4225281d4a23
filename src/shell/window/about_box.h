#pragma once
// The about box: title, version, legal notice, and a button that starts the
// desktop's system information tool when one is installed.

#include <QDialog>
#include <QString>

#include "dialogs/dialog_seam.h"

namespace velmora::gui {

class SFrm_About : public QDialog {
  Q_OBJECT
 public:
  SFrm_About(QWidget* owner, DialogSeam& dialogs);

  // The system information tools tried, in order.
  static QStringList systemInformationTools();

 private:
  void startSystemInformation();

  DialogSeam& dialogs_;
};

// "ﾊﾞｰｼﾞｮﾝ major.minor.revision"
QString versionText();

}  // namespace velmora::gui
