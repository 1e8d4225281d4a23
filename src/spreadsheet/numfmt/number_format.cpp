// Number format codes: parsed once into sections of tokens, then applied to
// each cell value without further parsing.

#include "spreadsheet/numfmt/number_format.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "spreadsheet/numfmt/detail.h"

namespace velmora {

namespace {

using numfmt::DecimalDigits;

// ---- Built-in formats ------------------------------------------------------

struct BuiltinCode {
  std::uint32_t id;
  std::string_view code;
};

constexpr std::string_view kEraDate = "[$-411]ge.m.d";
constexpr std::string_view kEraLongDate = "[$-411]ggge\"年\"m\"月\"d\"日\"";
constexpr std::string_view kYearMonth = "yyyy\"年\"m\"月\"";
constexpr std::string_view kMonthDay = "m\"月\"d\"日\"";

// The codes a Japanese-locale spreadsheet uses for ids that files do not spell out.
constexpr BuiltinCode kBuiltinCodes[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "\"¥\"#,##0;\"¥\"\\-#,##0"},
    {6, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
    {7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"},
    {8, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "yyyy/m/d"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "yyyy/m/d h:mm"},
    {27, kEraDate},
    {28, kEraLongDate},
    {29, kEraLongDate},
    {30, "m/d/yy"},
    {31, "yyyy\"年\"m\"月\"d\"日\""},
    {32, "h\"時\"mm\"分\""},
    {33, "h\"時\"mm\"分\"ss\"秒\""},
    {34, kYearMonth},
    {35, kMonthDay},
    {36, kEraDate},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {42, "_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "},
    {43, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
    {44, "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ "},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
    {50, kEraDate},
    {51, kEraLongDate},
    {52, kYearMonth},
    {53, kMonthDay},
    {54, kEraLongDate},
    {55, kYearMonth},
    {56, kMonthDay},
    {57, kEraDate},
    {58, kEraLongDate},
};

// ---- Compiled form ---------------------------------------------------------

enum class TokenKind : std::uint8_t {
  Literal,
  IntDigit, FracDigit, ExpDigit, NumDigit, DenDigit,  // ch: '0', '#' or '?'
  DecimalPoint,
  ExpSign,     // ch: 'E' or 'e'; arg: '+' or '-'
  FixedDenominator,
  TextValue,
  General,
  Year2, Year4, Month, Month2, MonthAbbr, MonthFull, MonthLetter,
  Day, Day2, DayAbbr, DayFull, WeekdayJa, WeekdayJaFull,
  Hour, Hour2, Minute, Minute2, Second, Second2,
  SubSecond,   // arg: digits shown
  ElapsedHour, ElapsedMinute, ElapsedSecond,  // arg: minimum width
  AmPm,        // text: the morning text then the afternoon text; arg: length of the first
  Era1, Era2, Era3, EraYear, EraYear2,
};

struct Token {
  TokenKind kind = TokenKind::Literal;
  char ch = 0;
  std::uint8_t arg = 0;
  std::uint32_t offset = 0;  // into the literal pool
  std::uint32_t length = 0;
};

enum class SectionType : std::uint8_t { Empty, Number, Date, Text };
enum class Compare : std::uint8_t { None, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Section {
  SectionType type = SectionType::Empty;
  std::vector<Token> tokens;
  Compare compare = Compare::None;
  double operand = 0;

  // Numbers: the placeholder characters of each digit group, left to right.
  std::string intTypes, fracTypes, expTypes, numTypes, denTypes;
  int scale = 0;  // decimal exponent added: +2 per percent, -3 per scaling comma
  bool grouping = false;
  bool exponent = false;
  bool fraction = false;
  std::uint64_t fixedDenominator = 0;
  std::size_t fractionFirst = 0, fractionLast = 0;  // token range blanked for whole numbers

  // Dates.
  bool twelveHour = false;
  bool hasEra = false;
  bool gannen = false;  // the first year of an era shown as 元
  int subSecondDigits = 0;

  bool matches(double v) const {
    switch (compare) {
      case Compare::None: return true;
      case Compare::Equal: return v == operand;
      case Compare::NotEqual: return v != operand;
      case Compare::Less: return v < operand;
      case Compare::LessEqual: return v <= operand;
      case Compare::Greater: return v > operand;
      case Compare::GreaterEqual: return v >= operand;
    }
    return true;
  }
  // Set when every value this section can receive is negative: the section
  // then shows the magnitude, as a plain negative section does.
  bool hidesMinus = false;
};

// The values admitted by a few conditions at once, as far as the sign goes:
// an interval, starting from the non-negative numbers.
class NonNegativeRange {
 public:
  void require(Compare compare, double x, bool negated) {
    if (negated) compare = negate(compare);
    switch (compare) {
      case Compare::None: break;
      case Compare::Less: upper(x, false); break;
      case Compare::LessEqual: upper(x, true); break;
      case Compare::Greater: lower(x, false); break;
      case Compare::GreaterEqual: lower(x, true); break;
      case Compare::Equal: lower(x, true), upper(x, true); break;
      case Compare::NotEqual: excluded_ = x, hasExcluded_ = true; break;
    }
  }
  bool empty() const {
    if (low_ > high_ || (low_ == high_ && !(lowIn_ && highIn_))) return true;
    return hasExcluded_ && low_ == high_ && low_ == excluded_;
  }

 private:
  static Compare negate(Compare c) {
    switch (c) {
      case Compare::Less: return Compare::GreaterEqual;
      case Compare::LessEqual: return Compare::Greater;
      case Compare::Greater: return Compare::LessEqual;
      case Compare::GreaterEqual: return Compare::Less;
      case Compare::Equal: return Compare::NotEqual;
      case Compare::NotEqual: return Compare::Equal;
      case Compare::None: break;
    }
    return c;
  }
  void lower(double x, bool inclusive) {
    if (x > low_ || (x == low_ && !inclusive)) low_ = x, lowIn_ = inclusive;
  }
  void upper(double x, bool inclusive) {
    if (x < high_ || (x == high_ && !inclusive)) high_ = x, highIn_ = inclusive;
  }
  double low_ = 0;
  bool lowIn_ = true;
  double high_ = HUGE_VAL;
  bool highIn_ = true;
  double excluded_ = 0;
  bool hasExcluded_ = false;
};

}  // namespace

struct NumberFormat::Compiled {
  bool general = true;
  std::vector<Section> numberSections;  // up to three, in order
  bool hasTextSection = false;
  Section textSection;
  bool conditional = false;
  std::string pool;
};

namespace {

// ---- Lexing ----------------------------------------------------------------

enum class Lex : std::uint8_t {
  Literal, Placeholder, Point, Comma, Percent, Exponent, Slash, DigitLiteral, At, General,
  DateLetter, AmPm, Elapsed
};

struct Lexeme {
  Lex kind = Lex::Literal;
  char ch = 0;      // placeholder or date letter (lower case), exponent letter
  char sign = 0;    // exponent sign
  int count = 0;    // run length of a date letter or elapsed unit
  std::string_view text;   // source text, or the literal shown
  std::string_view text2;  // AM/PM: the afternoon text
};

std::size_t utf8Length(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - at);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoreCase(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lowerAscii(s[at + i]) != word[i]) return false;
  return true;
}

// What a section's brackets and locale prefix say besides its tokens.
enum class SystemFormat : std::uint8_t { None, LongDate, Time };

// The system formats of a Japanese desktop: long date and time.
constexpr std::string_view kSystemLongDate = "yyyy\"年\"m\"月\"d\"日\"";
constexpr std::string_view kSystemTime = "h:mm:ss";

bool parseCondition(std::string_view text, Section& section) {
  std::size_t i = 0;
  Compare compare;
  if (text.starts_with("<=")) compare = Compare::LessEqual, i = 2;
  else if (text.starts_with(">=")) compare = Compare::GreaterEqual, i = 2;
  else if (text.starts_with("<>")) compare = Compare::NotEqual, i = 2;
  else if (text.starts_with("<")) compare = Compare::Less, i = 1;
  else if (text.starts_with(">")) compare = Compare::Greater, i = 1;
  else compare = Compare::Equal, i = 1;
  while (i < text.size() && text[i] == ' ') ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  double operand = 0;
  const auto result = std::from_chars(first, last, operand);
  if (result.ec != std::errc() || result.ptr != last) return false;
  section.compare = compare;
  section.operand = operand;
  return true;
}

SystemFormat systemFormatOf(std::string_view locale) {
  if (startsWithIgnoreCase(locale, 0, "x-sysdate")) return SystemFormat::LongDate;
  if (startsWithIgnoreCase(locale, 0, "x-systime")) return SystemFormat::Time;
  std::uint32_t lcid = 0;
  const auto result = std::from_chars(locale.data(), locale.data() + locale.size(), lcid, 16);
  if (result.ec != std::errc() || result.ptr != locale.data() + locale.size()) return SystemFormat::None;
  if ((lcid & 0xFFFF) == 0xF800) return SystemFormat::LongDate;
  if ((lcid & 0xFFFF) == 0xF400) return SystemFormat::Time;
  return SystemFormat::None;
}

bool lexSection(std::string_view s, std::vector<Lexeme>& out, Section& section, SystemFormat& system) {
  bool seenPlaceholder = false;
  auto literal = [&](std::string_view text) {
    Lexeme l;
    l.text = text;
    out.push_back(l);
  };
  auto simple = [&](Lex kind, std::size_t at, std::size_t length) {
    Lexeme l;
    l.kind = kind;
    l.ch = s[at];
    l.text = s.substr(at, length);
    out.push_back(l);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char lower = lowerAscii(c);
    switch (c) {
      case '"': {
        const std::size_t end = s.find('"', i + 1);
        if (end == std::string_view::npos) return false;
        if (end > i + 1) literal(s.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      case '\\':
        if (i + 1 < s.size()) {
          const std::size_t n = utf8Length(s, i + 1);
          literal(s.substr(i + 1, n));
          i += 1 + n;
        } else {
          ++i;
        }
        continue;
      case '_':  // the width of the next character: one space here
        i += i + 1 < s.size() ? 1 + utf8Length(s, i + 1) : 1;
        literal(" ");
        continue;
      case '*':  // fill to the column width: there is no column here
        i += i + 1 < s.size() ? 1 + utf8Length(s, i + 1) : 1;
        continue;
      case '[': {
        const std::size_t end = s.find(']', i + 1);
        if (end == std::string_view::npos) return false;
        const std::string_view inside = s.substr(i + 1, end - i - 1);
        i = end + 1;
        if (inside.empty()) continue;
        if (inside[0] == '$') {
          const std::size_t dash = inside.find('-');
          const std::string_view symbol = inside.substr(1, dash == std::string_view::npos ? inside.npos : dash - 1);
          if (!symbol.empty()) literal(symbol);
          if (dash != std::string_view::npos) {
            const std::string_view locale = inside.substr(dash + 1);
            const SystemFormat f = systemFormatOf(locale);
            if (f != SystemFormat::None) system = f;
            for (std::size_t k = 0; k < locale.size(); ++k)
              section.gannen = section.gannen || startsWithIgnoreCase(locale, k, "gannen");
          }
        } else if (inside[0] == '<' || inside[0] == '>' || inside[0] == '=') {
          if (!parseCondition(inside, section)) return false;
        } else {
          const char unit = lowerAscii(inside[0]);
          bool elapsed = unit == 'h' || unit == 'm' || unit == 's';
          for (char x : inside) elapsed = elapsed && lowerAscii(x) == unit;
          if (elapsed) {
            Lexeme l;
            l.kind = Lex::Elapsed;
            l.ch = unit;
            l.count = static_cast<int>(inside.size());
            out.push_back(l);
          }
          // Colours, [DBNum1] and the like change nothing in the text.
        }
        continue;
      }
      case '0': case '#': case '?':
        seenPlaceholder = true;
        simple(Lex::Placeholder, i, 1);
        ++i;
        continue;
      case '.': simple(Lex::Point, i, 1); ++i; continue;
      case ',': simple(Lex::Comma, i, 1); ++i; continue;
      case '%': simple(Lex::Percent, i, 1); ++i; continue;
      case '/': simple(Lex::Slash, i, 1); ++i; continue;
      case '@': simple(Lex::At, i, 1); ++i; continue;
      default: break;
    }
    if (c >= '1' && c <= '9') {
      simple(Lex::DigitLiteral, i, 1);
      ++i;
      continue;
    }
    if (lower == 'e' && seenPlaceholder && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      Lexeme l;
      l.kind = Lex::Exponent;
      l.ch = c;
      l.sign = s[i + 1];
      l.text = s.substr(i, 2);
      out.push_back(l);
      i += 2;
      continue;
    }
    if (lower == 'g' && startsWithIgnoreCase(s, i, "general")) {
      simple(Lex::General, i, 7);
      i += 7;
      continue;
    }
    if (lower == 'a') {
      Lexeme l;
      l.kind = Lex::AmPm;
      if (startsWithIgnoreCase(s, i, "am/pm")) {
        l.text = s.substr(i, 2);
        l.text2 = s.substr(i + 3, 2);
        out.push_back(l);
        i += 5;
        continue;
      }
      if (startsWithIgnoreCase(s, i, "a/p")) {
        l.text = s.substr(i, 1);
        l.text2 = s.substr(i + 2, 1);
        out.push_back(l);
        i += 3;
        continue;
      }
    }
    if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's' || lower == 'g' ||
        lower == 'e' || lower == 'r' || lower == 'a') {
      std::size_t end = i;
      while (end < s.size() && lowerAscii(s[end]) == lower) ++end;
      if (lower == 'a' && end - i < 3) {  // only aaa and aaaa are weekdays
        literal(s.substr(i, end - i));
      } else {
        Lexeme l;
        l.kind = Lex::DateLetter;
        l.ch = lower;
        l.count = static_cast<int>(end - i);
        l.text = s.substr(i, end - i);
        out.push_back(l);
      }
      i = end;
      continue;
    }
    const std::size_t n = utf8Length(s, i);
    literal(s.substr(i, n));
    i += n;
  }
  return true;
}

// ---- Building sections -----------------------------------------------------

class SectionBuilder {
 public:
  SectionBuilder(Section& section, std::string& pool) : section_(section), pool_(pool) {}

  void literal(std::string_view text) {
    if (text.empty()) return;
    // Runs of literals become one token.
    if (!section_.tokens.empty()) {
      Token& last = section_.tokens.back();
      if (last.kind == TokenKind::Literal && last.offset + last.length == pool_.size()) {
        pool_.append(text);
        last.length += static_cast<std::uint32_t>(text.size());
        return;
      }
    }
    Token t;
    t.offset = static_cast<std::uint32_t>(pool_.size());
    t.length = static_cast<std::uint32_t>(text.size());
    pool_.append(text);
    section_.tokens.push_back(t);
  }

  Token& token(TokenKind kind, char ch = 0, std::uint8_t arg = 0) {
    Token t;
    t.kind = kind;
    t.ch = ch;
    t.arg = arg;
    section_.tokens.push_back(t);
    return section_.tokens.back();
  }

  void text(const std::vector<Lexeme>& lexemes) {
    section_.type = SectionType::Text;
    for (const Lexeme& l : lexemes) {
      if (l.kind == Lex::At) token(TokenKind::TextValue);
      else asLiteral(l);
    }
  }

  void number(const std::vector<Lexeme>& lexemes) {
    section_.type = lexemes.empty() ? SectionType::Empty : SectionType::Number;
    enum class Phase { Integer, Fraction, Exponent, Denominator } phase = Phase::Integer;
    bool seenInteger = false;
    bool lastWasScalingComma = false;
    for (std::size_t i = 0; i < lexemes.size(); ++i) {
      const Lexeme& l = lexemes[i];
      const bool nextIsPlaceholder = i + 1 < lexemes.size() && lexemes[i + 1].kind == Lex::Placeholder;
      const bool previousIsPlaceholder = i > 0 && lexemes[i - 1].kind == Lex::Placeholder;
      const bool scalingComma = lastWasScalingComma;
      lastWasScalingComma = false;
      switch (l.kind) {
        case Lex::Placeholder:
          switch (phase) {
            case Phase::Integer:
              token(TokenKind::IntDigit, l.ch);
              seenInteger = true;
              break;
            case Phase::Fraction:
              token(TokenKind::FracDigit, l.ch);
              section_.fracTypes += l.ch;
              break;
            case Phase::Exponent:
              token(TokenKind::ExpDigit, l.ch);
              section_.expTypes += l.ch;
              break;
            case Phase::Denominator:
              token(TokenKind::DenDigit, l.ch);
              section_.denTypes += l.ch;
              section_.fractionLast = section_.tokens.size() - 1;
              break;
          }
          break;
        case Lex::Point:
          if (phase == Phase::Integer) {
            token(TokenKind::DecimalPoint);
            phase = Phase::Fraction;
          } else {
            literal(".");
          }
          break;
        case Lex::Comma:
          if (nextIsPlaceholder && phase == Phase::Integer && seenInteger) {
            section_.grouping = true;
          } else if (previousIsPlaceholder || scalingComma) {
            section_.scale -= 3;
            lastWasScalingComma = true;
          } else if (!nextIsPlaceholder) {
            literal(",");
          }
          break;
        case Lex::Percent:
          section_.scale += 2;
          literal("%");
          break;
        case Lex::Exponent:
          if ((phase == Phase::Integer || phase == Phase::Fraction) && !section_.fraction) {
            token(TokenKind::ExpSign, l.ch, static_cast<std::uint8_t>(l.sign));
            section_.exponent = true;
            phase = Phase::Exponent;
          } else {
            literal(l.text);
          }
          break;
        case Lex::Slash:
          if (phase == Phase::Integer && !section_.tokens.empty() &&
              section_.tokens.back().kind == TokenKind::IntDigit && i + 1 < lexemes.size() &&
              (lexemes[i + 1].kind == Lex::Placeholder || lexemes[i + 1].kind == Lex::DigitLiteral)) {
            beginFraction();
            literal("/");
            phase = Phase::Denominator;
            if (lexemes[i + 1].kind == Lex::DigitLiteral) i = fixedDenominator(lexemes, i + 1);
          } else {
            literal("/");
          }
          break;
        case Lex::General:
          token(TokenKind::General);
          break;
        default:
          asLiteral(l);
          break;
      }
    }
    for (const Token& t : section_.tokens)
      if (t.kind == TokenKind::IntDigit) section_.intTypes += t.ch;
  }

  void date(const std::vector<Lexeme>& lexemes) {
    section_.type = SectionType::Date;
    bool seenSeconds = false;
    for (std::size_t i = 0; i < lexemes.size(); ++i) {
      const Lexeme& l = lexemes[i];
      switch (l.kind) {
        case Lex::DateLetter:
          dateLetter(l);
          seenSeconds = seenSeconds || l.ch == 's';
          break;
        case Lex::Elapsed: {
          const auto width = static_cast<std::uint8_t>(std::min(l.count, 20));
          token(l.ch == 'h' ? TokenKind::ElapsedHour : l.ch == 'm' ? TokenKind::ElapsedMinute : TokenKind::ElapsedSecond,
                0, width);
          seenSeconds = seenSeconds || l.ch == 's';
          break;
        }
        case Lex::AmPm: {
          Token& t = token(TokenKind::AmPm, 0, static_cast<std::uint8_t>(l.text.size()));
          t.offset = static_cast<std::uint32_t>(pool_.size());
          t.length = static_cast<std::uint32_t>(l.text.size() + l.text2.size());
          pool_.append(l.text);
          pool_.append(l.text2);
          section_.twelveHour = true;
          break;
        }
        case Lex::Point: {
          int zeros = 0;
          while (seenSeconds && zeros < 3 && i + 1 + static_cast<std::size_t>(zeros) < lexemes.size() &&
                 lexemes[i + 1 + static_cast<std::size_t>(zeros)].kind == Lex::Placeholder &&
                 lexemes[i + 1 + static_cast<std::size_t>(zeros)].ch == '0')
            ++zeros;
          if (zeros == 0) {
            literal(".");
          } else {
            token(TokenKind::SubSecond, 0, static_cast<std::uint8_t>(zeros));
            section_.subSecondDigits = std::max(section_.subSecondDigits, zeros);
            i += static_cast<std::size_t>(zeros);
          }
          break;
        }
        default:
          asLiteral(l);
          break;
      }
    }
    resolveMinutes();
  }

 private:
  void asLiteral(const Lexeme& l) {
    if (l.kind == Lex::AmPm) {
      literal(l.text);
      literal("/");
      literal(l.text2);
    } else if (l.kind == Lex::Elapsed) {
      literal("[");
      for (int k = 0; k < l.count; ++k) literal(std::string_view(&l.ch, 1));
      literal("]");
    } else {
      literal(l.text);
    }
  }

  // The placeholders just before the slash are the numerator; any before
  // them, the whole part.
  void beginFraction() {
    section_.fraction = true;
    std::size_t first = section_.tokens.size();
    while (first > 0 && section_.tokens[first - 1].kind == TokenKind::IntDigit) --first;
    for (std::size_t k = first; k < section_.tokens.size(); ++k) {
      section_.tokens[k].kind = TokenKind::NumDigit;
      section_.numTypes += section_.tokens[k].ch;
    }
    section_.fractionFirst = first;
    section_.fractionLast = section_.tokens.size();
  }

  std::size_t fixedDenominator(const std::vector<Lexeme>& lexemes, std::size_t i) {
    std::string digits;
    while (i < lexemes.size() && (lexemes[i].kind == Lex::DigitLiteral ||
                                  (lexemes[i].kind == Lex::Placeholder && lexemes[i].ch == '0'))) {
      if (digits.size() < 15) digits += lexemes[i].ch;
      ++i;
    }
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    section_.fixedDenominator = value == 0 ? 1 : value;
    Token& t = token(TokenKind::FixedDenominator);
    t.offset = static_cast<std::uint32_t>(pool_.size());
    t.length = static_cast<std::uint32_t>(digits.size());
    pool_.append(digits);
    section_.fractionLast = section_.tokens.size() - 1;
    return i - 1;
  }

  void dateLetter(const Lexeme& l) {
    const int n = l.count;
    switch (l.ch) {
      case 'y': token(n <= 2 ? TokenKind::Year2 : TokenKind::Year4); break;
      case 'm':
        token(n == 1 ? TokenKind::Month : n == 2 ? TokenKind::Month2 : n == 3 ? TokenKind::MonthAbbr
              : n == 5 ? TokenKind::MonthLetter : TokenKind::MonthFull);
        break;
      case 'd': token(n == 1 ? TokenKind::Day : n == 2 ? TokenKind::Day2 : n == 3 ? TokenKind::DayAbbr : TokenKind::DayFull); break;
      case 'a': token(n == 3 ? TokenKind::WeekdayJa : TokenKind::WeekdayJaFull); break;
      case 'h': token(n == 1 ? TokenKind::Hour : TokenKind::Hour2); break;
      case 's': token(n == 1 ? TokenKind::Second : TokenKind::Second2); break;
      case 'g':
        token(n == 1 ? TokenKind::Era1 : n == 2 ? TokenKind::Era2 : TokenKind::Era3);
        section_.hasEra = true;
        break;
      case 'e':
        token(n == 1 ? TokenKind::EraYear : TokenKind::EraYear2);
        section_.hasEra = true;
        break;
      case 'r':  // r is ee; rr is gggee
        if (n >= 2) token(TokenKind::Era3);
        token(TokenKind::EraYear2);
        section_.hasEra = true;
        break;
      default: literal(l.text); break;
    }
  }

  static bool isHour(TokenKind k) { return k == TokenKind::Hour || k == TokenKind::Hour2 || k == TokenKind::ElapsedHour; }
  static bool isSecond(TokenKind k) {
    return k == TokenKind::Second || k == TokenKind::Second2 || k == TokenKind::ElapsedSecond;
  }

  // m and mm mean minutes right after an hour or right before a second.
  void resolveMinutes() {
    std::vector<Token>& tokens = section_.tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind != TokenKind::Month && tokens[i].kind != TokenKind::Month2) continue;
      bool minute = false;
      for (std::size_t k = i; k-- > 0;) {
        if (tokens[k].kind == TokenKind::Literal) continue;
        minute = isHour(tokens[k].kind);
        break;
      }
      for (std::size_t k = i + 1; !minute && k < tokens.size(); ++k) {
        if (tokens[k].kind == TokenKind::Literal) continue;
        minute = isSecond(tokens[k].kind);
        break;
      }
      if (minute) tokens[i].kind = tokens[i].kind == TokenKind::Month ? TokenKind::Minute : TokenKind::Minute2;
    }
  }

  Section& section_;
  std::string& pool_;
};

// Splits at semicolons outside quotes, escapes and brackets.
bool splitSections(std::string_view code, std::vector<std::string_view>& parts) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '[') {
      const std::size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      parts.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(code.substr(start));
  return parts.size() <= 4;
}

bool compileSection(std::string_view code, Section& section, std::string& pool) {
  std::vector<Lexeme> lexemes;
  SystemFormat system = SystemFormat::None;
  if (!lexSection(code, lexemes, section, system)) return false;
  if (system != SystemFormat::None) {
    // The system's own date or time format replaces what the code spells.
    lexemes.clear();
    Section ignored;
    SystemFormat none = SystemFormat::None;
    lexSection(system == SystemFormat::LongDate ? kSystemLongDate : kSystemTime, lexemes, ignored, none);
  }
  bool text = false, date = false;
  for (const Lexeme& l : lexemes) {
    text = text || l.kind == Lex::At;
    date = date || l.kind == Lex::DateLetter || l.kind == Lex::AmPm || l.kind == Lex::Elapsed;
  }
  SectionBuilder builder(section, pool);
  if (text) builder.text(lexemes);
  else if (date) builder.date(lexemes);
  else builder.number(lexemes);
  return true;
}

// ---- Rendering -------------------------------------------------------------

void appendNumber(std::string& out, std::uint64_t value, int width = 0) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (auto n = result.ptr - buffer; n < width; ++n) out += '0';
  out.append(buffer, result.ptr);
}

// Digits placed into placeholders from the right; the leftmost placeholder
// takes whatever digits are left over.
class RightAligned {
 public:
  RightAligned(const char* digits, int length, std::string_view types, bool grouping)
      : digits_(digits), length_(length), types_(types), grouping_(grouping) {
    const int count = static_cast<int>(types.size());
    total_ = length;
    for (int i = 0; i < count - length; ++i)
      if (types[static_cast<std::size_t>(i)] == '0') ++total_;
  }

