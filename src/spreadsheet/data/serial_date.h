#pragma once
// Calendar dates as the spreadsheet's serial numbers (1900 date system).

#include <optional>

namespace velmora {

// Days since 1899-12-30 for dates from March 1900 on; earlier dates one day
// less, as the spreadsheet counts a 29 February 1900 that never was. Nothing
// for an invalid date or a year outside 1900..9999.
std::optional<double> serialFromDate(int year, int month, int day);

}  // namespace velmora
