#pragma once
// The record layer of BIFF8 workbook streams: records, little-endian fields,
// and the Unicode strings that may run on into CONTINUE records.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/data/workbook_data.h"

namespace velmora::xls {

[[noreturn]] void malformed(const std::string& what);

namespace record {
inline constexpr std::uint16_t Formula = 0x0006, Eof = 0x000A, Date1904 = 0x0022, FilePass = 0x002F, Continue = 0x003C,
                               Note = 0x001C, Name = 0x0018, CodePage = 0x0042, Font = 0x0031, DefColWidth = 0x0055,
                               Obj = 0x005D, ColInfo = 0x007D, WsBool = 0x0081, BoundSheet = 0x0085, Palette = 0x0092,
                               StandardWidth = 0x0099, MulRk = 0x00BD, MulBlank = 0x00BE, RString = 0x00D6,
                               MergedCells = 0x00E5, MsoDrawingGroup = 0x00EB, MsoDrawing = 0x00EC, Sst = 0x00FC,
                               LabelSst = 0x00FD, Format = 0x041E, Xf = 0x00E0, Hlink = 0x01B8, Blank = 0x0201,
                               Number = 0x0203, Label = 0x0204, BoolErr = 0x0205, String = 0x0207, Row = 0x0208,
                               Rk = 0x027E, Bof = 0x0809, DefaultRowHeight = 0x0225,
                               // The formula record of older versions, still written by some exporters.
    OldFormula = 0x0406;
}

inline constexpr std::uint16_t kBiff8 = 0x0600, kBiff5 = 0x0500;

struct Record {
  std::uint16_t type = 0;
  std::string_view data;
  std::size_t offset = 0;  // of the record header in the stream
};

// Walks the records of a stream from an offset.
class RecordCursor {
 public:
  RecordCursor(std::string_view stream, std::size_t offset) : stream_(stream), offset_(offset) {}
  // False at the end of the stream; throws for a record cut off by it.
  bool next(Record& out);
  // The data of the CONTINUE records that follow, consumed.
  void appendContinues(std::vector<std::string_view>& pieces);

 private:
  std::string_view stream_;
  std::size_t offset_;
};

// Little-endian fields of one record's data; reading past the end is malformed.
class Fields {
 public:
  explicit Fields(std::string_view data) : data_(data) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  double f64();
  std::string_view bytes(std::size_t count);
  void skip(std::size_t count) { bytes(count); }
  std::size_t remaining() const { return data_.size() - at_; }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
};

// The fields of a record and its CONTINUE records read as one. A string's
// characters that cross into the next record restart with an option byte
// telling whether they are stored in one or two bytes each.
class ContinuedFields {
 public:
  explicit ContinuedFields(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  void skip(std::size_t count);
  bool atEnd();
  // `count` UTF-16 code units, appended as UTF-8. With `unitOffsets`, the
  // byte offset in `out` where each unit starts (and one for the end).
  void characters(std::size_t count, bool twoBytes, std::string& out, std::vector<std::uint32_t>* unitOffsets);

 private:
  bool nextPiece();
  std::vector<std::string_view> pieces_;
  std::size_t piece_ = 0, at_ = 0;
};

// A Unicode string with its length in `lengthBytes` (1 or 2) bytes, rich
// runs as font numbers of the file with their UTF-8 byte offsets.
struct FontRun {
  std::uint32_t start = 0;
  std::uint16_t font = 0;
};
std::string readUnicodeString(ContinuedFields& in, int lengthBytes, std::vector<FontRun>* runs = nullptr);
std::string readUnicodeString(Fields& in, int lengthBytes);
// The same, keeping the characters there are when the record ends early (a
// string some writers cut one byte short).
std::string readTruncatedString(Fields& in, int lengthBytes);
// The character array of a string whose length came earlier.
std::string readCharacters(Fields& in, std::size_t count);

// The bytes of an Excel 5.0/95 byte string with its length in `lengthBytes`
// (1 or 2) bytes; the truncated form keeps what the record holds.
std::string_view readByteString(Fields& in, int lengthBytes);
std::string_view readTruncatedByteString(Fields& in, int lengthBytes);

// UTF-16LE code units (`count` of them) as UTF-8; stops at a NUL.
std::string utf16ToUtf8(std::string_view bytes, std::size_t count);

}  // namespace velmora::xls
