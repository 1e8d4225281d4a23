#include "spreadsheet/xlsb/shared_strings.h"

#include "spreadsheet/xlsb/records.h"

namespace velmora::xlsb {

SharedStrings readSharedStrings(XlsxPackage& package, const std::string& part, const std::vector<FontStyle>& fonts,
                                std::size_t limit) {
  SharedStrings strings;
  if (part.empty() || limit == 0) return strings;
  RecordStream records(package, part, true);
  Record r;
  std::vector<std::uint32_t> offsets;
  while (strings.size() < limit && records.next(r)) {
    if (r.type != record::kSharedStringItem) continue;
    Fields in(r.data, part, "a shared string");
    const std::uint8_t flags = in.u8();
    const std::uint32_t count = in.u32();
    const bool rich = (flags & 0x01) != 0;
    std::string text = in.characters(count, rich ? &offsets : nullptr);
    std::vector<TextRun> runs;
    if (rich) {
      const std::uint32_t runCount = in.u32();
      if (in.remaining() / 4 < runCount) in.tooShort();
      for (std::uint32_t i = 0; i < runCount; ++i) {
        const std::uint16_t start = in.u16();
        const std::uint16_t font = in.u16();
        // Runs out of order or past the text are left out: the text keeps
        // the fonts of the runs before them.
        if (start > count || (!runs.empty() && offsets[start] <= runs.back().start)) continue;
        // The characters before the first run are in the cell's own font.
        if (runs.empty() && start != 0) runs.push_back(TextRun{0, std::nullopt});
        TextRun run;
        run.start = offsets[start];
        if (font < fonts.size()) run.font = fonts[font];
        runs.push_back(std::move(run));
      }
    }
    strings.add(text, std::move(runs));
  }
  return strings;
}

}  // namespace velmora::xlsb
