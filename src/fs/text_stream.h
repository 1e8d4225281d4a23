#pragma once
// An output text file: text is encoded as CP932 (or UTF-16LE for a Unicode
// stream, or kept in UTF-8) and written through a buffer, so that pages of millions of cells
// cost few system calls.

#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class BackgroundWriter;

class TextStream {
 public:
  // Takes over the open descriptor. A Unicode stream starts with the
  // byte-order mark FF FE.
  TextStream(int fd, bool unicode);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  bool write(std::string_view text);
  // The text followed by CR LF.
  bool writeLine(std::string_view text);
  // Bytes exactly as given, whatever the stream's encoding.
  bool writeRaw(std::string_view bytes);
  // Appends to `bytes` the text encoded as write() would encode it now. It
  // changes nothing of the stream, so other threads may encode meanwhile.
  void encodeInto(std::string& bytes, std::string_view text) const;
  // Hands everything written so far to the file.
  bool flush();
  // Flushes and closes; False when any write since the start failed (a full
  // disk shows up here at the latest). Writes after closing fail.
  bool close();

  // From now on the text is encoded and written on a thread of its own
  // (CP932 streams only; False, and nothing changes, otherwise or when no
  // thread can be started). A failed write then shows at a later write, a
  // flush or the close.
  bool writeInBackground();

  // From now on text is written as it is given, in UTF-8 (a CP932 stream
  // before anything was written).
  void writeUtf8() { utf8_ = !unicode_; }
  // The errno of the first failed write or close, 0 when none failed.
  int lastError() const { return lastError_; }

 private:
  bool append(std::string_view bytes);
  bool writeOut(const char* data, std::size_t size);
  // Takes the background writer's verdict; false when it failed.
  bool backgroundResult(bool ok);

  int fd_;
  bool unicode_;
  bool utf8_ = false;
  bool failed_ = false;
  int lastError_ = 0;
  std::string buffer_;
  std::unique_ptr<BackgroundWriter> background_;
};

}  // namespace velmora
