// The keyword template table.
#include "app/templates.h"

namespace {

struct TTemplate {
  uint16_t key_code;
  std::string_view text;
};

// Mixed case as users type it; the blanks and quotes at the ends are part of the texts.
constexpr TTemplate templates[] = {
    {0x1E00, "(Append "}, {0x3000, "(Boundp "}, {0x2E00, "(Command \""}, {0x2000, "(Defun "},
    {0x1200, "(Equal "},  {0x2100, "(Float "},  {0x2200, "(Get"},        {0x1700, "(Initget "},
    {0x2600, "(Load \""}, {0x3200, "(Member "}, {0x3100, "(Number "},    {0x1800, "(Open "},
    {0x1900, "(Progn "},  {0x1000, "(Quote "},  {0x1300, "(Read-"},      {0x1F00, "(Setq "},
    {0x1400, "(Trans "},  {0x1100, "(Write-"},  {0x2C00, "(Zerop "},
};

}  // namespace

std::string_view template_for_key(uint16_t key_code) {
  for (const TTemplate& t : templates) {
    if (t.key_code == key_code) return t.text;
  }
  return {};
}
