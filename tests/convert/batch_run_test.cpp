// Whole conversion runs over both lists: output names, refused names, the
// overwrite question, the command-line destination modes, checks and cancel.

#include "convert/batch_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include <xlsxwriter.h>

#include "../filelist/book_fixture.h"
#include "filelist/folder_tree.h"
#include "filelist/specified_file_list.h"
#include "settings/settings_file.h"
#include "shell/console_ui.h"
#include "support/scratch_folder.h"
#include "support/scripted_ui.h"

namespace velmora {
namespace {

using velmora::testing::ScratchFolder;
using velmora::testing::writeBook;
namespace fs = std::filesystem;

constexpr const char* kEndMessage = "変換が終了しました。";
constexpr const char* kNothingMessage =
    "変換するシートがありませんでした。\nワークブックやシートにチェックが付いているか、変換するファイルの拡張子の設定を"
    "確認してください。";
constexpr const char* kQuestionCaption = "変換ファイルの上書確認";

// Like the real window: preparing a closed window forgets the last answer.
// Clicks "キャンセル" when a given status text is shown.
class RunUi : public velmora::testing::ScriptedUi {
 public:
  void showMessage(std::optional<MessageKind> kind, std::optional<std::string> newCaption,
                   std::optional<std::string> text, std::optional<bool> modal) override {
    if (newCaption && *newCaption == kQuestionCaption) ++questions;
    ScriptedUi::showMessage(kind, newCaption, text, modal);
  }
  void reportProblem(std::string_view text) override { problems.emplace_back(text); }
  void note(std::string_view text) override { notes.emplace_back(text); }
  bool shown(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }

  int questions = 0;
  std::vector<std::string> problems;
  std::vector<std::string> notes;
};

class BatchRun : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(Fnc_LoadSettings(settings, folder.at("defaults.ini"), nullptr));
    source = folder.folder("src");
    destination = folder.folder("dest");
    temp = folder.folder("tmp");
    setenv("TMPDIR", temp.c_str(), 1);
    settings.ReadFolder = source;
    settings.DestFolder = destination;
    settings.ExcelExt = "xlsx";
    settings.HtmExt = "htm";
    settings.OverWriteCheck = false;
    settings.CreateBookFolder = false;
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  void scan() { ASSERT_TRUE(Fnc_ReadFolderFiles(settings, folderTree, source, true)); }
  bool run(int list = kFolderTreeList, LocalDateTime when = {2024, 5, 7, 9, 5, 3}, unsigned jobs = 1) {
    return Fnc_ChangeData({settings, folderTree, fileList, list, [when] { return when; }, {}, jobs}, ui, &summary);
  }
  // Every file under the destination, by relative path, with its bytes.
  std::map<std::string, std::string> pages() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(destination))
      if (entry.is_regular_file())
        found[fs::relative(entry.path(), destination).string()] = velmora::testing::readBytes(entry.path().string());
    return found;
  }
  bool written(const std::string& relative) const {
    return fs::is_regular_file(fs::u8path(destination + "/" + relative));
  }
  std::string bytes(const std::string& relative) const {
    return velmora::testing::readBytes(destination + "/" + relative);
  }
  std::size_t destinationEntries() const {
    return static_cast<std::size_t>(
        std::distance(fs::recursive_directory_iterator(destination), fs::recursive_directory_iterator()));
  }

  ScratchFolder folder;
  ConversionSettings settings;
  FileTree folderTree, fileList;
  RunUi ui;
  BatchRunSummary summary;
  std::string source, destination, temp;
};

TEST_F(BatchRun, OutputNamesOfBothListsWithAndWithoutBookFolders) {
  struct Case {
    int list;
    bool bookFolder;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {kFolderTreeList, false, "report_売上.htm", "report_Cost.htm"},
      {kFolderTreeList, true, "report/売上.htm", "report/Cost.htm"},
      {kSpecifiedFileList, false, "REPORT_売上.htm", "REPORT_Cost.htm"},
      {kSpecifiedFileList, true, "REPORT/売上.htm", "REPORT/Cost.htm"},
  };
  writeBook(source + "/report.xlsx", {"売上", "Cost"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    fs::remove_all(destination);
    fs::create_directory(destination);
    settings.CreateBookFolder = c.bookFolder;
    folderTree.clear();
    fileList.clear();
    ui = RunUi{};
    if (c.list == kFolderTreeList) {
      scan();
    } else {
      settings.ReadFolder.clear();  // not needed for this list
      ASSERT_TRUE(Fnc_AddSelectFile(settings, fileList, source + "/report.xlsx", true));
    }

    EXPECT_TRUE(run(c.list));
    EXPECT_TRUE(written(c.first));
    EXPECT_TRUE(written(c.second));
    EXPECT_EQ(destinationEntries(), c.bookFolder ? 3u : 2u);
    EXPECT_EQ(summary.sheetsConverted, 2);
    EXPECT_NE(bytes(c.first).find("<"), std::string::npos);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.back(), kEndMessage);
    EXPECT_TRUE(ui.mainWindowEnabled);
    EXPECT_TRUE(ui.shown("[" + std::string(c.list == kFolderTreeList ? "report.xlsx" : (source + "/report.xlsx").c_str()) +
                         "] のシートを確認しています..."));
    settings.ReadFolder = source;
  }
}

