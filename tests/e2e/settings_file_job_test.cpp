// A conversion settings file run as the command line runs it: the stored
// selections of both lists, converting the whole folder, and a cancel in
// the middle of a sheet.

#include "shell/command_line_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <xlsxwriter.h>

#include <filesystem>

#include "filelist/book_fixture.h"
#include "settings/stored_lists.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using velmora::testing::ScratchFolder;
using velmora::testing::writeBook;

constexpr const char* kEndMessage = "変換が終了しました。";

class SettingsFileJob : public ::testing::Test {
 public:
  void SetUp() override {
    folder.folder("src");
    folder.folder("dest");
    setenv("TMPDIR", folder.folder("tmp").c_str(), 1);
    writeBook(folder.at("src/a.xlsx"), {"A", "B"});
    writeBook(folder.at("src/b.xlsx"), {"X", "Y"});
    writeBook(folder.at("src/c.xlsx"), {"Z"});
    ui.commandLine = true;
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  std::string job(const std::string& keys) {
    return folder.file("job.tvx", "[Program]\r\nReadFolder=" + folder.at("src") +
                                      "\r\nDestFolder=" + folder.at("dest") +
                                      "\r\nExcelExt=xlsx\r\nCreateBookFolder=False\r\n" + keys);
  }
  CommandLineRunResult run(const std::string& jobFile) {
    ConversionSettings settings;
    return runSettingsFileJob(jobFile, settings, folderTree, fileList, ui,
                              [this](int list) { shownList = list; });
  }
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder.at("dest")))
      names.push_back(fs::relative(entry.path(), folder.at("dest")).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder folder;
  FileTree folderTree, fileList;
  velmora::testing::ScriptedUi ui;
  int shownList = -1;
};

using Names = std::vector<std::string>;

TEST_F(SettingsFileJob, StoredFolderSelectionWithAPartlyTickedWorkbook) {
  const std::string jobFile = job("");
  ASSERT_TRUE(writeStoredList(jobFile, kStoredFolderSelection,
                              {folder.at("src/a.xlsx"), folder.at("src/b.xlsx") + "#Y"}));
  const auto result = run(jobFile);
  EXPECT_TRUE(result.reachedEnd);
  EXPECT_EQ(shownList, 0);
  EXPECT_EQ(written(), (Names{"a_A.htm", "a_B.htm", "b_Y.htm"}));
  EXPECT_EQ(result.summary.pagesWritten, 3);
  EXPECT_EQ(ui.boxes.back(), kEndMessage);
}

TEST_F(SettingsFileJob, ConvertsTheWholeFolderWhenTheJobSaysSo) {
  const std::string jobFile = job("B_Cmd_Run=False\r\n");
  ASSERT_TRUE(writeStoredList(jobFile, kStoredFolderSelection, {folder.at("src/b.xlsx") + "#Y"}));
  EXPECT_TRUE(run(jobFile).reachedEnd);
  EXPECT_EQ(written(), (Names{"a_A.htm", "a_B.htm", "b_X.htm", "b_Y.htm", "c_Z.htm"}));
}

TEST_F(SettingsFileJob, SpecifiedFileListWhenTheJobNamesIt) {
  folder.folder("other");
  writeBook(folder.at("other/d.xlsx"), {"S"});
  const std::string jobFile = job("I_Cmd_FolderOrFile=1\r\n");
  ASSERT_TRUE(writeStoredList(jobFile, kStoredFolderSelection, {folder.at("src/a.xlsx")}));
  ASSERT_TRUE(writeStoredList(jobFile, kStoredFileList, {folder.at("other/d.xlsx")}));
  EXPECT_TRUE(run(jobFile).reachedEnd);
  EXPECT_EQ(shownList, 1);
  EXPECT_EQ(written(), (Names{"D_S.htm"}));
}

// Clicks "キャンセル" while the third sheet's cells are being written.
class CancelInSheetUi : public velmora::testing::ScriptedUi {
 public:
  void showProgress(std::string_view text) override {
    ScriptedUi::showProgress(text);
    if (text.rfind("[C] ワークシートを変換しています(3/", 0) == 0) result = 0;
  }
};

TEST_F(SettingsFileJob, CancelDuringTheThirdSheetStopsItAndOpensNoFurtherWorkbook) {
  lxw_workbook* book = workbook_new(folder.at("src/a.xlsx").c_str());
  for (const char* name : {"A", "B", "C"}) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name);
    for (lxw_row_t row = 0; row < 5; ++row) worksheet_write_number(sheet, row, 0, row, nullptr);
  }
  workbook_close(book);
  CancelInSheetUi cancelling;
  cancelling.commandLine = true;
  ConversionSettings settings;
  const auto result = runSettingsFileJob(job("B_Cmd_Run=False\r\n"), settings, folderTree,
                                         fileList, cancelling);
  EXPECT_TRUE(result.reachedEnd);
  EXPECT_EQ(written(), (Names{"a_A.htm", "a_B.htm"}));
  EXPECT_EQ(result.summary.sheetsConverted, 2);
  EXPECT_EQ(result.summary.sheetsFailed, 0) << "a cancelled sheet is not a failure";
  EXPECT_TRUE(fs::is_empty(folder.at("tmp"))) << "the interrupted page's temporary file is gone";
  for (const std::string& text : cancelling.texts)
    EXPECT_NE(text, "[b.xlsx] ワークブックを確認しています...");
  EXPECT_EQ(cancelling.boxes, Names{kEndMessage});
}

}  // namespace
}  // namespace velmora
