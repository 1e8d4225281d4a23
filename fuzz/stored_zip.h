#pragma once
// Packs named parts into an uncompressed zip in memory, so a fuzz target can
// turn raw input into a package its reader opens. Empty parts are left out.

#include <zip.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::fuzzing {

inline std::string storedZip(std::span<const std::pair<const char*, std::string_view>> parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes] : parts) {
    if (bytes.empty()) continue;
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  zip_close(archive);
  std::string out;
  zip_stat_t stat;
  if (zip_source_open(buffer) == 0) {
    if (zip_source_stat(buffer, &stat) == 0) {
      out.resize(stat.size);
      zip_source_read(buffer, out.data(), out.size());
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

}  // namespace velmora::fuzzing
