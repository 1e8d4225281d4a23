// Velmora: turns the worksheets of workbooks into HTML table pages.
//
// Picks the face: the terminal run when asked for with --console (or, until
// the desktop application is wired in, always).

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/program_files.h"
#include "shell/terminal_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const velmora::CommandLine commandLine = velmora::parseCommandLine(arguments);
  const velmora::ProgramFiles files = velmora::locateOwnProgramFiles(argc > 0 ? argv[0] : nullptr);
  return velmora::runInTerminal(commandLine, files);
}