TEST_F(BatchRun, RefusesOutputNamesWithForbiddenCharactersOrLeavingTheDestination) {
  writeBook(source + "/data[1].xlsx", {"A", "B"});
  scan();
  EXPECT_TRUE(run());
  const std::string refusal =
      "ファイル名: data[1]_A.htm\n\nMicrosoft Excelのファイル名制限により、出力されるHTMLファイル"
      "に以下の文字は使用できません。\n\n<>?[]:|*/";
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0], refusal);
  EXPECT_EQ(ui.boxes[2], std::string(kEndMessage) + "\n\n2 シートはファイル名に使えない文字のため変換しませんでした。");
  EXPECT_EQ(summary.sheetsRefused, 2);
  EXPECT_EQ(destinationEntries(), 0u);

  // In a book folder the bracket is only in the folder's name.
  settings.CreateBookFolder = true;
  ui = RunUi{};
  EXPECT_TRUE(run());
  EXPECT_TRUE(written("data[1]/A.htm"));
  EXPECT_TRUE(written("data[1]/B.htm"));

  // Names from a workbook that would climb out of the destination.
  fs::remove(fs::u8path(source + "/data[1].xlsx"));
  writeBook(source + "/...xlsx", {"A"});
  fs::remove_all(destination);
  fs::create_directory(destination);
  folderTree.clear();
  scan();
  ui = RunUi{};
  EXPECT_TRUE(run());
  EXPECT_FALSE(fs::exists(folder.at("A.htm")));
  EXPECT_EQ(destinationEntries(), 0u);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_NE(ui.boxes[0].find("ファイル名: A.htm"), std::string::npos);

  // Sheet names holding "/" or control characters (a NUL would cut the file
  // name; .xls allows both). The tree is built by hand: no producer here writes one.
  writeBook(source + "/book.xlsx", {"A"});
  FileTree tree;
  const auto root = tree.add(std::nullopt, std::string(kRootKey), std::string(kRootText), "");
  const std::string bookKey = childKey(kRootKey, "book.xlsx");
  const auto book = tree.add(root, bookKey, "book.xlsx", std::string(kBookImage));
  tree.setTag(*book, source + "/book.xlsx|xlsx");
  for (std::size_t i : {*root, *book}) tree.setChecked(i, true);
  for (const std::string& name :
       {std::string("../../x"), std::string("A\0B", 3), std::string("A\x1F"), std::string("Tab\tname")})
    tree.setChecked(*tree.add(book, childKey(bookKey, name), name, std::string(kSheetImage)), true);
  settings.CreateBookFolder = false;
  ui = RunUi{};
  summary = {};
  EXPECT_TRUE(Fnc_ChangeData({settings, tree, fileList, kFolderTreeList}, ui, &summary));
  ASSERT_EQ(ui.boxes.size(), 5u);
  EXPECT_NE(ui.boxes[0].find("ファイル名: book_../../x.htm\n"), std::string::npos);
  // A control character is named, and shown where it is.
  EXPECT_EQ(
      ui.boxes[1],
      "ファイル名: book_A<NUL>B.htm\n\nシート名に制御文字 (NUL) が含まれているため、HTMLファイルを出力できません。");
  EXPECT_NE(ui.boxes[2].find("制御文字 (U+001F)"), std::string::npos) << ui.boxes[2];
  EXPECT_NE(ui.boxes[3].find("ファイル名: book_Tab<TAB>name.htm\n\nシート名に制御文字 (TAB)"), std::string::npos)
      << ui.boxes[3];
  EXPECT_EQ(summary.sheetsRefused, 4);
  EXPECT_EQ(summary.pagesWritten, 0);
  EXPECT_FALSE(fs::exists(folder.at("x.htm")));
  EXPECT_FALSE(fs::exists(folder.path() + "/../x.htm"));
  EXPECT_FALSE(fs::exists(destination + "/book_A")) << "a name cut at the NUL";
}

