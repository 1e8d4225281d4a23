#include "shell/command_line.h"

#include "text/value_text.h"

namespace velmora {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t first = 0;
  if (!arguments.empty() && arguments.front() == "--console") {
    line.console = true;
    first = 1;
  }
  std::string joined;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    if (i > first) joined += ' ';
    joined += arguments[i];
  }
  line.text = std::string(trimBlanks(joined));
  line.usage = line.text.find("/?") != std::string::npos || line.text == "-h" ||
               line.text == "--help";
  return line;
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
