/*
 * Supplies a block form that logs its inputs and echoes them as outputs, plus helpers that place
 * such forms in a model and fill a case control's input rows. The constructor creates the fields
 * through NewField; each successful Calc then appends the current P and T, and OutputDataTo posts
 * the values the fields hold when it is called. The logs are not cleared here, so they grow across
 * runs of the same form.
 */
#include "CaseCtrlTestComps.h"

#include "source/framework/ZOLcomp.h"
#include "vcl/ControlHelpers.h"

namespace zol::test {

ZOL_REGISTER_CLASS(TCaseDrivenComp, TZOLmodelcompform)

namespace {

// Tag 11 puts the field on the Design page in navy, other tags on General, so P and Pdes can share
// Top 40 without overlapping.
TNumFld* NewField(TZOLmodelcompform* Form, const char* Name, const char* Caption, TParType Type,
                  double Min, double Max, double Value, int32_t Tag, int32_t Top) {
  auto* f = new TNumFld(Form);
  f->SetName(Name);
  f->SetParent(Tag == 11 ? Form->Design : Form->General);
  f->SetBounds(8, Top, 100, 21);
  f->EditLabel()->SetCaption(Caption);
  f->SetNumericType(ntParType);
  f->SetParType(Type);
  SetNumFldRange(f, Min, Max);
  f->SetValue(Value);
  f->SetTag(Tag);
  if (Tag == 11) f->SetFontColor(clNavy);
  return f;
}

} // namespace

TCaseDrivenComp::TCaseDrivenComp(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  P = NewField(this, "P", "Pressure", ptPress, 1e4, 1e7, 1e5, 22, 40);
  T = NewField(this, "T", "Temperature", ptTemp, 200, 2000, 300, 22, 70);
  Pdes = NewField(this, "Pdes", "Design pressure", ptPress, 1e4, 1e7, 1e5, 11, 40);
}

bool TCaseDrivenComp::Calc(TCalcMode Mode) {
  // A failed base pass records nothing, so SeenP and SeenT stay equally long and the same index
  // means the same pass.
  if (!TZOLmodelcompform::Calc(Mode)) return false;
  SeenP.push_back(static_cast<double>(P->Value()));
  SeenT.push_back(static_cast<double>(T->Value()));
  return true;
}

void TCaseDrivenComp::OutputDataTo(TOutputTarget OutPutTarget) {
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  OwningModelForm->AddToOutput(this, OutPutTarget, "Pout", static_cast<double>(P->Value()), ptPress,
                               usSI);
  OwningModelForm->AddToOutput(this, OutPutTarget, "Tout", static_cast<double>(T->Value()), ptTemp,
                               usSI);
}

TZOLcomp* AddUnlinkedBlock(TModelform* Model, const std::string& Name,
                           const std::function<TZOLmodelcompform*(TZOLcomp*)>& Make) {
  TZOLmodelcompform* f = nullptr;
  TModelBuilder builder(Model);
  return builder.AddBlock(Name, "", {}, ctNoLink, [&](TZOLcomp* Block) {
    f = Make(Block);
    Block->SetFormclassname(f->ClassName());
    return f;
  });
}

void SetInputRow(TManualCaseCtrlForm* Ctrl, int32_t Row, const std::string& Comp, TNumFld* Field,
                 const std::string& Value, bool Active) {
  TNumGrid* g = Ctrl->InputControlGrid;
  // Grows the grid only when needed: Row 3 in a three-row grid makes it four rows.
  if (g->RowCount() <= Row) g->SetRowCount(Row + 1);
  g->SetCells(igcIndex, Row, std::to_string(Row));
  g->SetCells(igcComponent, Row, Comp);
  g->SetCells(igcParameter, Row, Field ? Ctrl->CtrlNumFldTitle(Row) : "");
  g->SetCells(igcInputName, Row, Field ? Field->Name() : "");
  // CtrlNumFldTitle gets only the row, not Field, so the title is read again once the input name
  // is in place.
  if (Field) g->SetCells(igcParameter, Row, Ctrl->CtrlNumFldTitle(Row));
  g->SetCells(igcValue, Row, Value);
  g->SetCells(igcActive, Row, Active ? "TRUE" : "FALSE");
  Ctrl->UpdateSeriesColumns();
}

} // namespace zol::test
