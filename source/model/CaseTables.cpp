// The case output tables: every case of the project's configuration/case
// tree has a table of its own in the project's output database, named after
// the case's place in the tree and its ID. Design points and steady states
// are stored on request or confirmation, series and transient points at the
// output times; a break row separates curves. A row holds the point type, a
// comment, the case name, the point time and one column per output parameter
// (its value in display units).
//
// The database is a service to the run, never a reason for it to fail: when
// it is missing or refuses a write the run goes on without table output and
// the message says why (a host that answers for the database is told
// instead, and may fail its command).
#include <cmath>
#include <algorithm>
#include <map>
#include <set>

#include "platform/Files.h"
#include "source/controls/CaseCtrlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ModelReports.h"
#include "source/model/ProjectDoc.h"
#include "source/output/zolodmod.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

namespace {

bool On(TCheckFld* Fld) {
  return Fld && Fld->Checked();
}

constexpr size_t MaxCaseTableNameLength = 20;

} // namespace

TModelform::TCaseTables::TCaseTables(TModelform& AModel) : M(AModel) {
  // The runs store their points through these.
  TModelform::TRunOutputHooks& h = M.RunOutput;
  h.InitTableWrite = [this] {
    if (M.Dmod) M.Dmod->InitTableWrite();
  };
  h.SaveOperatingPointResults = [this](bool Confirm, const std::string& Comment, TCalcMode Mode) {
    SaveOperatingPointResults(Confirm, Comment, Mode);
  };
  h.WriteCaseTablePoint = [this](const std::string& Comment, TCalcMode Mode, bool Force) {
    return WriteCaseTablePoint(Comment, Mode, Force);
  };
  h.FieldsNotFound = [this] { return FieldsNotFound(); };
  h.UpdateOutputTables = [this](bool Confirm) { return UpdateOutputTables(Confirm); };
  h.SetupCaseTable = [this] { SetupCaseTable(false); };
  h.OPointCommentString = [this](const std::string& Comment) {
    return OPointCommentString(M, Comment);
  };
}

// ---- names ---------------------------------------------------------------------------

std::string TModelform::TCaseTables::CaseTableNameOfNode(const TXmlTreeNode* Node) const {
  std::string name;
  CaseTableNameInto(Node, name);
  return name;
}

// As UncutCaseTableName with the node's "ID", cut to the table name length.
void TModelform::TCaseTables::CaseTableNameInto(const TXmlTreeNode* Node, std::string& Out) const {
  Out.clear();
  if (!Node || !Node->Element) return;
  AppendCaseTableName(Node, Node->Element.AttributeByName("ID"), Out);
  if (Out.size() > MaxCaseTableNameLength) Out.resize(MaxCaseTableNameLength);
}

std::string TModelform::TCaseTables::UncutCaseTableName(const TXmlTreeNode* Node,
                                                        const std::string& ID) const {
  std::string name;
  AppendCaseTableName(Node, ID, name);
  return name;
}

// "T", the node's place without its dots, "_" and the ID: ASCII letters (in
// capitals), digits and "_" only.
void TModelform::TCaseTables::AppendCaseTableName(const TXmlTreeNode* Node, const std::string& ID,
                                                  std::string& Out) const {
  Out += 'T';
  M.AppendTreeNodeIndex(Node, Out, "");
  Out += '_';
  for (char c : ID)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_')
      Out += c;
    else if (c >= 'a' && c <= 'z')
      Out += static_cast<char>(c - 'a' + 'A');
}

size_t TModelform::TCaseTables::MaxTableNameLength() {
  return MaxCaseTableNameLength;
}

std::vector<std::pair<TXmlNode, std::string>>
TModelform::TCaseTables::CaseTableNamesByNode() const {
  std::vector<std::pair<TXmlNode, std::string>> names;
  for (TXmlTreeNode* n : M.XmlTree()->AllNodes())
    if (n->Element && M.GetXmlNodeType(n->Element) == ctCfgCase)
      names.emplace_back(n->Element, CaseTableNameOfNode(n));
  return names;
}

