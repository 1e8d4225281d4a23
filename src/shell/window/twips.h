#pragma once
// Window geometry is given in twips; the screen has 15 twips per pixel.

#include <QFont>
#include <QRect>
#include <QStringList>
#include <cmath>

namespace velmora::gui {

inline constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline QRect twipsRect(double left, double top, double width, double height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
               twipsToPixels(height));
}

// "ＭＳ ゴシック" 9 points. The installed fontconfig alias maps the name to
// IPAGothic; naming IPAGothic too keeps Japanese text right without it.
inline QFont windowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                    QStringLiteral("IPAゴシック")});
  font.setPointSize(9);
  return font;
}

inline const QString& applicationTitle() {
  static const QString title = QStringLiteral("Velmora");
  return title;
}

}  // namespace velmora::gui
