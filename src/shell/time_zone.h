#pragma once
// The local time zone, read once per process.

namespace velmora {

// With TZ unset, every mktime() (libzip calls it for each entry of every
// workbook it opens) looks at /etc/localtime again while it holds a lock all
// threads share, so workers opening workbooks at once wait on each other
// there. Naming that same file in TZ makes the C library read it once. A TZ
// the user set is left as it is. Call before any thread starts.
void readLocalTimeZoneOnce();

}  // namespace velmora
