/*
 * Builds the model window's text reports and the comment of an operating point.
 * ModelDataReportClick writes straight to ReportLines: header, flight conditions, then the
 * component forms' own lines in CalcList order, closed by the security marking. Value cells and
 * composition lines go through ReportFrame1 instead, and the states and errors report is handed to
 * StatesErrorInfoOutput. Dates come from OnReportClock when it is set, else from the system time.
 * OPointCommentString and GetGlobalConstantValue write no report; they hand back a text or a value
 * to their caller.
 */
#include "source/model/ModelReports.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ConstExpr.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectOptions.h"
#include "source/output/OutputOptions.h"
#include "source/output/ReportGenerator.h"

namespace {

const std::string Rule80(ReportLineWidth, '=');
const std::string Dash80(ReportLineWidth, '-');
const TMsgDlgButtons OkHelp{mbOK, mbHelp};

// A count of zero or less gives no blanks; the marking line relies on this when its text leaves no
// room for padding.
std::string Blanks(int32_t n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}

// Report dates are written with English month names whatever the locale.
const TFormatSettings& ReportDateSettings() {
  static const TFormatSettings english;
  return english;
}

TDateTime ReportClock(const TModelform& M) {
  return M.OnReportClock ? M.OnReportClock() : Now();
}

// A value's text in a report cell: a value that was not calculated (NaN)
// reads as one not output.
template <class F> std::string ReportValueText(double Value, F Formatted) {
  // NaN is caught before Formatted runs, so the formatters passed in never receive it.
  return std::isnan(Value) ? std::string(ReportValueNotOutput) : Formatted(Value);
}

} // namespace

// ---- header and marking -------------------------------------------------------------------

void TModelform::AddReportSecurityMarkingToLines(TStrings* Lines, bool InsertLF) {
  const std::string text = ProjectOptions ? ProjectOptions->SecurityMarkingString() : "";
  // Without project options, or with a blank marking, nothing is added, not even the empty line
  // InsertLF asks for.
  if (Trim(text).empty()) return;
  const int32_t L = static_cast<int32_t>(Utf8Length(text));
  // A marking longer than the line keeps its bars; the padding stops at 0.
  const int32_t b = std::max((ReportLineWidth - L) / 2, 0);
  if (InsertLF) Lines->Add("");
  Lines->Add(Dash80);
  // The right padding takes what the left one leaves, so an odd remainder still fills 80 columns:
  // a text of 11 gives b = 34, hence 33 blanks, the text, 34 blanks and two bars. From 79
  // characters on both paddings are empty and the line grows wider.
  Lines->Add("|" + Blanks(b - 1) + text + Blanks(79 - b - L) + "|");
  Lines->Add(Dash80);
}

void TModelform::AddSecurityMarkingToReport(bool InsertLF) {
  AddReportSecurityMarkingToLines(&ReportLines, InsertLF);
}

void TModelform::AddModelReportHeader(const std::string& Title, bool ClearFirst) {
  if (ClearFirst) ReportLines.Clear();
  AddSecurityMarkingToReport(false);
  // The widths 10 + 1 + 41 + 28 fill the 80 columns; they are minimums, so a longer file name
  // pushes the date to the right.
  ReportLines.Add(
      Format("%-10s %-41s%28s",
             {AppTitleVersion, ExtractFileName(ProjectFileName),
              FormatDateTime("h:mm  mmmm d, yyyy", ReportClock(*this), ReportDateSettings())}));
  ReportLines.Add(Title);
  ReportLines.Add(Rule80);
}

// ---- value cells ---------------------------------------------------------------------------

void TModelform::AppendToReportLine(const std::string& Text) {
  ReportFrame1.AddStringToOPreport(Text);
}

void TModelform::AddReportValueCell(const std::string& Name, const std::string& ValueText,
                                    const std::string& UnitText) {
  ReportFrame1.AddFieldToOPreport(Name, ValueText, UnitText);
}

void TModelform::AddReportParValue(const std::string& Name, TParType AParType,
                                   TUnitSystem AUnitSystem, double Value) {
  AddReportValueCell(
      Name,
      ReportValueText(Value,
                      [&](double V) { return FormatParValue(AParType, AUnitSystem, "", true, V); }),
      ParTypeUnits[AParType][AUnitSystem]);
}

// Here the caller supplies format and unit, where AddReportParValue takes them from the parameter
// type and unit system. The unit is passed on even when the value was not calculated.
void TModelform::AddReportFormattedValue(const std::string& Name, const std::string& AFormat,
                                         const std::string& UnitText, double Value) {
  AddReportValueCell(
      Name, ReportValueText(Value, [&](double V) { return FormatFloat(AFormat, V); }), UnitText);
}

// ---- composition lines ------------------------------------------------------------------------

// The report generator writes these lines for the operating-point report;
// the model's own report takes them from there, so that both read alike.
void TModelform::AddCompositionToReportLines(const std::string& CompositionIDstr,
                                             const TGasconditions& GConds,
                                             TUnitSystem AUnitSystem) {
  // OutpOptions is dereferenced here and in the next method, so the options must exist before
  // either is called.
  TOPReportGenerator::AddCompositionToFrame(ReportFrame1, *OutpOptions, CompositionIDstr, GConds,
                                            AUnitSystem);
}

void TModelform::AddSpecieConcentrationsToOutputLines(const std::string& CompositionIDstr,
                                                      const TGasComposition& GC,
                                                      TUnitSystem AUnitSystem,
                                                      double CxHyOzMolemass) {
  TOPReportGenerator::AddSpecieConcentrationsToFrame(ReportFrame1, *OutpOptions, CompositionIDstr,
                                                     GC, AUnitSystem, CxHyOzMolemass);
}

