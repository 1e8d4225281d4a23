#pragma once
// Formulas as OpenDocument spreadsheets store them ("of:=SUM([.A1:.B2])",
// "[$Sheet2.A1]", ";" between arguments) turned into the form the parser
// reads ("SUM(A1:B2)", "'Sheet2'!A1", ",").

#include <string>
#include <string_view>

namespace velmora::formula {

struct TranslatedFormula {
  std::string text;     // the formula without "=", empty when it cannot be translated
  std::string problem;  // why not: a union, an intersection, another file...
};

// A table:formula value with its namespace prefix: "of:" and "oooc:" are
// OpenFormula, "msoxl:" the spreadsheet application's own syntax; without a
// prefix the text is taken as OpenFormula.
TranslatedFormula translateOpenFormula(std::string_view stored);

// A cell range address as named ranges and print ranges store it
// ("$Sheet1.$A$1:.$B$3").
TranslatedFormula translateRangeAddress(std::string_view address);

}  // namespace velmora::formula
