#pragma once
// What the option dialogs share: their look (font, frame, bold group titles),
// the Japanese font fallbacks, text boxes that take only some keys, and
// reading numbers out of text boxes.

#include <QFont>
#include <QObject>
#include <QString>
#include <optional>

class QBoxLayout;
class QDialog;
class QPushButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace velmora::gui {

// The installed family that stands for "ＭＳ ゴシック" (or "ＭＳ Ｐゴシック"):
// that font when it is installed, otherwise an installed Japanese gothic.
QString gothicFamily();
QString proportionalGothicFamily();

// The dialogs' font: the gothic at 9 points.
QFont dialogFont();

// Caption, fixed dialog frame without minimise and maximise boxes, dialog font.
// Call before building the controls; call finishDialog after.
void prepareDialog(QDialog* dialog, const QString& caption);
// Fixes the size to the layout's and makes the group titles bold (their
// contents keep the dialog font).
void finishDialog(QDialog* dialog);

// Adds the OK / キャンセル row at the bottom right of `layout`: OK is the
// default button, キャンセル rejects the dialog. Returns OK.
QPushButton* addOkCancelRow(QDialog* dialog, QBoxLayout* layout);

// A bold heading label (a group title that is not a frame).
QLabel* headingLabel(const QString& text, QWidget* buddy, QWidget* parent);

// Sets a text box's text and its length limit; a longer stored text is shown
// whole (the limit only stops typing beyond it).
void setLimitedText(QLineEdit* box, const QString& text, int limit);

// Lets only digits and Backspace (and "%" when asked) be typed into `box`;
// every other typed character, control characters included, is dropped.
void allowOnlyDigits(QLineEdit* box, bool alsoPercent = false);

// Selects the whole text of `box` whenever it receives the focus.
void selectAllOnFocus(QLineEdit* box);

// The number a text holds when it is a plain decimal number (blanks around
// allowed).
std::optional<double> readNumber(const QString& text);

// QString <-> the core's UTF-8 text.
inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString toQt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace velmora::gui
