#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>
#include <string>

#include "fs/file_system_object.h"
#include "fs/text_stream.h"
#include "support/scratch_folder.h"
#include "text/code_page.h"

namespace velmora {
namespace {

using testing::modeOf;
using testing::readBytes;
using testing::ScratchFolder;

TEST(TextStream, AnsiStreamWritesCp932WithCrLf) {
  ScratchFolder dir;
  const std::string path = dir.at("page.htm");
  auto stream = Fnc_CreateTextFile(path, true, false);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->writeLine("<td>閉じる</td>"));
  EXPECT_TRUE(stream->write("ｱ№"));
  EXPECT_TRUE(stream->writeRaw("\x82\xa0"));
  // Plain ASCII takes a shortcut past the converter; it must not change a byte.
  const std::string controls = "\t\x1a\x1c\x7f";
  EXPECT_TRUE(stream->write(controls));
  EXPECT_TRUE(stream->close());
  EXPECT_EQ(readBytes(path), "<td>\x95\xc2\x82\xb6\x82\xe9</td>\r\n\xb1\x87\x82\x82\xa0" + utf8ToAnsi(controls));
}

TEST(TextStream, UnicodeStreamWritesUtf16WithByteOrderMark) {
  ScratchFolder dir;
  const std::string path = dir.at("page.txt");
  auto stream = Fnc_CreateTextFile(path, true, true);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->writeLine("a表"));
  EXPECT_TRUE(stream->close());
  EXPECT_EQ(readBytes(path), std::string("\xFF\xFE"
                                         "a\0\x68\x88\r\0\n\0",
                                         10));
}

TEST(TextStream, EmptyUnicodeFileStillHasItsMark) {
  ScratchFolder dir;
  const std::string path = dir.at("empty.txt");
  ASSERT_NE(Fnc_CreateTextFile(path, true, true), nullptr);  // destroyed at once: closes
  EXPECT_EQ(readBytes(path), "\xFF\xFE");
}

TEST(TextStream, LargeOutputArrivesCompleteAndInOrder) {
  ScratchFolder dir;
  const std::string path = dir.at("big.htm");
  auto stream = Fnc_CreateTextFile(path, true, false);
  ASSERT_NE(stream, nullptr);
  std::string expected;
  const std::string huge(200 * 1024, 'z');
  for (int i = 0; i < 20000; ++i) {
    const std::string cell = "<td>" + std::to_string(i) + "円</td>";
    ASSERT_TRUE(stream->writeLine(cell));
    expected += "<td>" + std::to_string(i) + "\x89\x7e</td>\r\n";
    if (i == 10000) {
      ASSERT_TRUE(stream->write(huge));
      expected += huge;
    }
  }
  ASSERT_TRUE(stream->flush());
  EXPECT_EQ(readBytes(path), expected);  // flushed text is in the file before closing
  EXPECT_TRUE(stream->close());
  EXPECT_FALSE(stream->write("late"));
  EXPECT_EQ(readBytes(path), expected);
}

TEST(TextStream, LongTextsAreEncodedAsAWhole) {
  // Texts longer than the buffer go through it in pieces; wherever a piece
  // ends, a character is never cut, even among malformed bytes.
  std::string kanji;
  while (kanji.size() < 70 * 1024) kanji += "漢字";
  const std::string texts[] = {
      "a" + kanji,
      "ab" + kanji + "\xE6\xBC",
      std::string(64 * 1024 - 1, 'x') + "\xF0\x9F\x98\x80" + "\x80\x80\x80\x80\x80" + kanji,
      std::string(64 * 1024 - 2, 'x') + "\xE6\xBC\x80\x80\x80\x80y",
  };
  for (const std::string& text : texts) {
    ScratchFolder dir;
    const std::string path = dir.at("long.htm");
    auto stream = Fnc_CreateTextFile(path, true, false);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->write("<td>"));
    ASSERT_TRUE(stream->write(text));
    ASSERT_TRUE(stream->close());
    EXPECT_EQ(readBytes(path), "<td>" + utf8ToAnsi(text)) << text.size();
  }
}

TEST(TextStream, FullDiskIsReportedByClose) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  auto small = Fnc_CreateTextFile("/dev/full", true, false);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(small->writeLine("only buffered so far"));
  EXPECT_FALSE(small->close());

  auto large = Fnc_CreateTextFile("/dev/full", true, false);
  ASSERT_NE(large, nullptr);
  bool allWritesOk = true;
  for (int i = 0; i < 10000; ++i) allWritesOk = large->writeLine("<td>cell</td>") && allWritesOk;
  EXPECT_FALSE(allWritesOk);
  EXPECT_FALSE(large->writeRaw("x"));
  EXPECT_FALSE(large->close());
}

