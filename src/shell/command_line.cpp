#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

#include "spreadsheet/data/core_share.h"
#include "text/value_text.h"

namespace velmora {

namespace {

// A whole number of at most `limit`, from decimal digits only.
std::optional<unsigned> wholeNumber(std::string_view text, unsigned limit) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const unsigned long value = std::stoul(std::string(text));
  if (value > limit) return std::nullopt;
  return static_cast<unsigned>(value);
}

// "K/N" with 0 <= K < N.
std::optional<RunShard> parseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto index = wholeNumber(text.substr(0, slash), kMaxShards);
  const auto count = wholeNumber(text.substr(slash + 1), kMaxShards);
  if (!index || !count || *count == 0 || *index >= *count) return std::nullopt;
  return RunShard{*index, *count};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t first = 0;
  if (!arguments.empty() && arguments.front() == "--console") {
    line.console = true;
    first = 1;
  }
  if (first < arguments.size() && arguments[first] == "--jobs") {
    const std::string value = first + 1 < arguments.size() ? arguments[first + 1] : std::string();
    unsigned long parsed = 0;
    bool digits = !value.empty() && value.size() <= 9;
    for (const char c : value) digits = digits && c >= '0' && c <= '9';
    if (digits) parsed = std::stoul(value);
    if (digits && parsed > 0 && parsed <= kMaxJobs)
      line.jobs = static_cast<unsigned>(parsed);
    else
      line.jobsInvalid = true;
    first += value.empty() ? 1 : 2;
  }
  if (first < arguments.size() && arguments[first] == "--shard") {
    const std::string value = first + 1 < arguments.size() ? arguments[first + 1] : std::string();
    line.shard = parseShard(value);
    line.shardInvalid = !line.shard;
    first += value.empty() ? 1 : 2;
  }
  if (first < arguments.size() && arguments[first] == "--summary") {
    if (first + 1 < arguments.size())
      line.summaryFile = arguments[first + 1];
    else
      line.summaryMissing = true;
    first += line.summaryMissing ? 1 : 2;
  }
  // What follows the options is the path, unless it looks like an option
  // itself: a path starting with "-" is rare, a mistyped option is not.
  if (first < arguments.size()) {
    const std::string& next = arguments[first];
    if (next == "--console" || next == "--jobs" || next == "--shard" || next == "--summary")
      line.misplacedOption = next;
    else if (next.size() > 1 && next[0] == '-' && next != "-h" && next != "--help" &&
             (next[1] == '-' || std::isalpha(static_cast<unsigned char>(next[1]))))
      line.unknownOption = next;
  }
  std::string joined;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    if (i > first) joined += ' ';
    joined += arguments[i];
  }
  line.text = std::string(trimBlanks(joined));
  line.usage = line.text.find("/?") != std::string::npos || line.text == "-h" || line.text == "--help";
  return line;
}

std::string commandLineProblem(const CommandLine& line) {
  if (line.usage) return "";
  if (!line.misplacedOption.empty())
    return "オプション " + line.misplacedOption +
           " の位置が違います (--console、--jobs N、--shard K/N、--summary FILE の順で、変換設定ファイルの前に指定して"
           "ください)";
  if (!line.unknownOption.empty()) return "不明なオプションです: " + line.unknownOption;
  if (line.jobsInvalid) return "--jobs には 1 から " + std::to_string(kMaxJobs) + " までの整数を指定してください";
  if (line.shardInvalid)
    return "--shard には K/N (N は 1 から " + std::to_string(kMaxShards) + "、K は 0 から N-1) を指定してください";
  if (line.summaryMissing) return "--summary には書き出すファイルを指定してください";
  return "";
}

unsigned runJobs(const CommandLine& commandLine) {
  return commandLine.jobs > 0 ? commandLine.jobs : std::clamp(CoreShare::machineCores(), 1u, kMaxJobs);
}

std::string settingsFileText(std::string text) {
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

std::string usageText(const std::string& programName) {
  return "コマンドラインで実行する場合は、下記パラメータを指定してください。\n\n" + programName +
         " \"変換設定ファイル名\"";
}

}  // namespace velmora
