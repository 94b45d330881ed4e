// ASCII case helpers used by lookups that ignore case (class names, property
// names, keys). Unicode-aware routines live in SysUtils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// FNV-1a carried on over Size bytes from H. Eight zero bytes at once: xor
// with zero changes nothing, so they multiply H by the prime's eighth power,
// and a database file (mostly zeros) is hashed several times faster.
inline uint64_t HashBytesOn(uint64_t H, const void* Data, size_t Size) {
  constexpr uint64_t prime = 1099511628211ull;
  constexpr uint64_t prime8 = prime * prime * prime * prime * prime * prime * prime * prime;
  const auto* p = static_cast<const unsigned char*>(Data);
  size_t i = 0;
  for (; i + 8 <= Size; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if (word == 0) {
      H *= prime8;
      continue;
    }
    for (size_t k = i; k < i + 8; ++k)
      H = (H ^ p[k]) * prime;
  }
  for (; i < Size; ++i)
    H = (H ^ p[i]) * prime;
  return H;
}

std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
} // namespace zol
