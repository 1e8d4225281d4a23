/*
 * Worker threads convert sheets in parallel while the run's own thread keeps one list of sheets,
 * skips, messages and book ends, and reports them strictly in list order. convert queues a task,
 * work takes it, runTask converts it in a copy of its workbook, finishTask releases what it held,
 * and sayDue passes counts and held messages on once the task's turn comes. mutex_ guards the
 * books, tasks, queue and paths in work; entries_ is filled and read without relying on it, so the
 * calls that use the list belong on one thread. A book's sheets must all be handed to convert
 * before endBook, which lets its copies close.
 */
#include "convert/sheet_workers.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "convert/page_names.h"
#include "convert/sheet_converter.h"
#include "fonts/text_measurer.h"
#include "fs/blocked_signals.h"
#include "seams/outcome.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_access.h"
#include "spreadsheet/model/worksheet.h"
#include "text/value_text.h"

namespace velmora {
namespace {

// How often the run's thread looks for "キャンセル" and shows progress while
// it waits for the workers.
constexpr std::chrono::milliseconds kLookEvery{50};

// Whether the sheet must be converted in its workbook's one formula copy:
// it has formulas to compute, or columns are deleted (which computes every
// formula of the workbook first).
bool needsFormulaCopy(const ConversionSettings& settings, Workbook& workbook, const std::string& sheetName) {
  if (settings.B_Table_NotChangeCol && !settings.S_Table_NotChangeCol.empty()) return true;
  try {
    const SheetData& data = workbook.sheet(sheetName).data();
    return std::any_of(data.cells.begin(), data.cells.end(),
                       [](const CellRecord& cell) { return (cell.flags & CellRecord::kCompute) != 0; });
  } catch (const WorkbookReadError&) {
  } catch (const SpreadsheetError&) {
  } catch (const std::bad_alloc&) {
  } catch (const ReadStopped&) {
  }
  return false;  // the sheet fails again, with its reason, when it is converted
}

// Pages that are one page, or that a split sheet's numbered pages may meet:
// the path in lower case without a "(N)" before its extension.
std::string pageGroup(const std::string& path) {
  // Example: "Out/Report(12).html" and "Out/Report.html" both give "out/report.html", so they
  // count as one group. "Report(old).html" and "Report().html" keep their parentheses, because
  // what stands between them must be one or more digits.
  PageName name = splitPageName(path);
  if (const std::size_t open = name.base.rfind('('); open != std::string::npos && name.base.back() == ')') {
    // The count leaves out both parentheses: for "a(12)", size 5 and open 1 give 5 - 1 - 2 = 2
    // characters, "12".
    const std::string_view digits = std::string_view(name.base).substr(open + 1, name.base.size() - open - 2);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) name.base.erase(open);
  }
  return toLowerAscii(name.base + name.extension);
}

// Shared by the clocks of all copies of a workbook. Several workers may ask at the same moment;
// the once_flag lets one of them take the reading and makes the others wait for it.
struct ClockReading {
  std::once_flag once;
  double value = 0;
};

void say(UserInterface& ui, const HeldMessage& message) {
  switch (message.kind) {
    case HeldMessage::Kind::Box: ui.msgBox(message.text, message.buttonsAndIcon); break;
    case HeldMessage::Kind::Note: ui.note(message.text); break;
    case HeldMessage::Kind::Problem: ui.reportProblem(message.text); break;
  }
}

}  // namespace

// "[Sales] disk full" for sheet "Sales" becomes "disk full"; a text that does not start with that
// exact prefix is returned whole.
std::string failureReason(const std::string& problem, const std::string& sheetName) {
  const std::string prefix = "[" + sheetName + "] ";
  return problem.starts_with(prefix) ? problem.substr(prefix.size()) : problem;
}

std::string unsupportedFormulasNote(const std::string& fileName, const FormulaReport& formulas) {
  return "[" + fileName + "] 計算できない数式が " + std::to_string(formulas.unsupported) +
         " 個あり、保存されている値を表示しました (" + formulas.firstProblem + ")";
}