// Whole pages a killed run left under hidden temporary names go; every
// other file stays, and so do leftovers in folders this run does not write.
TEST_F(BatchRun, LeftoverTemporaryPagesOfAKilledRunAreRemoved) {
  writeBook(source + "/a.xlsx", {"A"});
  scan();
  const auto old = [](const std::string& path) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  for (const char* name : {"dest/.rad0123456789abcdef.tmp", "dest/.rad0123456789ABCDEF.tmp", "dest/.radshort.tmp",
                           "dest/rad0123456789abcdef.tmp", "dest/other/.rad0123456789abcdef.tmp"})
    old(folder.file(name, "<html>"));
  folder.file("dest/.radfedcba9876543210.tmp", "being written now");
  EXPECT_TRUE(run());
  EXPECT_TRUE(written("a_A.htm"));
  EXPECT_FALSE(fs::exists(destination + "/.rad0123456789abcdef.tmp"));
  for (const char* kept : {".rad0123456789ABCDEF.tmp", ".radshort.tmp", "rad0123456789abcdef.tmp",
                           "other/.rad0123456789abcdef.tmp", ".radfedcba9876543210.tmp"})
    EXPECT_TRUE(written(kept)) << kept;
}

// Two inputs of one run never write one page: the later sheet is refused
// with a message naming both and the page, and counted as failed.
TEST_F(BatchRun, TwoInputsNeverWriteTheSamePage) {
  struct Case {
    const char* name;
    std::function<void(BatchRun&)> prepare;
    int list;
    std::string page;            // relative to the destination
    std::string earlier, later;  // the inputs the message names
  };
  const auto book = [](BatchRun& t, const std::string& name, const std::vector<std::string>& sheets) {
    writeBook(t.source + "/" + name, sheets);
  };
  const Case cases[] = {
      {"one base name, two extensions",
       [&](BatchRun& t) {
         t.settings.ExcelExt = "xlsx:xlsm";
         book(t, "data.xlsm", {"S"});
         book(t, "data.xlsx", {"S"});
       },
       kFolderTreeList, "data_S.htm", "data.xlsm のシート [S]", "data.xlsx のシート [S]"},
      {"book and sheet names that join alike",
       [&](BatchRun& t) {
         book(t, "a.xlsx", {"b_c"});
         book(t, "a_b.xlsx", {"c"});
       },
       kFolderTreeList, "a_b_c.htm", "a.xlsx のシート [b_c]", "a_b.xlsx のシート [c]"},
      {"a book folder name that is trimmed",
       [&](BatchRun& t) {
         t.settings.CreateBookFolder = true;
         book(t, "a .xlsx", {"S"});
         book(t, "a.xlsx", {"S"});
       },
       kFolderTreeList, "a/S.htm", "a .xlsx のシート [S]", "a.xlsx のシート [S]"},
      {"names that differ only in case",
       [&](BatchRun& t) {
         book(t, "A.xlsx", {"data"});
         book(t, "a.xlsx", {"Data"});
       },
       kFolderTreeList, "A_data.htm", "A.xlsx のシート [data]", "a.xlsx のシート [Data]"},
      {"two folders in the file list",
       [&](BatchRun& t) {
         fs::create_directories(t.source + "/x");
         fs::create_directories(t.source + "/y");
         book(t, "x/a.xlsx", {"S"});
         book(t, "y/A.xlsx", {"S"});
         ASSERT_TRUE(Fnc_AddSelectFile(t.settings, t.fileList, t.source + "/x/a.xlsx", true));
         ASSERT_TRUE(Fnc_AddSelectFile(t.settings, t.fileList, t.source + "/y/A.xlsx", true));
       },
       kSpecifiedFileList, "A_S.htm", "x/a.xlsx のシート [S]", "y/A.xlsx のシート [S]"},
      {"a split sheet and a sheet named like its second page",
       [&](BatchRun& t) {
         t.settings.B_Table_RowMaxSelect = true;
         t.settings.I_Table_RowMaxSelect = 1;
         lxw_workbook* workbook = workbook_new((t.source + "/h.xlsx").c_str());
         lxw_worksheet* data = workbook_add_worksheet(workbook, "Data");
         for (lxw_row_t r = 0; r < 3; ++r) worksheet_write_number(data, r, 0, r, nullptr);
         worksheet_write_number(workbook_add_worksheet(workbook, "Data(2)"), 0, 0, 9, nullptr);
         workbook_close(workbook);
       },
       kFolderTreeList, "h_Data(2).htm", "h.xlsx のシート [Data]", "h.xlsx のシート [Data(2)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConversionSettings saved = settings;
    fs::remove_all(source);
    fs::remove_all(destination);
    fs::create_directories(source);
    fs::create_directories(destination);
    folderTree.clear();
    fileList.clear();
    c.prepare(*this);
    scan();
    ui = RunUi{};
    summary = {};
    EXPECT_TRUE(run(c.list));
    EXPECT_TRUE(written(c.page));
    EXPECT_EQ(summary.sheetsFailed, 1);
    EXPECT_EQ(summary.pagesWritten, static_cast<long>(pages().size())) << "pages this run put on disk";
    // Said as the run goes (a box) or with the failed sheet (a problem).
    std::vector<std::string> said = ui.boxes;
    said.insert(said.end(), ui.problems.begin(), ui.problems.end());
    const auto named = std::find_if(said.begin(), said.end(), [&](const std::string& text) {
      return text.find("ページ " + destination + "/") != std::string::npos &&
             text.find(source + "/" + c.earlier) != std::string::npos &&
             text.find(source + "/" + c.later) != std::string::npos;
    });
    EXPECT_NE(named, said.end()) << (said.empty() ? "" : said.front());
    // The end message counts the refused sheet (and gives its reason when the
    // converter found the collision).
    EXPECT_EQ(ui.boxes.back().rfind(std::string(kEndMessage) + "\n\n1 シートを変換できませんでした。", 0), 0u)
        << ui.boxes.back();
    settings = saved;
  }

  // Asked about a page it wrote itself, the run would replace it: never asked.
  settings.OverWriteCheck = true;
  settings.ExcelExt = "xlsx:xlsm";
  fs::remove_all(source);
  fs::create_directories(source);
  folderTree.clear();
  book(*this, "data.xlsm", {"S"});
  book(*this, "data.xlsx", {"S"});
  folder.file("dest/data_S.htm", "of an earlier run");
  scan();
  ui = RunUi{};
  ui.modalAnswer = 0;
  EXPECT_TRUE(run());
  EXPECT_EQ(ui.questions, 1) << "only the page of an earlier run is asked about";
}

// The clear deletes only when the run has something to write, and never
// the program's own files.
TEST_F(BatchRun, TheClearWaitsForSomethingToWriteAndSparesTheProgram) {
  ui.commandLine = true;
  settings.I_Cmd_Folder = 1;
  folder.file("dest/mine.htm", "the user's");
  writeBook(source + "/data[1].xlsx", {"A"});  // every sheet refused for its name
  scan();
  EXPECT_TRUE(run());
  EXPECT_TRUE(written("mine.htm"));
  EXPECT_EQ(summary.pagesWritten, 0);

  fs::remove(fs::u8path(source + "/data[1].xlsx"));
  writeBook(source + "/a.xlsx", {"A"});
  folderTree.clear();
  scan();
  const std::string program = folder.file("dest/bin/velmora", "program");
  for (const std::vector<std::string>& own :
       {std::vector<std::string>{program}, {destination + "/bin"}, {folder.file("dest/velmora.ini", "[Program]")}}) {
    SCOPED_TRACE(own.front());
    ui = RunUi{};
    ui.commandLine = true;
    EXPECT_FALSE(Fnc_ChangeData({settings, folderTree, fileList, kFolderTreeList, currentLocalDateTime, {}, 1, own}, ui,
                                &summary));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].find("このプログラムの " + own.front()), std::string::npos) << ui.boxes[0];
    EXPECT_TRUE(written("mine.htm"));
    EXPECT_TRUE(written("bin/velmora"));
  }
  EXPECT_TRUE(run());
  EXPECT_FALSE(written("mine.htm")) << "with something to write the destination is cleared";
  EXPECT_TRUE(written("a_A.htm"));
}

