/*
 * Turns the output array and the model's answers into lines of text in the report frame.
 * GenerateOPreport drives the work: it has the model refresh the array first, because the later
 * sections index into it, then adds headings and rules straight to the frame's Lines and posts
 * values through the AddDataToOPreport calls. The station tables bypass those fields, looking
 * values up in the array by output name and formatting whole rows. A NaN becomes the asterisk text
 * before it reaches the frame. The static composition methods take the frame and options as
 * arguments, so they also work without a generator.
 */
#include "source/output/ReportGenerator.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "source/gas/GasProps.h"
#include "source/output/OutputOptions.h"

namespace {

const std::string Rule80(ReportLineWidth, '=');
const std::string Hash80(ReportLineWidth, '#');
const std::string Dash80(ReportLineWidth, '-');
const char* const Missing = ReportValueNotOutput;

// A negative count gives an empty string. Callers subtract text lengths from fixed widths, and
// without the clamp an over-long text would turn into a huge size_t.
std::string Blanks(int32_t n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}

std::string Unit(TParType pt, TUnitSystem us) {
  return ParTypeUnits[pt][us];
}

// A field holding an SI value in the display format of its parameter type.
void AddParField(TReportFrame& Frame, const std::string& Name, double Value, TParType ParType,
                 TUnitSystem UnitSystem) {
  Frame.AddFieldToOPreport(
      Name, std::isnan(Value) ? Missing : FormatParValue(ParType, UnitSystem, "", true, Value),
      Unit(ParType, UnitSystem));
}

} // namespace

// ---- fields --------------------------------------------------------------------------------

void TOPReportGenerator::AddDataToOPreport(const std::string& Sname, double AValue,
                                           TParType APartype, TUnitSystem AUnitSystem) {
  AddParField(FFrame, Sname, AValue, APartype, AUnitSystem);
}

// The value is printed as given: no unit conversion happens here, so AFormat and AUnitstr must
// already suit it.
void TOPReportGenerator::AddDataToOPreport(const std::string& Sname, double AValue,
                                           const std::string& AFormat,
                                           const std::string& AUnitstr) {
  FFrame.AddFieldToOPreport(Sname, std::isnan(AValue) ? Missing : FormatFloat(AFormat, AValue),
                            AUnitstr);
}

void TOPReportGenerator::AddCompositionToOutputLines(const std::string& CompositionIDstr,
                                                     const TGasconditions& GCcond,
                                                     TUnitSystem AUnitSystem) {
  AddCompositionToFrame(FFrame, FOptions, CompositionIDstr, GCcond, AUnitSystem);
}

void TOPReportGenerator::AddSpecieConcentrationsToOutputLines(const std::string& CompositionIDstr,
                                                              const TGasComposition& GC,
                                                              TUnitSystem AUnitSystem,
                                                              double CxHyOzMolemass) {
  AddSpecieConcentrationsToFrame(FFrame, FOptions, CompositionIDstr, GC, AUnitSystem,
                                 CxHyOzMolemass);
}

void TOPReportGenerator::AddCompositionToFrame(TReportFrame& Frame, TOutputOptions& Options,
                                               const std::string& CompositionIDstr,
                                               const TGasconditions& GCcond,
                                               TUnitSystem AUnitSystem) {
  if (Options.GC_FAR->Checked())
    AddParField(Frame, "FAR" + CompositionIDstr, GCcond.FARat, ptRatio, AUnitSystem);
  AddSpecieConcentrationsToFrame(Frame, Options, CompositionIDstr, GCcond.Composition, AUnitSystem,
                                 GCcond.CxHyOz_MoleMass);
}

void TOPReportGenerator::AddSpecieConcentrationsToFrame(
    TReportFrame& Frame, TOutputOptions& Options, const std::string& CompositionIDstr,
    const TGasComposition& GC, TUnitSystem AUnitSystem, double CxHyOzMolemass) {
  const TCompositionOutputSelection sel = Options.CompositionSelection();
  TGasComposition fractions = GC;
  // Both the mole mass and GC come from the caller; a mole mass of 0, the default argument, falls
  // back to GlobalCxHyOzMolemass. Without volume percent the copy keeps the mass fractions.
  if (sel.VolumePercent)
    MassToMoleFractionsGas(GC, fractions,
                           CxHyOzMolemass > 0 ? CxHyOzMolemass : GlobalCxHyOzMolemass);
  // Fractions are posted as percentages, so 0.21 goes out as 21, with the volume or mass type
  // chosen to match the conversion above.
  for (int g = 0; g < GasSpecieCount; ++g)
    if (sel.Species[g])
      AddParField(Frame, std::string("[") + SpecieNames[g] + "]" + CompositionIDstr,
                  fractions[g] * 100, sel.VolumePercent ? ptConcV : ptConcM, AUnitSystem);
}

