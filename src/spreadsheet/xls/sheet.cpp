#include "spreadsheet/xls/sheet.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include "spreadsheet/data/cell_text_limit.h"
#include "spreadsheet/xls/byte_strings.h"
#include "spreadsheet/xls/conditional_formats.h"
#include "spreadsheet/xls/records.h"
#include "spreadsheet/xls/sheet_pictures.h"
#include "text/code_page.h"

namespace velmora {
namespace {

// Rows are mostly met in order; one met again or out of order keeps the list sorted.
void insertRowHeight(std::vector<std::pair<std::uint32_t, double>>& heights, std::uint32_t row, double points) {
  if (heights.empty() || heights.back().first < row) {
    heights.emplace_back(row, points);
    return;
  }
  const auto at = std::lower_bound(heights.begin(), heights.end(), row,
                                   [](const auto& h, std::uint32_t value) { return h.first < value; });
  if (at != heights.end() && at->first == row)
    at->second = points;
  else
    heights.insert(at, {row, points});
}

using xls::Fields;
using xls::Record;
using xls::RecordCursor;
namespace record = xls::record;

double rkValue(std::uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100 : value;
}

CellError errorOf(std::uint8_t code) {
  switch (code) {
    case 0x00: return CellError::Null;
    case 0x07: return CellError::Div0;
    case 0x0F: return CellError::Value;
    case 0x17: return CellError::Ref;
    case 0x1D: return CellError::Name;
    case 0x24: return CellError::Num;
    case 0x2A: return CellError::NA;
    case 0x2B: return CellError::GettingData;
    default: xls::malformed("an error value");
  }
}

// Drawing records of a sheet, read as one: the sheet's group holds one
// entry per shape (a group counts once), after the entry of the group itself.
std::optional<std::uint32_t> countDrawnShapes(std::string_view drawing) {
  struct Item {
    std::uint16_t type;
    std::string_view body;
  };
  // The items within [data), each bounded by its container.
  const auto items = [](std::string_view data) -> std::optional<std::vector<Item>> {
    std::vector<Item> out;
    std::size_t at = 0;
    while (data.size() - at >= 8) {
      Fields header(data.substr(at, 8));
      header.u16();
      const std::uint16_t type = header.u16();
      const std::uint32_t length = header.u32();
      if (length > data.size() - at - 8) return std::nullopt;
      out.push_back(Item{type, data.substr(at + 8, length)});
      at += 8 + std::size_t{length};
    }
    return out;
  };
  constexpr std::uint16_t kDrawing = 0xF002, kGroup = 0xF003, kShape = 0xF004, kShapeProperties = 0xF00A;
  const auto top = items(drawing);
  if (!top) return std::nullopt;
  for (const Item& container : *top) {
    if (container.type != kDrawing) continue;
    const auto inDrawing = items(container.body);
    if (!inDrawing) return std::nullopt;
    for (const Item& group : *inDrawing) {
      if (group.type != kGroup) continue;
      const auto shapes = items(group.body);
      if (!shapes) return std::nullopt;
      std::uint32_t count = 0;
      for (const Item& shape : *shapes) {
        if (shape.type == kGroup) {
          ++count;
        } else if (shape.type == kShape) {
          const auto parts = items(shape.body);
          if (!parts) return std::nullopt;
          bool patriarch = false;
          for (const Item& part : *parts)
            if (part.type == kShapeProperties && part.body.size() >= 8) {
              Fields properties(part.body);
              properties.u32();
              patriarch = (properties.u32() & 0x04) != 0;
            }
          if (!patriarch) ++count;
        }
      }
      return count;
    }
  }
  return 0;
}

std::string readHyperlinkString(Fields& in) {
  const std::uint32_t length = in.u32();  // characters, with the closing NUL
  return xls::utf16ToUtf8(in.bytes(std::size_t{length} * 2), length);
}

void readHyperlinkParts(Fields& in, std::uint32_t flags, Hyperlink& link) {
  static constexpr unsigned char kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                    0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
  static constexpr unsigned char kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
  if (flags & 0x10) link.display = readHyperlinkString(in);
  if (flags & 0x80) readHyperlinkString(in);  // target frame
  if (flags & 0x01) {
    if (flags & 0x100) {
      link.address = readHyperlinkString(in);
    } else {
      const std::string_view kind = in.bytes(16);
      if (std::memcmp(kind.data(), kUrlMoniker, 16) == 0) {
        const std::uint32_t bytes = in.u32();
        link.address = xls::utf16ToUtf8(in.bytes(bytes), bytes / 2);
      } else if (std::memcmp(kind.data(), kFileMoniker, 16) == 0) {
        const std::uint16_t upLevels = in.u16();
        std::string_view ansi = in.bytes(in.u32());
        if (const auto nul = ansi.find('\0'); nul != std::string_view::npos) ansi = ansi.substr(0, nul);
        in.skip(2 + 2 + 16 + 4);
        std::string path = ansiToUtf8(ansi);
        if (const std::uint32_t extra = in.u32(); extra > 0) {
          const std::uint32_t bytes = in.u32();
          in.skip(2);
          path = xls::utf16ToUtf8(in.bytes(bytes), bytes / 2);
        }
        for (std::uint16_t i = 0; i < upLevels && i < 256; ++i) link.address += "../";
        link.address += path;
      } else {
        return;  // other targets carry no address this program shows
      }
    }
  }
  if (flags & 0x08) link.subAddress = readHyperlinkString(in);
}

Hyperlink readHyperlink(Fields in) {
  Hyperlink link;
  const std::uint16_t firstRow = in.u16(), lastRow = in.u16(), firstColumn = in.u16(), lastColumn = in.u16();
  if (firstColumn >= kMaxColumns || lastColumn >= kMaxColumns) xls::malformed("a hyperlink range");
  link.ref = CellRect{std::min(firstRow, lastRow) + 1u, std::min(firstColumn, lastColumn) + 1u,
                      std::max(firstRow, lastRow) + 1u, std::max(firstColumn, lastColumn) + 1u};
  in.skip(16 + 4);  // class id, version
  const std::uint32_t flags = in.u32();
  // Some writers end the record before the parts its flags announce: the
  // link keeps what the record holds.
  try {
    readHyperlinkParts(in, flags, link);
  } catch (const WorkbookReadError&) {
  }
  return link;
}

struct RowAttributes {
  std::uint32_t row = 0;
  std::uint32_t style = 0;
  bool hasStyle = false;
  bool hidden = false;
};

class SheetScanner {
 public:
  SheetScanner(const XlsSheetSource& source, SheetData* data) : source_(source), data_(data) {
    if (source.biff5) byteStrings_.emplace(source.codePage);
  }

