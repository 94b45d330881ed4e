// Bleeds of a gas-path component: the bleeds grid (number, type, flow,
// fraction, enthalpy fraction per row), the bleed objects created from it
// when the model initialises, their binding to bleed controls, and the
// dynamic elements of heat soak and volume dynamics.
//
// A bleed control is a component whose form class is (or descends from)
// "TBldCtrlForm": it carries a numeric field "BleedNr" naming the bleed it
// sets, and offers the bleed's view of it (IBleedControl).
#include <cmath>

#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/engine/CalcContext.h"

namespace {

constexpr int32_t MissingBleedControlHelpCtx = 85401;

// The rounded number of a numeric field; false when it is no number.
bool RoundedNumber(TNumFld* Fld, int32_t& Nr) {
  const double v = static_cast<double>(Fld->Value());
  if (!std::isfinite(v) || std::fabs(v) > 2e9) return false;
  Nr = static_cast<int32_t>(std::lround(v));
  return true;
}

} // namespace

bool TGasiocompform::CalcInit() {
  if (!TZOLmodelcompform::CalcInit()) return false;
  HeatSoakTFnr = HeatSoakTFnr_2 = -1;
  VoldynTFnr1 = VoldynTFnr2 = VoldynTFnr1_2 = VoldynTFnr2_2 = -1;
  if (TModelDynamics* d = ModelDynamics()) {
    if (HeatX->Checked()) HeatSoakTFnr = d->AddTransFunction(std::make_unique<TFirstOrder>());
    if (Two_separate_flows && HeatX_2->Checked())
      HeatSoakTFnr_2 = d->AddTransFunction(std::make_unique<TFirstOrder>());
    if (Voldyn->Checked()) {
      VoldynTFnr1 = d->AddTransFunction(std::make_unique<TTimederiv>());
      VoldynTFnr2 = d->AddTransFunction(std::make_unique<TTimederiv>());
    }
    if (Two_separate_flows && Voldyn2->Checked()) {
      VoldynTFnr1_2 = d->AddTransFunction(std::make_unique<TTimederiv>());
      VoldynTFnr2_2 = d->AddTransFunction(std::make_unique<TTimederiv>());
    }
  }
  return CreateBleeds();
}

bool TGasiocompform::CreateBleeds() {
  FRowBleeds.assign(BleedsGrid->RowCount(), nullptr);
  TModelDynamics* d = ModelDynamics();
  if (!d) return true;
  for (int32_t r = 1; r < BleedsGrid->RowCount(); ++r) {
    const TBleedtype type = BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, r)));
    if (type == btNone) continue;
    const auto nr =
        static_cast<int32_t>(std::lround(static_cast<double>(BleedsGrid->DValues(bcNr, r))));
    TBleed* bleed = d->AddBleed(
        std::make_unique<TBleed>(this, nr, type, static_cast<double>(BleedsGrid->DValues(bcW, r)),
                                 static_cast<double>(BleedsGrid->DValues(bcFrac, r)),
                                 static_cast<double>(BleedsGrid->DValues(bcdHFrac, r))));
    FRowBleeds[r] = bleed;
    if (type != btControl) continue;
    // The last bleed control of this number found on the diagram wins.
    for (TZOLcomp* c : OwningModelForm->DiagramBlocks()) {
      TZOLcompform* f = c->Compform;
      if (!f || !ClassInheritsFrom(f->ClassName(), "TBldCtrlForm")) continue;
      auto* nrFld = dynamic_cast<TNumFld*>(f->FindComponent("BleedNr"));
      auto* ctrl = dynamic_cast<IBleedControl*>(f);
      int32_t ctrlNr = 0;
      if (nrFld && ctrl && RoundedNumber(nrFld, ctrlNr) && ctrlNr == nr) bleed->CtrlForm = ctrl;
    }
    if (!bleed->CtrlForm) {
      const int answer =
          MessageDlg("No control found for nr. " + IntToStr(nr) + "control Bleed in " + "\r" +
                         IDstr() + "\r" + "(Cancel to abort)",
                     mtWarning, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, MissingBleedControlHelpCtx);
      if (answer == mrCancel) return false;
    }
  }
  return true;
}

TBleed* TGasiocompform::RowBleed(int32_t Row) const {
  if (Row < 0 || Row >= static_cast<int32_t>(FRowBleeds.size()) || !FRowBleeds[Row]) return nullptr;
  // The model frees its bleeds at every reset: only a bleed it still holds is ours.
  TModelDynamics* d = ModelDynamics();
  if (!d) return nullptr;
  for (const auto& b : d->Bleeds)
    if (b.get() == FRowBleeds[Row]) return FRowBleeds[Row];
  return nullptr;
}

void TGasiocompform::InitBleedsRow(int32_t ARow) {
  if (ARow < 1 || ARow >= BleedsGrid->RowCount()) return;
  BleedsGrid->SetCells(bcNr, ARow, IntToStr(ARow));
  BleedsGrid->SetCells(bcType, ARow, BleedTypeNames[btNone]);
}

bool TGasiocompform::BleedCellBlank(int32_t ACol, int32_t ARow) {
  if (ARow < 1 || ARow >= BleedsGrid->RowCount()) return false;
  switch (BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, ARow)))) {
  case btNone:
    return ACol == bcW || ACol == bcFrac || ACol == bcdHFrac;
  case btWconst:
    return ACol == bcFrac;
  case btFracconst:
    return ACol == bcW;
  case btControl:
  case btMap:
    return ACol == bcW || ACol == bcFrac;
  }
  return false;
}

bool TGasiocompform::CheckBleedNumbers() {
  TStringList numbers;
  numbers.SetSorted(true);
  bool ok = true;
  for (int32_t r = 1; r < BleedsGrid->RowCount(); ++r) {
    const std::string nr = Trim(BleedsGrid->Cells(bcNr, r));
    if (nr.empty()) continue; // a row without a number names no bleed
    if (numbers.IndexOf(nr) >= 0) {
      MessageDlg("Duplicate Bleed nrs. not allowed", mtError, TMsgDlgButtons{mbOK}, 0);
      PageControl1->SetActivePage(BleedsTSheet);
      ok = false;
      continue;
    }
    numbers.Add(nr);
  }
  return ok;
}

bool TGasiocompform::HeatSinkCellReadOnly(TNumGrid* Grid, int32_t ACol, int32_t ARow) {
  if (ACol == hsName || ACol == hsUserSpecQ) return false;
  switch (ACol) {
  case hsRe:
  case hsPr:
  case hsNu:
  case hsHtotal:
  case hsQconvcond:
  case hsTwall:
  case hsQrad:
    return true;
  default:
    break;
  }
  const bool named = !Trim(Grid->Cells(hsName, ARow)).empty();
  const bool userQ = Grid->CheckedStatus(hsUserSpecQ, ARow);
  if (ACol == hsQtotal) return !named || !userQ;
  return !named || userQ;
}
