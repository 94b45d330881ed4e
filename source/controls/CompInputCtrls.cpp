/*
 * Sets up five input controls and moves values from the linked component or a series table into
 * their input fields. Calc runs the base pass first, then, in all but the back-pressure control, a
 * cmDesign step that finds the linked component by class name and settles the design values, and
 * last TableToInputs, which writes the table row for the model time. Any step that fails ends Calc
 * with false. The back-pressure control fetches its design pressure in SetDesignInput instead. Two
 * controls let table values widen field limits through a TSeriesRangeKeeper, so their CalcFinally
 * has to run to put those limits back.
 */
#include "source/controls/CompInputCtrls.h"

#include <cmath>

#include "platform/Dialogs.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"

ZOL_REGISTER_CLASS(TBackPressExhCtrlForm, TInpCtrlForm)
ZOL_REGISTER_CLASS(TICCtrlForm, TInpCtrlForm)
ZOL_REGISTER_CLASS(TPropCtrlForm, TInpCtrlForm)
ZOL_REGISTER_CLASS(TPressTempctrlForm, TInpCtrlForm)
ZOL_REGISTER_CLASS(TValveCtrlForm, TInpCtrlForm)

namespace {

// Help context for the refusals over a missing link. The Calc of the pressure/temperature control
// passes 0 instead, which leaves out the Help button.
constexpr int32_t NotLinkedHelpCtx = 86101;

struct TInputDef {
  const char* Label;
  TParType ParType;
};

// Captions and parameter types of an input's fields and table column.
void DefineInput(TNumFld* Fld, TNumFld* DesFld, TNumColumn* Col, const TInputDef& d) {
  // The input, its design twin and the table column get the same parameter type, so a table value
  // can go into the field without conversion.
  for (TNumFld* f : {Fld, DesFld}) {
    f->EditLabel()->SetCaption(d.Label);
    f->SetParType(d.ParType);
    f->SetNumericType(ntParType);
  }
  Col->Title()->SetCaption(d.Label);
  Col->SetParType(d.ParType);
}

void SetLimits(std::initializer_list<TNumFld*> Flds, double Min, double Max, double Default) {
  for (TNumFld* f : Flds) {
    // Limits go in before the value: a field holds no value outside its range, so a default set
    // first would be measured against the old limits.
    f->SetMin(Min);
    f->SetMax(Max);
    f->SetValue(Default);
  }
}

// The component on the control's link when it is of class ClassName.
TZOLmodelcompform* LinkedComponent(TZOLcompform* Ctrl, const char* ClassName) {
  // Yields nullptr for an absent block, an absent control link or another class alike; callers
  // cannot tell these apart. InheritsFrom also accepts descendants of ClassName.
  TZOLcomp* b = Ctrl->Block();
  TZOLcompform* f = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
  return f && f->InheritsFrom(ClassName) ? dynamic_cast<TZOLmodelcompform*>(f) : nullptr;
}

// A numeric field of a component by name; 0 when it has none.
double FieldValue(TComponent* Comp, const char* Name) {
  // The lookup is by text at run time, so renaming a design field in a component makes this return
  // 0 without any message.
  auto* f = dynamic_cast<TNumFld*>(Comp->FindComponent(Name));
  return f ? static_cast<double>(f->Value()) : 0.0;
}

// Returns false in every case, so that a caller can show the message and fail its calculation in
// one return statement.
bool RefuseUnlinked(const std::string& Msg, int32_t HelpCtx) {
  MessageDlg(Msg, mtError, HelpCtx ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK}, HelpCtx);
  return false;
}

// How one control's table is applied. Input1 is written from column 1 whatever the settings; only
// the second input is optional.
struct TTableWrite {
  bool InGenerateABCD;           // also while the linear model is generated
  TSeriesRangeKeeper* Unclamped; // nil: clamped into the fields' limits
  bool Input2;                   // column 2 into Input2 as well
};

