#include "platform/TextCase.h"

namespace zol {
static char Up(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
static char Low(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

std::string UpperCaseAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    c = Up(c);
  return r;
}

std::string LowerCaseAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    c = Low(c);
  return r;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are mostly compared with themselves as written.
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Up(a[i]) != Up(b[i])) return false;
  return true;
}
} // namespace zol
