// Velmora: turns the worksheets of workbooks into HTML table pages.
//
// Picks the face: the terminal run with --console or when there is no
// display to open a window on; the desktop application otherwise. This
// program links no window toolkit, so a terminal run starts like a small
// tool; the window face is a program of its own (velmora-window) that this
// one hands over to.

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/program_files.h"
#include "shell/terminal_run.h"
#include "shell/time_zone.h"
#include "shell/window_face.h"

namespace {

bool haveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::readLocalTimeZoneOnce();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const velmora::CommandLine commandLine = velmora::parseCommandLine(arguments);
  const velmora::ProgramFiles files = velmora::locateOwnProgramFiles(argc > 0 ? argv[0] : nullptr);
  // A command line that cannot be run is told on the terminal it came from.
  if (commandLine.console || !haveDisplay() || !velmora::commandLineProblem(commandLine).empty())
    return velmora::runInTerminal(commandLine, files);
  return velmora::startWindowFace(files, argv);
}