// Both bounds are inclusive and are clamped to the array. An empty section arrives as Last = First
// - 1, for example (0, -1), and adds nothing.
void TOPReportGenerator::AddArrayFields(int32_t First, int32_t Last) {
  for (int32_t i = std::max(First, 0); i <= Last && i < FArray.Length(); ++i)
    AddDataToOPreport(FArray[i].S_name, FArray[i].Value, FArray[i].S_format, FArray[i].S_unit);
}

// ---- header and marking --------------------------------------------------------------------

void TOPReportGenerator::AddReportSecurityMarkingToLines(TStringList& Lines, bool InsertLF) {
  const std::string text = FModel.SecurityMarkingString();
  if (Trim(text).empty()) return;
  // Counted in characters, not bytes, so accented letters do not push the right border out of
  // line.
  const int32_t L = static_cast<int32_t>(Utf8Length(text));
  const int32_t b = std::max((ReportLineWidth - L) / 2, 0);
  if (InsertLF) Lines.Add("");
  Lines.Add(Dash80);
  // The parts add up to 80 for texts of up to 78 characters: with L = 11, b is 34, giving 1 + 33 +
  // 11 + 34 + 1. An odd remainder leaves the extra blank on the right.
  Lines.Add("|" + Blanks(b - 1) + text + Blanks(79 - b - L) + "|");
  Lines.Add(Dash80);
}

void TOPReportGenerator::AddReportHeader(TStringList& Lines, const std::string& HeaderString,
                                         bool ClearFirst) {
  if (ClearFirst) Lines.Clear();
  AddReportSecurityMarkingToLines(Lines, false);
  // The widths 10 + 1 + 41 + 28 fill the 80 columns as long as each item fits its own.
  Lines.Add(Format("%-10s %-41s%28s",
                   {FModel.ProgramVersionText(), ExtractFileName(FModel.ModelFileName()),
                    FormatDateTime("h:mm  mmmm d, yyyy", FModel.ReportTime())}));
  Lines.Add(HeaderString);
  Lines.Add(Rule80);
}

// ---- station tables --------------------------------------------------------------------------

std::string TOPReportGenerator::StationOutputName(const std::string& Param,
                                                  const std::string& Station) {
  // With alternative station output the table shows labels; the outputs
  // are found by the station number behind each label.
  const std::string nr =
      FOptions.AltStationOutput->Checked() ? FOptions.CurrentStation(Station) : Station;
  // "Tt" at station "3" becomes "F3.Tt" here and "Tt3" otherwise; the ambient station gets no "F".
  // The test uses Station, not nr, because FAmbientStation holds the label when alternative
  // station output is on.
  if (FOptions.OOParamOutput->Checked())
    return (Station == FAmbientStation ? nr : "F" + nr) + "." + Param;
  return Param + nr;
}

std::string TOPReportGenerator::StationValueText(const std::string& Param,
                                                 const std::string& Station, TParType ParType) {
  const int32_t i = FArray.GetOutputParameterArrayIndex(StationOutputName(Param, Station));
  if (i < 0 || std::isnan(FArray[i].Value)) return Missing;
  std::string fmt = ParTypeFormats[ParType][FModel.ModelUnitSystem()];
  // Two probes show whether the format drops decimals. "0.###" gives "1" and "1.111", so the
  // longer length of 5 leads to "0." and four zeros; "0.00" gives two texts of equal length and
  // stays as it is.
  const std::string one = FormatFloat(fmt, 1.0);
  const std::string ninth = FormatFloat(fmt, 1.0 + 1.0 / 9.0);
  // A format that drops optional decimals would print the column ragged.
  if (one.size() < ninth.size()) fmt = "0." + std::string(ninth.size() - 1, '0');
  // The array value is formatted without conversion, so it must already be in the unit that the
  // table heading shows.
  return FormatFloat(fmt, FArray[i].Value);
}

