// ASCII case helpers used by lookups that ignore case (class names, property
// names, keys). Unicode-aware routines live in SysUtils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zol {
// FNV-1a's offset basis: where a hash of a text starts.
inline constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
// The basis with its last digit lost, where the hash in the record beside the
// output database's template has always started: kept so that the records of
// templates already made still match their files.
inline constexpr uint64_t TemplateRecordHashSeed = 1469598103934665603ull;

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

// FNV-1a over the bytes of Text, its ASCII letters upper-cased when NoCase:
// the hash of names that tables look up (regardless of case with NoCase),
// and a short name for what a text holds. Seed is the hash so far, so that a
// text read in pieces is hashed piece by piece.
inline uint64_t HashText(std::string_view Text, bool NoCase = false,
                         uint64_t Seed = FnvOffsetBasis) {
  if (!NoCase) return HashBytesOn(Seed, Text.data(), Text.size());
  uint64_t h = Seed;
  for (char c : Text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
} // namespace zol