// In the series modes, an enabled table of at least two rows writes its
// values at the model time into the input fields. False when the table
// cannot be evaluated.
bool TableToInputs(TInpCtrlForm& C, TCalcMode Mode, const TTableWrite& W) {
  if (Mode < cmStStSeries || (Mode == cmGenerateABCD && !W.InGenerateABCD)) return true;
  // An option that is ticked but disabled counts as off. Like the other early exits here, this is
  // success: the inputs keep what they hold.
  if (!C.TransEnable->Checked() || !C.TransEnable->Enabled()) return true;
  // RowCount includes the heading row, so 3 means two data rows, the least between which a value
  // at a time can be found. A count of 2 leaves the inputs as typed.
  if (C.TransGrid->RowCount() < 3 || !C.OwningModelForm) return true;
  // Has to come before TimeRow is read, since it fills that row for the given time.
  if (!C.TransGrid->CalcTimeRowAtTime(C.OwningModelForm->TransTime)) return false;
  const std::vector<double>& row = C.TransGrid->TimeRow;
  auto put = [&](TNumFld* f, size_t col) {
    // A row too short for the column leaves that input untouched rather than reading past the end.
    if (col >= row.size()) return;
    if (W.Unclamped)
      W.Unclamped->Write(f, row[col]);
    else
      f->SetValue_inside_MinMax(row[col]);
  };
  put(C.Input1, 1);
  if (W.Input2) put(C.Input2, 2);
  return true;
}

// When the dialog opens, a table of a single row starts from the current
// first input (the base class does the second).
void FillSingleRow(TInpCtrlForm& C) {
  // A count of 2 is the heading and one data row. Longer tables are left alone, so values entered
  // there survive the opening of the dialog.
  if (C.TransGrid->RowCount() == 2) C.TransGrid->SetDValues(1, 1, C.Input1->Value());
}

// Shows input 2 with its option and output.
void ShowInput2(TInpCtrlForm& C) {
  C.Input2->SetVisible(true);
  C.Input2StateOpt->SetVisible(true);
  C.Oinput2->SetVisible(true);
}

} // namespace

void TSeriesRangeKeeper::Write(TNumFld* Field, double Value) {
  // NaN compares false both ways, so it never widens the limits.
  const bool beyond =
      Value > static_cast<double>(Field->Max()) || Value < static_cast<double>(Field->Min());
  if (beyond) {
    bool kept = false;
    // Only the first write beyond the limits is recorded; a later one would record limits already
    // widened. With limits 0..1e9, writing 1.2e9 keeps 1e9 and sets the maximum to 1.2e9; writing
    // 1.5e9 then raises the maximum again but still keeps 1e9.
    for (const TKept& k : FKept)
      kept = kept || k.Field == Field;
    if (!kept) FKept.push_back({Field, Field->Min(), Field->Max(), Field->Value()});
    if (Value > static_cast<double>(Field->Max())) Field->SetMax(Value);
    if (Value < static_cast<double>(Field->Min())) Field->SetMin(Value);
  }
  // Comes after the widening, so that the value lies within the range when it is set.
  Field->SetValue(Value);
}

void TSeriesRangeKeeper::Restore() {
  for (const TKept& k : FKept) {
    const Extended v = k.Field->Value();
    // The value goes back before the limits narrow. With limits 0..1e9 and a last value of 1.5e9,
    // the field returns to what it held just before the first write beyond the limits, which may
    // itself be an earlier table value. A last value within the limits stays. The negated test
    // also catches NaN.
    if (!(v >= k.Min && v <= k.Max)) k.Field->SetValue(k.Value);
    k.Field->SetMin(k.Min);
    k.Field->SetMax(k.Max);
  }
  // Emptying the list makes a second Restore do nothing, and lets the next run record its limits
  // afresh.
  FKept.clear();
}

// ---- back-pressure exhaust control ---------------------------------------------------------

TBackPressExhCtrlForm::TBackPressExhCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Back Pressure Exhaust Control");
  SetHelpContext(117000);
  CompName->SetText("Back Press Exh Control");
  ID->SetText("bpec");
  DefineInput(Input1, Input1des, TransGrid->Columns()->Items(1), {"Ambient pressure", ptPress});
  Input1des->SetVisible(false);
}

bool TBackPressExhCtrlForm::CalcFinally(TCalcMode CalcMode) {
  // Done before the base method, and without regard to its result, so the field has its own limits
  // again even if the base reports failure.
  FSeriesRanges.Restore();
  return TInpCtrlForm::CalcFinally(CalcMode);
}