  bool decidedNotEmpty = false;

  void run() {
    RecordCursor cursor(source_.stream, source_.offset);
    Record r;
    // The workbook's version decides: some writers give the sheets of an
    // Excel 5.0/95 workbook a later version of their own.
    if (!cursor.next(r) || r.type != record::Bof || r.data.size() < 2) xls::malformed("a sheet without its beginning");
    // Charts embedded in the sheet are substreams of their own, skipped whole.
    int depth = 1;
    bool previousDrawing = false;
    while (cursor.next(r)) {
      if (r.type == record::Bof) {
        ++depth;
        continue;
      }
      if (r.type == record::Eof) {
        if (--depth == 0) break;
        continue;
      }
      if (depth != 1) continue;
      const bool drawing = r.type == record::MsoDrawing || (r.type == record::Continue && previousDrawing);
      previousDrawing = drawing;
      if (drawing) {
        drawing_.append(r.data);
        continue;
      }
      handle(r, cursor);
      if (decidedNotEmpty) return;
    }
    if (depth != 0) xls::malformed("a sheet without its end");
  }

  // Counts the cell records first, so the cells are stored without regrowing.
  void reserve() {
    RecordCursor cursor(source_.stream, source_.offset);
    Record r;
    std::size_t cells = 0;
    for (int depth = 0; cursor.next(r);) {
      if (r.type == record::Bof)
        ++depth;
      else if (r.type == record::Eof && --depth <= 0)
        break;
      if (depth != 1) continue;
      switch (r.type) {
        case record::MulRk: cells += r.data.size() / 6; break;
        case record::MulBlank: cells += r.data.size() / 2; break;
        case record::LabelSst:
        case record::Label:
        case record::RString:
        case record::Rk:
        case record::Number:
        case record::BoolErr:
        case record::Formula:
        case record::OldFormula:
        case record::Blank: ++cells; break;
        default: break;
      }
    }
    // No sheet of the format holds more than 65,536 rows of 256 cells.
    if (cells > std::size_t{65536} * 256) xls::malformed("more cells than a sheet holds");
    data_->cells.reserve(cells);
    rowOf_.reserve(cells);
  }

