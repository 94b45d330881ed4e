// The XY plot control: curves, groups, markers, legend values and carpets
// from the rows of the bound dataset.
#include "graphs/Dbxygrf.h"

#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "vcl/QZUTIL32.h"

namespace {

// Keeps the dataset's controls still while its rows are walked.
class ControlsHeld {
public:
  // A null dataset is allowed and makes both ends do nothing. Holds nest: DrawCurves keeps one
  // around all curves while DrawCurveWithFields takes its own for each.
  explicit ControlsHeld(TDataSet* ds) : FDs(ds) {
    if (FDs) FDs->DisableControls();
  }
  ~ControlsHeld() {
    if (FDs) FDs->EnableControls();
  }
  // A copy would call EnableControls a second time for a single DisableControls.
  ControlsHeld(const ControlsHeld&) = delete;
  ControlsHeld& operator=(const ControlsHeld&) = delete;

private:
  TDataSet* FDs;
};

// An empty string counts as blank too; a tab does not.
bool IsBlank(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

// Changes ASCII letters only, on its own copy of the text.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

} // namespace

// The state of one call of DrawCurveWithFields.
struct TDBXYGraph::CurveState {
  TDataSet* ds = nullptr;
  // fx and fy are set before any row is read; a null fz or fz2 means that legend is not drawn.
  TField *fx = nullptr, *fy = nullptr, *fz = nullptr, *fz2 = nullptr;
  std::string Zname, Z2name;
  bool PensFollow = false; // pens follow curve numbers (or groups for carpets)
  // Group number, curve number within the group and point index within the curve, all counted from
  // 1; k is 0 until the group has its first point.
  int32_t g = 1, n = 1, k = 0;
  bool ZlegDrawn = false, ZlabDrawn = false, Z2labDrawn = false;
  // Indexed by k itself, so slot 0 stays unused.
  std::vector<bool> Z2legDrawn; // per point index, of this group
  // Curve n, point k is kept at [n - 1][k - 1].
  std::vector<std::vector<CarpetPointRec>> CarpetTable;
  TPoint Pix;            // the current point's pixel
  bool HaveLast = false; // a point of this group was drawn
  double LastX = 0, LastY = 0;

