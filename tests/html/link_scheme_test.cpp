#include "html/link_scheme.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LinkScheme, ScriptTargetsAsABrowserReadsThem) {
  const std::pair<const char*, bool> cases[] = {
      {"javascript:alert(1)", true},
      {"JAVASCRIPT:x", true},
      {" \t\x01javascript:x", true},  // leading blanks and controls are skipped
      {"java\tscr\nipt:x", true},     // tabs and line breaks inside are dropped
      {"vbscript:msgbox", true},
      {"data:text/html;base64,PHNjcmlwdD4=", true},
      {"https://example.com/javascript:x", false},
      {"#javascript:x", false},  // a sub-address only
      {"javascript", false},
      {"mailto:a@b.example", false},
      {"file:///tmp/data:x", false},
      {"", false},
  };
  for (const auto& [href, script] : cases) EXPECT_EQ(isScriptLink(href), script) << href;
}

}  // namespace
}  // namespace velmora
