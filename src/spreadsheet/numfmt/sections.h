#pragma once
// Turning a format code into its compiled sections, and choosing the section
// that shows a value.

#include <string_view>

#include "spreadsheet/numfmt/compiled.h"

namespace velmora::numfmt {

// False when the code cannot be parsed; `out` is then left for General.
bool compileFormat(std::string_view code, CompiledFormat& out);

// The section that shows the number v (null when none takes it), and whether
// a minus sign goes before it.
const Section* chooseSection(const CompiledFormat& format, double v, bool& minus);

}  // namespace velmora::numfmt