  std::uint32_t shapes() const {
    // Excel 5.0/95 keeps no drawing records: each object is an OBJ record,
    // and a cell note, which opens as a comment, is its NOTE record.
    if (source_.biff5) return objects_ + notes_;
    return countDrawnShapes(drawing_).value_or(objects_);
  }

  void finish() {
    SheetData& data = *data_;
    data.conditionalFormats = conditionals_.finish();
    if (sawSharedIndex_ && maxSharedIndex_ >= source_.sharedStrings().size()) xls::malformed("a shared string index");
    if (!ordered_) sortCells();
    std::stable_sort(rowAttributes_.begin(), rowAttributes_.end(),
                     [](const RowAttributes& a, const RowAttributes& b) { return a.row < b.row; });
    std::size_t attribute = 0;
    const auto addRow = [&](std::uint32_t row, std::uint32_t first, std::uint32_t count) {
      RowRecord record;
      record.row = row;
      record.firstCell = first;
      record.cellCount = count;
      for (; attribute < rowAttributes_.size() && rowAttributes_[attribute].row <= row; ++attribute) {
        const RowAttributes& attributes = rowAttributes_[attribute];
        if (attributes.row < row) {
          addAttributesOnly(attributes, first);
          continue;
        }
        record.hasStyle = attributes.hasStyle;
        record.style = attributes.style;
        record.hidden = attributes.hidden;
      }
      data.rows.push_back(record);
    };
    for (std::size_t i = 0; i < data.cells.size();) {
      std::size_t j = i;
      while (j < data.cells.size() && rowOf_[j] == rowOf_[i]) ++j;
      addRow(rowOf_[i], static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j - i));
      i = j;
    }
    for (; attribute < rowAttributes_.size(); ++attribute)
      addAttributesOnly(rowAttributes_[attribute], static_cast<std::uint32_t>(data.cells.size()));
    normalizeColumnRanges(data.columns);
    data.shapeCount = shapes();
    if (!pictureObjects_.empty() && source_.pictureStore && source_.defaultFont != nullptr)
      addXlsSheetPictures(drawing_, pictureObjects_, source_.pictureStore(), *source_.defaultFont, data);
  }

 private:
  // An OBJ record starts with the object's common fields, which give its
  // kind; a picture's shape is the one whose drawing record came just before.
  void notePictureObject(Fields& in) {
    constexpr std::uint16_t kCommonFields = 0x0015, kPicture = 8;
    if (in.remaining() < 6 || in.u16() != kCommonFields) return;
    in.u16();  // their size
    if (in.u16() == kPicture) pictureObjects_.push_back(drawing_.size());
  }

  void addAttributesOnly(const RowAttributes& attributes, std::uint32_t firstCell) {
    if (!attributes.hasStyle && !attributes.hidden) return;
    auto& rows = data_->rows;
    if (!rows.empty() && rows.back().row == attributes.row) {
      rows.back().hasStyle = attributes.hasStyle;
      rows.back().style = attributes.style;
      rows.back().hidden = attributes.hidden;
      return;
    }
    RowRecord record;
    record.row = attributes.row;
    record.firstCell = firstCell;
    record.hasStyle = attributes.hasStyle;
    record.style = attributes.style;
    record.hidden = attributes.hidden;
    rows.push_back(record);
  }

  // Cells out of order are put in order, the later cell of a position winning.
  void sortCells() {
    auto& cells = data_->cells;
    std::vector<std::uint32_t> order(cells.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return rowOf_[a] != rowOf_[b] ? rowOf_[a] < rowOf_[b] : cells[a].column < cells[b].column;
    });
    GrowingArray<CellRecord> sorted;
    std::vector<std::uint32_t> rows;
    sorted.reserve(cells.size());
    rows.reserve(cells.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::uint32_t at = order[i];
      if (i + 1 < order.size() && rowOf_[order[i + 1]] == rowOf_[at] && cells[order[i + 1]].column == cells[at].column)
        continue;
      sorted.push_back(cells[at]);
      rows.push_back(rowOf_[at]);
    }
    cells = std::move(sorted);
    rowOf_ = std::move(rows);
  }

  std::uint32_t styleIndex(std::uint16_t style) const { return style < source_.styleCount ? style : 0; }

