// The heat sink: a lumped thermal mass (casings, discs, structure) that
// exchanges heat with the gas-path components that name it in their
// heat-sink tables, with the outside and with other heat sinks.
//
// Its temperature T is a solver state, its heat balance the error
//   Q_total - Q_dyn = 0,  Q_dyn = m cp dT/dt (0 in steady state),
// where Q_total, the net heat into the sink in one pass, is reset before the
// components are calculated, filled by them (each books minus the heat its
// gas received), and closed after them with the external and sink-to-sink
// heat.
//
// External rows: convection from the outside gas through h = k Nu / D (Nu a
// user expression over RE and PR; RE from a shaft's speed at the radius
// D/2), conduction through the wall hc = k_mat / d_mat and radiation from
// the outer wall,
//   hc (T - Tw) = h (Tw - Tamb) + eps sigma (Tw^4 - Tamb^4),
// solved for the wall temperature Tw; the row's heat into the sink is
//   Q = A h (Tamb - Tw) + A eps sigma (Tamb^4 - Tw^4) = -A hc (T - Tw).
// Sink-to-sink rows: Q = H (T_other - T) into this sink, the negative of it
// into the other.
#pragma once

#include <cstdint>
#include <string>

#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "vcl/FormBuilder.h"
#include "vcl/QZParser.h"

// External heat-transfer grid columns.
enum TExtHXCol {
  ehCond = 0,
  ehShaft = 1,
  ehTamb = 2,
  ehA = 3,
  ehD = 4,
  ehRho = 5,
  ehMu = 6,
  ehRe = 7,
  ehKgas = 8,
  ehCp = 9,
  ehPr = 10,
  ehNuExpr = 11,
  ehNu = 12,
  ehDmat = 13,
  ehKmat = 14,
  ehH = 15,
  ehQconv = 16,
  ehEps = 17,
  ehTwall = 18,
  ehQrad = 19,
  ehQ = 20,
  ehUserQ = 21
};
constexpr int32_t ExtHXColCount = 22;

// Other-heat-sink grid columns.
enum TOtherHSCol { ohName = 0, ohH = 1, ohQ = 2, ohUserQ = 3 };

class THeatSinkform : public TZOLmodelcompform, public IGasPathHeatSink {
public:
  ZOL_CLASS(THeatSinkform)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit THeatSinkform(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TCheckFld* EnabledCheckFld = nullptr;
  TNumFld *TfirstguessNumFld = nullptr, *QtotalNormFactorNumFld = nullptr,
          *HeatSinkCpNumFld = nullptr, *HeatSinkMassNumFld = nullptr,
          *TransInitTempNumFld = nullptr;
  TCheckFld *ExtHXEnabledCheckFld = nullptr, *HXtoOtherHSenabledCheckFld = nullptr;
  TNumGrid *ExtHXNumGrid = nullptr, *OtherHSHXNumGrid = nullptr;
  TCheckFld *Otheatsink = nullptr, *OTwallext = nullptr, *Oqext = nullptr, *Oqexths = nullptr,
            *Oqextconvcond = nullptr, *Oqextrad = nullptr, *Oqdyn = nullptr;
  // The drop-downs of the grids' column 0.
  TComboBox *ExtCondComboBox = nullptr, *OtherHeatSinksComboBox = nullptr;

  // ---- run-time fields
  int32_t HeatSinkTFnr = -1, istateT = 0, ierrorQ = 0, Heatfluxcount = 0;
  double T_heatsink = 0, Tdes_heatsink = 0, T_heatsinkdot = 0, Qdyn = 0, Qtotal = 0;
  double Qext_total = 0, Qext_conv = 0, Qext_rad = 0;
  double Q_to_otherhs_total = 0, Q_from_otherhs_total = 0;
  double Twall_ext = 0, Re_ext = 0, Pr_ext = 0;
  TQZParser* HeatSinkQextNusseltParser = nullptr;

  // ---- what the gas-path components read and book
  double HeatSinkT() override { return T_heatsink; }
  bool HeatSinkEnabled() override { return EnabledCheckFld->Checked(); }
  int32_t& HeatFluxCount() override { return Heatfluxcount; }
  double& HeatSinkQtotal() override { return Qtotal; }

  // The external rows' heat into Qext_total, Qext_conv and Qext_rad. False
  // after the message of the first row that cannot be computed.
  bool CalcExternalQ();
  // The rows of the other-sink table into Q_to_otherhs_total (and their
  // negatives into the other sinks). False after the message of a row that
  // names no heat sink.
  bool CalcOtherHeatSinksQ();
  // Cells the user cannot edit (read-only, shown in blue).
  bool ExtCellReadOnly(int32_t ACol, int32_t ARow);
  bool OtherCellReadOnly(int32_t ACol, int32_t ARow);

  // ---- overrides
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool CalcListBegin(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  bool InitTransient() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void SetDescrLabelCaption() override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void StateErrorDPInfoToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;
  void FormShow(TObject* Sender) override;

private:
  // The sums of the last completed pass, for the outputs: the output array
  // is filled before CalcListEnd closes the pass's sums.
  struct TLastSums {
    double Twall = 0, Qext = 0, Qexths = 0, Qconv = 0, Qrad = 0, Qdyn = 0;
  } FLast;
  // The sink's solver state (1 without one).
  double StateValue() const;
  // The heat sink a name in a table stands for, or nullptr.
  THeatSinkform* OtherSink(const std::string& Name) const;
  bool Failed(const std::string& Msg, bool Help = false);
  // The Nusselt expression the parser holds, once parsed without error.
  std::string FParsedNuExpr;
  bool FNuParsed = false;
  // Places the drop-down of Grid over column 0 of the current cell.
  void ShowColumn0DropDown(TNumGrid* Grid, TComboBox* Box, int32_t ACol, int32_t ARow);
};