// Both faces end with the same truth: how many sheets failed, and in the
// window (where nothing else showed them) why.
TEST_F(BatchRun, TheEndMessageTellsWhatFailedAndWhy) {
  writeBook(source + "/a.xlsx", {"A", "B"});
  fs::create_directories(destination + "/a_A.htm");  // a folder where the page goes
  scan();
  const std::string reason = "[A] ページを書き込めませんでした: " + destination + "/a_A.htm はフォルダです";
  for (const auto& [commandLine, jobs] : {std::pair{false, 1u}, {true, 1u}, {false, 3u}}) {
    SCOPED_TRACE(std::string(commandLine ? "terminal" : "window") + ", jobs " + std::to_string(jobs));
    ui = RunUi{};
    ui.commandLine = commandLine;
    EXPECT_TRUE(run(kFolderTreeList, {2024, 5, 7, 9, 5, 3}, jobs));
    const std::string counted = std::string(kEndMessage) + "\n\n1 シートを変換できませんでした。";
    EXPECT_EQ(ui.boxes.back(), commandLine ? counted : counted + "\n\n" + reason);
    EXPECT_TRUE(written("a_B.htm"));
  }
}

TEST_F(BatchRun, OverwriteQuestionAnswers) {
  struct Case {
    int answer;
    bool replaced;
    int questions;
  };
  const Case cases[] = {
      {0, true, 2},   // はい: ask again for the next file
      {1, true, 1},   // すべてはい
      {2, false, 2},  // いいえ
      {3, false, 1},  // すべていいえ: holds for the rest of the run
      {-1, true, 2},  // closed without a button: write
  };
  writeBook(source + "/report.xlsx", {"A", "B"});
  settings.OverWriteCheck = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    folder.file("dest/report_A.htm", "old");
    folder.file("dest/report_B.htm", "old");
    folderTree.clear();
    scan();
    ui = RunUi{};
    ui.modalAnswer = c.answer;

    EXPECT_TRUE(run());
    EXPECT_EQ(ui.questions, c.questions);
    EXPECT_EQ(bytes("report_A.htm") != "old", c.replaced);
    EXPECT_EQ(bytes("report_B.htm") != "old", c.replaced);
    EXPECT_EQ(summary.sheetsSkipped, c.replaced ? 0 : 2);
    EXPECT_TRUE(ui.shown("\"" + destination + "/report_A.htm\" は既に存在します。\n既存のファイルを置き換えますか？"));
    EXPECT_EQ(ui.boxes.back(), kEndMessage);
  }

  // The mode lives for one run only.
  ui = RunUi{};
  ui.modalAnswer = 3;
  EXPECT_TRUE(run());
  EXPECT_EQ(ui.questions, 1);

  // Without the setting nothing is asked.
  settings.OverWriteCheck = false;
  ui = RunUi{};
  EXPECT_TRUE(run());
  EXPECT_EQ(ui.questions, 0);
  EXPECT_NE(bytes("report_A.htm"), "old");
}