void TBackPressExhCtrlForm::FormActivate(TObject* Sender) {
  TInpCtrlForm::FormActivate(Sender);
  FillSingleRow(*this);
}

void TBackPressExhCtrlForm::SetDesignInput() {
  // Input1valdes is set before the base method runs, so the base already finds the nozzle's value.
  // Without a nozzle the base still runs, with the earlier value.
  if (TZOLmodelcompform* n = LinkedComponent(this, "TPresExhNozzleForm"))
    Input1valdes = FieldValue(n, "PeDesNumFld");
  else
    // Not a reason to stop: the design values stay as they were.
    MessageDlg("Cannot get design pressure from exhaust nozzle\rBack Pressure Exhaust Control " +
                   IDstr() + " not properly\r\nlinked to Back Pressure Exhaust Component\r\n",
               mtError, TMsgDlgButtons{mbOK}, 0);
  TInpCtrlForm::SetDesignInput();
}

bool TBackPressExhCtrlForm::Calc(TCalcMode Mode) {
  // The table is applied after the base pass, so its value is the one left in Input1 for the
  // component, which is calculated later.
  if (!TInpCtrlForm::Calc(Mode)) return false;
  return TableToInputs(*this, Mode,
                       {.InGenerateABCD = true, .Unclamped = &FSeriesRanges, .Input2 = false});
}

// ---- intercooler control -------------------------------------------------------------------

TICCtrlForm::TICCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Intercooler Control Component");
  SetHelpContext(111000);
  CompName->SetText("Intercooler Control");
  DefineInput(Input1, Input1des, TransGrid->Columns()->Items(1), {"Coolant mass flow", ptMassflow});
  DefineInput(Input2, Input2des, TransGrid->Columns()->Items(2),
              {"Coolant inlet temperature", ptTemp});
  InputStateOpt->SetCaption("Coolant flow value");
  Input2StateOpt->SetCaption("Coolant temp. value");
  Input1des->SetVisible(false);
  ShowInput2(*this);
  Input1_Name = "Ww_in";
}

void TICCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  // Assigned after the base handler, so this name stands whatever the base sets.
  Input1_Name = "Ww_in";
}

void TICCtrlForm::FormActivate(TObject* Sender) {
  TInpCtrlForm::FormActivate(Sender);
  FillSingleRow(*this);
}

bool TICCtrlForm::Calc(TCalcMode Mode) {
  if (!TInpCtrlForm::Calc(Mode)) return false;
  if (Mode == cmDesign) {
    TZOLmodelcompform* ic = LinkedComponent(this, "TIntCoolForm");
    if (!ic)
      return RefuseUnlinked("Cannot get design data from Intercooler control \r" + IDstr() +
                                " not properly linked to Intercooler",
                            NotLinkedHelpCtx);
    // With the reset on, the intercooler's design values overwrite both inputs. With it off, the
    // inputs as entered become the design values.
    if (ic->AutoResetToDesign()) {
      Input1->SetValue(FieldValue(ic, "WdesCoolantFld"));
      Input2->SetValue(FieldValue(ic, "TindesCoolantFld"));
    }
    // Read back from the fields rather than from the intercooler, so the design values are what
    // the fields really hold, whichever way they were filled.
    Input1valdes = static_cast<double>(Input1->Value());
    Input2valdes = static_cast<double>(Input2->Value());
  }
  return TableToInputs(*this, Mode,
                       {.InGenerateABCD = false, .Unclamped = nullptr, .Input2 = true});
}

void TICCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TInpCtrlForm::OutputDataTo(OutPutTarget);
  // The base writes its own output in any case; the coolant temperature is added only when its
  // output box is ticked.
  if (!OwningModelForm || !Oinput2->Checked()) return;
  FOutTw.assign("Tw_in").append(CompParID());
  OwningModelForm->AddToOutput(this, OutPutTarget, FOutTw, static_cast<double>(Input2->Value()),
                               ptTemp, CompUnitSystem());
}

void TICCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TInpCtrlForm::GeneralDataToLines(Lines);
  TEditToLines(Lines, "Coolant mass flow", "Wcool", Input1);
  TEditToLines(Lines, "Coolant inlet temperature", "Tincool", Input2);
  Lines->Add(RuleLine('-'));
}