// path, fileName and clock are set before the book joins books_ and are then read without the
// lock; the other fields change under mutex_. books_ holds pointers, so a Book& stays valid while
// more books are added.
struct SheetWorkers::Book {
  std::string path;
  std::string fileName;
  std::function<double()> clock;                  // one reading for every copy
  std::vector<std::unique_ptr<Workbook>> copies;  // open, not in use
  std::unique_ptr<Workbook> formulaCopy;
  std::vector<std::size_t> tasks;  // in the list's order
  std::size_t unfinished = 0;
  bool ended = false;
  bool closed = false;
  FormulaReport formulas;  // of the formula copy, kept when it closes
};

// A worker keeps a reference to its task while convert appends others, so tasks_ must be a
// container that does not move its elements. The worker writes pages, converted and failure
// without the lock; the run's thread reads them after it has seen Done under the lock.
struct SheetWorkers::Task {
  Book* book = nullptr;
  std::size_t order = 0;  // among its workbook's tasks
  std::string sheetName;
  std::string outputPath;
  std::string input;
  enum class State { Queued, Running, Done } state = State::Queued;
  bool classified = false;  // known whether it needs the formula copy
  bool inFormulaCopy = false;
  bool converted = false;
  bool aborted = false;
  long pages = 0;
  std::vector<HeldMessage> messages;
  std::exception_ptr failure;
  // Points to a local of runTask, which sets it back to null under the lock before that local goes
  // away; read it under the lock too.
  const WorkerUi* ui = nullptr;  // while it runs
};

SheetWorkers::SheetWorkers(const SheetWorkSetup& setup, UserInterface& ui, BatchRunSummary& counts)
    : setup_(setup), ui_(ui), counts_(counts), commandLine_(ui.commandLineMode()), cores_(std::max(setup.workers, 1u)) {
  // Must be in place before the first thread starts, since a new thread inherits the signal mask
  // of the one that creates it.
  const BlockedSignals blocked;
  // A setting of 0 still starts one worker; with none, the queue would never drain and waitWhile
  // would not return.
  for (unsigned i = 0; i < std::max(setup_.workers, 1u); ++i) threads_.emplace_back([this] { work(); });
}