TEST_F(BatchRun, CommandLineDestinationModes) {
  writeBook(source + "/report.xlsx", {"A"});
  folder.file("dest/stale.htm");
  folder.file("dest/old/inner.htm");
  scan();

  // An interactive run neither clears nor adds a date-time folder.
  settings.I_Cmd_Folder = 1;
  EXPECT_TRUE(run());
  settings.I_Cmd_Folder = 2;
  EXPECT_TRUE(run());
  EXPECT_TRUE(written("stale.htm"));
  EXPECT_TRUE(written("report_A.htm"));
  EXPECT_EQ(destinationEntries(), 4u);

  ui.commandLine = true;
  EXPECT_TRUE(run(kFolderTreeList, {2024, 5, 7, 9, 5, 3}));
  EXPECT_TRUE(run(kFolderTreeList, {2024, 12, 31, 23, 59, 8}));
  EXPECT_TRUE(written("20240507090503/report_A.htm"));
  EXPECT_TRUE(written("20241231235908/report_A.htm"));
  EXPECT_NE(
      std::find(ui.notes.begin(), ui.notes.end(), "日時のフォルダ " + destination + "/20241231235908 に書き込みます。"),
      ui.notes.end());
  EXPECT_TRUE(written("stale.htm"));

  settings.I_Cmd_Folder = 1;
  EXPECT_TRUE(run());
  EXPECT_TRUE(written("report_A.htm"));
  EXPECT_EQ(destinationEntries(), 1u) << "everything else was cleared";
  EXPECT_TRUE(fs::is_directory(destination));
}

// A folder the pages need that cannot be made ends the run before any page,
// naming the folder, instead of failing every sheet.
TEST_F(BatchRun, FoldersThatCannotBeMadeEndTheRunNamingThem) {
  writeBook(source + "/report.xlsx", {"A"});
  scan();
  ui.commandLine = true;
  struct Case {
    const char* name;
    std::function<void(BatchRun&)> change;
    std::string blocked;  // a file where the folder should be
  };
  const Case cases[] = {
      {"dated destination", [](BatchRun& t) { t.settings.I_Cmd_Folder = kCommandLineFolderDated; }, "20240507090503"},
      {"book folder", [](BatchRun& t) { t.settings.CreateBookFolder = true; }, "report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.I_Cmd_Folder = kCommandLineFolderAsIs;
    settings.CreateBookFolder = false;
    c.change(*this);
    const std::string blocked = folder.file("dest/" + c.blocked, "in the way");
    ui = RunUi{};
    ui.commandLine = true;
    EXPECT_FALSE(run(kFolderTreeList, {2024, 5, 7, 9, 5, 3}));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes.back().find("フォルダ " + blocked + " を作成できません。"), std::string::npos) << ui.boxes.back();
    EXPECT_FALSE(ui.shown(kEndMessage));
    EXPECT_EQ(summary.pagesWritten, 0);
    fs::remove(blocked);
  }
}

