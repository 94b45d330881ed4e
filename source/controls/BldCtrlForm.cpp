/*
 * Supplies bleeds with a mass flow or a flow fraction and a leak factor, either entered directly
 * or looked up from rotor speed. TBldCtrlForm holds the values and exposes them through
 * IBleedControl; CalcListBegin fixes the leak factor before the pass starts. TBldSchedForm adds a
 * schedule: its Calc finds the shaft and compressor, interpolates, corrects the flow and writes
 * the result into the input fields. Since that happens after the base Calc has run, the new value
 * takes effect in the next pass.
 */
#include "source/controls/BldCtrlForm.h"

#include <cmath>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/engine/CalcContext.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TBldCtrlForm, TInpCtrlForm)

namespace {

// Label and type that belong together for one model option, so that a caption never appears with
// the wrong unit.
struct TOptionInput {
  const char* Label;
  TParType ParType;
};
// Input 1's label and parameter type by model option.
constexpr TOptionInput OptionInputs[] = {{"W bleed", ptMassflow}, {"W fraction", ptFraction}};

} // namespace

// The leakage limits bound the leak factor: -100 percent gives 0 and 1000 percent gives 11.
const TInputDecl TBldCtrlForm::Inputs[] = {
    {ZOL_INPUT(TBldCtrlForm, BleedNr), .Label = "Bleed nr", .Min = -32768, .Max = 32767,
     .NumericType = ntGeneral, .Integer = true, .Parent = "General", .Bounds = {8, 100, 60, 21}},
    {ZOL_INPUT(TBldCtrlForm, Leakperc), .Label = "Leakage ", .ParType = ptPercent, .Min = -100,
     .Max = 1000, .Tag = 22, .Parent = "DeteriorationTSheet", .Bounds = {8, 40, 100, 21}},
};
ZOL_DECLARED_INPUTS_OF(TBldCtrlForm)
ZOL_DECLARED_PROPERTY_TABLE(TBldCtrlForm, TInpCtrlForm,
                            DoubleProp("__Wbleeddes", &TBldCtrlForm::GetWbleeddes,
                                       &TBldCtrlForm::SetWbleeddes))

