// A reader of the runtime's binary component format: "TPF0", class name and
// component name as short strings, the published properties (name and
// typed value) up to vaNull, the child components in the same form up to
// vaNull. Legacy model files hold one such record per diagram block.
//
// The reader builds no controls: it returns the record as data, and the
// caller takes the properties it knows. Input is checked before use: every
// length against the bytes left, the nesting of children against a fixed
// depth; a damaged record raises EReadError and never allocates beyond the
// stream's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Filer.h"

// One property value. Integers (vaInt8/16/32/64) in Int, floats in Float,
// strings and identifiers (enumerations, colours, vaNil as "nil") in Str,
// binary data in Str as raw bytes, sets in Items, lists of values in Items
// as their text. Booleans are Int 0 or 1.
struct TPropValue {
  TValueType Type = vaNull;
  int64_t Int = 0;
  double Float = 0;
  std::string Str;
  std::vector<std::string> Items;

  bool IsInteger() const;
  bool IsNumber() const;
  bool IsText() const;
  // The value as a number (integers, floats, Booleans); 0 otherwise.
  double AsNumber() const;
};

struct TComponentRecord {
  std::string ClassName;
  std::string Name;
  std::vector<std::pair<std::string, TPropValue>> Properties;
  std::vector<TComponentRecord> Children;

  // The property by name (case ignored), or nullptr.
  const TPropValue* Find(const std::string& PropName) const;
  // Integer-valued property, Default when missing or of another type.
  int64_t IntProp(const std::string& PropName, int64_t Default) const;
  double NumProp(const std::string& PropName, double Default) const;
  std::string TextProp(const std::string& PropName, const std::string& Default) const;
};

// Deeper nesting of children than this is refused.
inline constexpr int32_t MaxComponentNesting = 32;

// Reads one record, signature included, leaving the stream just after it.
TComponentRecord ReadComponentRecord(TReader& Reader);
