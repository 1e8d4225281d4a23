// Serial dates and times, and the Japanese eras.

#include <cmath>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "spreadsheet/data/serial_date.h"
#include "spreadsheet/numfmt/detail.h"

namespace velmora::numfmt {

namespace {

// Month and day are cast to unsigned, so negative values must not be passed.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  return velmora::daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  const CivilDay civil = velmora::civilFromDays(z);
  year = static_cast<int>(civil.year);
  month = static_cast<int>(civil.month);
  day = static_cast<int>(civil.day);
}

// Last serial the spreadsheet shows as a date: 9999-12-31.
constexpr std::int64_t kLastSerial1900 = 2958465;
// The 1904 count starts 1462 days later, so the same last day is 2958465 - 1462 = 2957003.
constexpr std::int64_t kLastSerial1904 = 2957003;

// Era boundaries for when ICU cannot give a calendar.
struct EraStart {
  int year, month, day;
};
// Oldest first. The place in this table is the era index, so 1868 is 0 and 2019 is 4, and the ICU
// path has to produce the same numbering.
constexpr EraStart kEraStarts[] = {{1868, 1, 1}, {1912, 7, 30}, {1926, 12, 25}, {1989, 1, 8}, {2019, 5, 1}};

// Searches from the newest era back. 1989-01-08 gives index 3, year 1, while the day before gives
// index 2, year 1989 - 1926 + 1 = 64. A day before 1868 keeps the default index and the Gregorian
// year.
JapaneseEra eraFromTable(std::int64_t civilDays, int gregorianYear) {
  JapaneseEra era;
  for (int i = 4; i >= 0; --i) {
    const EraStart& s = kEraStarts[i];
    if (civilDays >= daysFromCivil(s.year, s.month, s.day)) {
      era.index = i;
      era.year = gregorianYear - s.year + 1;
      return era;
    }
  }
  era.year = gregorianYear;
  return era;
}

// One Japanese calendar per thread: creating one is far dearer than asking it.
struct EraCalendar {
  std::unique_ptr<icu::Calendar> calendar;
  int meijiEra = 0;

  // The calendar is stored only after all steps succeed; a null one sends japaneseEra to the
  // table.
  EraCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> created(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("Etc/UTC"), icu::Locale("ja_JP@calendar=japanese"), status));
    if (U_FAILURE(status) || !created) return;
    // 1900-01-01 is in Meiji; ICU numbers its eras from far earlier ones.
    created->setTime(middayMillis(daysFromCivil(1900, 1, 1)), status);
    // This era number is the base that turns ICU numbers into indexes starting at 0.
    const int era = created->get(UCAL_ERA, status);
    if (U_FAILURE(status)) return;
    meijiEra = era;
    calendar = std::move(created);
  }

  // Midday lies far from both day boundaries, so the instant stays within the intended date. Day 0
  // gives 43,200,000.
  static UDate middayMillis(std::int64_t civilDays) {
    return (static_cast<double>(civilDays) * 86400.0 + 43200.0) * 1000.0;
  }
};

}  // namespace

bool splitSerial(double serial, bool date1904, int subSecondDigits, DateTimeParts& parts) {
  // Written as a negation so that NaN is refused together with negative serials.
  if (!(serial >= 0)) return false;
  const std::int64_t lastSerial = date1904 ? kLastSerial1904 : kLastSerial1900;
  if (serial >= static_cast<double>(lastSerial + 1)) return false;
  // Time is counted in the smallest shown unit: two sub-second digits give 100 units per second
  // and 8,640,000 per day.
  std::int64_t units = 1;
  for (int i = 0; i < subSecondDigits; ++i) units *= 10;
  const std::int64_t unitsPerDay = 86400 * units;
  // The spreadsheet rounds to the shown precision before splitting.
  const auto total = static_cast<std::int64_t>(std::floor(serial * static_cast<double>(unitsPerDay) + 0.5));
  // Rounding first lets a carry reach the date: 1.999999 without sub-seconds rounds to 172800
  // seconds, which is day 2 at 0:00:00, not day 1 at 23:59:60.
  parts.days = total / unitsPerDay;
  // The same carry can push a time late on the last day past the limit, so the check is repeated.
  if (parts.days > lastSerial) return false;
  std::int64_t rest = total % unitsPerDay;
  parts.subSecond = static_cast<int>(rest % units);
  rest /= units;
  parts.second = static_cast<int>(rest % 60);
  parts.minute = static_cast<int>(rest / 60 % 60);
  parts.hour = static_cast<int>(rest / 3600);

  if (date1904) {
    parts.civilDays = daysFromCivil(1904, 1, 1) + parts.days;
    civilFromDays(parts.civilDays, parts.year, parts.month, parts.day);
    parts.weekday = static_cast<int>((parts.days + 5) % 7);  // 1904-01-01 was a Friday
    return true;
  }
  // The 1900 system counts a 29 February 1900 that never was (serial 60),
  // and shows serial 0 as 1900-01-00.
  parts.weekday = static_cast<int>((parts.days + 6) % 7);
  if (parts.days == 0) {
    parts.year = 1900, parts.month = 1, parts.day = 0;
    parts.civilDays = daysFromCivil(1899, 12, 31);
  } else if (parts.days == 60) {
    parts.year = 1900, parts.month = 2, parts.day = 29;
    // The invented day has no civil day of its own and shares that of serial 59.
    parts.civilDays = daysFromCivil(1900, 2, 28);
  } else {
    // The base moves back one day after the invented date: 59 counts from 31 December to 28
    // February, and 61 from 30 December to 1 March.
    parts.civilDays = daysFromCivil(1899, 12, parts.days < 60 ? 31 : 30) + parts.days;
    civilFromDays(parts.civilDays, parts.year, parts.month, parts.day);
  }
  return true;
}

JapaneseEra japaneseEra(std::int64_t civilDays, int gregorianYear) {
  thread_local EraCalendar cache;
  if (!cache.calendar) return eraFromTable(civilDays, gregorianYear);
  UErrorCode status = U_ZERO_ERROR;
  cache.calendar->setTime(EraCalendar::middayMillis(civilDays), status);
  const int era = cache.calendar->get(UCAL_ERA, status);
  const int year = cache.calendar->get(UCAL_YEAR, status);
  // ICU calls do nothing once status holds a failure, so one check covers all three.
  if (U_FAILURE(status)) return eraFromTable(civilDays, gregorianYear);
  JapaneseEra result;
  // Eras before Meiji are not named; the Gregorian year is returned with the default index.
  if (era < cache.meijiEra) {
    result.year = gregorianYear;
    return result;
  }
  result.index = era - cache.meijiEra;
  result.year = year;
  return result;
}

}  // namespace velmora::numfmt
