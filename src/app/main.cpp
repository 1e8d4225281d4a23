// Velmora: turns the worksheets of workbooks into HTML table pages.
//
// The conversion run is not wired up yet; for now the program only explains
// how it is called.

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("velmora");
  std::cout << "コマンドラインで実行する場合は、下記パラメータを指定してください。\n\n"
            << program << " \"変換設定ファイル名\"\n";
  return 0;
}