// Compares the leading digits as text rather than converting them, so a long run cannot overflow.
// "9" comes before "10" because its run is shorter; runs of equal length are compared digit by
// digit.
bool StationNumberLess(const std::string& A, const std::string& B) {
  auto digits = [](const std::string& S) {
    size_t n = 0;
    while (n < S.size() && std::isdigit(static_cast<unsigned char>(S[n])))
      ++n;
    return n;
  };
  const size_t da = digits(A), db = digits(B);
  if ((da > 0) != (db > 0)) return da > 0;
  if (da > 0) {
    // Leading zeros do not make a number larger.
    const size_t za = std::min(A.find_first_not_of('0'), da);
    const size_t zb = std::min(B.find_first_not_of('0'), db);
    // A run of zeros only, such as "00", strips to length 0, because min caps the failed search at
    // the run's end. It therefore sorts before "1".
    if (da - za != db - zb) return da - za < db - zb;
    const int c = A.compare(za, da - za, B, zb, db - zb);
    if (c != 0) return c < 0;
  }
  // Reached when neither label starts with a digit or when the numbers are equal: "4" and "4.5"
  // tie on 4, and the text puts "4" first.
  return CompareText(A, B) < 0;
}

void TOPReportGenerator::AddStationTables(const std::string& AmbientStation) {
  TStringList& lines = FFrame.Lines;
  const TUnitSystem us = FModel.ModelUnitSystem();
  std::vector<std::string> stations = FModel.StationNrs();
  // By station number (2 before 12, 25 before 3), as an engine's stations
  // follow the gas path; labels without a number after them, as text.
  std::sort(stations.begin(), stations.end(), StationNumberLess);
  // Inserted after the sort, so the ambient station heads the table whatever its name; the call to
  // front() below relies on this.
  stations.insert(stations.begin(), AmbientStation);
  FAmbientStation = AmbientStation;
  if (FOptions.AltStationOutput->Checked()) {
    // Labels replace the numbers only after sorting, so the rows keep station-number order.
    // StationOutputName turns each label back into its number for the look-up.
    for (std::string& s : stations)
      s = FOptions.AlternativeStation(s);
    FAmbientStation = stations.front();
  }

  struct Column {
    const char* Param;
    TParType Type;
  };
  const std::vector<Column> table1 = {{"W", ptMassflow}, {"Tt", ptTemp},  {"Ts", ptTemp},
                                      {"Pt", ptPress},   {"Ps", ptPress}, {"Wc", ptMassflow}};
  const std::vector<Column> table2 = {{"H", ptH},       {"Cp", ptCpS},     {"S", ptCpS},
                                      {"FAR", ptRatio}, {"Mach", ptRatio}, {"V", ptVelocity},
                                      {"A", ptArea}};
  auto heading = [&](const std::vector<Column>& cols) {
    std::vector<TVarRec> args;
    for (const Column& c : cols)
      args.emplace_back(std::string(c.Param) + Unit(c.Type, us));
    return args;
  };
  // A row only for a station with at least one of the table's values.
  auto rows = [&](const std::vector<Column>& cols, const char* rowFormat) {
    for (const std::string& s : stations) {
      std::vector<TVarRec> args{s};
      bool any = false;
      for (const Column& c : cols) {
        std::string v = StationValueText(c.Param, s, c.Type);
        // Presence is judged by the text, so StationValueText must return exactly Missing for an
        // absent value.
        any = any || v != Missing;
        args.emplace_back(v);
      }
      if (any) lines.Add(Format(rowFormat, args));
    }
  };
  // Rules, headings and rows share their column widths: 7 + 3 x 11 + 3 x 10 = 70, and one more
  // column of 10 makes 80 in the second table. A new column needs a change in its list, both
  // formats and the rule.
  const char* rule1 = "------- ---------- ---------- ---------- --------- --------- ---------";
  const char* rule2 =
      "------- ---------- ---------- ---------- --------- --------- --------- ---------";
  lines.Add(Format("Station%11s%11s%11s%10s%10s%10s", heading(table1)));
  lines.Add(rule1);
  rows(table1, " %-6s%11s%11s%11s%10s%10s%10s");
  lines.Add(rule1);
  lines.Add("");
  lines.Add(Format("Station%11s%11s%11s%10s%10s%10s%10s", heading(table2)));
  lines.Add(rule2);
  rows(table2, " %-6s%11s%11s%11s%10s%10s%10s%10s");
  lines.Add(rule2);
  lines.Add("\"*********\" = parameter not added to data output set!");
}

// ---- the report
// ----------------------------------------------------------------------------------