bool TModelform::TCaseTables::FollowCaseTableNames(
    const std::vector<std::pair<TXmlNode, std::string>>& Before) {
  FCollision.Known = false; // the tree changed
  struct TMove {
    std::string From, To, Source;
  };
  std::vector<TMove> moves;
  std::map<std::string, int> owners; // how many cases a name has now
  for (const auto& [element, name] : CaseTableNamesByNode()) {
    ++owners[name];
    for (const auto& [was, old] : Before)
      if (was == element && old != name && !old.empty()) moves.push_back({old, name, ""});
  }
  if (moves.empty() || !M.Dmod) return true;
  if (!M.Dmod->Connected() && !OpenProjectDbase()) return true; // no tables to carry
  TOutputDataModule& d = *M.Dmod;
  try {
    // The query may hold tables about to be replaced.
    d.CloseCaseQuery();
    // When a new name is another case's old one (two configurations with
    // cases of the same names, exchanged), every source is first set aside
    // in a table of its own, so that no rows are replaced before they moved.
    std::set<std::string> froms;
    for (const TMove& m : moves)
      froms.insert(m.From);
    const bool crossing = std::any_of(moves.begin(), moves.end(),
                                      [&](const TMove& m) { return froms.count(m.To) > 0; });
    for (size_t i = 0; i < moves.size(); ++i) {
      TMove& m = moves[i];
      if (!d.ZOLtableExists(m.From)) continue; // nothing written for the case
      m.Source = m.From;
      if (!crossing) continue;
      m.Source = "ZM_" + std::to_string(i + 1);
      if (d.ZOLtableExists(m.Source)) d.DeleteTable(m.Source);
      d.CopyOutputTable(m.From, m.Source);
    }
    for (const TMove& m : moves) {
      // A name two cases share now (cut to the same first characters) is
      // left alone: writing to it is refused until one of them is renamed.
      // Otherwise a table of the new name holds no rows of this case: it is
      // a deleted case's, or its rows were set aside above.
      if (owners[m.To] == 1) {
        if (d.ZOLtableExists(m.To)) d.DeleteTable(m.To);
        if (!m.Source.empty()) d.CopyOutputTable(m.Source, m.To);
      }
      if (m.Source != m.From && !m.Source.empty()) d.DeleteTable(m.Source);
    }
  } catch (const std::exception& e) {
    ReportDatabaseFailure(e);
    return false;
  }
  // The old tables stay until the clean-up after the next save.
  SetupCaseTable(true);
  return true;
}

std::string TModelform::TCaseTables::CaseNameOfNode(const TXmlTreeNode* Node) const {
  if (!Node || !Node->Element) return "";
  return M.TreeNodeIndexText(Node) + " " + Node->Element.AttributeByName("ID");
}

std::string TModelform::TCaseTables::GetFocusedCaseOutputTableName() const {
  return CaseTableNameOfNode(M.XmlTree()->FocusedNode);
}

std::vector<std::string> TModelform::TCaseTables::GetCaseTableNamesForSQL(bool CheckedOnly) const {
  std::vector<std::string> names;
  TProjectTree* tree = M.XmlTree();
  TXmlTreeNode* focused = tree->FocusedNode;
  if (CheckedOnly) {
    if (!focused || M.GetXmlNodeType(focused->Element) != ctCfgCase) return names;
    names.push_back(CaseTableNameOfNode(focused));
  }
  for (TXmlTreeNode* n : tree->AllNodes()) {
    if (!n->Element || M.GetXmlNodeType(n->Element) != ctCfgCase) continue;
    if (CheckedOnly && (!n->Checked || n == focused)) continue;
    names.push_back(CaseTableNameOfNode(n));
  }
  return names;
}

