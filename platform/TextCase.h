// ASCII case helpers used by lookups that ignore case (class names, property
// names, keys). Unicode-aware routines live in SysUtils.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zol {
// FNV-1a's offset basis: where a hash of a text starts.
inline constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
// The basis with its last digit lost, where the hash in the record beside the
// output database's template has always started: kept so that the records of
// templates already made still match their files.
inline constexpr uint64_t TemplateRecordHashSeed = 1469598103934665603ull;

// FNV-1a over the bytes of Text, its ASCII letters upper-cased when NoCase:
// the hash of names that tables look up (regardless of case with NoCase),
// and a short name for what a text holds. Seed is the hash so far, so that a
// text read in pieces is hashed piece by piece.
inline uint64_t HashText(std::string_view Text, bool NoCase = false,
                         uint64_t Seed = FnvOffsetBasis) {
  uint64_t h = Seed;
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
