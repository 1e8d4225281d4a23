#pragma once
// The conditional formats of an OpenDocument table: the producer's own
// element list after the rows (calcext:conditional-formats, with value
// comparisons, formulas and colour scales), or else the conditions the
// cells' styles carry (style:map), over the cells that use those styles.

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/ods/style_sheet.h"

namespace velmora {

class OdsConditionalFormats {
 public:
  explicit OdsConditionalFormats(OdsStyleSheet& styles) : styles_(styles) {}

  // An element of the table outside its cells; true when it was one of
  // the conditional format list.
  bool start(std::string_view name, const char** attributes);
  void end(std::string_view name);
  // Cells whose style carries the conditions `set` (OdsStyleSheet::conditionSet).
  void addStyledCells(std::uint32_t set, const CellRect& cells);
  // Hands the table's formats to its data and makes ready for the next table.
  void finishTable(SheetData& sheet);

 private:
  void startFormat(const char** attributes);
  void addCondition(const char** attributes);
  void addScaleEntry(const char** attributes);
  void addStyleMaps(SheetData& sheet);
  // Whether one more rule over this many ranges stays within the table's bound.
  bool afford(std::size_t ranges) const;

  OdsStyleSheet& styles_;
  std::vector<ConditionalFormat> formats_;  // of the element list
  bool listed_ = false;                     // the table has the element list
  bool inList_ = false;
  bool inFormat_ = false;
  bool inScale_ = false;
  std::int32_t priority_ = 0;
  std::size_t ruleRanges_ = 0;  // the ranges of the rules kept, summed

  struct StyledCells {
    std::uint32_t set = 0;
    std::vector<CellRect> ranges;
    // The range a run of these columns grows downwards, by its columns.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> growing;
  };
  std::vector<StyledCells> styled_;  // in the order the sets are first met
  std::unordered_map<std::uint32_t, std::size_t> styledIndex_;
};

}  // namespace velmora
