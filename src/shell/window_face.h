#pragma once
// Hands the process over to the window face, a program of its own beside
// this one (or in the installed libexec folder), so that only a window run
// loads the window toolkit. The window program finds the same settings file
// and single-instance name through the launcher's path in the environment.

#include <filesystem>

#include "shell/program_files.h"

namespace velmora {

// The environment variable that carries the launcher's own path.
inline constexpr const char* kLauncherVariable = "VELMORA_PROGRAM";

// Where the window program is looked for, in this order.
std::filesystem::path findWindowProgram(const std::filesystem::path& programFolder);

// Replaces this process with the window program; returns only when that
// failed, with the exit status after saying why on stderr.
int startWindowFace(const ProgramFiles& files, char** argv);

}  // namespace velmora
