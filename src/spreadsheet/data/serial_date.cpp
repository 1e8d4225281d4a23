/*
 * Converts between calendar days and day counts, and builds 1900-system serials on top of them.
 * Both directions work in 400-year eras of 146097 days and in years that start in March, so that
 * the leap day comes last.
 */
#include "spreadsheet/data/serial_date.h"

#include <cstdint>

namespace velmora {
namespace {

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  // Division truncates towards zero, so negative years are shifted down first: year -1 gives era
  // -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

CivilDay civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365: the era's last day, 146096, gives 145999 / 365
  // = 399 and not 400.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  CivilDay date;
  date.day = dayOfYear - (153 * mp + 2) / 5 + 1;
  date.month = mp < 10 ? mp + 3 : mp - 9;
  date.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (date.month <= 2);
  return date;
}

std::optional<double> serialFromDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  if (day > (month == 2 && isLeap(year) ? 29 : kDays[month - 1])) return std::nullopt;
  std::int64_t serial = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                        daysFromCivil(1899, 12, 30);
  // 1900-02-28 is 60 days after 1899-12-30 and becomes 59, while 1 March stays 61, so 60 is never
  // returned.
  if (serial < 61) --serial;
  return static_cast<double>(serial);
}

}  // namespace velmora
