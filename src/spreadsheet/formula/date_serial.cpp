#include "spreadsheet/formula/date_serial.h"

#include <cmath>

#include "spreadsheet/data/serial_date.h"

namespace velmora::formula {
namespace {

CivilDate civilFromDays(std::int64_t days) {
  const CivilDay day = velmora::civilFromDays(days);
  return CivilDate{day.year, day.month, day.day};
}

// Serial of the first day of a month in the given system.
std::int64_t firstOfMonth(std::int64_t year, unsigned month, bool date1904) {
  if (date1904) return daysFromCivil(year, month, 1) - daysFromCivil(1904, 1, 1);
  const std::int64_t serial = daysFromCivil(year, month, 1) - daysFromCivil(1899, 12, 30);
  return serial < 61 ? serial - 1 : serial;
}

}  // namespace

double maxSerial(bool date1904) { return static_cast<double>(firstOfMonth(10000, 1, date1904) - 1); }

std::optional<double> serialFromDate(std::int64_t year, std::int64_t month, std::int64_t day, bool date1904) {
  if (year < 0 || year >= 10000) return std::nullopt;
  if (year < 1900) year += 1900;
  // Carry months into years, then days are counted from the first of the month.
  const std::int64_t monthIndex = year * 12 + (month - 1);
  const std::int64_t y = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  const auto m = static_cast<unsigned>(monthIndex - y * 12 + 1);
  if (y < 1800 || y > 10000) return std::nullopt;
  const std::int64_t serial = firstOfMonth(y, m, date1904) + (day - 1);
  if (serial < 0 || static_cast<double>(serial) > maxSerial(date1904)) return std::nullopt;
  return static_cast<double>(serial);
}

CivilDate dateFromSerial(double serial, bool date1904) {
  const auto whole = static_cast<std::int64_t>(std::floor(serial));
  if (date1904) return civilFromDays(whole + daysFromCivil(1904, 1, 1));
  if (whole == 0) return CivilDate{1900, 1, 0};
  if (whole == 60) return CivilDate{1900, 2, 29};
  return civilFromDays(whole + daysFromCivil(1899, 12, 30) + (whole < 60 ? 1 : 0));
}

unsigned weekdayOfSerial(double serial, bool date1904) {
  // Serial 1 of the 1900 system is a Sunday as the system counts (the
  // phantom leap day keeps later weekdays right); 1904-01-01 was a Friday.
  const auto whole = static_cast<std::int64_t>(std::floor(serial));
  const std::int64_t shifted = date1904 ? whole + 5 : whole + 6;
  return static_cast<unsigned>(((shifted % 7) + 7) % 7);
}

unsigned daysInMonth(std::int64_t year, unsigned month, bool date1904) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) return kDays[month - 1];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 || (year == 1900 && !date1904);
  return leap ? 29 : 28;
}

}  // namespace velmora::formula
