// velmora-window: the desktop face of Velmora, started by the velmora
// program when there is a display. Settings, the help page and the
// single-instance name follow the launcher's path, so the pair behaves as one
// program.

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/program_files.h"
#include "shell/time_zone.h"
#include "shell/window/desktop_run.h"
#include "shell/window_face.h"

int main(int argc, char** argv) {
  velmora::readLocalTimeZoneOnce();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const velmora::CommandLine commandLine = velmora::parseCommandLine(arguments);
  const char* launcher = std::getenv(velmora::kLauncherVariable);
  const velmora::ProgramFiles files = launcher && *launcher
                                          ? velmora::locateProgramFilesOf(launcher)
                                          : velmora::locateOwnProgramFiles(argc > 0 ? argv[0] : nullptr);
  ::unsetenv(velmora::kLauncherVariable);
  return velmora::gui::runDesktop(argc, argv, commandLine, files);
}
