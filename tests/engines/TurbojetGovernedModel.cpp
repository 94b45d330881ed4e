#include "TurbojetGovernedModel.h"

#include "source/framework/Gasiocompform.h"
#include "vcl/NumGrid.h"

namespace zol::test {

namespace {

// About the design Wf/Pb, kg/s per Pa: the schedules are given in it, and the
// design point scales them to the exact one.
constexpr double WfPbBase = 9.1e-7;

void FillGrid(TNumGrid* Grid, const std::vector<std::vector<double>>& Rows) {
  Grid->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
  int32_t r = 1;
  for (const std::vector<double>& row : Rows) {
    int32_t c = 0;
    for (double v : row)
      Grid->SetDValues(c++, r, v);
    ++r;
  }
}

} // namespace

TTurbojetGovernedModel::TTurbojetGovernedModel(const TTurbojetDesign& D)
    : TTurbojetModel(D, "TGovctrlForm", "Governor") {
  Gov = dynamic_cast<TGovctrlForm*>(Control);
  const bool built = Ready && Gov;
  Ready = false;
  if (!built) return;
  // The combustor is designed on the fuel flow that the governor takes.
  Comb->SetDesSpecOption(cpstWf);
  if (!TModelBuilder::Set(Comb, "Wfdes", GovernedDesignWf)) return;
  // Bleed port 1: no flow, at the compressor's full enthalpy rise; its total
  // pressure is the burner pressure the governor senses.
  TNumGrid* bleeds = Comp->BleedsGrid;
  bleeds->SetRowCount(2);
  const char* cells[] = {"1", BleedTypeNames[btWconst], "0", "", "1"};
  for (int32_t c = 0; c < 5; ++c)
    bleeds->SetCells(c, 1, cells[c]);

  if (!TModelBuilder::SetText(Gov, "ShaftID", "1") || !TModelBuilder::Set(Gov, "Pbbleednr", 1))
    return;
  Gov->ID->SetText("gov");
  Gov->StStFullTrim->SetChecked(true);
  Gov->Input1->SetValue(100);
  Gov->Input1des->SetValue(100);
  // Speed demand over the lever, %.
  FillGrid(Gov->Ndemgrid, {{20, 60}, {100, 100}, {120, 110}});
  // Governor schedule: speed demand, proportional gain (per % speed error),
  // Wf/Pb reference along the steady running line, integral gain (per % and
  // second), derivative gain. The gains are low enough that the trim, which
  // integrates the speed error while the acceleration limit holds the fuel
  // back, does not carry the slam from PLA 70 past the overspeed limit (its
  // peak stays some 60 rpm below it); the trim then unwinds within a few
  // seconds.
  const double B = WfPbBase;
  const double P = 0.04 * B, I = 0.02 * B;
  FillGrid(Gov->GovGrid, {{60, P, 0.57 * B, I, 0},
                          {70, P, 0.63 * B, I, 0},
                          {80, P, 0.75 * B, I, 0},
                          {90, P, 0.875 * B, I, 0},
                          {100, P, 1.00 * B, I, 0},
                          {110, P, 1.14 * B, I, 0}});
  // Acceleration and deceleration limits over the actual speed.
  FillGrid(Gov->AccelDecelGrid, {{50, AccelWfPbFactor * B, DecelWfPbFactor * B},
                                 {115, AccelWfPbFactor * B, DecelWfPbFactor * B}});
  for (TCheckFld* c : {Gov->Oinput1, Gov->Owfpb, Gov->ONdem})
    c->SetChecked(true);

  Overspeed = dynamic_cast<TLimitSchedEqCtrlForm*>(Add("TLimitSchedEqCtrlForm", "Overspeed"));
  if (!Overspeed) return;
  Builder.PlaceBelow(Overspeed, Turb);
  Overspeed->ID->SetText("lim");
  Overspeed->LimitparComboBoxFld->SetText("N1");
  Comp->Onrpm->SetChecked(true); // the limited output
  Overspeed->ExpressionFld->SetText("8231.4");
  Overspeed->ModelOpt->SetItemIndex(0); // maximum
  Overspeed->PowerSetCompCBoxFld->SetText(Gov->CompName->Text());
  Overspeed->ActiveCheckFld->SetChecked(true);
  Overspeed->Oinput1->SetChecked(true);
  Ready = Builder.Link();
}

bool TTurbojetGovernedModel::PlaceHostInterface() {
  return PlaceHost(Comb, GovernedHostOutputs);
}

bool TTurbojetGovernedModel::SetHostPLAInput(double PLA) {
  // Chosen as a person would: component, then field.
  Host->ChooseComponent(1, Gov->CompName->Text());
  Host->ChooseParameter(1, Gov->Input1->GetIDstring());
  TNumGrid* in = Host->InputControlGrid;
  if (in->Cells(igcInputName, 1) != Gov->Input1->Name()) return false;
  in->SetDValues(igcValue, 1, PLA);
  in->SetCells(igcActive, 1, "TRUE");
  return Host->RowValid(1);
}

const std::vector<TTurbojetGovernedModel::TGovernedCase>& TTurbojetGovernedModel::Cases() {
  static const std::vector<TGovernedCase> cases = {
      {"Design", ctpDesign, {}, 0, 0, 0},
      {"PLA series", ctpStStSeries, {{1, 100}, {2, 90}, {3, 80}, {4, 70}}, 1, 1, 4},
      {"Slam", ctpTransient, {{0, 70}, {0.02, 100}, {5, 100}}, 0, 0.02, 5},
      {"Overspeed", ctpStStSeries, {{1, 100}, {2, 104}, {3, 110}, {4, 115}}, 1, 1, 4}};
  return cases;
}

bool TTurbojetGovernedModel::WriteGovernedProject(const std::string& File) {
  std::vector<TSampleCase> cases;
  for (const TGovernedCase& c : Cases())
    cases.push_back({c.ID, c.Type, c.PLA, c.Start, c.Step, c.End});
  // The lever at 100 in the base configuration and as the host's input; the
  // point table holds the series' levers as they stand.
  return WriteProject(File,
                      "Single-spool turbojet under a gas generator governor with an overspeed "
                      "limiter, sea-level static ISA design point\r\n",
                      cases,
                      {[&] { Gov->Input1->SetValue(100); },
                       [&](const TSampleCase&) { return SetHostPLAInput(100); },
                       [](double PLA) { return PLA; }});
}

} // namespace zol::test
