#pragma once
// The date and time line of a page: the local clock and the format letters the
// table options offer, with Japanese weekdays and eras.

#include <string>
#include <string_view>

namespace velmora {

struct LocalDateTime {
  int year, month, day, hour, minute, second;
};

LocalDateTime currentLocalDateTime();

// Format letters, case-insensitive; the longest listed run wins and any other
// character is copied:
//   yyyy year, yy two-digit year; m / mm month (minutes when the last letter
//   run before it was h / hh, so "h:mm" and "h時m分" show minutes);
//   d / dd day; h / hh hour (24-hour); n / nn minutes; s / ss seconds;
//   aaa / aaaa weekday (火 / 火曜日); g / gg / ggg era (R / 令 / 令和);
//   e / ee year of the era (ee with two digits).
// A doubled letter writes two digits, a single one no leading zero.
std::string formatDateLine(std::string_view format, const LocalDateTime& when);

}  // namespace velmora