  // Adds a cell (0-based position from the file); returns it while reading
  // a sheet, null while probing.
  CellRecord* addCell(std::uint16_t row, std::uint16_t column, std::uint16_t style, const CellRecord& value) {
    pendingString_.reset();
    if (column >= kMaxColumns) xls::malformed("a cell beyond the sheet");
    const std::uint32_t rowNumber = row + 1u, columnNumber = column + 1u;
    if (data_ == nullptr) {
      probeCell(rowNumber, columnNumber, value);
      return nullptr;
    }
    if (!data_->cells.empty() &&
        (rowNumber < rowOf_.back() || (rowNumber == rowOf_.back() && columnNumber <= data_->cells.back().column)))
      ordered_ = false;
    CellRecord& cell = data_->cells.emplace_back(value);
    cell.column = columnNumber;
    cell.style = styleIndex(style);
    rowOf_.push_back(rowNumber);
    return &cell;
  }

  void probeCell(std::uint32_t row, std::uint32_t column, const CellRecord& cell) {
    if (row != 1 || column != 1) {
      decidedNotEmpty = true;
    } else if (cell.type == CellType::Text && !(cell.flags & CellRecord::kLocalText)) {
      const SharedStrings& strings = source_.sharedStrings();
      if (cell.text >= strings.size()) xls::malformed("a shared string index");
      decidedNotEmpty = !strings.at(cell.text).empty();
    } else if (cell.type == CellType::Text) {
      decidedNotEmpty = probeTextNotEmpty_;
    } else if (cell.type != CellType::Blank) {
      decidedNotEmpty = true;
    }
  }

  void addText(std::uint16_t row, std::uint16_t column, std::uint16_t style, std::string text) {
    CellRecord cell;
    cell.type = CellType::Text;
    cell.flags = CellRecord::kLocalText;
    if (data_ == nullptr) {
      probeTextNotEmpty_ = !text.empty();
      addCell(row, column, style, cell);
      return;
    }
    cell.text = static_cast<std::uint32_t>(data_->localText.size());
    cutToCellTextLimit(text);
    data_->localText.push_back(std::move(text));
    addCell(row, column, style, cell);
  }

  static CellRecord number(double value) {
    CellRecord cell;
    cell.type = CellType::Number;
    cell.number = value;
    return cell;
  }

  void handle(const Record& r, RecordCursor& cursor) {
    Fields in(r.data);
    if (data_ != nullptr && !source_.biff5) conditionals_.take(r.type, r.data);
    switch (r.type) {
      case record::LabelSst:
      case record::Label:
      case record::RString:
      case record::String: textRecord(r, in, cursor); break;
      case record::Rk:
      case record::MulRk:
      case record::Number:
      case record::BoolErr:
      case record::Blank:
      case record::MulBlank: valueRecord(r, in); break;
      case record::Formula:
      case record::OldFormula: formula(in); break;
      case record::Row: rowRecord(in); break;
      case record::ColInfo:
      case record::DefaultRowHeight:
      case record::DefColWidth:
      case record::StandardWidth:
        if (data_ != nullptr) sizeRecord(r, in);
        break;
      case record::MergedCells:
        if (data_ != nullptr) mergedCells(in);
        break;
      case record::Hlink:
        if (data_ != nullptr) data_->hyperlinks.push_back(readHyperlink(in));
        break;
      case record::Obj:
        ++objects_;
        if (data_ != nullptr && !source_.biff5) notePictureObject(in);
        break;
      case record::Note:
        // A long note goes on in records whose row is 0xFFFF.
        if (source_.biff5 && r.data.size() >= 2 && in.u16() != 0xFFFF) ++notes_;
        break;
      default: break;
    }
  }

  // The records of text cells, and the STRING record holding a formula's text.
  void textRecord(const Record& r, Fields& in, RecordCursor& cursor) {
    if (r.type == record::String) {
      formulaText(r, in, cursor);
      return;
    }
    const std::uint16_t row = in.u16(), column = in.u16(), style = in.u16();
    if (r.type == record::LabelSst) {
      CellRecord cell;
      cell.type = CellType::Text;
      cell.text = in.u32();
      sawSharedIndex_ = true;
      maxSharedIndex_ = std::max(maxSharedIndex_, cell.text);
      addCell(row, column, style, cell);
      return;
    }
    // The rich runs after the text are not kept: cells of their own text show in the cell's font.
    if (!byteStrings_) {
      addText(row, column, style, xls::readUnicodeString(in, 2));
      return;
    }
    addText(row, column, style, longByteString(in, cursor));
  }

