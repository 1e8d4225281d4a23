#include "text/control_characters.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ControlCharacters, BecomeBlanksExceptLineBreaks) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {std::string("a\0b", 3), "a b"},
      {"tab\there\x01\x1F\x7F!", "tab here   !"},
      {"line\r\nbreak\rand\nmore", "line\r\nbreak\rand\nmore"},
      {"日本語\x0Bテキスト", "日本語 テキスト"},  // multi-byte text untouched
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(blankControlCharacters(text), c.text != c.expected);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace velmora
