#pragma once
// Parses the rows of a large sheet on several threads: the content of its
// cell table, handed over by the sheet's parse, is cut into chunks just
// before row start tags, each chunk is parsed apart on a small pool of
// threads, and the results are joined in the document's order on the
// thread that parses the sheet. Only a few chunks are in work at once, so
// memory stays bounded whatever the sheet's size.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "spreadsheet/data/workbook_data.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace velmora {

// The rows cannot be read apart here (markup a cut might split, rows that
// depend on rows before them, no row tags to cut at): they are read in one
// go instead.
class RowsNotSplit : public WorkbookReadError {
 public:
  using WorkbookReadError::WorkbookReadError;
};

// What parses one chunk and joins the results.
class RowChunkWork {
 public:
  struct Result {
    virtual ~Result() = default;
  };
  virtual ~RowChunkWork() = default;
  // On a pool thread; may throw.
  virtual std::unique_ptr<Result> parse(const XmlHandover& handover, std::string_view content) = 0;
  // On the taking thread, in order; may throw.
  virtual void join(Result& result) = 0;
};

class RowChunkTaker : public XmlContentTaker {
 public:
  // `threads` parse the chunks (at least one); `chunkBytes` is the size a
  // chunk reaches before it is cut at the next row. `stop` is asked on the
  // taking thread before each piece of the table is fetched.
  RowChunkTaker(RowChunkWork& work, unsigned threads, std::size_t chunkBytes, StopAsk stop = {});
  // Throws RowsNotSplit, ReadStopped, or what parsing and joining a chunk
  // threw, the first chunk's error first.
  std::string take(const XmlHandover& handover, std::string_view first,
                   const std::function<std::string_view()>& next) override;
  // Whether the parse handed rows over at all.
  bool took() const { return took_; }

 private:
  RowChunkWork& work_;
  unsigned threads_;
  std::size_t chunkBytes_;
  StopAsk stop_;
  bool took_ = false;
};

}  // namespace velmora