SheetWorkers::~SheetWorkers() {
  stopWork();
  {
    // Set under the lock so that a worker between testing its condition and falling asleep cannot
    // miss the wake-up. The threads are joined before any member they use is destroyed.
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t SheetWorkers::addBook(std::unique_ptr<Workbook> opened, const std::string& fileName) {
  auto book = std::make_unique<Book>();
  book->path = opened->path();
  book->fileName = fileName;
  auto reading = std::make_shared<ClockReading>();
  // Read now, because opened is moved into the book below while the clock may first be asked much
  // later.
  const bool date1904 = opened->info().date1904;
  book->clock = [reading, date1904] {
    std::call_once(reading->once, [&] { reading->value = localNowSerial(date1904); });
    return reading->value;
  };
  opened->setClock(book->clock);
  opened->shareCores(&cores_);
  opened->askToStop([this] { return stopped(); });
  book->copies.push_back(std::move(opened));
  std::lock_guard<std::mutex> lock(mutex_);
  books_.push_back(std::move(book));
  return books_.size() - 1;
}

void SheetWorkers::convert(std::size_t book, const std::string& sheetName, const std::string& outputPath,
                           const std::string& input) {
  // Holds the caller back while as many tasks are queued as there are workers: with 4 workers, at
  // most 4 wait besides those running. A stop empties the queue, which ends this wait, and the
  // sheet is then dropped without an entry.
  waitWhile([this] { return queue_.size() >= std::max(setup_.workers, 1u); });
  if (stopped()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Book& owner = *books_[book];
    Task& task = tasks_.emplace_back();
    task.book = &owner;
    task.order = owner.tasks.size();
    task.sheetName = sheetName;
    task.outputPath = outputPath;
    task.input = input;
    owner.tasks.push_back(tasks_.size() - 1);
    ++owner.unfinished;
    queue_.push_back(tasks_.size() - 1);
    pathsInWork_.insert(pageGroup(outputPath));
    ++unfinishedTasks_;
  }
  entries_.push_back({Entry::Kind::Sheet, tasks_.size() - 1, {}, {}});
  changed_.notify_all();
}

void SheetWorkers::skipped(const SheetNote& note) { entries_.push_back({Entry::Kind::Skip, 0, {}, note}); }

void SheetWorkers::say(const HeldMessage& message) { entries_.push_back({Entry::Kind::Message, 0, message, {}}); }

// Qualified because the member say, which appends to the list, hides the free function that speaks
// to the window.
void SheetWorkers::sayInOrder(const HeldMessage& message) {
  velmora::say(ui_, message);
  if (message.kind == HeldMessage::Kind::Problem && setup_.problems) setup_.problems->push_back(message.text);
}

void SheetWorkers::endBook(std::size_t book) {
  std::vector<std::unique_ptr<Workbook>> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Book& owner = *books_[book];
    owner.ended = true;
    // Closes here when no sheet is left, as for a book without any; otherwise the finishTask of
    // its last sheet does it. The closing itself runs after the lock is released so that workers
    // are not held up.
    if (owner.unfinished == 0) closing = closeCopies(owner);
  }
  for (const auto& copy : closing) Fnc_CloseWorkBook(*copy);
  entries_.push_back({Entry::Kind::BookEnd, book, {}, {}});
}

void SheetWorkers::waitForPage(const std::string& path) {
  // Waits for the whole group: asking for "Report.html" also waits for a sheet in work on
  // "Report(2).html".
  waitWhile([this, group = pageGroup(path)] { return pathsInWork_.count(group) != 0; });
}

bool SheetWorkers::stillGoing() {
  // The window is asked for a cancel before due entries are said; once stopped it is not asked
  // again, but finished sheets are still reported.
  if (!stopped()) {
    ui_.doEvents();
    if (ui_.messageResult() == 0) stopWork();
  }
  sayDue();
  if (stopped()) return false;
  std::string progress;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = nextEntry_; i < entries_.size() && progress.empty(); ++i) {
      if (entries_[i].kind != Entry::Kind::Sheet) continue;
      const Task& task = tasks_[entries_[i].index];
      // Workers take tasks from the front of the queue, so behind the first queued sheet none is
      // running yet.
      if (task.state == Task::State::Queued) break;
      if (task.ui) progress = task.ui->progress();
    }
  }
  if (!progress.empty() && progress != shownProgress_) {
    ui_.showProgress(progress);
    shownProgress_ = std::move(progress);
  }
  return true;
}

void SheetWorkers::finish() {
  waitWhile([this] { return unfinishedTasks_ != 0; });
  // Needed because waitWhile returns as soon as its condition clears, without another look at the
  // list.
  sayDue();
}

// ---- the run's own thread ----------------------------------------------------------

void SheetWorkers::waitWhile(const std::function<bool()>& busy) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // busy is tested with mutex_ held, so it may read shared state but must not lock. stillGoing
      // locks mutex_ itself and therefore runs after this block. Its result can be ignored: a stop
      // empties the queue and the wait goes on until the running sheets end.
      if (changed_.wait_for(lock, kLookEvery, [&busy] { return !busy(); })) return;
    }
    stillGoing();
  }
}

