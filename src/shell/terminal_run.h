#pragma once
// The terminal face: runs the settings file the command line names with
// progress on stderr, questions on the terminal and a summary line at the
// end. Returns the process exit status.

#include "shell/command_line.h"
#include "shell/program_files.h"

namespace velmora {

int runInTerminal(const CommandLine& commandLine, const ProgramFiles& files);

}  // namespace velmora