TEST(TextStream, BackgroundWritingGivesTheSameBytes) {
  // Texts that end inside a character, or begin with the rest of one, are
  // still encoded each by itself, as without the thread; flush() waits for
  // the file.
  const std::string texts[] = {"<td>",
                               "漢\xE6",
                               "\xBC\xA2",
                               "a\xF0\x9F",
                               "\x98\x80",
                               "\xE6\xBC",
                               "<",
                               "x\xC3",
                               "\xA9",
                               "品番42511 Item-1",
                               "\x80\x80\x80z\xED\xA0\x80",
                               "\xEF\xBF"};
  ScratchFolder dir;
  auto plain = Fnc_CreateTextFile(dir.at("plain.htm"), true, false);
  auto threaded = Fnc_CreateTextFile(dir.at("threaded.htm"), true, false);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(threaded, nullptr);
  ASSERT_TRUE(threaded->writeInBackground());
  for (int round = 0; round < 20000; ++round) {
    for (const std::string& text : texts) {
      ASSERT_TRUE(plain->write(text));
      ASSERT_TRUE(threaded->write(text));
    }
    if (round == 10000) {
      ASSERT_TRUE(plain->flush());
      ASSERT_TRUE(threaded->flush());
      EXPECT_EQ(readBytes(dir.at("threaded.htm")), readBytes(dir.at("plain.htm")));
    }
  }
  ASSERT_TRUE(threaded->writeRaw("\x82\xA0"));
  ASSERT_TRUE(plain->writeRaw("\x82\xA0"));
  ASSERT_TRUE(threaded->writeLine("end"));
  ASSERT_TRUE(plain->writeLine("end"));
  EXPECT_TRUE(plain->close());
  EXPECT_TRUE(threaded->close());
  EXPECT_FALSE(threaded->write("late"));
  const std::string expected = readBytes(dir.at("plain.htm"));
  EXPECT_GT(expected.size(), 3u * 256 * 1024);  // several chunks
  EXPECT_EQ(readBytes(dir.at("threaded.htm")), expected);
}

TEST(TextStream, BackgroundWriteFailureKeepsItsReason) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  auto stream = Fnc_CreateTextFile("/dev/full", true, false);
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(stream->writeInBackground());
  bool allWritesOk = true;
  for (int i = 0; i < 100000 && allWritesOk; ++i) allWritesOk = stream->writeLine("<td>cell</td>");
  const bool flushed = stream->flush();
  EXPECT_FALSE(allWritesOk && flushed);
  EXPECT_EQ(stream->lastError(), ENOSPC);
  EXPECT_FALSE(stream->write("more"));
  EXPECT_FALSE(stream->close());
  EXPECT_EQ(stream->lastError(), ENOSPC);
}

TEST(TextStream, BackgroundThreadLeavesSignalsToTheRun) {
  // Ctrl+C must reach the run's own thread, never the writer's.
  const auto threads = [] {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
      ids.insert(entry.path().filename());
    return ids;
  };
  const auto before = threads();
  ScratchFolder dir;
  auto stream = Fnc_CreateTextFile(dir.at("page.htm"), true, false);
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(stream->writeInBackground());
  // Once the thread has written something it runs with its own mask.
  ASSERT_TRUE(stream->write("<td>"));
  ASSERT_TRUE(stream->flush());
  std::vector<std::string> added;
  for (const std::string& id : threads())
    if (!before.count(id)) added.push_back(id);
  ASSERT_EQ(added.size(), 1u);
  const std::string status = readBytes("/proc/self/task/" + added.front() + "/status");
  const std::size_t at = status.find("SigBlk:");
  ASSERT_NE(at, std::string::npos);
  const unsigned long long blocked = std::stoull(status.substr(at + 7, 24), nullptr, 16);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    EXPECT_NE(blocked & (1ULL << (signalNumber - 1)), 0u) << signalNumber;
  EXPECT_TRUE(stream->close());
  // The kernel drops a joined thread's task a moment after the join returns.
  for (int i = 0; i < 2000 && threads() != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(threads(), before);
}

TEST(TextStream, UnicodeStreamsWriteThemselves) {
  ScratchFolder dir;
  auto stream = Fnc_CreateTextFile(dir.at("wide.txt"), true, true);
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(stream->writeInBackground());
  EXPECT_TRUE(stream->write("a"));
  EXPECT_TRUE(stream->close());
  EXPECT_EQ(readBytes(dir.at("wide.txt")), std::string("\xFF\xFE"
                                                       "a\0",
                                                       4));
}

TEST(CreateTextFile, OwnerOnlyModeAndExclusiveCreation) {
  ScratchFolder dir;
  const std::string path = dir.at("rad0.tmp");
  auto stream = Fnc_CreateTextFile(path, false, false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_TRUE(stream->write("first"));
  EXPECT_TRUE(stream->close());

  EXPECT_EQ(Fnc_CreateTextFile(path, false, false), nullptr);
  EXPECT_EQ(readBytes(path), "first");

  auto again = Fnc_CreateTextFile(path, true, false);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->close());
  EXPECT_EQ(readBytes(path), "");

  EXPECT_EQ(Fnc_CreateTextFile(dir.at("missing/x.tmp"), true, false), nullptr);
}

}  // namespace
}  // namespace velmora
