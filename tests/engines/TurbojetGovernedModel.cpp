#include "TurbojetGovernedModel.h"

#include "platform/Files.h"
#include "source/framework/Gasiocompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ProjectDoc.h"
#include "source/options/GenOptions.h"
#include "source/options/TransOptions.h"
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

  // A spool heavier than the first sample's light one, so that a slam
  // accelerates on the acceleration limit for a while before the governor
  // takes over (the steady states do not depend on it).
  if (!TModelBuilder::Set(Turb, "Ispinert", SpoolInertia)) return;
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
  // second), derivative gain. The gains are low enough that the slam from
  // PLA 70 settles within its 5 s without the trim winding up past the
  // overspeed limit.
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
  TModelform* m = Model;
  TXmlDocument& doc = m->ProjectXmlDoc;
  TXmlNode root = doc.New("Project");
  root.SetAttribute("ID", ChangeFileExt(ExtractFileName(File), ""));
  TXmlNode base = root.NodeNew("BaseCfg");
  base.SetAttribute("ID", "Base configuration");
  TProjectTree* tree = m->XmlTree();
  auto focus = [&](TXmlNode Node) {
    tree->Rebuild(m);
    tree->FocusedNode = tree->NodeOf(Node);
  };
  focus(base);
  Gov->Input1->SetValue(100);
  // A host may ask for off-design points in the design case too: their
  // maps are scaled at its design point.
  m->GenOptions->CalcMapSFsinDPcases->SetChecked(true);
  m->NotesMemo.SetText("Single-spool turbojet under a gas generator governor with an overspeed "
                       "limiter, sea-level static ISA design point\r\n");
  m->WriteModelDataToXmlNode(base);
  m->NotesMemo.Clear();

  TTransoptions* o = m->TransOptions;
  const double t0 = double(o->tstartdef->Value()), dt = double(o->dtdef->Value()),
               tmax = double(o->Tmax->Value());
  const bool defStart = o->AlwaysDefStartTimeCheckFld->Checked();
  for (const TGovernedCase& c : Cases()) {
    TXmlNode node = base.NodeNew("Case");
    node.SetAttribute("ID", c.ID);
    node.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(c.Type)]);
    focus(node);
    // The host interface is a case component (its inputs are chosen among
    // those a case offers): every case holds it.
    if (!Host && !PlaceHostInterface()) return false;
    if (c.Type == ctpDesign)
      Host->ClearInputTable();
    else if (!SetHostPLAInput(100))
      return false;
    TTimeSeriesGrid* g = Host->TransGrid;
    const int32_t col = Host->TransGridValStarCol;
    if (!c.PLA.empty()) {
      g->SetRowCount(static_cast<int32_t>(c.PLA.size()) + 1);
      int32_t r = 1;
      for (auto [t, pla] : c.PLA) {
        g->SetDValues(0, r, t);
        g->SetDValues(col, r, pla);
        ++r;
      }
      o->AlwaysDefStartTimeCheckFld->SetChecked(true);
      o->tstartdef->SetValue(c.Start);
      o->dtdef->SetValue(c.Step);
      o->Tmax->SetValue(c.End);
    }
    m->WriteModelDataToXmlNode(node);
    m->ReduceToDifferences(node);
    // Back to the base configuration's inputs for the next case.
    g->SetRowCount(2);
    g->SetDValues(0, 1, 0);
    g->SetDValues(col, 1, 0);
    o->AlwaysDefStartTimeCheckFld->SetChecked(defStart);
    o->tstartdef->SetValue(t0);
    o->dtdef->SetValue(dt);
    o->Tmax->SetValue(tmax);
  }
  // The design case is focused when the project opens.
  root.NodeFindOrCreate("ProjectTreeView")
      .WriteString("LastNodeIndexPath", XmlNodeIndexPath(base.NodeByName("Case")));
  try {
    doc.SaveToFile(File, false);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

} // namespace zol::test