bool TOPReportGenerator::GenerateOPreport() {
  const TCalcMode mode = FModel.ReportCalcMode();
  // Refused before the array or the editor is touched, so an earlier report stays as it was.
  if (mode == cmNone || mode == cmCheck || mode == cmInit) {
    MessageDlg(NoSteadyStateDataMsg, mtError, TMsgDlgButtons{mbOK, mbHelp},
               NoSteadyStateDataHelpCtx);
    return false;
  }
  // Must come before the sections, which read both the array's values and its boundary indices.
  FModel.UpdateOutputParameterArray();
  TStringList& lines = FFrame.Lines;
  lines.BeginUpdate();
  if (FOptions.ReportAutoClear->Checked()) lines.Clear();
  // Decided before anything is added, since the line count no longer tells afterwards whether the
  // report started fresh.
  FFrame.GotoTopWhenReady = lines.Count() < 2;
  if (lines.Count() > 1) {
    lines.Add(" ");
    lines.Add(Hash80);
    lines.Add(Hash80);
    lines.Add(" ");
  } else {
    // Clearing here removes the single line that may still be present.
    AddReportHeader(lines, "OPERATING POINT OUTPUT", true);
  }
  const std::string modeText = FModel.CalcModeString();
  FModel.SetGlobalComment(modeText);
  const TUnitSystem us = FModel.ModelUnitSystem();

  if (FOptions.AmbCondCheckFld->Checked() &&
      (!FOptions.NoEmptyComps->Checked() || FArray.ComponentOutputDataArrayFirst != 0)) {
    lines.Add("");
    lines.Add("Ambient/Flight conditions:");
    lines.Add(Rule80);
    // The boundary indices divide the array: entries before ComponentOutputDataArrayFirst go here,
    // those from GlobalOutputDataArrayFirst to just before CalcOutputDataArrayFirst under global
    // performance, and the rest from there under calculated expressions.
    AddArrayFields(0, FArray.ComponentOutputDataArrayFirst - 1);
    lines.Add(Rule80);
  }
  if (FOptions.GlobalPerfCheckFld->Checked()) {
    lines.Add("");
    // The heading has 31 characters, and 31 + 49 = 80, so the mode text ends at the right margin:
    // 12 characters of it get 37 blanks.
    lines.Add("Global system performance data:" +
              Blanks(49 - static_cast<int32_t>(Utf8Length(modeText))) + modeText);
    lines.Add(Rule80);
    AddArrayFields(FArray.GlobalOutputDataArrayFirst, FArray.CalcOutputDataArrayFirst - 1);
    FFrame.AddStringToOPreport("Rotor speeds:" + Blanks(40));
    for (const TReportShaft& shaft : FModel.ReportShafts()) {
      AddDataToOPreport("N" + shaft.Name, shaft.Nt, ptNrpm, us);
      // The percentage has no name of its own and must directly follow the speed it belongs to.
      AddDataToOPreport("", shaft.Nperc, ptPercent, us);
    }
    lines.Add(Rule80);
  }
  if (FOptions.StationTableCheckFld->Checked()) {
    lines.Add("");
    // Same alignment as above, with a heading of 20 characters and 60 columns left.
    lines.Add("Engine station data:" + Blanks(60 - static_cast<int32_t>(Utf8Length(modeText))) +
              modeText);
    lines.Add(Rule80);
    AddStationTables(FModel.AmbientStationString());
    lines.Add(Rule80);
  }
  if (FOptions.CompOutputCheckFld->Checked()) {
    for (int32_t i = 0; i < FModel.ReportComponentCount(); ++i) {
      if (FOptions.NoEmptyComps->Checked() && !FModel.ReportComponentHasOutputs(i)) continue;
      lines.Add("");
      lines.Add(FModel.ReportComponentID(i));
      lines.Add(Rule80);
      // The component writes its own lines during this call, so it has to stay between the two
      // rules.
      FModel.ReportComponentOutput(i);
      lines.Add(Rule80);
    }
  }
  FModel.ClearFieldsNotFound();
  FModel.SetGlobalComment("Generating Oper.Pnt.Report Calc.Expressions");
  if (FOptions.CalcExprCheckFld->Checked() && FOptions.HasCalcColumns()) {
    lines.Add("");
    lines.Add("Calculated expressions");
    lines.Add(Rule80);
    AddArrayFields(FArray.CalcOutputDataArrayFirst, FArray.Length() - 1);
    lines.Add(Rule80);
  }
  // Added for an appended report too, which has no header and so gets its marking only here.
  AddReportSecurityMarkingToLines(lines, true);
  lines.EndUpdate();
  FFrame.Modified = true;
  if (FFrame.GotoTopWhenReady)
    FFrame.GoBackToTop();
  else
    FFrame.GoToEnd();
  FModel.ShowReportEditor();
  return true;
}
