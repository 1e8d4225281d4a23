#pragma once
// Qt's own Japanese translation, so that what Qt draws for the program (the
// file, folder and colour dialogs, the text boxes' context menu) speaks the
// language of the rest of the window.

class QCoreApplication;

namespace velmora::gui {

// Installs the "qtbase_ja" catalogue from Qt's translations folder on the
// application; false when it is not installed (Qt's English then shows).
bool installQtJapanese(QCoreApplication& application);

}  // namespace velmora::gui
