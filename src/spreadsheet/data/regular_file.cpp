#include "spreadsheet/data/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "spreadsheet/data/workbook_data.h"

namespace velmora {

void requireRegularFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO without a writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw WorkbookReadError("the workbook file cannot be opened");
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) throw WorkbookReadError("the workbook is not a regular file");
}

}  // namespace velmora