TBldCtrlForm::TBldCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Bleed Control");
  SetHelpContext(42400);
  BuildInputs(DeclaredInputs());
  ModelOpt->Items()->Clear();
  // FractionOfFlow depends on this order: item 1 is the fraction.
  for (const char* item : {"Specify mass flow", "Specify fraction of flow"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetTag(9);
  DeteriorationTSheet->SetTabVisible(true);
  Oinput1->SetCaption("W bleed flow or fraction");
  Oinput1cmd->SetCaption("Wbleed or fraction input (no 1st order lag)");
  Oinput1cmd->SetVisible(true);
  Input1_Name = "Bldctrl";
  InitializeControlStates();
}

void TBldCtrlForm::FormCreate(TObject* Sender) {
  // The base class runs first; the output name, the neutral leak factor and the visible option
  // group are then set on top of it.
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "Bldctrl";
  SFleak = 1.0;
  ModelOpt->SetVisible(true);
}

double TBldCtrlForm::GetWbleeddes() const {
  return static_cast<double>(Input1des->Value());
}

void TBldCtrlForm::SetWbleeddes(double v) {
  Input1des->SetValue_inside_MinMax(v);
}

bool TBldCtrlForm::FractionOfFlow() const {
  // Any other index, including no selection, is treated as a mass flow.
  return ModelOpt->ItemIndex() == 1;
}

// A leakage of 2 percent gives a factor of 1.02. The factor returns to 1 at design or when
// deterioration is switched off, so nothing carries over from an earlier calculation. The
// comparison relies on the off-design modes being ordered after cmDesign.
void TBldCtrlForm::SetDeterioration(TCalcMode CalcMode) {
  TInpCtrlForm::SetDeterioration(CalcMode);
  SFleak = Deteriorated->Checked() && CalcMode > cmDesign
               ? 1 + static_cast<double>(Leakperc->Value()) / 100
               : 1.0;
}

// The inverse of SetDeterioration: a factor of 1.02 is stored as 2 percent, and a factor of 1 as
// 0.
void TBldCtrlForm::SaveDeterioration() {
  TInpCtrlForm::SaveDeterioration();
  Leakperc->SetValue((SFleak - 1) * 100);
}

void TBldCtrlForm::AddMeasurementsAndConditions() {
  TInpCtrlForm::AddMeasurementsAndConditions();
  if (Conditions)
    Conditions->AddObject("Leak",
                          new TParameter("Leak", SFleak, ptRatio, CompUnitSystem(), "", ""));
}

void TBldCtrlForm::InitializeControlStates() {
  TInpCtrlForm::InitializeControlStates();
  const TOptionInput& o = OptionInputs[FractionOfFlow() ? 1 : 0];
  // The actual input, the design input and the transient table column must share one label and
  // type, or the same number would be read in different units.
  for (TNumFld* f : {Input1, Input1des}) {
    f->EditLabel()->SetCaption(o.Label);
    f->SetParType(o.ParType);
    f->SetNumericType(ntParType);
  }
  Input1des->SetCustomIDstring(std::string(o.Label) + " des");
  TNumColumn* c = TransGrid->Columns()->Items(1);
  c->Title()->SetCaption(o.Label);
  c->SetParType(o.ParType);
}

bool TBldCtrlForm::CalcListBegin(TCalcMode Mode) {
  // The leak factor holds for the whole pass, before any bleed reads it.
  SetDeterioration(Mode);
  return TInpCtrlForm::CalcListBegin(Mode);
}

void TBldCtrlForm::ModelOptClick(TObject* Sender) {
  TInpCtrlForm::ModelOptClick(Sender);
  // Warns only if the form is visible and the output is selected, since the posted unit matters
  // only then. TBldSchedForm sends clicks on its own option groups here too.
  if (Visible() && OwningModelForm && Oinput1->Checked())
    MessageDlg(BleedUnitChangeMsg, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void TBldCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TEditToLines(Lines, "Bleed flow number", BleedNr->EditLabel()->Caption(), BleedNr);
  TInpCtrlForm::GeneralDataToLines(Lines);
}

// ---- bleed schedule --------------------------------------------------------------------------

ZOL_REGISTER_CLASS(TBldSchedForm, TBldCtrlForm)

namespace {

constexpr int32_t ShaftMissingHelpCtx = 86102;
constexpr int32_t NoShaftIDHelpCtx = 86105;
constexpr int32_t NoCompressorHelpCtx = 85401;

// Builds the schedule table for the custom entry in TBldSchedForm::Inputs. The cast is valid
// because only that table names this function. Column 0 holds the speed and column 1 the flow; the
// two rows are the title row and one data row.
void MakeBldSchedgrid(TFieldForm& F) {
  auto& f = static_cast<TBldSchedForm&>(F);
  auto* g = zolctl::Make<TNumGrid>(&f, f.General, "BldSchedgrid");
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(2);
  g->SetRowCount(2);
  g->Columns()->Items(0)->Title()->SetCaption("Nc");
  g->Columns()->Items(0)->SetParType(ptPercent);
  g->Columns()->Items(1)->Title()->SetCaption("Wbleed");
  g->Columns()->Items(1)->SetParType(ptMassflow);
  g->EndUpdate();
  g->ResetTitles();
  // ScheduledValue and InitializeControlStates use the grid through this pointer, which stays null
  // until this point.
  f.BldSchedgrid = g;
}

} // namespace

// Calc reads the item positions as numbers: 1 in the speed group means ambient correction, and 1
// and 2 in the flow group mean component entry and ambient. Reordering the items changes the
// calculation.
const TInputDecl TBldSchedForm::Inputs[] = {
    {ZOL_INPUT(TBldSchedForm, ShaftID), .Label = "shaft nr./suffix", .Parent = "General",
     .Text = "", .Bounds = {8, 130, 60, 21}},
    {.ID = "BldSchedGroup",
     .Kind = ikGroup,
     .Label = "Bleed schedule (descending)",
     .Parent = "General",
     .Bounds = {220, 8, 250, 200}},
    {.ID = "BldSchedgrid", .Kind = ikCustom, .Make = MakeBldSchedgrid},
    {ZOL_INPUT(TBldSchedForm, RGFNBleedOptions), .Label = "Corrected rotor speed Nc",
     .Parent = "General",
     .Items = "Shaft Nc  (1st component entry conditions)\nCorrected for ambient total conditions",
     .Bounds = {8, 220, 300, 60}},
    {ZOL_INPUT(TBldSchedForm, RGFWBleedOptions), .Label = "Scheduled mass flow options",
     .Parent = "General",
     .Items = "Not corrected\nCorrected for component entry conditions\nCorrected to total ambient "
              "conditions",
     .Bounds = {8, 290, 300, 76}},
};
ZOL_DECLARED_INPUTS_OF(TBldSchedForm)

TBldSchedForm::TBldSchedForm(TComponent* AOwner) : TBldCtrlForm(AOwner) {
  SetCaption("Bleed Control Schedule");
  SetHelpContext(121000);
  BuildInputs(DeclaredInputs());
  ShaftID->SetMaxLength(3);
  RGFNBleedOptions->OnClick = [this](TObject* s) { ModelOptClick(s); };
  RGFWBleedOptions->OnClick = [this](TObject* s) { ModelOptClick(s); };
  // The base constructor's own call cannot reach the override below, as virtual calls in a
  // constructor stay in the class being built. It is therefore repeated once the grid exists.
  InitializeControlStates();
}

void TBldSchedForm::InitializeControlStates() {
  TBldCtrlForm::InitializeControlStates();
  if (!BldSchedgrid) return;
  TNumColumn* c = BldSchedgrid->Columns()->Items(1);
  if (FractionOfFlow()) {
    c->Title()->SetCaption("Wfraction");
    c->SetParType(ptFraction);
  } else {
    // The null test covers calls made while the inputs are being built, as the grid is declared
    // ahead of this option group.
    c->Title()->SetCaption(RGFWBleedOptions && RGFWBleedOptions->ItemIndex() > 0 ? "Wbld.corr"
                                                                                 : "Wbleed");
    c->SetParType(ptMassflow);
  }
}

// An empty table is no error and gives 0. With two or more data rows, the speed column yields a
// row and a position within the interval, and these are then applied to the flow column.
bool TBldSchedForm::ScheduledValue(double Nc, double& W) {
  W = 0;
  const int32_t rows = BldSchedgrid->RowCount() - 1;
  if (rows < 1) return true;
  if (rows == 1) {
    // A single row is a constant, as every one-row table is.
    W = static_cast<double>(BldSchedgrid->DValues(1, 1));
    return true;
  }
  int32_t row2 = 0;
  double f = 0;
  return BldSchedgrid->GetInterpPars(0, false, Nc, row2, f) &&
         BldSchedgrid->GetInterpVal(1, row2, f, W);
}

bool TBldSchedForm::Calc(TCalcMode Mode) {
  if (!TBldCtrlForm::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  const std::string id = Trim(ShaftID->Text());
  // An empty ID skips the lookup and leaves Shaft null, so both failures end in the block below
  // with a message of their own.
  Shaft = id.empty() ? nullptr : m->Dynamics.GetShaftbyID(id);
  if (!Shaft) {
    if (id.empty())
      MessageDlg("No shaft nr. or suffix specified in \r" + IDstr(), mtError,
                 TMsgDlgButtons{mbOK, mbHelp}, NoShaftIDHelpCtx);
    else
      MessageDlg("Shaft " + id + " in " + IDstr() + "\r" + " does not exist ", mtError,
                 TMsgDlgButtons{mbOK, mbHelp}, ShaftMissingHelpCtx);
    return false;
  }
  // The compressor that carries the bleed number: the last one in
  // calculation order wins.
  Compressor = nullptr;
  // Numbers are compared after rounding because the fields and the grid hold them as
  // floating-point values.
  const auto nr = static_cast<int32_t>(std::lround(static_cast<double>(BleedNr->Value())));
  for (TZOLcomp* c : m->CalcOrderBlocks()) {
    auto* g = c->Compform && ClassInheritsFrom(c->Compform->ClassName(), "TComprform")
                  ? dynamic_cast<TGasiocompform*>(c->Compform)
                  : nullptr;
    if (!g || !g->BleedsGrid) continue;
    // Starts at 1 to pass over the title row.
    for (int32_t r = 1; r < g->BleedsGrid->RowCount(); ++r)
      if (std::lround(static_cast<double>(g->BleedsGrid->DValues(bcNr, r))) == nr) Compressor = g;
  }
  const int32_t flowOpt = RGFWBleedOptions->ItemIndex();
  if (!Compressor) {
    const std::string msg = "No compressor found for nr. " + IntToStr(nr) + " Control Bleed in " +
                            "\r" + (Block() ? Block()->CompIDstr() : IDstr()) + "\r" +
                            "(Cancel to abort)";
    // Corrected for the compressor's entry, the schedule has nothing to use.
    if (flowOpt == 1) {
      MessageDlg(msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, NoCompressorHelpCtx);
      return false;
    }
    if (MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, NoCompressorHelpCtx) ==
        mrCancel)
      return false;
  }
  const TAmbConditions* amb = nullptr;
  if (auto* fc = dynamic_cast<const TFormFlyCon*>(m->FlightConditions)) amb = &fc->AmbConditions;
  // Without ambient data the standard state is used, which makes the ambient corrections below
  // equal to 1.
  const double ambTt = amb ? amb->Tt : StdT0;
  const double ambPt = amb ? amb->Pt : StdP0;
  const double Nc =
      RGFNBleedOptions->ItemIndex() == 1 ? Shaft->Nperc / std::sqrt(ambTt / StdT0) : Shaft->Ncperc;
  double W = 0;
  if (!ScheduledValue(Nc, W)) return false;
  // Converts a corrected flow into an actual one: a scheduled 2 at twice StdP0 and 1.21 times
  // StdT0 becomes 2 x 2 / 1.1 = 3.64. Option 0 uses the table value as it is.
  if (flowOpt == 1)
    W = W * (Compressor->In1.Pt / StdP0) / std::sqrt(Compressor->In1.Tt / StdT0);
  else if (flowOpt == 2)
    W = W * (ambPt / StdP0) / std::sqrt(ambTt / StdT0);
  // A design pass writes the design field and copies it to the actual input only if automatic
  // reset is on. Other modes write the actual input alone, so the design value survives off-design
  // runs.
  if (Mode == cmDesign) {
    Input1des->SetValue(W);
    if (AutoResetToDesign()) Input1->SetValue(static_cast<double>(Input1des->Value()));
  } else {
    Input1->SetValue(W);
  }
  return true;
}