std::string TModelform::TCaseTables::ConfigName() const {
  const TXmlTreeNode* n = M.XmlTree()->FocusedNode;
  while (n && n->Element && M.GetXmlNodeType(n->Element) == ctCfgCase)
    n = n->Parent;
  if (!n || !n->Element) return "";
  const TCfgType t = M.GetXmlNodeType(n->Element);
  if (t == ctCfgBaseCfg) return "RefModel";
  return t == ctCfgConfig ? n->Element.AttributeByName("ID") : "";
}

std::string TModelform::TCaseTables::CaseName() const {
  const TXmlTreeNode* n = M.XmlTree()->FocusedNode;
  if (!n || !n->Element || M.GetXmlNodeType(n->Element) != ctCfgCase) return "";
  return n->Element.AttributeByName("ID");
}

std::string TModelform::TCaseTables::CaseIDforOutput() const {
  return ConfigName() + " : " + CaseName();
}

bool TModelform::TCaseTables::NameCollidesUnder(const TXmlTreeNode* Node,
                                                const TXmlTreeNode* Focused,
                                                const std::string& Mine,
                                                const TXmlTreeNode*& Other) {
  if (Node != Focused && Node->Element && M.GetXmlNodeType(Node->Element) == ctCfgCase) {
    CaseTableNameInto(Node, FNameBuf);
    if (FNameBuf == Mine) {
      Other = Node;
      return true;
    }
  }
  for (const auto& c : Node->Children)
    if (NameCollidesUnder(c.get(), Focused, Mine, Other)) return true;
  return false;
}

bool TModelform::TCaseTables::TableNameCollides() {
  TProjectTree* tree = M.XmlTree();
  TXmlTreeNode* focused = tree->FocusedNode;
  TCollisionVerdict& v = FCollision;
  if (v.Known && v.Focused == focused && v.TreeBuild == tree->Builds()) return v.Collides;
  v = {focused, tree->Builds(), true, false};
  const std::string mine = CaseTableNameOfNode(focused);
  // The first other case in tree order with the same name.
  const TXmlTreeNode* n = nullptr;
  if (!tree->Top() || !NameCollidesUnder(tree->Top(), focused, mine, n)) {
    FReportedCollision.clear();
    return false;
  }
  v.Collides = true;
  // Two cases sharing one table would mix their rows: neither is written.
  const std::string key = CaseNameOfNode(focused) + "|" + CaseNameOfNode(n);
  if (FReportedCollision != key) {
    FReportedCollision = key;
    M.ModelMessageDlg(Format("The cases \"%s\" and \"%s\" would share the output table %s "
                             "(table names keep the first %d characters).\r\nRename one of "
                             "them; until then no case table output is written for \"%s\".",
                             {CaseNameOfNode(focused), CaseNameOfNode(n), mine,
                              static_cast<int>(MaxCaseTableNameLength), CaseNameOfNode(focused)}),
                      mtWarning, TMsgDlgButtons{mbOK}, 0);
  }
  return true;
}

bool TModelform::TCaseTables::TablesUsable() {
  if (!M.Dmod || !M.IsCase()) return false;
  if (!M.Dmod->Connected() && !OpenProjectDbase()) return false;
  return !TableNameCollides();
}

// The project's database is opened, or made, the first time a case needs its
// table: a project that never stores a point gets no file beside it, and
// neither does a project that a host loads (it switches table output off
// after loading). An untitled project has no place for one until it is
// saved. A database that cannot be opened is reported once, not at every
// run.
bool TModelform::TCaseTables::OpenProjectDbase() {
  if (M.LoadingProject || M.ProjectFileName.empty() || M.ProjectFileName == "Untitled")
    return false;
  if (!M.OutpOptions || !On(M.OutpOptions->OutputToDbaseTablesActiveCheckFld)) return false;
  const std::string path = ChangeFileExt(M.ProjectFileName, ".fdb");
  if (FDbaseFailedFor == path) return false;
  if (M.Dmod->OpenOrCreateProjectDbase(M.ProjectFileName)) {
    FDbaseFailedFor.clear();
    return true;
  }
  FDbaseFailedFor = path;
  return false;
}

