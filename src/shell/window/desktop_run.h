#pragma once
// The desktop face: the single-instance guard, the main window and its
// event loop. Returns the process exit status.

#include "shell/command_line.h"
#include "shell/program_files.h"

namespace velmora::gui {

int runDesktop(int& argc, char** argv, const CommandLine& commandLine, const ProgramFiles& files);

}  // namespace velmora::gui
