// ASCII case helpers used by lookups that ignore case (class names, property
// names, keys). Unicode-aware routines live in SysUtils.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zol {
// FNV-1a over the bytes of Text, its ASCII letters upper-cased when NoCase:
// the hash of names that tables look up (regardless of case with NoCase),
// and a short name for what a text holds.
inline uint64_t HashText(std::string_view Text, bool NoCase = false) {
  uint64_t h = 14695981039346656037ull;
  for (char c : Text) {
    if (NoCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
} // namespace zol