void TModelform::TCaseTables::ReportDatabaseFailure(const std::exception& E) {
  // Said with the case and the table, and why in words for a user: the
  // engine's own text names statements and internals.
  const std::string table = GetFocusedCaseOutputTableName();
  const std::string why = Format(
      "the table %s of the case \"%s\" cannot be written: %s",
      {table.empty() ? std::string("?") : table, CaseName(), TOutputDataModule::FailureReason(E)});
  // A host that answers for the database hears of every failed write.
  if (M.Dmod && M.Dmod->HostTakesFailure(why)) return;
  if (FFailureReported) return;
  FFailureReported = true;
  M.ModelMessageDlg(Format("Writing the case output table failed:\r\n%s\r\nThe calculation goes "
                           "on without output to case tables.",
                           {why}),
                    mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void TModelform::TCaseTables::CommitRows() {
  if (!M.Dmod || !M.Dmod->Connected()) return;
  try {
    M.Dmod->CommitRows();
  } catch (const std::exception& e) {
    ReportDatabaseFailure(e);
  }
}

// ---- defining the tables --------------------------------------------------------------

void TModelform::TCaseTables::SetupCaseTable(bool ForceRedefine) {
  FFailureReported = false;
  FCollision.Known = false;
  if (!TablesUsable()) return;
  try {
    if (M.Dmod->qryCase.Active() && !ForceRedefine) {
      UpdateOutputFieldsSettings();
      return;
    }
    DefineCaseTables(GetCaseTableNamesForSQL(true), false, false);
  } catch (const std::exception& e) {
    ReportDatabaseFailure(e);
  }
}

void TModelform::TCaseTables::UpdateOutputFieldsSettings() {
  M.AutoBreakPending = false;
  M.UpdateOutputParameterArray();
  if (M.Dmod) M.Dmod->InitTableWrite();
}

void TModelform::TCaseTables::DefineCaseTables(const std::vector<std::string>& Names,
                                               bool DropUnusedColumns, bool RebuildWhenChanged) {
  if (Names.empty() || !M.Dmod || !M.Dmod->Connected()) return;
  TOutputDataModule& d = *M.Dmod;
  M.AutoBreakPending = false;
  M.UpdateOutputParameterArray();
  // The calculated columns are computed, not stored.
  std::vector<std::string> columns;
  const TOutputParameterArray& a = M.OutputParameterArray;
  const int32_t n = std::min(a.CalcOutputDataArrayFirst, a.Length());
  for (int32_t i = 0; i < n; ++i)
    columns.push_back(a[i].S_name);
  // A new table is made with its columns, in one statement.
  if (!d.DefineOutputQuery(Names, M.Busy_adding_new_Case, columns)) return;
  const std::string& table = Names.front();
  // A table changed many times is rebuilt with its rows (the engine keeps a
  // limited number of formats per table); a change of its columns rebuilds
  // it too when it comes near that limit.
  if (RebuildWhenChanged) d.RebuildCaseTableIfNeeded(table);
  d.DefineCaseTableColumns(table, columns, DropUnusedColumns);
  SetupCaseTableFields(false);
  if (M.OnCaseQueryDefined) M.OnCaseQueryDefined();
}

void TModelform::TCaseTables::SetupCaseTableFields(bool CalcColumnsOnly) {
  if (!M.Dmod || !M.Dmod->Connected()) return;
  TOutputDataModule& d = *M.Dmod;
  d.CloseCaseQuery();
  // The calculated section of the output array gives the query's computed
  // columns, evaluated row by row over the stored values.
  const TOutputParameterArray& a = M.OutputParameterArray;
  d.CalcColOptions = M.OutpOptions;
  d.ClearCalcFields();
  for (int32_t i = std::max(a.CalcOutputDataArrayFirst, 0); i < a.Length(); ++i)
    d.AddCalcField(a[i].S_name, a[i].S_unit, a[i].S_format);
  try {
    d.OpenCaseQuery();
  } catch (const std::exception&) {
    // The table was changed meanwhile: defined again over the same cases,
    // once; a second failure is the caller's.
    if (FRedefining) throw;
    M.ProjectModified = true;
    FRedefining = true;
    struct TReset {
      bool& F;
      ~TReset() { F = false; }
    } reset{FRedefining};
    UpdateOutputTables(false);
    return;
  }
  // Labels and formats of the output columns, as the output table shows them.
  const int32_t first = CalcColumnsOnly ? a.CalcOutputDataArrayFirst : 0;
  for (int32_t i = std::max(first, 0); i < a.Length(); ++i)
    if (TField* f = d.qryCase.FindField(a[i].S_name)) {
      f->DisplayLabel = a[i].S_name + "\r\n" + a[i].S_unit;
      f->DisplayFormat = a[i].S_format;
    }
  d.InitTableWrite();
}

void TModelform::TCaseTables::ResetCalcOutputTableFields() {
  M.UpdateOutputParameterArray();
  SetupCaseTableFields(true);
}

bool TModelform::TCaseTables::UpdateOutputTables(bool Confirm) {
  // Headless answer Yes: the missing columns are added; no column is ever
  // dropped here (that would delete the rows' values of that column).
  if (Confirm && MessageDlg("Define New Tables Now?", mtConfirmation, mbYesNo, 0, mbYes) != mrYes)
    return false;
  M.UncheckOtherCases();
  if (!TablesUsable()) return true;
  try {
    DefineCaseTables(GetCaseTableNamesForSQL(true), false, true);
  } catch (const std::exception& e) {
    ReportDatabaseFailure(e);
    return false;
  }
  return true;
}

bool TModelform::TCaseTables::FieldsNotFound() const {
  return M.Dmod && M.Dmod->FieldsNotFound.Count() > 0;
}

void TModelform::TCaseTables::DropOutputTableActionExecute() {
  M.UncheckOtherCases();
  if (!M.Dmod || !M.Dmod->Connected() || !M.IsCase()) return;
  try {
    M.Dmod->DeleteTable(GetFocusedCaseOutputTableName());
  } catch (const std::exception& e) {
    ReportDatabaseFailure(e);
    return;
  }
  SaveNewTablesActionExecute();
}

void TModelform::TCaseTables::SaveNewTablesActionExecute() {
  UpdateOutputTables(false);
}

// ---- writing rows -----------------------------------------------------------------------

void TModelform::TCaseTables::EnsureCaseQuery() {
  if (!M.Dmod->qryCase.Active()) DefineCaseTables(GetCaseTableNamesForSQL(true), false, false);
  if (!M.Dmod->qryCase.Active()) throw EDatabaseError("The case query could not be opened");
}

void TModelform::TCaseTables::FillPointRow(int PointType, const std::string& Comment) {
  TOutputDataModule& d = *M.Dmod;
  TDBQuery& q = d.qryCase;
  d.InitTableWrite();
  q.Append();
  q.FieldByName("POINTTYPE").SetAsInteger(PointType);
  TOutputDataModule::WriteTextField(q, "COMMENT", Comment);
  TOutputDataModule::WriteTextField(q, "CASENAME", CaseNameOfNode(M.XmlTree()->FocusedNode));
  d.WriteToFloatField(q, "POINTTIME", M.TransTime,
                      ParTypeFormatString(ptTime, M.ModelUnitSystem(), ""));
  const TOutputParameterArray& a = M.OutputParameterArray;
  const int32_t n = std::min(a.CalcOutputDataArrayFirst, a.Length());
  if (n > 0) d.WriteOutputs(q, a.begin(), static_cast<size_t>(n), a.NamesMark());
}

void TModelform::TCaseTables::WritePointRow(int PointType, const std::string& Comment) {
  TOutputDataModule& d = *M.Dmod;
  FillPointRow(PointType, Comment);
  if (d.FieldsNotFound.Count() > 0) {
    // Written once, after its columns were added: never a second copy of
    // the point without them.
    d.qryCase.Cancel();
    UpdateOutputTables(false);
    EnsureCaseQuery();
    FillPointRow(PointType, Comment);
    if (d.FieldsNotFound.Count() > 0) {
      // The database refused them: the row goes without those values, and
      // the run is not asked to add them again and again.
      M.LogErrorMessage("No case table column for: " + d.FieldsNotFound.CommaText(), 0, false);
      d.FieldsNotFound.Clear();
    }
  }
  d.PostRow();
}

void TModelform::TCaseTables::AddBreakRowIfNeeded() {
  TOutputDataModule& d = *M.Dmod;
  // The focused case's own last row (the query may show other cases after it).
  int64_t type = 0;
  std::string comment;
  if (!d.LastRowOfPrimaryTable(type, comment)) return;
  if (type >= ptBreak) return;
  if (comment.find("break") != std::string::npos) return;
  TDBQuery& q = d.qryCase;
  q.Append();
  q.FieldByName("POINTTYPE").SetAsInteger(ptBreak);
  TOutputDataModule::WriteTextField(q, "COMMENT", "<auto-break>");
  q.FieldByName("IDCURVE").Clear();
  q.FieldByName("IDGROUP").Clear();
  d.PostRow();
}

const std::vector<TModelform::TCaseTables::TRowForm>& TModelform::TCaseTables::RowForms() {
  // The casts hold while every place has the same form of the same class.
  const std::vector<TZOLcomp*>& list = M.CalcList;
  bool same = FRowForms.size() == list.size();
  for (size_t i = 0; same && i < list.size(); ++i) {
    const TZOLcompform* f = list[i]->Compform;
    same = FRowForms[i].Form == f && (!f || FRowForms[i].Type == &typeid(*f));
  }
  if (same) return FRowForms;
  FRowForms.clear();
  for (TZOLcomp* c : list) {
    TZOLcompform* f = c->Compform;
    FRowForms.push_back({f, f ? &typeid(*f) : nullptr, dynamic_cast<TCaseCtrlForm*>(f),
                         dynamic_cast<TZOLmodelcompform*>(f)});
  }
  return FRowForms;
}

void TModelform::TCaseTables::PostTableOutputs() {
  for (const TRowForm& r : RowForms())
    if (r.ModelForm) r.ModelForm->PostTableOutput();
}

void TModelform::TCaseTables::SaveOperatingPointResults(bool Confirm, const std::string& Comment,
                                                        TCalcMode Mode) {
  if (M.Dmod) M.Dmod->InitTableWrite();
  M.GlobalComment = Comment;
  M.UpdateOutputParameterArray();
  TOutputOptions& o = *M.OutpOptions;
  if (!On(o.OutputToDbaseTablesActiveCheckFld)) return;
  bool write = !Confirm;
  if (Confirm && Mode == cmSteadyState) {
    write = !On(o.SSTabOutConfirm) ||
            MessageDlg("Save Steady-State results ?", mtConfirmation, mbYesNo, 0) == mrYes;
  } else if (Confirm && Mode == cmDesign) {
    const TCaseType caseType = M.GetCaseType();
    const bool ask = !((caseType == ctpDesign && !On(o.DPTableOutConfirm)) ||
                       (caseType > ctpDesSeries && !On(o.InitDPTableOutConfirm)));
    write = !ask || MessageDlg("Save Design point results ?", mtConfirmation, mbYesNo, 0) == mrYes;
  }
  if (!write || !TablesUsable()) return;
  std::string comment = Comment;
  if (comment.empty()) {
    if (On(o.DesignComment) && M.CalcMode == cmDesign)
      comment = "Design Point";
    else if (On(o.StStComment))
      comment = "Steady State";
  }
  try {
    EnsureCaseQuery();
    WritePointRow(Mode == cmDesign ? ptDesignPoint : ptOffDesign, comment);
    // "Automatic table pop-up" of the run that wrote the row.
    if ((On(o.SStableAuto) && M.CalcMode == cmSteadyState) ||
        (On(o.DtableAuto) && M.CalcMode == cmDesign))
      M.ShowOutputTable(false);
    PostTableOutputs();
  } catch (const std::exception& e) {
    if (M.Dmod->qryCase.State() == dsInsert) M.Dmod->qryCase.Cancel();
    ReportDatabaseFailure(e);
  }
}

bool TModelform::TCaseTables::WriteCaseTablePoint(const std::string& Comment, TCalcMode Mode,
                                                  bool Force) {
  M.GlobalComment = Comment;
  M.PointCalcPhase = pcphOutput;
  if (M.Dmod) M.Dmod->InitTableWrite();
  if (!Force && !IsOutputTime()) return true;
  M.UpdatePointOutputParameterArray();
  if (M.OnCaseTablePoint) M.OnCaseTablePoint(Mode);
  TOutputOptions& o = *M.OutpOptions;
  if (!On(o.OutputToDbaseTablesActiveCheckFld)) {
    if (M.OnCaseTablePoint) M.PrevOutPutTime = M.TransTime;
    return true;
  }

  // A case control asks for a break at a checked row of its point table.
  bool breakPending = M.AutoBreakPending;
  for (const TRowForm& r : RowForms())
    if (r.CaseCtrl && r.CaseCtrl->AutoBreakPending) {
      r.CaseCtrl->AutoBreakPending = false;
      breakPending = true;
    }
  if (!TablesUsable()) return true;

  std::string comment = Comment;
  if (comment.empty()) {
    if (On(o.StStSeriesComment) && M.CalcMode == cmStStSeries)
      comment = "St.St. Series";
    else if (On(o.TransientComment) && M.CalcMode == cmTransient)
      comment = "Transient";
    else if (On(o.TransientComment) && M.CalcMode == cmTransInitStSt)
      comment = "St.St. Stabilized";
  }
  const int pointType =
      Mode == cmTransient ? ptTransient : (Mode > cmDesSeries ? ptOffDesign : ptDesignPoint);
  try {
    EnsureCaseQuery();
    if (breakPending || (M.FirstSeriesPoint && On(o.StartSeriesAddCheckFld))) AddBreakRowIfNeeded();
    M.AutoBreakPending = false;
    WritePointRow(pointType, comment);
    // The series' first row rebuilds the table's columns, later ones only
    // keep it in view.
    if (On(o.TransTableAuto)) M.ShowOutputTable(M.FirstSeriesPoint);
    PostTableOutputs();
  } catch (const std::exception& e) {
    if (M.Dmod->qryCase.State() == dsInsert) M.Dmod->qryCase.Cancel();
    ReportDatabaseFailure(e);
    return true;
  }
  M.FirstSeriesPoint = false;
  M.PrevOutPutTime = M.TransTime;
  return true;
}

bool TModelform::TCaseTables::IsOutputTime() const {
  const double t = M.TransTime, dt = M.dt;
  if (t <= M.PrevOutPutTime + dt / 1000) return false;
  const double dtoutput = static_cast<double>(M.TransOptions->dtoutput->Value());
  if (t > M.PrevOutPutTime + dtoutput - dt / 1000) return true;
  const double q = (t - M.StartTime) / dtoutput;
  if (q - std::trunc(q) < dt / 1000) return true;
  if (!On(M.TransOptions->ShowDecreasedTimeSteps)) return false;
  return t < static_cast<double>(M.IterOptions->HalvedTimestepmaintaintime->Value()) +
                 M.t_newtimestepstart + 1.001 * dt;
}
