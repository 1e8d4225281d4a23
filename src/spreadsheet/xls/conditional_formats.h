#pragma once
// A sheet's conditional formats in a BIFF8 stream: each format's ranges and
// its rules (cell value comparisons, formulas, colour scales) with the looks
// they give, from the records of Excel 97 and those Excel 2007 added.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora::xls {

class ConditionalFormatRecords {
 public:
  // Every record of the sheet, in order: a rule belongs to the header it
  // follows. A damaged record, or a rule whose formula cannot be read, is
  // left out.
  void take(std::uint16_t type, std::string_view data);
  // The formats read; rules without a priority of their own keep their order.
  std::vector<ConditionalFormat> finish();

 private:
  struct Extension {
    std::uint16_t id = 0;
    std::uint16_t rule = 0;
    std::int32_t priority = 0;
    bool stopIfTrue = false;
    std::optional<DifferentialFormat> look;  // with the exact colours
  };
  void header(std::string_view data, bool future);
  void rule(std::string_view data);
  void futureRule(std::string_view data);
  void extension(std::string_view data);

  std::vector<ConditionalFormat> formats_;
  // Of each format of the older records: its number, and each rule's place
  // among the rules kept (none where one was left out).
  std::vector<std::uint16_t> ids_;
  std::vector<std::vector<std::ptrdiff_t>> kept_;
  std::vector<Extension> extensions_;
  bool open_ = false;    // the last record was a header or a rule of its kind
  bool future_ = false;  // ... of the records Excel 2007 added
  std::int32_t order_ = 0;
};

}  // namespace velmora::xls