TEST_F(BatchRun, ChecksBeforeTheStartStopTheRunUntouched) {
  writeBook(source + "/a.xlsx", {"A"});
  writeBook(source + "/b.xlsx", {"B"});
  scan();
  struct Case {
    std::function<void(BatchRun&)> change;
    std::string message;
  };
  const Case cases[] = {
      {[](BatchRun& t) { t.settings.ReadFolder.clear(); }, "変換元のフォルダを選択してください。"},
      {[](BatchRun& t) { t.settings.DestFolder.clear(); }, "保存先のフォルダを選択してください。"},
      {[](BatchRun& t) { t.settings.DestFolder = t.folder.at("gone"); }, "保存先のフォルダが存在しません。"},
      {[](BatchRun& t) {
         for (std::size_t i = 0; i < t.folderTree.count(); ++i) t.folderTree.setChecked(i, false);
       },
       "変換を行うファイルをひとつ以上選択してください。"},
      // An unchecked workbook whose file is gone still stops the run.
      {[](BatchRun& t) {
         const auto b = t.folderTree.find(childKey(kRootKey, "b.xlsx"));
         t.folderTree.setChecked(*b, false);
         t.folderTree.setChecked(t.folderTree.node(*b).children.front(), false);
         fs::remove(t.source + "/b.xlsx");
       },
       "変換対象のファイル " + source +
           "/b.xlsxが見つかりません。\nファイルリストを更新し、ファイルの有無を確認してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ConversionSettings saved = settings;
    const FileTree savedTree = folderTree;
    c.change(*this);
    ui = RunUi{};
    EXPECT_FALSE(run());
    EXPECT_EQ(ui.boxes, std::vector<std::string>{c.message});
    EXPECT_TRUE(ui.texts.empty());
    EXPECT_TRUE(ui.mainWindowEnabled);
    EXPECT_EQ(destinationEntries(), 0u);
    settings = saved;
    folderTree = savedTree;
  }
}

TEST_F(BatchRun, CancelStopsBeforeTheNextSheetAndWorkbook) {
  writeBook(source + "/a.xlsx", {"A", "B", "C"});
  writeBook(source + "/b.xlsx", {"X"});
  scan();
  ui.cancelAtStatus = "[C] ワークシートを変換しています...";
  EXPECT_TRUE(run());
  EXPECT_TRUE(written("a_A.htm"));
  EXPECT_TRUE(written("a_B.htm"));
  EXPECT_FALSE(written("a_C.htm"));
  EXPECT_FALSE(written("b_X.htm"));
  EXPECT_FALSE(ui.shown("[b.xlsx] ワークブックを確認しています..."));
  EXPECT_EQ(ui.boxes, std::vector<std::string>{kEndMessage});
  EXPECT_TRUE(ui.mainWindowEnabled);
}

// A Ctrl+C while the workbooks are still being listed ends the run there:
// the destination to be cleared keeps every file, and nothing is written.
TEST_F(BatchRun, ACancelWhileListingLeavesTheDestinationAsItIs) {
  settings.I_Cmd_Folder = 1;
  folder.file("dest/mine.htm", "the user's");
  writeBook(source + "/a.xlsx", {"A"});
  writeBook(source + "/b.xlsx", {"B"});
  scan();
  for (const unsigned jobs : {1u, 2u}) {
    SCOPED_TRACE(jobs);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ConsoleUi console({err, false, nullptr, false, 80}, [] { return true; });
    EXPECT_TRUE(Fnc_ChangeData({settings, folderTree, fileList, kFolderTreeList, currentLocalDateTime, {}, jobs},
                               console, &summary));
    std::fclose(err);
    EXPECT_TRUE(written("mine.htm"));
    EXPECT_EQ(destinationEntries(), 1u);
    EXPECT_EQ(summary.pagesWritten, 0);
  }
}

TEST_F(BatchRun, WorkbookKeepingItsPlaceholderEndsThePrePassWithoutSheets) {
  writeBook(source + "/a.xlsx", {"A"});
  scan();
  settings.ExcelExt = "xls";  // the stored extension no longer qualifies
  EXPECT_TRUE(run());
  EXPECT_EQ(destinationEntries(), 0u);
  EXPECT_EQ(ui.boxes, std::vector<std::string>{kNothingMessage}) << "nothing found is not a finished conversion";
  EXPECT_EQ(summary.sheetsRefused, 0);
}

// A workbook for the parallel runs: sheets of `rows` rows (a sheet named
// like a numbered page, "G(2)", of a few, so it is not split), formulas that
// reach across sheets (one pair circular, so the order they are computed in
// shows on the pages) and one the engine cannot compute.
void writeMixedBook(const std::string& path, const std::vector<std::string>& sheets, int rows, bool formulas) {
  lxw_workbook* book = workbook_new(path.c_str());
  for (const std::string& name : sheets) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    const int sheetRows = name.find('(') == std::string::npos ? rows : 5;
    for (int row = 0; row < sheetRows; ++row)
      for (lxw_col_t column = 0; column < 6; ++column) {
        if ((row + column) % 3 == 0)
          worksheet_write_string(sheet, static_cast<lxw_row_t>(row), column,
                                 (name + " " + std::to_string(row * 7 + column)).c_str(), nullptr);
        else
          worksheet_write_number(sheet, static_cast<lxw_row_t>(row), column, row * 1.5 + column, nullptr);
      }
  }
  if (formulas && sheets.size() >= 2) {
    lxw_worksheet* first = workbook_get_worksheet_by_name(book, sheets[0].c_str());
    lxw_worksheet* second = workbook_get_worksheet_by_name(book, sheets[1].c_str());
    const std::string a = "'" + sheets[0] + "'!", b = "'" + sheets[1] + "'!";
    worksheet_write_formula(first, 0, 7, ("=" + b + "H1+1").c_str(), nullptr);
    worksheet_write_formula(second, 0, 7, ("=" + a + "H1+1").c_str(), nullptr);
    worksheet_write_formula(second, 1, 7, ("=" + a + "B2*2").c_str(), nullptr);
    worksheet_write_formula(first, 2, 7, "=NOSUCHFUNCTION(1)", nullptr);
  }
  workbook_close(book);
}

