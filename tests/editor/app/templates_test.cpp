// The keyword template table.
#include "app/templates.h"

#include <gtest/gtest.h>

namespace {

TEST(Templates, TextsAreExact) {
  struct Case {
    uint16_t key_code;
    const char* text;
  } cases[] = {
      {0x2000, "(Defun "}, {0x2E00, "(Command \""}, {0x2600, "(Load \""}, {0x2200, "(Get"},
      {0x1300, "(Read-"},  {0x1100, "(Write-"},     {0x2C00, "(Zerop "},  {0x1E00, "(Append "},
  };
  for (const Case& c : cases) EXPECT_EQ(template_for_key(c.key_code), c.text) << c.key_code;
}

TEST(Templates, KeysWithoutATemplateInsertNothing) {
  // Alt+H, J, K, U, V, X and Y, a plain letter and Alt+F1.
  for (uint16_t key : {0x2300, 0x2400, 0x2500, 0x1600, 0x2F00, 0x2D00, 0x1500, 0x1E61, 0x6800}) {
    EXPECT_TRUE(template_for_key(key).empty()) << key;
  }
}

}  // namespace