void SheetWorkers::sayDue() {
  while (nextEntry_ < entries_.size()) {
    const Entry& entry = entries_[nextEntry_];
    if (entry.kind == Entry::Kind::Sheet) {
      long pages = 0;
      bool converted = false, aborted = false;
      std::vector<HeldMessage> messages;
      std::exception_ptr failure;
      SheetNote note;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        Task& task = tasks_[entry.index];
        // An unfinished sheet holds back everything behind it, even sheets already done; this is
        // what keeps the reports in list order.
        if (task.state != Task::State::Done) return;
        note = {task.book->path, task.sheetName, task.outputPath, ""};
        pages = task.pages;
        converted = task.converted;
        aborted = task.aborted;
        messages = std::move(task.messages);
        failure = task.failure;
      }
      // Moved on before the rethrow, so that a later call does not meet the same failure again
      // with its messages already taken.
      ++nextEntry_;
      if (failure) std::rethrow_exception(failure);
      counts_.pagesWritten += pages;
      if (converted) {
        ++counts_.sheetsConverted;
      } else if (!aborted) {
        ++counts_.sheetsFailed;  // a cancelled sheet is no failure
        // With several problems, the last one becomes the reason.
        for (const HeldMessage& message : messages)
          if (message.kind == HeldMessage::Kind::Problem) note.reason = failureReason(message.text, note.sheet);
        counts_.failed.push_back(std::move(note));
      }
      for (const HeldMessage& message : messages) sayInOrder(message);
      continue;
    }
    if (entry.kind == Entry::Kind::BookEnd) {
      FormulaReport formulas;
      std::string fileName;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const Book& book = *books_[entry.index];
        // closed and formulas are set under one hold of the lock, so the report is complete once
        // closed is seen.
        if (!book.closed) return;
        formulas = book.formulas;
        fileName = book.fileName;
      }
      if (formulas.unsupported > 0) ui_.note(unsupportedFormulasNote(fileName, formulas));
    } else if (entry.kind == Entry::Kind::Skip) {
      ++counts_.sheetsSkipped;
      counts_.skipped.push_back(entry.skipped);
    } else {
      sayInOrder(entry.message);
    }
    ++nextEntry_;
  }
}

void SheetWorkers::stopWork() {
  std::vector<std::unique_ptr<Workbook>> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a worker about to wait for its formula turn sees it or gets the
    // wake-up below. Running sheets end by themselves; queued ones are finished here as aborted,
    // which keeps them out of the failed count. A second call finds the queue empty.
    stop_.store(true);
    for (const std::size_t index : queue_) {
      Task& task = tasks_[index];
      task.classified = true;
      task.aborted = true;
      for (auto& copy : finishTask(task)) closing.push_back(std::move(copy));
    }
    queue_.clear();
  }
  changed_.notify_all();
  for (const auto& copy : closing) Fnc_CloseWorkBook(*copy);
}

// ---- the workers -----------------------------------------------------------------------

void SheetWorkers::work() {
  TextMeasurer measurer;  // one per thread: its fonts are not shared
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    // Awake with an empty queue means closing_ is set; tasks still queued are taken first.
    if (queue_.empty()) return;
    Task& task = tasks_[queue_.front()];
    queue_.pop_front();
    task.state = Task::State::Running;
    lock.unlock();
    runTask(task, measurer);
    lock.lock();
    std::vector<std::unique_ptr<Workbook>> closing = finishTask(task);
    changed_.notify_all();
    if (closing.empty()) continue;
    lock.unlock();
    for (const auto& copy : closing) Fnc_CloseWorkBook(*copy);
    // Destroys the workbooks before the lock is taken again.
    closing.clear();
    lock.lock();
  }
}

void SheetWorkers::runTask(Task& task, TextMeasurer& measurer) {
  WorkerUi ui(stop_, commandLine_);
  Book& book = *task.book;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task.ui = &ui;
  }
  try {
    // Without a copy the task stays neither converted nor aborted, so sayDue counts it as failed
    // with the problem copyFor reported.
    std::unique_ptr<Workbook> copy = copyFor(task, ui);
    if (copy && needsFormulaCopy(setup_.settings, *copy, task.sheetName)) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Both flags change together: a later sheet that saw classified alone would take this one
      // for a plain sheet and could go first.
      task.classified = task.inFormulaCopy = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return stopped() || formulaTurn(task); });
      if (stopped()) {
        task.aborted = true;
      } else {
        // The first sheet to get its turn gives its own copy as the formula copy; later ones leave
        // theirs unused and return it below. formulaTurn admits one sheet at a time, so the
        // conversion can use the formula copy unlocked.
        if (!book.formulaCopy) book.formulaCopy = std::move(copy);
        Workbook& formulaCopy = *book.formulaCopy;
        lock.unlock();
        convertIn(task, formulaCopy, measurer, ui);
      }
    } else if (copy) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        task.classified = true;
      }
      changed_.notify_all();
      convertIn(task, *copy, measurer, ui);
    }
    if (copy) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Put back before finishTask runs, so closeCopies finds it. After an exception the copy is
      // destroyed instead of being reused.
      book.copies.push_back(std::move(copy));
    }
  } catch (...) {
    // Whatever ended the sheet (a programming error above all) ends the run
    // on its own thread, in the sheet's place.
    task.failure = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Also covers a failed open and an exception; a task left unclassified would keep later formula
  // sheets of its book waiting until a stop.
  task.classified = true;
  task.messages = ui.takeMessages();
  task.ui = nullptr;
}

