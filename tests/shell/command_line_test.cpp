// The command line: one settings-file path made of all arguments, the usage
// requests, the terminal switch, and which file a relative path names.

#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include "shell/command_line_run.h"
#include "shell/program_files.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using velmora::testing::ScratchFolder;

TEST(CommandLine, JoinsTrimsAndFindsTheRequests) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
    bool console;
    bool usage;
  };
  const Case cases[] = {
      {{}, "", false, false},
      {{"job.tvx"}, "job.tvx", false, false},
      {{"my", "job.tvx"}, "my job.tvx", false, false},  // a path with a blank, unquoted
      {{"  \"/a b/job.tvx\"  "}, "\"/a b/job.tvx\"", false, false},
      {{"--console", "/a/job.tvx"}, "/a/job.tvx", true, false},
      {{"/a/job.tvx", "--console"}, "/a/job.tvx --console", false, false},  // only in front
      {{"/?"}, "/?", false, true},
      {{"x", "/?y"}, "x /?y", false, true},  // "/?" anywhere
      {{"-h"}, "-h", false, true},
      {{"--console", "--help"}, "--help", true, true},
      {{"-h", "x"}, "-h x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.console, c.console);
    EXPECT_EQ(line.usage, c.usage);
  }
}

TEST(CommandLine, JobsCountInFrontOfThePath) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
    unsigned jobs;
    bool invalid;
  };
  const Case cases[] = {
      {{"--console", "--jobs", "3", "a.tvx"}, "a.tvx", 3, false},
      {{"--jobs", "1", "a", "b.tvx"}, "a b.tvx", 1, false},
      {{"a.tvx", "--jobs", "2"}, "a.tvx --jobs 2", 0, false},  // only in front
      {{"--console", "--jobs", "0", "a.tvx"}, "a.tvx", 0, true},
      {{"--console", "--jobs", "x", "a.tvx"}, "a.tvx", 0, true},
      {{"--console", "--jobs"}, "", 0, true},
      {{"--jobs", "256", "a.tvx"}, "a.tvx", 256, false},
      {{"--jobs", "99999", "a.tvx"}, "a.tvx", 0, true},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.text, c.text) << c.text;
    EXPECT_EQ(line.jobs, c.jobs) << c.text;
    EXPECT_EQ(line.jobsInvalid, c.invalid) << c.text;
  }
}