  // Digits that have no placeholder at all (no integer placeholders).
  void appendAll(std::string& out) {
    for (int k = 0; k < length_; ++k) digit(out, digits_[k]);
  }

  void next(std::string& out) {
    const int count = static_cast<int>(types_.size());
    const int j = count - 1 - index_;  // position from the right
    if (index_ == 0 && length_ > count) {
      for (int k = 0; k < length_ - count + 1; ++k) digit(out, digits_[k]);
    } else if (j < length_) {
      digit(out, digits_[length_ - 1 - j]);
    } else {
      const char type = types_[static_cast<std::size_t>(index_)];
      if (type == '0') digit(out, '0');
      else if (type == '?') out += ' ';
    }
    ++index_;
  }

 private:
  void digit(std::string& out, char d) {
    if (grouping_ && emitted_ > 0 && (total_ - emitted_) % 3 == 0) out += ',';
    out += d;
    ++emitted_;
  }

  const char* digits_;
  int length_;
  std::string_view types_;
  bool grouping_;
  int total_ = 0;
  int emitted_ = 0;
  int index_ = 0;
};

constexpr const char* kMonthAbbr[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kMonthFull[] = {"January", "February", "March", "April", "May", "June", "July",
                                      "August", "September", "October", "November", "December"};
constexpr const char* kDayAbbr[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kDayFull[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kWeekdayJa[] = {"日", "月", "火", "水", "木", "金", "土"};
constexpr const char* kWeekdayJaFull[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
constexpr const char* kEraLetter[] = {"M", "T", "S", "H", "R"};
constexpr const char* kEraKanji[] = {"明", "大", "昭", "平", "令"};
constexpr const char* kEraName[] = {"明治", "大正", "昭和", "平成", "令和"};

class Renderer {
 public:
  Renderer(const std::string& pool, std::string& out) : pool_(pool), out_(out) {}

  std::string_view text(const Token& t) const { return std::string_view(pool_).substr(t.offset, t.length); }

  void textSection(const Section& s, const std::string& value) {
    for (const Token& t : s.tokens) {
      if (t.kind == TokenKind::TextValue) out_ += value;
      else if (t.kind == TokenKind::Literal) out_ += text(t);
    }
  }

  // `magnitude` is the absolute value; the sign has been written already.
  void numberSection(const Section& s, double magnitude) {
    if (s.fraction) {
      fractionSection(s, magnitude);
      return;
    }
    DecimalDigits d = numfmt::toDecimalDigits(magnitude);
    if (!d.isZero()) d.point += s.scale;
    int exponent = 0;
    if (s.exponent) {
      if (!d.isZero()) {
        const int step = std::max<int>(1, static_cast<int>(s.intTypes.size()));
        auto groupExponent = [step](int e) { return (e >= 0 ? e / step : -((-e + step - 1) / step)) * step; };
        const int e = d.point - 1;
        exponent = groupExponent(e);
        d.roundToSignificant(e - exponent + 1 + static_cast<int>(s.fracTypes.size()));
        if (d.point - 1 != e) exponent = groupExponent(d.point - 1);  // rounded up to the next power of ten
        d.point -= exponent;
      }
    } else {
      d.roundToDecimals(static_cast<int>(s.fracTypes.size()));
    }

    char integerDigits[400];
    if (d.integerDigitCount() > static_cast<int>(sizeof integerDigits)) {  // only with absurd scaling
      numfmt::appendGeneral(out_, magnitude);
      return;
    }
    const int integerLength = d.integerDigitCount();
    for (int i = 0; i < integerLength; ++i) integerDigits[i] = d.integerDigit(i);
    RightAligned integer(integerDigits, integerLength, s.intTypes, s.grouping);

    char exponentDigits[8];
    int exponentLength = 0;
    if (exponent != 0) {
      const auto result = std::to_chars(exponentDigits, exponentDigits + sizeof exponentDigits, std::abs(exponent));
      exponentLength = static_cast<int>(result.ptr - exponentDigits);
    }
    RightAligned exponentGroup(exponentDigits, exponentLength, s.expTypes, false);

    // Trailing zeros of the fraction show only where a '0' asks for them.
    int lastShown = -1;
    for (int k = static_cast<int>(s.fracTypes.size()) - 1; k >= 0; --k) {
      if (s.fracTypes[static_cast<std::size_t>(k)] == '0' || d.fractionDigit(k) != '0') {
        lastShown = k;
        break;
      }
    }

    int fractionIndex = 0;
    for (const Token& t : s.tokens) {
      switch (t.kind) {
        case TokenKind::Literal: out_ += text(t); break;
        case TokenKind::IntDigit: integer.next(out_); break;
        case TokenKind::DecimalPoint:
          if (s.intTypes.empty()) integer.appendAll(out_);
          out_ += '.';
          break;
        case TokenKind::FracDigit:
          if (fractionIndex <= lastShown) out_ += d.fractionDigit(fractionIndex);
          else if (t.ch == '?') out_ += ' ';
          ++fractionIndex;
          break;
        case TokenKind::ExpSign:
          out_ += t.ch;
          if (exponent < 0) out_ += '-';
          else if (t.arg == '+') out_ += '+';
          break;
        case TokenKind::ExpDigit: exponentGroup.next(out_); break;
        case TokenKind::General: numfmt::appendGeneral(out_, magnitude); break;
        default: break;
      }
    }
  }

  // False when the value is no date; the caller shows it as General.
  bool dateSection(const Section& s, double serial, bool date1904) {
    numfmt::DateTimeParts p;
    if (!numfmt::splitSerial(serial, date1904, s.subSecondDigits, p)) return false;
    numfmt::JapaneseEra era;
    if (s.hasEra) era = numfmt::japaneseEra(p.civilDays, p.year);
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const int hour = s.twelveHour ? hour12 : p.hour;
    const auto totalHours = static_cast<std::uint64_t>(p.days * 24 + p.hour);
    for (const Token& t : s.tokens) {
      switch (t.kind) {
        case TokenKind::Literal: out_ += text(t); break;
        case TokenKind::Year2: appendNumber(out_, static_cast<std::uint64_t>(p.year % 100), 2); break;
        case TokenKind::Year4: appendNumber(out_, static_cast<std::uint64_t>(p.year), 4); break;
        case TokenKind::Month: appendNumber(out_, static_cast<std::uint64_t>(p.month)); break;
        case TokenKind::Month2: appendNumber(out_, static_cast<std::uint64_t>(p.month), 2); break;
        case TokenKind::MonthAbbr: out_ += kMonthAbbr[p.month - 1]; break;
        case TokenKind::MonthFull: out_ += kMonthFull[p.month - 1]; break;
        case TokenKind::MonthLetter: out_ += kMonthFull[p.month - 1][0]; break;
        case TokenKind::Day: appendNumber(out_, static_cast<std::uint64_t>(p.day)); break;
        case TokenKind::Day2: appendNumber(out_, static_cast<std::uint64_t>(p.day), 2); break;
        case TokenKind::DayAbbr: out_ += kDayAbbr[p.weekday]; break;
        case TokenKind::DayFull: out_ += kDayFull[p.weekday]; break;
        case TokenKind::WeekdayJa: out_ += kWeekdayJa[p.weekday]; break;
        case TokenKind::WeekdayJaFull: out_ += kWeekdayJaFull[p.weekday]; break;
        case TokenKind::Hour: appendNumber(out_, static_cast<std::uint64_t>(hour)); break;
        case TokenKind::Hour2: appendNumber(out_, static_cast<std::uint64_t>(hour), 2); break;
        case TokenKind::Minute: appendNumber(out_, static_cast<std::uint64_t>(p.minute)); break;
        case TokenKind::Minute2: appendNumber(out_, static_cast<std::uint64_t>(p.minute), 2); break;
        case TokenKind::Second: appendNumber(out_, static_cast<std::uint64_t>(p.second)); break;
        case TokenKind::Second2: appendNumber(out_, static_cast<std::uint64_t>(p.second), 2); break;
        case TokenKind::SubSecond: {
          int value = p.subSecond;
          for (int k = t.arg; k < s.subSecondDigits; ++k) value /= 10;
          out_ += '.';
          appendNumber(out_, static_cast<std::uint64_t>(value), t.arg);
          break;
        }
        case TokenKind::ElapsedHour: appendNumber(out_, totalHours, t.arg); break;
        case TokenKind::ElapsedMinute: appendNumber(out_, totalHours * 60 + static_cast<std::uint64_t>(p.minute), t.arg); break;
        case TokenKind::ElapsedSecond:
          appendNumber(out_, (totalHours * 60 + static_cast<std::uint64_t>(p.minute)) * 60 + static_cast<std::uint64_t>(p.second),
                       t.arg);
          break;
        case TokenKind::AmPm: {
          const std::string_view both = text(t);
          out_ += p.hour < 12 ? both.substr(0, t.arg) : both.substr(t.arg);
          break;
        }
        case TokenKind::Era1: if (era.index >= 0) out_ += kEraLetter[std::min(era.index, 4)]; break;
        case TokenKind::Era2: if (era.index >= 0) out_ += kEraKanji[std::min(era.index, 4)]; break;
        case TokenKind::Era3: if (era.index >= 0) out_ += kEraName[std::min(era.index, 4)]; break;
        case TokenKind::EraYear:
        case TokenKind::EraYear2:
          if (s.gannen && era.index >= 0 && era.year == 1) out_ += "元";
          else appendNumber(out_, static_cast<std::uint64_t>(era.year), t.kind == TokenKind::EraYear2 ? 2 : 0);
          break;
        default: break;
      }
    }
    return true;
  }

 private:
  // The closest fraction with a denominator below maxDenominator + 1
  // (continued fractions, with the best semiconvergent at the end).
  static void approximate(double x, std::uint64_t maxDenominator, std::uint64_t& num, std::uint64_t& den) {
    std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    for (int guard = 0; guard < 64; ++guard) {
      const double whole = std::floor(rest);
      if (whole > 1e15) break;
      const auto a = static_cast<std::uint64_t>(whole);
      const std::uint64_t q2 = a * q1 + q0;
      if (q2 > maxDenominator) {
        const std::uint64_t k = q1 == 0 ? 0 : (maxDenominator - q0) / q1;
        const std::uint64_t ps = k * p1 + p0, qs = k * q1 + q0;
        if (q1 == 0 || (qs > 0 && std::fabs(x - static_cast<double>(ps) / static_cast<double>(qs)) <
                                      std::fabs(x - static_cast<double>(p1) / static_cast<double>(q1)))) {
          p1 = ps, q1 = qs;
        }
        break;
      }
      const std::uint64_t p2 = a * p1 + p0;
      p0 = p1, q0 = q1, p1 = p2, q1 = q2;
      const double part = rest - whole;
      if (part < 1e-12) break;
      rest = 1 / part;
    }
    num = p1;
    den = q1 == 0 ? 1 : q1;
  }

  void fractionSection(const Section& s, double magnitude) {
    const double x = s.scale == 0 ? magnitude : magnitude * std::pow(10.0, s.scale);
    if (!std::isfinite(x)) {
      numfmt::appendGeneral(out_, magnitude);
      return;
    }
    const bool hasWhole = !s.intTypes.empty();
    double whole = hasWhole ? std::floor(x) : 0;
    const double part = x - whole;
    std::uint64_t num = 0, den = 1;
    if (s.fixedDenominator != 0) {
      den = s.fixedDenominator;
      num = static_cast<std::uint64_t>(std::llround(part * static_cast<double>(den)));
    } else {
      std::uint64_t maxDenominator = 1;
      for (std::size_t i = 0; i < std::min<std::size_t>(s.denTypes.size(), 7); ++i) maxDenominator *= 10;
      maxDenominator = std::max<std::uint64_t>(maxDenominator - 1, 1);
      const double improperWhole = std::floor(part);
      approximate(part - improperWhole, maxDenominator, num, den);
      num += static_cast<std::uint64_t>(improperWhole) * den;
    }
    if (hasWhole && num >= den) {
      whole += static_cast<double>(num / den);
      num %= den;
    }
    const bool blankFraction = hasWhole && num == 0;

    char wholeDigits[400];
    int wholeLength = 0;
    if (whole > 0) {
      DecimalDigits w = numfmt::toDecimalDigits(whole);
      w.roundToDecimals(0);
      wholeLength = std::min(w.integerDigitCount(), static_cast<int>(sizeof wholeDigits));
      for (int i = 0; i < wholeLength; ++i) wholeDigits[i] = w.integerDigit(i);
    } else if (blankFraction) {
      wholeDigits[0] = '0';
      wholeLength = 1;
    }
    RightAligned integer(wholeDigits, wholeLength, s.intTypes, s.grouping);

    char numDigits[24], denDigits[24];
    const int numLength = static_cast<int>(std::to_chars(numDigits, numDigits + sizeof numDigits, num).ptr - numDigits);
    const int denLength = static_cast<int>(std::to_chars(denDigits, denDigits + sizeof denDigits, den).ptr - denDigits);
    RightAligned numerator(numDigits, numLength, s.numTypes, false);

    int denIndex = 0;
    const int denCount = static_cast<int>(s.denTypes.size());
    for (std::size_t i = 0; i < s.tokens.size(); ++i) {
      const Token& t = s.tokens[i];
      if (blankFraction && i >= s.fractionFirst && i <= s.fractionLast) {
        // A whole number shows blanks where the fraction would be.
        if (t.kind == TokenKind::Literal || t.kind == TokenKind::FixedDenominator) {
          for (std::size_t k = 0; k < t.length; ++k)
            if ((static_cast<unsigned char>(pool_[t.offset + k]) & 0xC0) != 0x80) out_ += ' ';
        } else {
          out_ += ' ';
        }
        continue;
      }
      switch (t.kind) {
        case TokenKind::Literal: out_ += text(t); break;
        case TokenKind::IntDigit: integer.next(out_); break;
        case TokenKind::NumDigit: numerator.next(out_); break;
        case TokenKind::DenDigit:
          // Digits from the left; the last placeholder takes any left over.
          if (denIndex == denCount - 1 && denLength > denCount) {
            out_.append(denDigits + denIndex, static_cast<std::size_t>(denLength - denIndex));
          } else if (denIndex < denLength) {
            out_ += denDigits[denIndex];
          } else if (t.ch == '0') {
            out_ += '0';
          } else if (t.ch == '?') {
            out_ += ' ';
          }
          ++denIndex;
          break;
        case TokenKind::FixedDenominator: out_ += text(t); break;
        case TokenKind::General: numfmt::appendGeneral(out_, magnitude); break;
        default: break;
      }
    }
  }

  const std::string& pool_;
  std::string& out_;
};

void appendGeneralNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += errorText(CellError::Num);
    return;
  }
  numfmt::appendGeneral(out, value);
}

}  // namespace

// ---- Public interface ------------------------------------------------------

std::string_view builtinNumberFormat(std::uint32_t id) {
  for (const BuiltinCode& b : kBuiltinCodes)
    if (b.id == id) return b.code;
  return {};
}

NumberFormat::NumberFormat(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;
NumberFormat::~NumberFormat() = default;

NumberFormat NumberFormat::compile(std::string_view code) {
  auto compiled = std::make_unique<Compiled>();
  std::vector<std::string_view> parts;
  if (code.empty() || !splitSections(code, parts)) return NumberFormat(std::move(compiled));
  if (parts.size() == 1 && startsWithIgnoreCase(parts[0], 0, "general") && parts[0].size() == 7)
    return NumberFormat(std::move(compiled));

  std::vector<Section> sections(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!compileSection(parts[i], sections[i], compiled->pool)) return NumberFormat(std::make_unique<Compiled>());

  // The fourth section is for text; with fewer, the last one holding "@" is.
  std::size_t textIndex = parts.size();
  if (parts.size() == 4) {
    textIndex = 3;
  } else {
    for (std::size_t i = parts.size(); i-- > 0;) {
      if (sections[i].type == SectionType::Text) {
        textIndex = i;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (i == textIndex) {
      compiled->hasTextSection = true;
      compiled->textSection = std::move(sections[i]);
    } else if (compiled->numberSections.size() < 3) {
      compiled->numberSections.push_back(std::move(sections[i]));
    }
  }
  std::vector<Section>& numbers = compiled->numberSections;
  for (std::size_t i = 0; i < numbers.size() && i < 2; ++i)
    compiled->conditional = compiled->conditional || numbers[i].compare != Compare::None;
  if (compiled->conditional) {
    // What each section can receive: its own condition, minus what the
    // sections before it took.
    const Compare c0 = numbers[0].compare;
    const Compare c1 = numbers.size() > 1 ? numbers[1].compare : Compare::None;
    const double x0 = numbers[0].operand;
    const double x1 = numbers.size() > 1 ? numbers[1].operand : 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      NonNegativeRange range;
      if (i == 0) {
        range.require(c0, x0, false);
        if (c0 == Compare::None) range.require(c1, x1, true);
      } else {
        range.require(c0, x0, true);
        range.require(c1, x1, i == 2);
      }
      numbers[i].hidesMinus = range.empty();
    }
  } else if (numbers.size() > 1) {
    numbers[1].hidesMinus = true;
  }
  compiled->general = false;
  return NumberFormat(std::move(compiled));
}

bool NumberFormat::isDateTime() const {
  return !compiled_->general && !compiled_->numberSections.empty() &&
         compiled_->numberSections[0].type == SectionType::Date;
}

std::string NumberFormat::format(const CellValue& value, bool date1904) const {
  std::string out;
  switch (value.type) {
    case CellValue::Type::Empty: return out;
    case CellValue::Type::Boolean: return value.boolean ? "TRUE" : "FALSE";
    case CellValue::Type::Error: return errorText(value.error);
    case CellValue::Type::Text:
      if (compiled_->general || !compiled_->hasTextSection) return value.text;
      out.reserve(value.text.size() + 16);
      Renderer(compiled_->pool, out).textSection(compiled_->textSection, value.text);
      return out;
    case CellValue::Type::Number: break;
  }

  const double v = value.number;
  const std::vector<Section>& sections = compiled_->numberSections;
  if (compiled_->general || sections.empty() || !std::isfinite(v)) {
    appendGeneralNumber(out, v);
    return out;
  }

  // Which section shows the value, and whether the minus sign is written.
  const Section* section = nullptr;
  bool minus = false;
  const std::size_t n = sections.size();
  if (!compiled_->conditional) {
    if (n == 1 || v > 0 || (v == 0 && n == 2)) section = &sections[0];
    else if (v < 0) section = &sections[1];
    else section = &sections[2];
    minus = v < 0 && n == 1;
  } else {
    const Section& first = sections[0];
    const Section* second = n > 1 ? &sections[1] : nullptr;
    if (first.compare != Compare::None && first.matches(v)) section = &first;
    else if (second && second->compare != Compare::None && second->matches(v)) section = second;
    else if (first.compare != Compare::None && second && second->compare != Compare::None) section = n > 2 ? &sections[2] : nullptr;
    else if (first.compare != Compare::None) section = second;
    else section = &first;
    minus = v < 0 && section && !section->hidesMinus;
  }
  if (!section) {  // no section takes the value
    appendGeneralNumber(out, v);
    return out;
  }

  Renderer renderer(compiled_->pool, out);
  const double magnitude = std::fabs(v);
  switch (section->type) {
    case SectionType::Empty:
      break;
    case SectionType::Number:
      if (minus) out += '-';
      renderer.numberSection(*section, magnitude);
      break;
    case SectionType::Date:
      // A negative date is no date, whichever section it went to.
      if (!renderer.dateSection(*section, v, date1904)) {
        out.clear();
        appendGeneralNumber(out, v);
      }
      break;
    case SectionType::Text:
      appendGeneralNumber(out, v);
      break;
  }
  return out;
}

std::string formatCellValue(const CellValue& value, std::string_view code, bool date1904) {
  return NumberFormat::compile(code).format(value, date1904);
}

}  // namespace velmora