// ---- model data report -----------------------------------------------------------------------

void TModelform::ModelDataReportClick() {
  TStringList& lines = ReportLines;
  lines.BeginUpdate();
  if (ReportAutoClear()) {
    lines.Clear();
  } else {
    lines.Add("");
    lines.Add("");
  }
  // Has to be read before the header adds lines. A cleared report counts 0 here and is shown from
  // its top; an appended one holds at least the two empty lines just added and is scrolled to its
  // end.
  const bool toTop = lines.Count() < 2;
  AddModelReportHeader("MODEL DATA", false);
  lines.Add("");
  if (auto* fly = dynamic_cast<TFormFlyCon*>(FlightConditions)) fly->FormDataToLines(&lines);
  lines.Add(Rule80);

  if (CalcMode < cmDesign) {
    // No run has ordered the components: list them by their numbers.
    std::vector<TZOLcomp*> blocks;
    for (TZOLcomp* c : DiagramBlocks())
      if (c->Compform && !c->Deleted) blocks.push_back(c);
    // A form without a number field sorts first, as -1: numbers 3, none, 1 are listed as none, 1,
    // 3.
    auto nr = [](const TZOLcomp* c) {
      return c->Compform && c->Compform->Nr ? static_cast<double>(c->Compform->Nr->Value()) : -1.0;
    };
    // The stable sort keeps blocks with equal numbers in their diagram order.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [&](const TZOLcomp* a, const TZOLcomp* b) { return nr(a) < nr(b); });
    // This replaces the model's own CalcList, so the order outlives the report.
    CalcList = blocks;
  }
  try {
    std::vector<TZOLcomp*> done;
    for (TZOLcomp* c : CalcList) {
      // A component that CalcList names more than once is printed at its first place only: A, B, A
      // gives A, B.
      if (std::find(done.begin(), done.end(), c) != done.end()) continue;
      done.push_back(c);
      if (!c->Compform) continue;
      lines.Add("");
      lines.Add("");
      c->Compform->FormDataToLines(&lines);
      lines.Add(Rule80);
    }
  } catch (const std::exception&) {
    // Lines written before the failure stay, and the report still gets its closing marking and is
    // shown.
    MessageDlg(ModelDataLinesErrorMsg, mtError, OkHelp, ModelDataLinesHelpCtx);
  }
  AddSecurityMarkingToReport(true);
  lines.EndUpdate();
  if (toTop)
    ReportFrame1.GoBackToTop();
  else
    ReportFrame1.GoToEnd();
  ReportPaneShown = true;
  ShowPaneActionExecute(ReportEditorDockingControl);
}

// ---- states and errors report -------------------------------------------------------------------

void TModelform::ShowStatesandErrors() {
  // One defined set is enough; the report is refused only when neither exists.
  if (!DP_States_and_Errors_Defined && !OD_States_and_Errors_Defined) {
    MessageDlg(StatesErrorsNotInitializedMsg, mtError, OkHelp, StatesErrorsNotInitializedHelpCtx);
    return;
  }
  StatesErrorInfoOutput(CalcMode, ReportAutoClear());
  ReportPaneShown = true;
  ShowPaneActionExecute(ReportEditorDockingControl);
}

// ---- operating-point comment
// -----------------------------------------------------------------------

std::string OPointCommentString(TModelform& M, const std::string& CustomString) {
  const std::string base = CustomString.empty() ? M.OPointComment : CustomString;
  TOutputOptions* o = M.OutpOptions;
  const bool nodeOn = o->CaseNodeNumberToCommentCheckFld->Checked();
  const bool userOn = o->UserdefinedTextToCommentCheckFld->Checked();
  // With both options off the comment goes back unchanged; below, a part that turns out empty is
  // left out together with its separator.
  if (!nodeOn && !userOn) return base;

  std::string node;
  if (nodeOn) {
    // The two sources do not back each other up: with the index shown but no node focused, the ID
    // is not tried.
    if (M.ProjectTreeOptions.ShowNodeIndex) {
      TProjectTree* tree = M.XmlTree();
      if (tree && tree->FocusedNode) node = M.TreeNodeIndexText(tree->FocusedNode);
    } else if (TXmlNode n = M.GetFocusedXmlNode()) {
      node = n.AttributeByName("ID");
    }
  }
  std::string user;
  if (userOn) {
    switch (o->UserSpecCommentRadioGrpFld->ItemIndex()) {
    case 0:
      user = o->UserSpecCommentStringFld->Text();
      break;
    case 1:
      user = FormatDateTime("yyyy-mm-dd HH:mm:ss", M.OnReportClock ? M.OnReportClock() : Now(),
                            ReportDateSettings());
      break;
    default:
      break;
    }
  }
  std::string result = base;
  if (!user.empty()) result = result.empty() ? user : result + " - " + user;
  // The user text goes behind the comment and the node in front: "Design Point" with user text
  // "Test A" and node "3" becomes "3 - Design Point - Test A".
  if (!node.empty()) result = result.empty() ? node : node + " - " + result;
  return result;
}

// ---- global constants
// ------------------------------------------------------------------------------

bool TModelform::GetGlobalConstantValue(const std::string& ConstantName,
                                        double& ConstantValue) const {
  // The first form in diagram order that knows the name decides, so a later duplicate of the
  // constant is not reached.
  for (TZOLcomp* c : DiagramBlocks()) {
    if (c->Deleted) continue;
    // The cast gives null for a component without a form as well as for other form types, so both
    // are passed over.
    if (auto* f = dynamic_cast<TConstExprForm*>(c->Compform))
      if (f->GetConstValue(ConstantName, ConstantValue)) return true;
  }
  return false;
}
