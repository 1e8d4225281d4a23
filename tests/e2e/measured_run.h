#pragma once
// Starts the program like program_runner.h does, with what the durability
// tests need besides: the peak memory of the run (from wait4's rusage), a
// file size limit that makes writes fail as on a full disk, and a signal sent
// while it runs.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace velmora::testing {

struct MeasuredRun {
  int status = -1;        // exit status, or 128 + signal
  long peakKilobytes = 0;  // the child's maximum resident set
  std::string err;
};

struct RunOptions {
  rlim_t fileSizeLimit = RLIM_INFINITY;
  int signalNumber = 0;  // sent once `signalAfter` has passed
  std::chrono::milliseconds signalAfter{0};
};

inline MeasuredRun runMeasured(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& folder, const std::string& logFolder,
                               const RunOptions& options = {}) {
  const std::string errFile = logFolder + "/stderr.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
    if (options.fileSizeLimit != RLIM_INFINITY) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  MeasuredRun result;
  if (child < 0) return result;
  if (options.signalNumber != 0) {
    std::this_thread::sleep_for(options.signalAfter);
    ::kill(child, options.signalNumber);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) == child) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakKilobytes = usage.ru_maxrss;
  }
  result.err = readBytes(errFile);
  return result;
}

}  // namespace velmora::testing