// Each way a command line cannot be run has its own reason.
TEST(CommandLine, UnknownAndMisplacedOptionsAndTheJobsLimitAreTold) {
  const std::string kConsoleMisplaced =
      "オプション --console の位置が違います (--console、--jobs N、--shard K/N、--summary FILE の順で、"
      "変換設定ファイルの前に指定してください)";
  const std::string kShardInvalid = "--shard には K/N (N は 1 から 100000、K は 0 から N-1) を指定してください";
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;  // "" when the line can run
  };
  const Case cases[] = {
      {{"--console", "a.tvx"}, ""},
      {{"-h"}, ""},
      {{"a.tvx", "--verbose"}, ""},  // after the path: part of it
      {{"--verbose", "a.tvx"}, "不明なオプションです: --verbose"},
      {{"--console", "-x", "a.tvx"}, "不明なオプションです: -x"},
      {{"--jobs", "2", "--console", "a.tvx"}, kConsoleMisplaced},
      {{"--console", "--console", "a.tvx"}, kConsoleMisplaced},
      {{"--jobs", "99999", "a.tvx"}, "--jobs には 1 から 256 までの整数を指定してください"},
      {{"--jobs", "0", "a.tvx"}, "--jobs には 1 から 256 までの整数を指定してください"},
      {{"--shard", "2/2", "a.tvx"}, kShardInvalid},
      {{"--shard", "1/0", "a.tvx"}, kShardInvalid},
      {{"--shard", "-1/3", "a.tvx"}, kShardInvalid},
      {{"--shard", "1-3", "a.tvx"}, kShardInvalid},
      {{"--shard", "0/3", "--jobs", "2", "a.tvx"},
       "オプション --jobs の位置が違います (--console、--jobs N、--shard K/N、--summary FILE の順で、"
       "変換設定ファイルの前に指定してください)"},
      {{"--summary"}, "--summary には書き出すファイルを指定してください"},
      {{"--console", "--jobs", "2", "--shard", "0/3", "--summary", "s.json", "a.tvx"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(commandLineProblem(parseCommandLine(c.arguments)), c.problem);
  }
}

TEST(CommandLine, ShardAndSummaryAreReadBeforeThePath) {
  const CommandLine line =
      parseCommandLine({"--console", "--jobs", "2", "--shard", "3/8", "--summary", "out/s.json", "my", "job.tvx"});
  ASSERT_TRUE(line.shard.has_value());
  EXPECT_EQ(line.shard->index, 3u);
  EXPECT_EQ(line.shard->count, 8u);
  EXPECT_EQ(line.summaryFile, "out/s.json");
  EXPECT_EQ(line.text, "my job.tvx");
  EXPECT_FALSE(parseCommandLine({"a.tvx"}).shard.has_value());
}

TEST(CommandLine, SurroundingQuotesAreDroppedOnePerSide) {
  EXPECT_EQ(settingsFileText("\"/a b/job.tvx\""), "/a b/job.tvx");
  EXPECT_EQ(settingsFileText("\"/a/job.tvx"), "/a/job.tvx");
  EXPECT_EQ(settingsFileText("/a/\"x\".tvx\""), "/a/\"x\".tvx");
  EXPECT_EQ(settingsFileText("/a/\"x\".tvx"), "/a/\"x\".tvx");
  EXPECT_EQ(settingsFileText("\""), "");
}

TEST(CommandLine, TheFileTestedIsTheFileRead) {
  ScratchFolder folder;
  folder.file("jobs/job one.tvx", "[Program]\r\n");
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(folder.at("jobs").c_str()), 0);
  const auto relative = commandLineSettingsFile("job one.tvx");
  const auto quoted = commandLineSettingsFile("\"job one.tvx\"");
  const auto missing = commandLineSettingsFile("other.tvx");
  const auto folderOnly = commandLineSettingsFile("..");
  const auto empty = commandLineSettingsFile("");
  ASSERT_EQ(::chdir(previous), 0);

  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->string(), folder.at("jobs/job one.tvx"));
  EXPECT_EQ(quoted, relative);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(folderOnly);
  EXPECT_FALSE(empty);
}

TEST(ProgramFiles, SettingsBesideAWritableProgramOtherwiseInTheConfigFolder) {
  ScratchFolder folder;
  folder.file("bin/velmora", "");
  const ProgramFiles beside = locateProgramFiles(folder.at("bin/velmora"), "/cfg", "/home/u");
  EXPECT_EQ(beside.settingsFile.string(), folder.at("bin/velmora.ini"));
  EXPECT_EQ(beside.programName, "velmora");

  const std::string installed = folder.at("missing/bin/velmora");  // a folder nobody can write
  const ProgramFiles config = locateProgramFiles(installed, "/cfg", "/home/u");
  EXPECT_EQ(config.settingsFile.string(), "/cfg/velmora/velmora.ini");
  const ProgramFiles home = locateProgramFiles(installed, "", "/home/u");
  EXPECT_EQ(home.settingsFolder.string(), "/home/u/.config/velmora");
  const ProgramFiles relativeConfig = locateProgramFiles(installed, "cfg", "/home/u");
  EXPECT_EQ(relativeConfig.settingsFolder.string(), "/home/u/.config/velmora");

  folder.file("share/velmora/HELP/HELP.HTM", "<html>");
  EXPECT_EQ(beside.helpFile.string(), folder.at("bin/HELP/HELP.HTM"));  // not there: the default
  EXPECT_EQ(locateProgramFiles(folder.at("bin/velmora"), "", "").helpFile.string(),
            folder.at("share/velmora/HELP/HELP.HTM"));
}

// Without --jobs a run takes the cores it may run on: one pinned to two
// cores (taskset, a scheduler's CPU set) works with two, not the machine's.
TEST(CommandLine, JobsDefaultToTheCoresTheProcessMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "needs two cores";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
  const unsigned pinned = runJobs(CommandLine{});
  ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
  EXPECT_EQ(pinned, 2u);
  CommandLine given;
  given.jobs = 5;
  EXPECT_EQ(runJobs(given), 5u);
}

}  // namespace
}  // namespace velmora
