/*
 * Builds the bytes of a legacy model file in memory. ModelFile runs Header, Components and Options
 * in that order on one writer and returns the result; Components calls Block for each diagram
 * block, and both Block and Options hand their forms to Form. The value helpers write either
 * through W or straight to S, and both end up in the same stream, so the order of the calls is the
 * layout of the file.
 */
#include "LegacyModelWriter.h"

#include "shell/MainFrm.h"
#include "shell/ModelNotesForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "vcl/NumFlds.h"

namespace zol::test {

namespace {

const char* CompTypeText(TCompType t) {
  switch (t) {
  case ctLineLink:
    return "ctLineLink";
  case ctNoLink:
    return "ctNoLink";
  case ctNoGpLink:
    return "ctNoGpLink";
  default:
    return "ctModelComp";
  }
}

const char* PriorityText(TCalcOrderPriority p) {
  return p == copFirst ? "copFirst" : p == copLast ? "copLast" : "copNone";
}

} // namespace

void TLegacyModelWriter::Code(uint8_t Byte) {
  for (int i = 0; i < 4; ++i)
    S.WriteUInt8(Byte);
}

void TLegacyModelWriter::Short(const std::string& V) {
  // The length takes one byte, so V must be at most 255 bytes long; "Left" is written as 04 and
  // its four letters.
  S.WriteUInt8(static_cast<uint8_t>(V.size()));
  S.WriteBuffer(V.data(), static_cast<int64_t>(V.size()));
}

void TLegacyModelWriter::Ident(const std::string& V) {
  Value(vaIdent);
  Short(V);
}

void TLegacyModelWriter::Binary(const std::string& Bytes) {
  Value(vaBinary);
  S.WriteInt32(static_cast<int32_t>(Bytes.size()));
  S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

void TLegacyModelWriter::Set(const std::vector<std::string>& Items) {
  Value(vaSet);
  for (const std::string& i : Items)
    Short(i);
  // An empty name, a single zero byte, ends the set, so Set({}) is just the type byte and that
  // zero.
  Short("");
}

void TLegacyModelWriter::Header(const std::string& Version, int32_t Left, int32_t Top,
                                int32_t Width, int32_t Height) {
  W.WriteSignature();
  Str(Version);
  Int(Left);
  Int(Top);
  Int(Width);
  Int(Height);
  Code(0x0F);
}

void TLegacyModelWriter::Block(TZOLcomp* B) {
  W.WriteSignature();
  Short("TZOLcomp");
  Short(B->Name());
  Prop("Left"), Int(B->Left());
  Prop("Top"), Int(B->Top());
  Prop("Width"), Int(B->Width());
  Prop("Height"), Int(B->Height());
  Prop("Hint"), Str(B->Hint());
  Prop("Color"), Ident("clBtnFace");
  Prop("Font.Style"), Set({});
  Prop("ParentShowHint"), Value(vaFalse);
  Prop("CompType"), Ident(CompTypeText(B->CompType()));
  Prop("Formclassname"), Str(B->Formclassname());
  Prop("CalcOrderPriority"), Ident(PriorityText(B->CalcOrderPriority()));
  Prop("RotAngle"), Int(B->RotAngle());
  // Ends the block's own properties; the children follow, each with its own property list and
  // child list.
  Value(vaNull);
  // Children: the icon with its picture, the link points, the number label.
  Short("TImage");
  Short("Image1");
  Prop("Left"), Int(10);
  Prop("Top"), Int(10);
  // The length is passed because the data holds a zero byte, which would cut a plain literal
  // short: 1 + 7 + 4 = 12 bytes.
  Prop("Picture.Data"), Binary(std::string("\x07TBitmap\x42\x4D\x00\x01", 12));
  Prop("Stretch"), Value(vaTrue);
  Value(vaNull);
  Value(vaNull);
  for (TZOLLink* l : B->Links()) {
    Short("TZOLLink");
    Short(l->Name());
    Prop("Left"), Int(l->Left());
    Prop("Top"), Int(l->Top());
    Prop("Width"), Int(l->Width());
    Prop("Height"), Int(l->Height());
    Prop("Brush.Color"), Ident("clWhite");
    Prop("Ltype"), Ident(LinktypeName(l->Ltype()));
    Prop("Station"), Float(l->Station());
    Value(vaNull);
    Value(vaNull);
  }
  Short("TLabel");
  Short("CompLab");
  Prop("Caption"), Str("1");
  Prop("Font.Style"), Set({"fsBold"});
  Prop("Font.Size"), Value(vaInt8), S.WriteInt8(-8);
  // Three ends in a row: the label's properties, the label's empty child list and the block's
  // child list.
  Value(vaNull);
  Value(vaNull);
  Value(vaNull);
  if (B->CompType() != ctLineLink && B->Compform) Form(B->Compform);
}

void TLegacyModelWriter::Form(TFieldForm* F) {
  if (!OnForm) {
    F->WritetoStream(&W);
    return;
  }
  // A separate writer holds this form alone, so OnForm gets no other bytes. It may change their
  // number, since the size is read after the call.
  TLegacyModelWriter one;
  F->WritetoStream(&one.W);
  std::string bytes = one.Bytes();
  OnForm(*F, bytes);
  S.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TLegacyModelWriter::Components(TModelform* M, int32_t N) {
  const std::vector<TZOLcomp*> blocks = M->DiagramBlocks();
  // A given N is written as it is while the blocks are still all written, so count and list can
  // disagree, as with N = 0 and two blocks.
  Int(N < 0 ? static_cast<int32_t>(blocks.size()) : N);
  W.WriteListBegin();
  for (TZOLcomp* b : blocks)
    Block(b);
  W.WriteListEnd();
  Code(0x5F);
}

void TLegacyModelWriter::Options(TModelform* M, bool WithNotes, const std::string& Notes) {
  Form(M->FlightConditionsForm());
  Code(0x19);
  Form(M->IterOptions);
  Code(0x23);
  Form(M->TransOptions);
  Code(0x2D);
  Form(M->GenOptions);
  Code(0x37);
  Form(M->ThermoDynOptionsForm());
  Code(0x38);
  Form(M->OutpOptions);
  Code(0x41);
  if (WithNotes) {
    TModelNotesForm notes(nullptr);
    notes.ModelNotesMemoFld->SetText(Notes);
    Form(&notes);
    Code(0x42);
  }
  Code(0x4B);
  Code(0x46);
}

std::string TLegacyModelWriter::ModelFile(TModelform* M, const std::string& Version, bool WithNotes,
                                          const std::string& Notes, TFormBytes OnForm) {
  TLegacyModelWriter w;
  // Must be set before Components, which already writes the blocks' forms through Form.
  w.OnForm = std::move(OnForm);
  w.Header(Version, 40, 30, 900, 600);
  w.Components(M);
  w.Options(M, WithNotes, Notes);
  return w.Bytes();
}

std::string TLegacyModelWriter::Bytes() const {
  auto& s = const_cast<TMemoryStream&>(S);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TModelform* NewInletNozzleProject(TMainFrm* Main) {
  TModelform* m = Main->NewProject();
  if (!m) return nullptr;
  TModelBuilder b(m);
  TZOLcompform* inlet = b.Add("TInlet", "Inlet");
  TZOLcompform* noz = b.Add("TExhNozzleForm", "Nozzle");
  // The chain stops at the first failure, so Connect never gets a null form. A failure deletes the
  // model here; on success the caller has to delete it.
  if (inlet && noz && b.Connect(inlet, ltOut1, noz, ltIn1) && b.Link()) return m;
  delete m;
  return nullptr;
}

} // namespace zol::test
