#include "fs/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "text/code_page.h"

namespace velmora {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// ASCII is the same in CP932.
bool passesUnchanged(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

TextStream::TextStream(int fd, bool unicode) : fd_(fd), unicode_(unicode) {
  try {
    buffer_.reserve(kBufferSize);
    if (unicode_) buffer_.append("\xFF\xFE", 2);
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

TextStream::~TextStream() { close(); }

bool TextStream::write(std::string_view text) {
  if (fd_ < 0 || failed_) return false;
  try {
    if (unicode_) {
      const ByteArray wide = utf8ToWide(text);
      return append(std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size()));
    }
    // Most of a page is plain ASCII tags: skip the converter for those.
    if (passesUnchanged(text)) return append(text);
    return append(utf8ToAnsi(text));
  } catch (const std::bad_alloc&) {
    // A text too large to convert: the page fails as on a full disk.
    failed_ = true;
    return false;
  }
}

bool TextStream::writeLine(std::string_view text) { return write(text) && write("\r\n"); }

bool TextStream::writeRaw(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  return append(bytes);
}

bool TextStream::flush() {
  if (fd_ < 0 || failed_) return false;
  const bool ok = writeOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool TextStream::close() {
  if (fd_ < 0) return false;
  if (!failed_) flush();
  // Network file systems may report a failed write only when closing.
  if (::close(fd_) != 0) {
    if (!failed_) lastError_ = errno;
    failed_ = true;
  }
  fd_ = -1;
  buffer_.clear();
  return !failed_;
}

bool TextStream::append(std::string_view bytes) {
  try {
    if (buffer_.size() + bytes.size() > kBufferSize) {
      if (!flush()) return false;
      // Large pieces go straight to the file rather than through the buffer.
      if (bytes.size() >= kBufferSize) return writeOut(bytes.data(), bytes.size());
    }
    buffer_.append(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return false;
  }
}

bool TextStream::writeOut(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (!failed_) lastError_ = errno;
      failed_ = true;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace velmora
