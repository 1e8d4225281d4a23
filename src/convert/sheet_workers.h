#pragma once
// Sheets converted and written by worker threads while the run's own thread
// walks the work list in its order, asks the questions and says what the
// workers would have said, in that same order.
//
// Each worker converts in a copy of the workbook of its own, so no workbook
// is ever used by two threads at once; the run's thread hands over the copy
// it opened, and workers open more as they need them. Sheets with formulas
// still to compute (and every sheet when columns are deleted, which computes
// them all) are converted in one copy per workbook, one after the other in
// the list's order, so each formula is computed once, in the order and with
// the clock reading of a run with one job.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "spreadsheet/data/core_share.h"
#include "convert/batch_run.h"
#include "convert/date_line.h"
#include "convert/worker_ui.h"
#include "html/html_words.h"
#include "settings/conversion_settings.h"
#include "spreadsheet/model/formula_engine.h"

namespace velmora {

class RunPages;
class TextMeasurer;
class Workbook;

// Why a sheet failed, from the problem the converter told: its text
// without the sheet's name in front.
std::string failureReason(const std::string& problem, const std::string& sheetName);

// The terminal's remark on a workbook whose formulas could not all be computed.
std::string unsupportedFormulasNote(const std::string& fileName, const FormulaReport& formulas);

// What every worker converts with.
struct SheetWorkSetup {
  const ConversionSettings& settings;
  const HtmlWords& words;
  std::function<LocalDateTime()> clock;
  RunPages* pages = nullptr;
  unsigned workers = 2;
  std::vector<std::string>* problems = nullptr;  // why sheets failed, in the run's order
};

class SheetWorkers {
 public:
  // `ui` and `counts` belong to the run's own thread, the only one that
  // calls the members below.
  SheetWorkers(const SheetWorkSetup& setup, UserInterface& ui, BatchRunSummary& counts);
  ~SheetWorkers();
  SheetWorkers(const SheetWorkers&) = delete;
  SheetWorkers& operator=(const SheetWorkers&) = delete;

  // A workbook whose sheets follow; `opened` is its first copy. Returns its
  // number for convert() and endBook().
  std::size_t addBook(std::unique_ptr<Workbook> opened, const std::string& fileName);
  // Queues a sheet; waits while every worker is busy and as many sheets wait.
  // `input` names the sheet in messages.
  void convert(std::size_t book, const std::string& sheetName, const std::string& outputPath, const std::string& input);
  // A sheet whose old page is kept, counted in its place.
  void skipped(const SheetNote& note);
  // A message of the run's own, said in its place.
  void say(const HeldMessage& message);
  // No more sheets of this workbook: its formula note is said after them.
  void endBook(std::size_t book);
  // Waits until no earlier sheet of the run still writes `path` (or a page
  // numbered after it, or one it is numbered after), so the question about
  // replacing it, and the check of pages this run wrote, see what a run with
  // one job sees.
  void waitForPage(const std::string& path);

  // Says what is due, shows the progress of the oldest sheet in work and
  // looks for "キャンセル". False once the run was stopped.
  bool stillGoing();
  bool stopped() const { return stop_.load(); }
  // Waits for every queued sheet (all end quickly after a stop) and says
  // everything still due.
  void finish();

 private:
  // Says a held message on the run's thread, keeping a problem for the end message.
  void sayInOrder(const HeldMessage& message);
  struct Book;
  struct Task;
  struct Entry {
    enum class Kind { Sheet, Skip, Message, BookEnd } kind;
    std::size_t index = 0;  // the task or the book
    HeldMessage message;
    SheetNote skipped;
  };

  void work();
  void runTask(Task& task, TextMeasurer& measurer);
  std::unique_ptr<Workbook> copyFor(Task& task, WorkerUi& ui);
  void convertIn(Task& task, Workbook& workbook, TextMeasurer& measurer, WorkerUi& ui);
  // Under the lock: every earlier sheet of the workbook is known not to need
  // the formula copy, or is done with it.
  bool formulaTurn(const Task& task) const;
  // Under the lock; returns the copies to close when it was its workbook's last.
  std::vector<std::unique_ptr<Workbook>> finishTask(Task& task);
  std::vector<std::unique_ptr<Workbook>> closeCopies(Book& book);
  void sayDue();
  void waitWhile(const std::function<bool()>& busy);
  void stopWork();

  SheetWorkSetup setup_;
  UserInterface& ui_;
  BatchRunSummary& counts_;
  const bool commandLine_;
  std::atomic<bool> stop_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Book>> books_;
  std::deque<Task> tasks_;
  std::deque<std::size_t> queue_;  // tasks no worker has taken yet
  std::unordered_multiset<std::string> pathsInWork_;
  std::size_t unfinishedTasks_ = 0;
  bool closing_ = false;
  std::deque<Entry> entries_;  // the run's own thread only
  std::size_t nextEntry_ = 0;
  std::string shownProgress_;
  // Each sheet in work holds a core; a large table's rows take the free ones.
  CoreShare cores_;
  std::vector<std::thread> threads_;
};

}  // namespace velmora
