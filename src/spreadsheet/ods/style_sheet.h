#pragma once
// The styles of an OpenDocument spreadsheet (common styles from styles.xml,
// automatic ones from content.xml), resolved through their parents into the
// object model's fonts, fills, borders and cell formats.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/ods/data_style.h"

namespace velmora {

// One edge of a cell's border: its line and, when the style gives one, colour.
struct OdsBorderEdge {
  BorderLine line = BorderLine::None;
  std::optional<std::uint32_t> color;  // 0xRRGGBB
};

// Properties a style sets; unset ones come from its parent.
struct OdsStyleProperties {
  std::optional<std::string> fontName;
  std::optional<double> fontSize;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<Underline> underline;
  std::optional<bool> strike;
  std::optional<std::uint32_t> color;                      // 0xRRGGBB
  std::optional<std::optional<std::uint32_t>> background;  // empty inner: transparent
  std::optional<HorizontalAlign> horizontal;
  std::optional<VerticalAlign> vertical;
  std::optional<bool> wrap;
  std::optional<bool> alignFixed;           // false: aligned by the value's type, whatever text-align says
  std::optional<OdsBorderEdge> borders[4];  // left, right, top, bottom
  std::optional<double> indentPoints;
  std::optional<std::string> dataStyle;
  std::optional<double> columnWidthPoints;
  std::optional<double> rowHeightPoints;
  std::optional<bool> tableDisplay;
};

// A condition of a cell style (style:map): the style the cell takes while
// the condition holds.
struct OdsStyleMap {
  std::string condition;
  std::string applyStyle;
  std::string baseCell;
};

struct OdsStyle {
  std::string family;
  std::string parent;
  OdsStyleProperties properties;
  std::vector<OdsStyleMap> maps;
};

class OdsStyleSheet {
 public:
  // Reads style definitions element by element. True when the element
  // belonged to a style definition (the caller then passes on nothing).
  bool start(std::string_view name, const char** attributes, bool automatic);
  bool end(std::string_view name, std::string_view text);
  bool wantsText() const { return dataStyles_.wantsText(); }

  // Resolved cell format index for a cell style name ("" for the default).
  std::uint32_t cellFormat(std::string_view styleName);
  // A text style's font over a base font (for spans of rich text).
  std::optional<FontStyle> textFont(std::string_view styleName, const FontStyle& base);
  std::optional<double> columnWidthPoints(std::string_view styleName);
  std::optional<double> rowHeightPoints(std::string_view styleName);
  bool tableHidden(std::string_view styleName);
  // What a named cell style changes of a cell's look, as an index into
  // Styles::differentialFormats (a style is found by its name or its
  // display name); nothing when there is no such style.
  std::optional<std::uint32_t> differentialFormat(std::string_view styleName);
  // The conditions a cell style (or its parents) carries, as a number for
  // conditions(); 0 when it carries none.
  std::uint32_t conditionSet(std::string_view styleName);
  const std::vector<OdsStyleMap>& conditions(std::uint32_t set) const { return conditionSets_[set - 1]; }

  // The workbook's styles as built so far; call after the last cell.
  Styles& styles();
  const FontStyle& defaultFont();

 private:
  const OdsStyle* find(std::string_view name, std::string_view family, bool preferAutomatic = true) const;
  OdsStyleProperties resolve(std::string_view name, std::string_view family);
  void readProperties(std::string_view name, const char** attributes, OdsStyleProperties& into);
  FontStyle fontOf(const OdsStyleProperties& properties) const;
  std::uint32_t numberFormatId(const std::string& dataStyleName);

  std::map<std::string, OdsStyle, std::less<>> common_;
  std::map<std::string, OdsStyle, std::less<>> automatic_;
  std::map<std::string, std::string, std::less<>> displayNames_;  // common styles' display names -> names
  OdsStyle defaultCell_;
  std::map<std::string, std::string, std::less<>> fontFaces_;  // style:font-name -> family
  struct DataStyle {
    std::string code;
    std::vector<DataStyleBuilder::Map> maps;
  };
  std::map<std::string, DataStyle, std::less<>> dataStyleCodes_;
  DataStyleBuilder dataStyles_;
  OdsStyle* current_ = nullptr;  // the style whose properties are being read
  int styleDepth_ = 0;
  OdsStyle ignored_;  // default styles of other families

  bool built_ = false;
  Styles styles_;
  std::unordered_map<std::string, std::uint32_t> formats_;  // style name -> cellFormats index
  std::unordered_map<std::string, std::uint32_t> codes_;    // data style name -> number format id
  std::unordered_map<std::string, std::optional<std::uint32_t>> differentials_;
  std::unordered_map<std::string, std::uint32_t> conditionSetOf_;  // cell style name -> conditionSets_ number
  std::vector<std::vector<OdsStyleMap>> conditionSets_;
  std::uint32_t nextFormatId_ = 164;
};

// A colour "#rrggbb" as 0xRRGGBB.
std::optional<std::uint32_t> parseHexColor(std::string_view text);

// A length ("1.5cm", "0.889in", "64pt", "12mm", "20px") in points.
std::optional<double> parseLengthPoints(std::string_view text);

}  // namespace velmora