  void formulaText(const Record& r, Fields& in, RecordCursor& cursor) {
    std::string text;
    if (byteStrings_) {
      text = longByteString(in, cursor);
    } else {
      std::vector<std::string_view> pieces{r.data};
      cursor.appendContinues(pieces);
      xls::ContinuedFields continued(std::move(pieces));
      text = xls::readUnicodeString(continued, 2);
    }
    if (!pendingString_) return;
    if (data_ == nullptr) {
      decidedNotEmpty = !text.empty();
    } else {
      cutToCellTextLimit(text);
      data_->localText[data_->cells[*pendingString_].text] = std::move(text);
    }
    pendingString_.reset();
  }

  // The records of number, boolean, error and blank cells, one or a run.
  void valueRecord(const Record& r, Fields& in) {
    if (r.type == record::MulRk || r.type == record::MulBlank) {
      cellRun(r, in);
      return;
    }
    const std::uint16_t row = in.u16(), column = in.u16(), style = in.u16();
    switch (r.type) {
      case record::Rk: addCell(row, column, style, number(rkValue(in.u32()))); break;
      case record::Number: addCell(row, column, style, number(in.f64())); break;
      case record::BoolErr: {
        const std::uint8_t value = in.u8();
        CellRecord cell;
        if (in.u8() != 0) {
          cell.type = CellType::Error;
          cell.error = errorOf(value);
        } else {
          cell.type = CellType::Boolean;
          cell.boolean = value != 0;
        }
        addCell(row, column, style, cell);
        break;
      }
      default: addCell(row, column, style, CellRecord{}); break;
    }
  }

  void cellRun(const Record& r, Fields& in) {
    const std::uint16_t row = in.u16(), first = in.u16();
    const auto columnAt = [&](std::size_t i) {
      return static_cast<std::uint16_t>(std::min<std::size_t>(first + i, 0xFFFF));
    };
    if (r.type == record::MulRk) {
      if (r.data.size() < 6 || (r.data.size() - 6) % 6 != 0) xls::malformed("a run of numbers");
      const std::size_t count = (r.data.size() - 6) / 6;
      for (std::size_t i = 0; i < count && !decidedNotEmpty; ++i) {
        const std::uint16_t style = in.u16();
        addCell(row, columnAt(i), style, number(rkValue(in.u32())));
      }
      return;
    }
    if (r.data.size() < 6 || (r.data.size() - 6) % 2 != 0) xls::malformed("a run of blank cells");
    const std::size_t count = (r.data.size() - 6) / 2;
    for (std::size_t i = 0; i < count && !decidedNotEmpty; ++i) addCell(row, columnAt(i), in.u16(), CellRecord{});
  }

  void rowRecord(Fields& in) {
    constexpr std::uint32_t kRowsPerAsk = 4096;
    if (++rowsSinceAsked_ >= kRowsPerAsk) {
      rowsSinceAsked_ = 0;
      stopIfAsked(source_.stop);
    }
    RowAttributes attributes;
    attributes.row = in.u16() + 1u;
    in.skip(4);  // first and last column
    const std::uint16_t height = in.u16();
    in.skip(4);
    const std::uint16_t flags = in.u16();
    // A height of its own (in twips) where the row does not follow the default.
    if (data_ != nullptr && (flags & 0x40) != 0 && (height & 0x8000) == 0)
      insertRowHeight(data_->rowHeights, attributes.row, height / 20.0);
    const std::uint16_t style = in.u16() & 0x0FFF;
    attributes.hidden = (flags & 0x20) != 0;
    attributes.hasStyle = (flags & 0x80) != 0;
    if (attributes.hasStyle) attributes.style = styleIndex(style);
    if (data_ != nullptr && (attributes.hasStyle || attributes.hidden)) rowAttributes_.push_back(attributes);
  }

  // The columns' widths and styles and the sheet's default sizes (not read while probing).
  void sizeRecord(const Record& r, Fields& in) {
    switch (r.type) {
      case record::ColInfo: {
        const std::uint16_t first = in.u16(), last = in.u16(), width = in.u16(), style = in.u16(), flags = in.u16();
        if (first > last || first >= kMaxColumns) xls::malformed("a column range");
        ColumnRange range;
        range.first = first + 1u;
        range.last = std::min<std::uint32_t>(last, kMaxColumns - 1) + 1u;
        range.width = width / 256.0;
        range.hasWidth = true;
        range.hidden = (flags & 0x01) != 0;
        range.style = styleIndex(style);
        range.hasStyle = true;
        data_->columns.push_back(range);
        break;
      }
      case record::DefaultRowHeight: {
        in.skip(2);  // flags
        const std::uint16_t twips = in.u16();
        if (twips > 0 && twips < 8192) data_->defaultRowHeight = twips / 20.0;
        break;
      }
      case record::DefColWidth: data_->baseColumnWidth = in.u16(); break;
      case record::StandardWidth: data_->defaultColumnWidth = in.u16() / 256.0; break;
      default: break;
    }
  }

