#pragma once
// The option dialogs as the main window's tool menu opens them. Each shows
// its dialog modal over `parent`, filled from `settings`; OK stores into
// `settings` and returns true, Cancel returns false (a font changed through
// one of the table dialog's font buttons stays changed, as the dialog keeps it).

#include "dialogs/dialog_seam.h"
#include "settings/conversion_settings.h"

class QWidget;

namespace velmora::gui {

bool showGeneralOptions(QWidget* parent, ConversionSettings& settings, DialogSeam& dialogs);  // SFrm_Option
bool showPageOptions(QWidget* parent, ConversionSettings& settings, DialogSeam& dialogs);     // SFrm_PageOption
bool showTableOptions(QWidget* parent, ConversionSettings& settings, DialogSeam& dialogs);    // SFrm_TableOption

}  // namespace velmora::gui