  double X() const { return fx->AsFloat(); }
  double Y() const { return fy->AsFloat(); }
  bool XYNull() const { return fx->IsNull() || fy->IsNull(); }
  bool XYFinite() const { return std::isfinite(X()) && std::isfinite(Y()); }
};

TDBXYGraph::TDBXYGraph(TComponent* AOwner) : TDBGraph(AOwner) {
  // A single space counts as blank, so no marker is drawn until a symbol is set.
  FSymbols.fill(" ");
}

void TDBXYGraph::SetSymbol(int32_t i, const std::string& v) {
  // i counts from 1; at() throws for an index outside the array, 0 included.
  std::string& s = FSymbols.at(i - 1);
  if (s == v) return;
  s = v;
  Changed();
}

// ---- breaks ----------------------------------------------------------------------------

TTableBreakType TDBXYGraph::TableBreakTypeOfRecord(TDataSet* DataSet) {
  if (!DataSet) return tbtNone;
  // A POINTTYPE field decides alone: with any other value the row is no break, and Comment is not
  // looked at.
  if (TField* f = DataSet->FindField("POINTTYPE")) {
    switch (f->AsInteger()) {
    case 3:
      return tbtStandard;
    case 4:
      return tbtAuto;
    case 5:
      return tbtGroup;
    case 6:
      return tbtCase;
    default:
      return tbtNone;
    }
  }
  TField* c = DataSet->FindField("Comment");
  if (!c) return tbtNone;
  const std::string s = Upper(c->AsString());
  // The order matters, because "<AUTO-BREAK>" also contains "BREAK" and would otherwise be taken
  // for a standard break. Likewise "Case 2, break" gives tbtCase, since CASE is tested first.
  if (s.find("<AUTO-BREAK>") != std::string::npos) return tbtAuto;
  if (s.find("<GROUP>") != std::string::npos) return tbtGroup;
  if (s.find("CASE") != std::string::npos) return tbtCase;
  if (s.find("BREAK") != std::string::npos) return tbtStandard;
  return tbtNone;
}

TTableBreakType TDBXYGraph::ReadBreak() {
  return TableBreakTypeOfRecord(DataSource() ? DataSource()->DataSet() : nullptr);
}

// ---- curves ------------------------------------------------------------------------------

void TDBXYGraph::DrawCurves() {
  TDataSource* src = DataSource();
  // Without a browsing source or without rows ds stays null, and the hold below does nothing.
  TDataSet* ds = src && src->Browsing() && !src->DataSet()->IsEmpty() ? src->DataSet() : nullptr;
  ControlsHeld held(ds);
  TheCanvas->SetPen(Pen(1));
  for (int32_t i = 1; i <= MaxCurves; ++i)
    DrawCurve(i);
}

void TDBXYGraph::DrawCurve(int32_t iypar) {
  if (DeriveFldNames(Linenames(iypar)) < 2) return;
  // With stacked plot areas every definition uses the pen, symbol and legend text of definition 1.
  const int32_t p = MultiGraph() ? 1 : iypar;
  SetCanvasPen(p);
  TheCanvas->Font()->SetColor(TheCanvas->Pen()->Color());
  SymbolChar = Symbol(p);
  LegStr = Leg(p);
  DrawCurveWithFields(Xfldname, Yfldname, Zfldname, Psifldname);
}

// Walks the dataset once from the top. The outer loop handles one group per pass, the inner loop
// one row, or one run of break rows together with the point after it. Legends and markers are
// drawn along the way; the curve label and the carpet's cross lines follow when the group is
// complete.
void TDBXYGraph::DrawCurveWithFields(std::string Xname, std::string Yname, std::string Zname,
                                     std::string Z2name) {
  ScaleFont(1);
  TDataSource* src = DataSource();
  if (!src || !src->Browsing()) return;
  CurveState s;
  s.ds = src->DataSet();
  if (s.ds->IsEmpty()) return;
  s.fx = s.ds->FindField(Xname);
  s.fy = s.ds->FindField(Yname);
  // An unknown X or Y field draws nothing, without a message.
  if (!s.fx || !s.fy) return;
  s.fz = IsBlank(Zname) ? nullptr : s.ds->FindField(Zname);
  s.fz2 = IsBlank(Z2name) ? nullptr : s.ds->FindField(Z2name);
  s.Zname = Zname;
  s.Z2name = Z2name;
  s.PensFollow = MultiGraph() || Nr_of_Curves() == 1;
  ControlsHeld held(s.ds);
  TDataSet* ds = s.ds;

  ds->First();
  // Rows before the first usable point are dropped, breaks among them, so group 1 is the first one
  // with data. The null test comes before the values are read.
  while (!ds->Eof() && (s.fx->IsNull() || !s.XYFinite() || !DataRowAccept(ds)))
    ds->Next();
  if (ds->Eof()) return;
  bool prevAccepted = true;
  s.g = 1;

  auto moveToPoint = [&] {
    // Pix remembers the point in pixels, so that the pen can return there after a text has moved
    // it.
    s.Pix = {FpixX(s.X()), FpixY(s.Y())};
    User_move_to(s.X(), s.Y());
  };
  auto remember = [&] {
    s.HaveLast = true;
    s.LastX = s.X();
    s.LastY = s.Y();
  };

  while (!ds->Eof()) {
    s.n = 1;
    s.k = 0;
    s.ZlegDrawn = s.ZlabDrawn = s.Z2labDrawn = false;
    s.Z2legDrawn.clear();
    s.CarpetTable.clear();
    s.HaveLast = false;
    // Also steps over the empty group-break row that ended the group before.
    while (!ds->Eof() && s.XYNull())
      ds->Next();
    if (ds->Eof()) break;
    if (s.PensFollow) SetCanvasPen(Carpet() ? s.g : 1);
    moveToPoint();
    TheCanvas->Brush()->SetColor(clWindow);
    // Curve numbers get a filled background so the line does not run through the digits; symbols
    // leave it visible.
    TheCanvas->Brush()->SetStyle(CurveNrs() ? bsSolid : bsClear);

    bool ended = false; // no data row left after a break
    // While k is 0 a group-break mark does not stop the loop. Otherwise a group whose first row
    // has values and carries that mark would end at once without moving on, and the outer loop
    // would never finish.
    while (!ds->Eof() && (s.k == 0 || ReadBreak() != tbtGroup)) {
      bool accepted;
      bool store = true;
      if (s.fx->IsNull()) {
        // A break row: the next curve starts at the next point.
        s.ZlegDrawn = false;
        // Reached only while the group has no point yet; the increment below then makes this curve
        // number 1 again.
        if (Carpet() && ReadBreak() == tbtGroup) s.n = 0;
        // Several empty rows in succession count as one break, so n rises by one.
        while (!ds->Eof() && s.XYNull())
          ds->Next();
        if (ds->Eof()) {
          ended = true;
          break;
        }
        // A point without a finite value is no point of the curve.
        accepted = s.XYFinite() && DataRowAccept(ds);
        // The row after a break takes index 1 even when it is rejected; the next accepted row then
        // gets index 2.
        ++s.n;
        s.k = 1;
        if (s.PensFollow) SetCanvasPen(Carpet() ? s.g : s.n);
        if (accepted) {
          moveToPoint();
          remember();
          CheckLegends(s);
        }
      } else {
        accepted = s.XYFinite() && DataRowAccept(ds);
        if (accepted) {
          ++s.k;
          const TPoint pix{FpixX(s.X()), FpixY(s.Y())};
          // Draws a line only from an accepted row directly before this one. With rows A, B
          // accepted, C rejected and D accepted, A and B are joined, and D gets index 3 but starts
          // a new stretch.
          if (prevAccepted && s.k > 1) {
            s.Pix = pix;
            User_line_to(s.X(), s.Y());
          } else {
            moveToPoint();
          }
          remember();
          CheckLegends(s);
        } else {
          // A rejected row has no index of its own: it keeps the point
          // before it (already stored) and only interrupts the line.
          store = false;
        }
      }
      prevAccepted = accepted;
      // The checks on n and k keep the indexes below from becoming negative.
      if (Carpet() && store && s.n >= 1 && s.k >= 1) {
        if (static_cast<int32_t>(s.CarpetTable.size()) < s.n) s.CarpetTable.resize(s.n);
        auto& curve = s.CarpetTable[s.n - 1];
        if (static_cast<int32_t>(curve.size()) < s.k) curve.resize(s.k);
        CarpetPointRec& rec = curve[s.k - 1];
        // The legend calls have put the pen back, so its position is the point's. A rejected row
        // after a break records an old position, which is harmless because Valid is false and the
        // cross lines do not use it.
        rec.Pt = TheCanvas->PenPos();
        rec.Z2 = s.fz2 ? s.fz2->AsFloat() : 0;
        rec.Valid = accepted;
      }
      if (accepted) DrawPointSymbol(s);
      ds->Next();
    }

    if (LegOption() == loAtCurves && s.HaveLast) {
      // A group ends at a group-break row or at the end of the table, whose
      // values are empty: the label stands at the group's last drawn point.
      double x = s.LastX, y = s.LastY;
      // If the row that stopped the loop has finite X and Y itself, the label stands there
      // instead. The end of the table is tested first, as there is no row left to read.
      if (!ended && !ds->Eof() && !s.XYNull() && s.XYFinite()) {
        x = s.X();
        y = s.Y();
      }
      Draw_Text_u(x, y, LegLabXPos(), LegLabYPos(), LegStr);
    }
    // Cross lines join points of different curves, so they must wait until the whole group is in
    // the table.
    if (Carpet()) DrawCarpetCrossLines(s);
    ++s.g;
    if (ended) break;
  }
}

void TDBXYGraph::CheckLegends(CurveState& s) {
  // Testing with >= and a flag gives one value per curve, at the first accepted point that reaches
  // Zlegpos. A curve with fewer points gets none.
  if (!s.ZlegDrawn && s.k >= Zlegpos()) DrawZLegend(s);
  // Each point index gets its Z2 value once per group, on the first suitable curve that reaches
  // it. With Z2legpos 1 and curves of 3 and 5 points, indexes 1 to 3 are labelled on the first
  // curve, 4 and 5 on the second.
  if (s.n >= Z2legpos()) {
    if (static_cast<int32_t>(s.Z2legDrawn.size()) <= s.k) s.Z2legDrawn.resize(s.k + 1, false);
    if (!s.Z2legDrawn[s.k]) DrawZ2Legend(s);
  }
}

void TDBXYGraph::DrawZLegend(CurveState& s) {
  if (!s.fz) return;
  if (s.g == 1 || LegGroupRepeat())
    DrawLegendValue(s.fz->AsFloat(), Zformat(), Zlegtrimzeroes(), Zleghor(), Zlegver());
  // Set even when a later group's value is suppressed, so the remaining points do not try again.
  s.ZlegDrawn = true;
  // The field name is tried only together with a value. With the default Zlabpos of 2 it appears
  // at the second curve, and a group of one curve shows no name.
  if (!s.ZlabDrawn && s.n >= Zlabpos()) {
    if (s.g == 1 || LabelGroupRepeat()) {
      TheCanvas->Font()->SetColor(TheCanvas->Pen()->Color());
      Draw_Text_dmm(Zlabhor(), Zlabver(), s.Zname);
      TheCanvas->MoveTo(s.Pix.X, s.Pix.Y);
    }
    s.ZlabDrawn = true;
  }
}

void TDBXYGraph::DrawZ2Legend(CurveState& s) {
  if (!s.fz2) return;
  // The Z2 values take the colour of the carpet's cross lines; the curve's
  // own pen comes back afterwards.
  TPen saved;
  // A copy is needed, since SetCanvasPen changes the canvas's pen.
  saved.Assign(TheCanvas->Pen());
  // The same choice as in DrawCarpetCrossLines: group 2 uses pen 3 with CarpetCrossLinesNextColor,
  // otherwise pen 2.
  SetCanvasPen(s.g + (CarpetCrossLinesNextColor() ? 1 : 0));
  if (s.g == 1 || LegGroupRepeat())
    DrawLegendValue(s.fz2->AsFloat(), Z2format(), Z2legtrimzeroes(), Z2leghor(), Z2legver());
  s.Z2legDrawn[s.k] = true;
  if (!s.Z2labDrawn && s.k >= Z2labpos()) {
    if (s.g == 1 || LabelGroupRepeat()) {
      TheCanvas->Font()->SetColor(TheCanvas->Pen()->Color());
      Draw_Text_dmm(Z2labhor(), Z2labver(), s.Z2name);
      TheCanvas->MoveTo(s.Pix.X, s.Pix.Y);
    }
    s.Z2labDrawn = true;
  }
  if (s.PensFollow)
    SetCanvasPen(Carpet() ? s.g : s.n);
  else
    TheCanvas->SetPen(&saved);
}

void TDBXYGraph::DrawLegendValue(double Value, const std::string& Fmt, bool Trim, double Hor,
                                 double Ver) {
  const TPoint at = TheCanvas->PenPos();
  TheCanvas->Font()->SetColor(TheCanvas->Pen()->Color());
  // NaN and infinity are written as empty text.
  std::string text = std::isfinite(Value) ? FormatFloat(Fmt, Value) : std::string();
  if (Trim) text = TrimTrailingZeros(text);
  Draw_Text_dmm(Hor, Ver, text);
  TheCanvas->MoveTo(at.X, at.Y);
}

void TDBXYGraph::DrawPointSymbol(CurveState& s) {
  TTextKindScope marker(this, tkMarker);
  TheCanvas->Font()->SetColor(TheCanvas->Pen()->Color());
  std::string text;
  if (CurveNrs()) {
    text = IntToStr(s.n);
    // The owner may replace the number, as the text is passed by reference.
    if (OnGetCurveID) OnGetCurveID(this, s.ds, text);
    Draw_Text_pix(s.Pix.X, s.Pix.Y, 0, 0, text);
  } else {
    // Symbols repeat after 8 curves: curve 9 gives 8 % 8 + 1 = 1. Adding 8 before the second
    // remainder keeps the index within 1 to 8 even for n below 1.
    if (CurveSymbols() && s.PensFollow)
      text = Symbol(((s.n - 1) % 8 + 8) % 8 + 1);
    else
      text = SymbolChar;
    // Called before the blank test, so the owner can suppress a marker or supply one where none is
    // defined.
    if (OnDrawSymbol) OnDrawSymbol(this, s.ds, text);
    if (!Trim(text).empty()) Draw_Text_pix(s.Pix.X, s.Pix.Y, 0, 0, text);
  }
  // The next line starts at the point, its pattern going on.
  TheCanvas->MoveTo(s.Pix.X, s.Pix.Y);
}

void TDBXYGraph::DrawCarpetCrossLines(const CurveState& s) {
  SetCanvasPen(s.g + (CarpetCrossLinesNextColor() ? 1 : 0));
  size_t longest = 0;
  for (const auto& curve : s.CarpetTable)
    longest = std::max(longest, curve.size());
  for (size_t j = 0; j < longest; ++j) {
    bool down = false;
    for (const auto& curve : s.CarpetTable) {
      // A curve too short for this index does not interrupt the line: with curves of 5, 3 and 5
      // points, the line for the fourth point runs from the first curve straight to the third. A
      // rejected point does interrupt it.
      if (curve.size() <= j) continue; // passed over
      const CarpetPointRec& p = curve[j];
      if (!p.Valid) {
        down = false;
        continue;
      }
      if (down) {
        StyledLineto(p.Pt.X, p.Pt.Y);
      } else {
        TheCanvas->MoveTo(p.Pt.X, p.Pt.Y);
        StartLine();
      }
      down = true;
    }
  }
}

// ---- data range --------------------------------------------------------------------------

bool TDBXYGraph::GetMinMax(TAxistype Ax, double& Min, double& Max) {
  // Reversed limits, so that the first real range replaces both; if none is found, Max stays below
  // Min and the result is false.
  Min = 1e30;
  Max = -1e30;
  if (MultiGraph()) {
    if (DeriveFldNames(Linenames(i_ypar)) < 2) {
      MessageDlg("Error: No field names in properties !", mtError, {mbOK}, 0);
      return false;
    }
    const std::string name = Ax == atXaxis ? Xfldname : Yfldname;
    GetFieldMinMax(name, Min, Max);
    // Equal limits pass, so a constant field still has a range.
    return Max >= Min - 1e-14;
  }
  bool ok = true, any = false;
  for (int32_t i = 1; i <= MaxCurves; ++i) {
    if (DeriveFldNames(Linenames(i)) < 2) continue;
    any = true;
    const std::string name = Ax == atXaxis ? Xfldname : Yfldname;
    double mn, mx;
    if (!GetFieldMinMax(name, mn, mx)) {
      // One failing curve makes the result false, but the others still widen Min and Max.
      ok = false;
      continue;
    }
    Min = std::min(Min, mn);
    Max = std::max(Max, mx);
  }
  return ok && any && Max >= Min - 1e-14;
}

// ---- legend ------------------------------------------------------------------------------

void TDBXYGraph::SetLegcountandItemwidth() {
  TDBGraph::SetLegcountandItemwidth();
  // Room for the line sample: DrawLegitem draws it 7 X-widths long and starts the text at 8.
  Legitemwidth += 8 * TheCanvas->TextWidth("X");
}

void TDBXYGraph::DrawLegitem() {
  TheCanvas->Brush()->SetStyle(bsClear);
  const TColor penColor = TheCanvas->Pen()->Color();
  TheCanvas->Font()->SetColor(penColor);
  const int32_t xw = TheCanvas->TextWidth("X");
  const int32_t mid =
      Legitemy + static_cast<int32_t>(std::nearbyint(TheCanvas->TextHeight("X") / 2.0));
  // With curve numbers as markers the sample shows the line alone.
  if (!CurveNrs()) {
    const std::string& sym = Symbol(Legitemnr);
    if (!IsBlank(sym)) {
      TTextKindScope marker(this, tkMarker);
      Draw_Text_pix(Legitemx + 3 * xw, mid, 0, 0, sym);
    }
  }
  TheCanvas->MoveTo(Legitemx, mid);
  StartLine();
  StyledLineto(Legitemx + 7 * xw, mid);
  TheCanvas->Font()->SetColor(LegColors() ? penColor : clBlack);
  TextOutNoted(Legitemx + 8 * xw, Legitemy, LegS);
}

ZOL_REGISTER_CLASS(TDBXYGraph, TDBGraph)