// ---- propeller pitch control ---------------------------------------------------------------

TPropCtrlForm::TPropCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Propeller Pitch angle (Beta) control");
  SetHelpContext(112000);
  CompName->SetText("Propeller Control");
  ID->SetText("prc");
  DefineInput(Input1, Input1des, TransGrid->Columns()->Items(1),
              {"Propeller Pitch (Beta) Angle", ptAngle});
  Input1_Name = "Prop Beta";
}

void TPropCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "Prop Beta";
}

void TPropCtrlForm::FormActivate(TObject* Sender) {
  TInpCtrlForm::FormActivate(Sender);
  FillSingleRow(*this);
}

void TPropCtrlForm::InputStateOptClick(TObject* Sender) {
  // Applies only while the form is visible, so changing the option on a hidden form leaves the
  // pitch alone. A pitch of 5e-15 counts as zero and is replaced; one of 0.001 is kept as a start
  // value. The base handler follows and finds the new pitch.
  if (Visible() && IsFree(InputStateOpt) && std::fabs(static_cast<double>(Input1->Value())) < 1e-14)
    Input1->SetValue(Input1des->Value());
  TInpCtrlForm::InputStateOptClick(Sender);
}

bool TPropCtrlForm::Calc(TCalcMode Mode) {
  if (!TInpCtrlForm::Calc(Mode)) return false;
  if (Mode == cmDesign) {
    TZOLmodelcompform* p = LinkedComponent(this, "TPropellerForm");
    if (!p)
      return RefuseUnlinked("Cannot find Propeller component\rPropeller control " + IDstr() +
                                " not properly linked to Propeller",
                            NotLinkedHelpCtx);
    if (p->AutoResetToDesign()) {
      Input1->SetValue(FieldValue(p, "PropPitchAngledes"));
      // The propeller reads Input1val and not the field, so a reset has to reach both.
      Input1val = static_cast<double>(Input1->Value());
    }
    Input1valdes = static_cast<double>(Input1->Value());
  }
  return TableToInputs(*this, Mode,
                       {.InGenerateABCD = false, .Unclamped = nullptr, .Input2 = false});
}

// ---- pressure/temperature control ----------------------------------------------------------

TPressTempctrlForm::TPressTempctrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Pressure & Temperature Control");
  SetHelpContext(115000);
  CompName->SetText("PressTempControl");
  ID->SetText("pvc");
  DefineInput(Input1, Input1des, TransGrid->Columns()->Items(1), {"Pressure", ptPress});
  DefineInput(Input2, Input2des, TransGrid->Columns()->Items(2), {"Temperature", ptTemp});
  SetLimits({Input1, Input1des}, 0, 1e9, 100000);
  // Only the start value is set here; unlike the pressure fields, the temperature fields keep the
  // limits they came with.
  for (TNumFld* f : {Input2, Input2des})
    f->SetValue(288.15);
  Input1des->SetVisible(false);
  ShowInput2(*this);
  Input1_Name = "Pressure";
  Input2_Name = "Temperature";
}

void TPressTempctrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "Pressure";
  Input2_Name = "Temperature";
  // Until CalcInit finds a vessel, SetDesignInput leaves the design values as they are.
  TheVessel = nullptr;
}

void TPressTempctrlForm::FormActivate(TObject* Sender) {
  TInpCtrlForm::FormActivate(Sender);
  FillSingleRow(*this);
}

bool TPressTempctrlForm::CalcInit() {
  if (!TInpCtrlForm::CalcInit()) return false;
  // Past cmDesign there is no new lookup, and TheVessel keeps what the last one found.
  if (!OwningModelForm || OwningModelForm->CalcMode > cmDesign) return true;
  TheVessel = LinkedComponent(this, "TPVesselForm");
  if (TheVessel) return true;
  return RefuseUnlinked("Cannot find the pressure vessel component\rPressure vessel control " +
                            IDstr() + " not properly linked to pressure vessel",
                        NotLinkedHelpCtx);
}

