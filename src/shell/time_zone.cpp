#include "shell/time_zone.h"

#include <cstdlib>

namespace velmora {

void readLocalTimeZoneOnce() {
  // The file the C library falls back to without TZ: the same zone.
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace velmora
