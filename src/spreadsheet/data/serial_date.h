#pragma once
// Calendar dates as the spreadsheet's serial numbers (1900 date system).

#include <cstdint>
#include <optional>

namespace velmora {

// A day of the proleptic Gregorian calendar.
struct CivilDay {
  std::int64_t year = 1970;
  unsigned month = 1;
  unsigned day = 1;
};

// Days since 1970-01-01 of a calendar day, and back.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
CivilDay civilFromDays(std::int64_t days);

// Days since 1899-12-30 for dates from March 1900 on; earlier dates one day
// less, as the spreadsheet counts a 29 February 1900 that never was. Nothing
// for an invalid date or a year outside 1900..9999.
std::optional<double> serialFromDate(int year, int month, int day);

}  // namespace velmora