void TPressTempctrlForm::SetDesignInput() {
  // No message for a missing vessel here, since CalcInit gives it and stops the calculation.
  if (TheVessel) {
    Input1valdes = FieldValue(TheVessel, "Pvesseldes");
    Input2valdes = FieldValue(TheVessel, "Tvesseldes");
  }
  TInpCtrlForm::SetDesignInput();
}

bool TPressTempctrlForm::Calc(TCalcMode Mode) {
  if (!TInpCtrlForm::Calc(Mode)) return false;
  if (Mode == cmDesign) {
    // Searched for again instead of using TheVessel, so this step does not depend on CalcInit
    // having made its lookup.
    TZOLmodelcompform* v = LinkedComponent(this, "TPVesselForm");
    if (!v)
      return RefuseUnlinked("Cannot get design vessel P&T pressure vessel\rManual Press/Temp "
                            "control " +
                                IDstr() + " not properly linked to Press.vessel",
                            0);
    if (v->AutoResetToDesign()) {
      Input1->SetValue(FieldValue(v, "Pvesseldes"));
      Input2->SetValue(FieldValue(v, "Tvesseldes"));
    }
    Input1valdes = static_cast<double>(Input1->Value());
  }
  // One keeper serves both inputs, as it records limits per field: a pressure beyond its range
  // leaves the temperature's limits unchanged.
  return TableToInputs(*this, Mode,
                       {.InGenerateABCD = true, .Unclamped = &FSeriesRanges, .Input2 = true});
}

bool TPressTempctrlForm::CalcFinally(TCalcMode CalcMode) {
  FSeriesRanges.Restore();
  return TInpCtrlForm::CalcFinally(CalcMode);
}

void TPressTempctrlForm::TransientDataToLines(TStrings* Lines) {
  // More than 2 rows is the same threshold TableToInputs uses, so a table too short to drive the
  // inputs gets no separating line.
  if (TransTabSheet->TabVisible() && TransGrid->RowCount() > 2) Lines->Add(RuleLine('-'));
  TInpCtrlForm::TransientDataToLines(Lines);
}

// ---- valve control -------------------------------------------------------------------------

TValveCtrlForm::TValveCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Valve/Splitter Control");
  SetHelpContext(114000);
  CompName->SetText("Valve control");
  ID->SetText("vc");
  DefineInput(Input1, Input1des, TransGrid->Columns()->Items(1),
              {"Split fraction SFr", ptFraction});
  // A split fraction runs from 0 to 1 and starts at 1.
  SetLimits({Input1, Input1des}, 0, 1, 1);
  Input1des->SetVisible(false);
  Input1_Name = "SFr";
}

void TValveCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "SFr";
}

void TValveCtrlForm::FormActivate(TObject* Sender) {
  TInpCtrlForm::FormActivate(Sender);
  FillSingleRow(*this);
}

bool TValveCtrlForm::Calc(TCalcMode Mode) {
  if (!TInpCtrlForm::Calc(Mode)) return false;
  if (Mode == cmDesign) {
    TZOLmodelcompform* s = LinkedComponent(this, "TSplitter");
    if (!s)
      return RefuseUnlinked("Cannot get design Splitter Fraction\rSplitter control " + IDstr() +
                                " not properly linked to Splitter",
                            NotLinkedHelpCtx);
    // The reset affects only the input; the design fraction on the next line is taken from the
    // input either way.
    if (s->AutoResetToDesign()) Input1->SetValue(FieldValue(s, "SFrdes"));
    Input1valdes = static_cast<double>(Input1->Value());
  }
  // Without a keeper the value is clamped: a table fraction of 1.2 is written as 1, and one of
  // -0.1 as 0.
  return TableToInputs(*this, Mode,
                       {.InGenerateABCD = false, .Unclamped = nullptr, .Input2 = false});
}

void TValveCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TInpCtrlForm::GeneralDataToLines(Lines);
  TEditToLines(Lines, "Splitter Fraction Input", "SFrInput", Input1);
  Lines->Add(RuleLine('-'));
}

void TValveCtrlForm::TransientDataToLines(TStrings* Lines) {
  if (TransTabSheet->TabVisible() && TransGrid->RowCount() > 2) Lines->Add(RuleLine('-'));
  TInpCtrlForm::TransientDataToLines(Lines);
}
