#include "fs/text_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "fs/background_writer.h"
#include "text/code_page.h"

namespace velmora {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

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
    if (background_) return backgroundResult(background_->add(text));
    if (unicode_) {
      const ByteArray wide = utf8ToWide(text);
      return append(std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size()));
    }
    if (utf8_) return append(text);
    // Encoded straight into the buffer, a piece at a time so that a long
    // text does not grow it. A piece ends where a character starts.
    while (!text.empty()) {
      std::size_t cut = std::min(text.size(), kBufferSize);
      if (cut < text.size()) cut -= unfinishedUtf8Tail(text.substr(0, cut));
      if (buffer_.size() + cut > kBufferSize && !flush()) return false;
      appendAsAnsi(buffer_, text.substr(0, cut));
      text.remove_prefix(cut);
    }
    return true;
  } catch (const std::bad_alloc&) {
    // A text too large to convert: the page fails as on a full disk.
    failed_ = true;
    return false;
  }
}

bool TextStream::writeLine(std::string_view text) { return write(text) && write("\r\n"); }

bool TextStream::writeRaw(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  // In order after the text handed over, and straight to the file.
  if (background_) return backgroundResult(background_->drain()) && writeOut(bytes.data(), bytes.size());
  return append(bytes);
}

void TextStream::encodeInto(std::string& bytes, std::string_view text) const {
  if (unicode_) {
    const ByteArray wide = utf8ToWide(text);
    bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size());
  } else if (utf8_) {
    bytes.append(text);
  } else {
    appendAsAnsi(bytes, text);
  }
}

bool TextStream::writeInBackground() {
  if (fd_ < 0 || failed_ || unicode_ || utf8_ || background_) return false;
  if (!flush()) return false;
  try {
    background_ = std::make_unique<BackgroundWriter>(fd_);
  } catch (const std::exception&) {
    return false;  // no thread: the stream goes on writing itself
  }
  return true;
}

bool TextStream::backgroundResult(bool ok) {
  if (ok) return true;
  if (!failed_) lastError_ = background_->error();
  failed_ = true;
  return false;
}

bool TextStream::flush() {
  if (fd_ < 0 || failed_) return false;
  if (background_) return backgroundResult(background_->drain());
  const bool ok = writeOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool TextStream::close() {
  if (fd_ < 0) return false;
  if (!failed_) flush();
  if (background_) {
    // The thread ends before the file is closed, whatever happened.
    try {
      backgroundResult(background_->finish());
    } catch (const std::exception&) {
      failed_ = true;
    }
    background_.reset();
  }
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