// What a person sees of a run besides the progress texts: the questions in
// their order, and the messages in theirs.
class SeenUi : public RunUi {
 public:
  void showMessage(std::optional<MessageKind> kind, std::optional<std::string> newCaption,
                   std::optional<std::string> text, std::optional<bool> modal) override {
    if (newCaption && *newCaption == kQuestionCaption && text) asked.push_back(*text);
    RunUi::showMessage(kind, newCaption, text, modal);
  }
  int msgBox(const std::string& prompt, long buttons, int defaultAnswer) override {
    said.push_back("box: " + prompt);
    return RunUi::msgBox(prompt, buttons, defaultAnswer);
  }
  void note(std::string_view text) override { said.push_back("note: " + std::string(text)); }
  void reportProblem(std::string_view text) override { said.push_back("problem: " + std::string(text)); }

  std::vector<std::string> asked, said;
};

class ParallelRun : public BatchRun {
 public:
  struct Seen {
    std::map<std::string, std::string> pages;
    std::vector<std::string> asked, said;
    BatchRunSummary summary;
    bool reachedEnd = false;
  };
  Seen runWith(unsigned jobs, const std::function<void()>& prepare = {}) {
    fs::remove_all(destination);
    fs::create_directories(destination);
    if (prepare) prepare();
    folderTree.clear();
    scan();
    seen = SeenUi{};
    seen.commandLine = true;  // problems and notes are said
    seen.modalAnswer = 2;     // いいえ: the old page is kept
    summary = {};
    const bool reachedEnd = Fnc_ChangeData(
        {settings, folderTree, fileList, kFolderTreeList, [] { return LocalDateTime{2024, 5, 7, 9, 5, 3}; }, {}, jobs},
        seen, &summary);
    return Seen{pages(), seen.asked, seen.said, summary, reachedEnd};
  }
  SeenUi seen;
};

// Page by page, so that a difference names the page instead of printing both.
void expectSamePages(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want) {
  std::vector<std::string> gotNames, wantNames;
  for (const auto& [name, bytes] : got) gotNames.push_back(name);
  for (const auto& [name, bytes] : want) wantNames.push_back(name);
  ASSERT_EQ(gotNames, wantNames);
  for (const auto& [name, bytes] : want) EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
}

void expectSameSummary(const BatchRunSummary& got, const BatchRunSummary& want) {
  EXPECT_EQ(got.pagesWritten, want.pagesWritten);
  EXPECT_EQ(got.sheetsConverted, want.sheetsConverted);
  EXPECT_EQ(got.sheetsFailed, want.sheetsFailed);
  EXPECT_EQ(got.sheetsSkipped, want.sheetsSkipped);
  EXPECT_EQ(got.sheetsRefused, want.sheetsRefused);
  EXPECT_EQ(got.booksUnreadable, want.booksUnreadable);
}