  void mergedCells(Fields& in) {
    const std::uint16_t count = in.u16();
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t firstRow = in.u16(), lastRow = in.u16(), firstColumn = in.u16(), lastColumn = in.u16();
      if (firstColumn >= kMaxColumns || lastColumn >= kMaxColumns) xls::malformed("a merged range");
      data_->merges.push_back(CellRect{std::min(firstRow, lastRow) + 1u, std::min(firstColumn, lastColumn) + 1u,
                                       std::max(firstRow, lastRow) + 1u, std::max(firstColumn, lastColumn) + 1u});
    }
  }

  // An Excel 5.0/95 text with a 16-bit length; a long one goes on in
  // CONTINUE records, as some writers split it.
  std::string longByteString(Fields& in, RecordCursor& cursor) {
    const std::size_t length = in.u16();
    std::string bytes(in.bytes(std::min(length, in.remaining())));
    if (bytes.size() < length) {
      std::vector<std::string_view> pieces;
      cursor.appendContinues(pieces);
      for (const std::string_view piece : pieces) bytes.append(piece.substr(0, length - bytes.size()));
      if (bytes.size() < length) xls::malformed("a text longer than its records");
    }
    return byteStrings_->decode(bytes);
  }

  void formula(Fields& in) {
    const std::uint16_t row = in.u16(), column = in.u16(), style = in.u16();
    // Only the cached value is read; what follows it (options and the
    // formula's tokens) differs between the record's two types.
    const std::string_view value = in.bytes(8);
    CellRecord cell;
    cell.flags = CellRecord::kFormula;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(value[i]); };
    bool text = false;
    if (byte(6) == 0xFF && byte(7) == 0xFF) {
      switch (byte(0)) {
        case 0:  // text, in the STRING record that follows
        case 3:  // empty text
          text = true;
          break;
        case 1:
          cell.type = CellType::Boolean;
          cell.boolean = byte(2) != 0;
          break;
        case 2:
          cell.type = CellType::Error;
          cell.error = errorOf(byte(2));
          break;
        default: xls::malformed("a formula's value");
      }
    } else {
      cell.type = CellType::Number;
      Fields number(value);
      cell.number = number.f64();
    }
    if (!text) {
      addCell(row, column, style, cell);
      return;
    }
    cell.type = CellType::Text;
    cell.flags |= CellRecord::kLocalText;
    if (data_ == nullptr) {
      // A1's text decides the probe only once its STRING record is read.
      if (row != 0 || column != 0 || byte(0) == 3) {
        probeTextNotEmpty_ = false;
        addCell(row, column, style, cell);
      } else {
        pendingString_ = 0;
      }
      return;
    }
    cell.text = static_cast<std::uint32_t>(data_->localText.size());
    data_->localText.emplace_back();
    addCell(row, column, style, cell);
    if (byte(0) == 0) pendingString_ = data_->cells.size() - 1;
  }

  const XlsSheetSource& source_;
  std::uint32_t rowsSinceAsked_ = 0;
  SheetData* data_;  // null while probing
  std::optional<xls::ByteStrings> byteStrings_;
  std::vector<std::uint32_t> rowOf_;  // the row of each cell
  std::vector<RowAttributes> rowAttributes_;
  bool ordered_ = true;
  bool sawSharedIndex_ = false;
  std::uint32_t maxSharedIndex_ = 0;
  std::optional<std::size_t> pendingString_;  // the formula cell whose text comes next
  bool probeTextNotEmpty_ = false;
  std::string drawing_;
  std::uint32_t objects_ = 0;
  std::vector<std::size_t> pictureObjects_;  // ascending
  std::uint32_t notes_ = 0;                  // Excel 5.0/95 only
  xls::ConditionalFormatRecords conditionals_;
};

}  // namespace

std::unique_ptr<SheetData> readXlsSheet(const XlsSheetSource& source) {
  auto data = std::make_unique<SheetData>();
  SheetScanner scanner(source, data.get());
  scanner.reserve();
  scanner.run();
  scanner.finish();
  return data;
}

SheetProbe probeXlsSheet(const XlsSheetSource& source) {
  SheetScanner scanner(source, nullptr);
  scanner.run();
  if (scanner.decidedNotEmpty) return SheetProbe{false};
  return SheetProbe{scanner.shapes() == 0};
}

}  // namespace velmora
