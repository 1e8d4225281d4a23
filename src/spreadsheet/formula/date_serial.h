#pragma once
// Serial day numbers of the two date systems and the civil calendar. The
// 1900 system counts a 29th of February 1900 (serial 60), so serials before
// March 1900 are one day off the calendar.

#include <cstdint>
#include <optional>

namespace velmora::formula {

struct CivilDate {
  std::int64_t year = 1900;
  unsigned month = 1;
  unsigned day = 0;  // serial 0 of the 1900 system is "1900-01-00"
};

// DATE(year, month, day) with month and day overflow carried into the next
// unit; years 0..1899 count from 1900. nullopt outside the system's range.
std::optional<double> serialFromDate(std::int64_t year, std::int64_t month, std::int64_t day, bool date1904);

// The date of a serial (its whole-day part); serial must be >= 0.
CivilDate dateFromSerial(double serial, bool date1904);

// Day of week of a serial, 0 = Sunday.
unsigned weekdayOfSerial(double serial, bool date1904);

// Days in a month of the proleptic calendar (February 1900 has 29 days in
// the 1900 system).
unsigned daysInMonth(std::int64_t year, unsigned month, bool date1904);

// The largest serial a date system shows (9999-12-31).
double maxSerial(bool date1904);

}  // namespace velmora::formula
