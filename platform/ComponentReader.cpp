/*
 * Turns a binary component stream into a tree of records by recursive descent. ReadComponentRecord
 * checks the signature, ReadRecord reads one component and calls itself for its children, and
 * ReadPropValue decodes one typed value. They share the stream's position, so each has to consume
 * exactly its own bytes for the next read to line up.
 */
#include "platform/ComponentReader.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

[[noreturn]] void Damaged() {
  throw EReadError("Stream read error");
}

// Subtracting keeps the comparison free of overflow, where Position plus a huge Bytes could wrap.
// Negative counts are tested because a vaBinary length is a signed 32-bit number.
void Need(TStream* S, int64_t Bytes) {
  if (Bytes < 0 || Bytes > S->Size() - S->Position()) Damaged();
}

std::string ReadBytes(TStream* S, int64_t n) {
  Need(S, n);
  std::string b(static_cast<size_t>(n), '\0');
  if (n > 0) S->ReadBuffer(b.data(), n);
  return b;
}

std::string ReadShortString(TStream* S) {
  Need(S, 1);
  return ReadBytes(S, S->ReadUInt8());
}

TPropValue ReadPropValue(TReader& R, int32_t ListDepth) {
  TStream* S = R.Stream();
  Need(S, 1);
  TPropValue v;
  v.Type = R.NextValue();
  // NextValue only looks ahead. Text types go to ReadString with the type byte still unread; for
  // the others ReadValue below consumes it and leaves the stream at the payload.
  switch (v.Type) {
  case vaString:
  case vaLString:
  case vaWString:
  case vaUTF8String:
    v.Str = R.ReadString();
    return v;
  default:
    break;
  }
  R.ReadValue();
  switch (v.Type) {
  case vaInt8:
    Need(S, 1);
    v.Int = S->ReadInt8();
    break;
  case vaInt16:
    Need(S, 2);
    v.Int = S->ReadInt16();
    break;
  case vaInt32:
    Need(S, 4);
    v.Int = S->ReadInt32();
    break;
  case vaInt64:
    Need(S, 8);
    v.Int = S->ReadInt64();
    break;
  case vaFalse:
  case vaTrue:
    v.Int = v.Type == vaTrue;
    break;
  case vaExtended:
    Need(S, 10);
    v.Float = static_cast<double>(S->ReadExtended());
    break;
  case vaDouble:
  case vaDate:
    Need(S, 8);
    v.Float = S->ReadDouble();
    break;
  case vaSingle:
    Need(S, 4);
    v.Float = S->ReadSingle();
    break;
  case vaCurrency:
    Need(S, 8);
    // Stored as a whole number of ten-thousandths: 12345 becomes 1.2345.
    v.Float = static_cast<double>(S->ReadInt64()) / 10000.0;
    break;
  case vaIdent:
    v.Str = ReadShortString(S);
    break;
  case vaNil:
    v.Str = "nil";
    break;
  case vaBinary: {
    Need(S, 4);
    v.Str = ReadBytes(S, S->ReadInt32());
    break;
  }
  // A set is a run of short strings ended by an empty one.
  case vaSet:
    for (;;) {
      std::string item = ReadShortString(S);
      if (item.empty()) break;
      v.Items.push_back(std::move(item));
    }
    break;
  case vaList: {
    // Lists nest like children: bounded, so that a run of list starts cannot
    // exhaust the stack.
    if (ListDepth >= MaxComponentNesting) Damaged();
    for (;;) {
      Need(S, 1);
      if (R.NextValue() == vaNull) {
        R.ReadValue();
        break;
      }
      TPropValue item = ReadPropValue(R, ListDepth + 1);
      v.Items.push_back(item.IsText() ? item.Str : FloatToStr(item.AsNumber()));
    }
    break;
  }
  default:
    // vaNull where a value belongs, collections (no block class has one) or
    // an unknown type code.
    throw EReadError("Invalid property value");
  }
  return v;
}

void ReadRecord(TReader& R, TComponentRecord& Rec, int32_t Depth) {
  // The root has depth 0, so 32 levels of children are accepted below it and the 33rd is refused.
  if (Depth > MaxComponentNesting) Damaged();
  TStream* S = R.Stream();
  Need(S, 1);
  // Children may carry a flags prefix (inherited, child position).
  const uint8_t first = S->ReadUInt8();
  // A first byte of F0 or above is a flags prefix; bit 02 announces a child position, which is
  // read and dropped. So F2 is followed by one value and F1 by none. Another byte is already the
  // class name's length, and the stream steps back over it.
  if ((first & 0xF0) == 0xF0) {
    if (first & 0x02) ReadPropValue(R, 0);
  } else {
    S->Seek(-1, soCurrent);
  }
  Rec.ClassName = ReadShortString(S);
  Rec.Name = ReadShortString(S);
  for (;;) {
    Need(S, 1);
    if (R.NextValue() == vaNull) {
      R.ReadValue();
      break;
    }
    std::string name = ReadShortString(S);
    Rec.Properties.emplace_back(std::move(name), ReadPropValue(R, 0));
  }
  for (;;) {
    Need(S, 1);
    if (R.NextValue() == vaNull) {
      R.ReadValue();
      break;
    }
    // The recursion adds only to the new record's own vectors, so the reference to back() stays
    // valid while it is filled.
    Rec.Children.emplace_back();
    ReadRecord(R, Rec.Children.back(), Depth + 1);
  }
}

} // namespace

bool TPropValue::IsInteger() const {
  switch (Type) {
  case vaInt8:
  case vaInt16:
  case vaInt32:
  case vaInt64:
    return true;
  default:
    return false;
  }
}

bool TPropValue::IsNumber() const {
  switch (Type) {
  case vaExtended:
  case vaDouble:
  case vaSingle:
  case vaCurrency:
  case vaDate:
  case vaFalse:
  case vaTrue:
    return true;
  default:
    return IsInteger();
  }
}

bool TPropValue::IsText() const {
  switch (Type) {
  case vaString:
  case vaLString:
  case vaWString:
  case vaUTF8String:
  case vaIdent:
  case vaNil:
    return true;
  default:
    return false;
  }
}

double TPropValue::AsNumber() const {
  // Booleans are kept in Int, so they are picked out before IsNumber, which accepts them too,
  // would send them to Float.
  if (IsInteger() || Type == vaFalse || Type == vaTrue) return static_cast<double>(Int);
  if (IsNumber()) return Float;
  return 0;
}

const TPropValue* TComponentRecord::Find(const std::string& PropName) const {
  for (const auto& [name, value] : Properties)
    if (SameText(name, PropName)) return &value;
  return nullptr;
}

// A Boolean is no integer here and gives Default, while NumProp returns it as 0 or 1.
int64_t TComponentRecord::IntProp(const std::string& PropName, int64_t Default) const {
  const TPropValue* v = Find(PropName);
  return v && v->IsInteger() ? v->Int : Default;
}

double TComponentRecord::NumProp(const std::string& PropName, double Default) const {
  const TPropValue* v = Find(PropName);
  return v && v->IsNumber() ? v->AsNumber() : Default;
}

std::string TComponentRecord::TextProp(const std::string& PropName,
                                       const std::string& Default) const {
  const TPropValue* v = Find(PropName);
  return v && v->IsText() ? v->Str : Default;
}

TComponentRecord ReadComponentRecord(TReader& Reader) {
  Reader.ReadSignature();
  TComponentRecord rec;
  ReadRecord(Reader, rec, 0);
  return rec;
}