std::unique_ptr<Workbook> SheetWorkers::copyFor(Task& task, WorkerUi& ui) {
  Book& book = *task.book;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!book.copies.empty()) {
      std::unique_ptr<Workbook> copy = std::move(book.copies.back());
      book.copies.pop_back();
      return copy;
    }
  }
  Application application;
  std::unique_ptr<Workbook> copy;
  if (const Outcome<> opened = Fnc_OpenWorkBook(application, book.path, copy); !opened) {
    // The file changed since the run opened it.
    ui.reportProblem("[" + task.sheetName + "] ページを書き込めませんでした: " + opened.reason());
    return nullptr;
  }
  // Set up like the copy from addBook, with the same clock, so the copy a sheet lands in makes no
  // difference to its time.
  copy->setClock(book.clock);
  copy->shareCores(&cores_);
  copy->askToStop([this] { return stopped(); });
  return copy;
}

void SheetWorkers::convertIn(Task& task, Workbook& workbook, TextMeasurer& measurer, WorkerUi& ui) {
  // Problems go to the run's list when they are said, in order, not here.
  const CoreLease own(&cores_, 1);
  // Filled by position, so it must follow the field order of ConvertEnvironment; the nullptr is
  // problems, and bandCells keeps its default.
  const ConvertEnvironment environment{setup_.settings, setup_.words, ui,      setup_.clock, &task.pages,
                                       setup_.pages,    &task.input,  nullptr, &measurer,    &cores_};
  Worksheet& sheet = workbook.sheet(task.sheetName);
  // Must start false: a failure other than a cancel leaves it unchanged.
  bool abort = false;
  task.converted = Fnc_ConvertSheet(environment, sheet, task.outputPath, abort, "  ");
  task.aborted = abort;
}

// Call with mutex_ held. If sheets 0 and 1 come before sheet 2, sheet 2 waits until both are
// classified and, if sheet 1 needs the formula copy, until sheet 1 is done; a plain sheet 0 may
// still be running. Earlier tasks left the queue first, so a waiting sheet never depends on one
// still queued.
bool SheetWorkers::formulaTurn(const Task& task) const {
  for (const std::size_t index : task.book->tasks) {
    const Task& earlier = tasks_[index];
    if (earlier.order >= task.order) break;
    if (!earlier.classified || (earlier.inFormulaCopy && earlier.state != Task::State::Done)) return false;
  }
  return true;
}

// Call once for each task with mutex_ held. The copies returned are for the caller to close after
// unlocking.
std::vector<std::unique_ptr<Workbook>> SheetWorkers::finishTask(Task& task) {
  task.state = Task::State::Done;
  --unfinishedTasks_;
  // Takes out a single element, matching the one insert made by convert for this task.
  if (const auto found = pathsInWork_.find(pageGroup(task.outputPath)); found != pathsInWork_.end())
    pathsInWork_.erase(found);
  Book& book = *task.book;
  --book.unfinished;
  if (book.ended && book.unfinished == 0) return closeCopies(book);
  return {};
}

std::vector<std::unique_ptr<Workbook>> SheetWorkers::closeCopies(Book& book) {
  if (book.closed) return {};
  book.closed = true;
  // Read before the formula copy is given away, since sayDue needs the report after the workbook
  // is closed.
  if (book.formulaCopy) book.formulas = book.formulaCopy->formulaReport();
  std::vector<std::unique_ptr<Workbook>> closing = std::move(book.copies);
  if (book.formulaCopy) closing.push_back(std::move(book.formulaCopy));
  return closing;
}

}  // namespace velmora
