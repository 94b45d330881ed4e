// The XY plot control: curves through the records of the bound dataset (the
// output store's case table, or any in-memory table). Each curve definition
// names an X and a Y field, optionally a Z field (one legend value per curve)
// and a Z2 field (one legend value per point index). Break rows of the table
// (X empty) end a curve; group-break rows end a group of curves. Every data
// point gets a marker: the definition's symbol, the curve number, or a text
// from the owner. A carpet joins the points of equal index across the curves
// of a group with cross lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphs/Dbgraph.h"

// How a row of a case table divides the points around it.
enum TTableBreakType { tbtNone, tbtStandard, tbtAuto, tbtGroup, tbtCase };

using TDrawSymbolEvent =
    std::function<void(TObject* Sender, TDataSet* ADataSet, std::string& SymbolString)>;

// One point of a carpet: where it was drawn, its Z2 value, and whether the
// row was accepted.
struct CarpetPointRec {
  TPoint Pt;
  double Z2 = 0;
  bool Valid = false;
};

class TDBXYGraph : public TDBGraph {
public:
  ZOL_CLASS(TDBXYGraph)
  explicit TDBXYGraph(TComponent* AOwner);

  ZOL_GRAPH_PROPERTY(bool, CurveNrs) = false;
  ZOL_GRAPH_PROPERTY(bool, CurveSymbols) = false;
  ZOL_GRAPH_PROPERTY(bool, Carpet) = false;
  ZOL_GRAPH_TEXT(Zformat) = "#0.000E+00";
  ZOL_GRAPH_TEXT(Z2format) = "#0.000E+00";
  ZOL_GRAPH_PROPERTY(bool, Zlegtrimzeroes) = false;
  ZOL_GRAPH_PROPERTY(bool, Z2legtrimzeroes) = false;
  ZOL_GRAPH_PROPERTY(int32_t, Zlegpos) = 1;
  ZOL_GRAPH_PROPERTY(int32_t, Zlabpos) = 2;
  ZOL_GRAPH_PROPERTY(int32_t, Z2legpos) = 1;
  ZOL_GRAPH_PROPERTY(int32_t, Z2labpos) = 2;
  ZOL_GRAPH_PROPERTY(double, Zleghor) = 1.5;
  ZOL_GRAPH_PROPERTY(double, Zlegver) = 0;
  ZOL_GRAPH_PROPERTY(double, Zlabhor) = 2.5;
  ZOL_GRAPH_PROPERTY(double, Zlabver) = 2;
  ZOL_GRAPH_PROPERTY(double, Z2leghor) = 0;
  ZOL_GRAPH_PROPERTY(double, Z2legver) = -1.5;
  ZOL_GRAPH_PROPERTY(double, Z2labhor) = 2;
  ZOL_GRAPH_PROPERTY(double, Z2labver) = -2;
  ZOL_GRAPH_PROPERTY(bool, LegGroupRepeat) = false;
  ZOL_GRAPH_PROPERTY(bool, LabelGroupRepeat) = false;
  ZOL_GRAPH_PROPERTY(int32_t, LegLabXPos) = -20;
  ZOL_GRAPH_PROPERTY(int32_t, LegLabYPos) = 10;
  ZOL_GRAPH_PROPERTY(bool, CarpetCrossLinesNextColor) = false;

public:
  // Marker of curve definitions 1..8 (Symbol1 .. Symbol8); a blank one draws
  // no marker.
  const std::string& Symbol(int32_t i) const { return FSymbols.at(i - 1); }
  void SetSymbol(int32_t i, const std::string& v);

  TDrawSymbolEvent OnDrawSymbol, OnGetCurveID;
  // The marker and the curve label (loAtCurves) of the definition being drawn.
  std::string SymbolChar;
  std::string LegStr;

  void DrawCurves() override;
  void DrawCurve(int32_t iypar) override;
  virtual void DrawCurveWithFields(std::string Xname, std::string Yname, std::string Zname,
                                   std::string Z2name);
  bool GetMinMax(TAxistype Ax, double& Min, double& Max) override;
  void SetLegcountandItemwidth() override;
  void DrawLegitem() override;

  TTableBreakType ReadBreak();
  static TTableBreakType TableBreakTypeOfRecord(TDataSet* DataSet);

  // Value formatted with Fmt (trailing zeros removed with Trim), written at
  // (Hor, Ver) millimetres from the pen position; the pen returns there.
  void DrawLegendValue(double Value, const std::string& Fmt, bool Trim, double Hor, double Ver);

private:
  struct CurveState;
  void DrawPointSymbol(CurveState& s);
  void CheckLegends(CurveState& s);
  void DrawZLegend(CurveState& s);
  void DrawZ2Legend(CurveState& s);
  void DrawCarpetCrossLines(const CurveState& s);

  std::array<std::string, MaxCurves> FSymbols;
};
