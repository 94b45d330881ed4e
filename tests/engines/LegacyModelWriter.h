// A test-side writer of legacy binary model files, for the reader's tests:
// the library reads such files but never writes them. Block records are
// written in the runtime's binary component format from the blocks of a
// model window (with the properties, child controls and value types the
// controls of such files carry), the forms by their own WritetoStream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Filer.h"
#include "platform/Streams.h"

class TFieldForm;
class TMainFrm;
class TModelform;
class TZOLcomp;

namespace zol::test {

class TLegacyModelWriter {
public:
  // Given each form's field stream as written, to change it (damage it)
  // before it goes into the file.
  using TFormBytes = std::function<void(TFieldForm& Form, std::string& Bytes)>;

  TLegacyModelWriter() : W(&S) {}

  // ---- raw values
  void Code(uint8_t Byte); // one section end code: the byte four times
  void Int(int32_t V) { W.WriteInteger(V); }
  void Str(const std::string& V) { W.WriteString(V); }
  void Short(const std::string& V); // length byte and text, no value type
  void Ident(const std::string& V);
  void Binary(const std::string& Bytes);
  void Set(const std::vector<std::string>& Items);
  void Float(double V) { W.WriteFloat(V); }
  void Value(uint8_t Type) { S.WriteUInt8(Type); }
  void Prop(const std::string& Name) { Short(Name); }

  // ---- sections
  void Header(const std::string& Version, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  // The block's record and, but for a line link, its form's field stream.
  void Block(TZOLcomp* B);
  // The component list of every block of the window, N as given (-1: the
  // true count).
  void Components(TModelform* M, int32_t N = -1);
  // The option forms with their end codes; the notes (with their end code)
  // when WithNotes; then the graph options' and the model's end codes.
  void Options(TModelform* M, bool WithNotes, const std::string& Notes = "");

  // A whole file of the window's model.
  static std::string ModelFile(TModelform* M, const std::string& Version, bool WithNotes,
                               const std::string& Notes = "", TFormBytes OnForm = nullptr);

  std::string Bytes() const;
  void SaveToFile(const std::string& FileName) { S.SaveToFile(FileName); }

  TMemoryStream S;
  TWriter W;
  TFormBytes OnForm;

private:
  // One form's field stream, through OnForm when set.
  void Form(TFieldForm* F);
};

// A new project of Main holding an inlet linked to a nozzle, the smallest
// model a legacy file can carry; nullptr when it could not be built.
TModelform* NewInletNozzleProject(TMainFrm* Main);

} // namespace zol::test