TEST_F(ParallelRun, PagesQuestionsAndMessagesAreThoseOfAOneJobRun) {
  // Several sheets per workbook (some with formulas across sheets and one
  // the engine cannot compute), a damaged file, a sheet name no page may
  // take, two workbooks writing the same page, split pages (one of them
  // also the page of a later sheet) and pages already there so questions
  // are asked.
  for (int i = 0; i < 7; ++i) {
    std::vector<std::string> sheets{"S" + std::to_string(i)};
    if (i % 2 == 0) sheets = {"F" + std::to_string(i), "G", "H"};
    if (i == 2) sheets.push_back("G(2)");
    writeMixedBook(source + "/book" + std::to_string(i) + ".xlsx", sheets, i == 2 ? 3000 : 40, i % 2 == 0);
  }
  writeMixedBook(source + "/refused.xlsx", {"ok", "a<b"}, 5, false);
  writeMixedBook(source + "/same.xlsx", {"S"}, 30, false);
  writeMixedBook(source + "/same.xlsm", {"S"}, 20, false);
  folder.file("src/broken.xlsx", "PK not a workbook");
  settings.ExcelExt = "xlsx;xlsm";
  settings.OverWriteCheck = true;
  settings.CreateBookFolder = true;
  settings.B_Table_RowMaxSelect = true;  // the big sheet is split
  settings.I_Table_RowMaxSelect = 1000;
  const auto oldPages = [&] {
    folder.file("dest/book1/S1.htm", "old");
    folder.file("dest/book4/G.htm", "old");
  };
  const Seen serial = runWith(1, oldPages);
  ASSERT_TRUE(serial.reachedEnd);
  EXPECT_EQ(serial.asked.size(), 2u);  // the two old pages
  EXPECT_EQ(serial.summary.sheetsSkipped, 2);
  EXPECT_EQ(serial.summary.sheetsFailed, 2);  // same.xlsm's page is same.xlsx's, G(2)'s one of G's
  EXPECT_EQ(serial.summary.sheetsRefused, 1);
  EXPECT_EQ(serial.summary.booksUnreadable, 1);
  EXPECT_GE(serial.pages.size(), 16u);
  EXPECT_EQ(std::count_if(serial.said.begin(), serial.said.end(),
                          [](const std::string& line) { return line.starts_with("note: "); }),
            4);  // the four workbooks with formulas
  for (const unsigned jobs : {2u, 4u}) {
    SCOPED_TRACE(jobs);
    const Seen parallel = runWith(jobs, oldPages);
    EXPECT_TRUE(parallel.reachedEnd);
    expectSamePages(parallel.pages, serial.pages);
    EXPECT_EQ(parallel.asked, serial.asked);
    EXPECT_EQ(parallel.said, serial.said);
    expectSameSummary(parallel.summary, serial.summary);
  }
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(ParallelRun, CancelledHalfWayStopsEveryWorkerAndKeepsTheOldPages) {
  for (int i = 0; i < 8; ++i) writeMixedBook(source + "/b" + std::to_string(i) + ".xlsx", {"A", "B"}, 4000, false);
  const auto oldPages = [&] {
    for (int i = 0; i < 8; ++i)
      for (const char* sheet : {"A", "B"}) folder.file("dest/b" + std::to_string(i) + "_" + sheet + ".htm", "old");
  };
  const Seen whole = runWith(1);
  ASSERT_EQ(whole.pages.size(), 16u);
  const auto cancelled = [&] {
    oldPages();
    fs::remove_all(temp);
    fs::create_directories(temp);
  };
  fs::remove_all(destination);
  fs::create_directories(destination);
  cancelled();
  folderTree.clear();
  scan();
  SeenUi cancelling;
  cancelling.commandLine = true;
  cancelling.cancelAtStatus = "[b4.xlsx] ワークブックを確認しています...";
  summary = {};
  EXPECT_TRUE(Fnc_ChangeData(
      {settings, folderTree, fileList, kFolderTreeList, [] { return LocalDateTime{2024, 5, 7, 9, 5, 3}; }, {}, 4},
      cancelling, &summary));
  const auto after = pages();
  ASSERT_EQ(after.size(), 16u);  // no temporary file beside the pages
  for (const auto& [name, bytes] : after) {
    SCOPED_TRACE(name);
    // Each page is the old one or the whole new one; nothing after the
    // cancel was started.
    if (name >= "b4")
      EXPECT_EQ(bytes, "old");
    else
      EXPECT_TRUE(bytes == "old" || bytes == whole.pages.at(name));
  }
  EXPECT_EQ(summary.sheetsFailed, 0);  // a cancelled sheet is no failure
  EXPECT_EQ(cancelling.said, std::vector<std::string>{"box: " + std::string(kEndMessage)});
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
}  // namespace velmora
