#include "graphs/OutputViews.h"

#include <memory>
#include <utility>

#include "graphs/ColCalcDlg.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/ComCtrls.h"
#include "platform/Docking.h"
#include "platform/Streams.h"
#include "source/model/ModelForm.h"
#include "source/output/CalcColumns.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"

namespace {

// A calculated column over the case query of the window's output store.
class TCaseQueryCalcColumns : public ICalcColumnQuery {
public:
  TCaseQueryCalcColumns(TModelform& M, TOutpTableFrame& Table) : FM(M), FTable(Table) {}
  bool FieldIsFloat(const std::string& FieldName) override {
    const TField* f = FM.Dmod->qryCase.FindField(FieldName);
    return f && (f->DataType == ftFloat || f->DataType == ftSingle);
  }
  std::vector<std::string> NumericFieldNames() override {
    std::vector<std::string> r;
    TDBQuery& q = FM.Dmod->qryCase;
    for (int i = 0; i < q.FieldCount(); ++i) {
      const TField& f = q.Fields(i);
      // 64-bit integers (record ids) are no quantity to calculate with.
      if (f.IsNumeric() && f.DataType != ftLargeint) r.push_back(f.FieldName);
    }
    return r;
  }
  bool HasField(const std::string& FieldName) override {
    return FM.Dmod->qryCase.FindField(FieldName) != nullptr;
  }
  bool AddCalcField(const std::string& Name, const std::string& Unit,
                    const std::string& Format) override {
    FM.Dmod->CalcColOptions = FM.OutpOptions;
    return FM.Dmod->AddCalcField(Name, Unit, Format);
  }
  void CalcColumnAdded() override {
    TDBQuery& q = FM.Dmod->qryCase;
    if (q.Active()) q.First();
    FTable.ResetFieldCombos();
    // The new definition enters the output array's calculated section, which
    // the query's computed fields and the table's bands are rebuilt from.
    FM.CaseTables.ResetCalcOutputTableFields();
    FTable.RefreshcxGrid1DBbandedTableView1Columns();
    FTable.ResetFieldCombos();
    FTable.UpdateStatusBar(true);
  }

private:
  TModelform& FM;
  TOutpTableFrame& FTable;
};

} // namespace

void AttachOutputViews(TModelform& M) {
  if (M.OutpTableFrame) return;
  auto* graph = NewComponent<TXYGraphFrame>(&M);
  graph->SetName("XYGraphFrame");
  graph->SetCaption(OutputGraphPaneCaption);
  auto* table = NewComponent<TOutpTableFrame>(&M);
  table->SetName("OutpTableFrame");
  table->SetCaption(OutputTablePaneCaption);
  M.XYGraphFrame = graph;
  M.OutpTableFrame = table;

  // The panes show the frames, children of the window like every pane's
  // content; the graph's redrawing is held back while its pane is resized.
  graph->SetParent(&M);
  table->SetParent(&M);
  if (M.OutputTableDockingControl) M.OutputTableDockingControl->Content = table;
  if (M.OutputGraphDockingControl) M.OutputGraphDockingControl->Content = graph;
  M.OutputGraph.Resizing = [graph] { return graph->Graph && graph->Graph->Resizing; };
  M.OutputGraph.SetResizing = [graph](bool v) {
    if (graph->Graph) graph->Graph->Resizing = v;
  };
  M.OutputGraph.Redraw = [graph] { graph->RefreshGraph(); };
  if (M.Dmod) {
    M.Dmod->OnShowGraph = [graph](bool) { graph->RefreshGraph(); };
    M.Dmod->OnShowTable = [table](bool UpdateTablesCaptionsAndFormats) {
      // Rows are read from the query as they are drawn: only the columns
      // and the curve count need their rebuild.
      if (!UpdateTablesCaptionsAndFormats) return;
      table->RefreshcxGrid1DBbandedTableView1Columns();
      table->ResetFieldCombos();
      table->UpdateStatusBar(true);
    };
  }
  table->OnAllowTableChange = [&M](bool Deleting) {
    return M.OutputTableSingleCaseGuard(Deleting);
  };

  auto* source = new TDataSource(table);
  if (M.Dmod) source->SetDataSet(&M.Dmod->qryCase);
  table->FrameInit(graph, &M, M.Dmod, source);
  table->OnGetCategory = [&M](const std::string& FieldName, TColor& aColor, bool& Calculated) {
    Calculated = false;
    return GetOutputParCategoryName_and_Color(M.OutputParameterArray, &M, FieldName, aColor);
  };
  table->OnResetColumns = [&M] { M.Check_and_Prepare_Model(M.CalcMode, true, true); };
  // "&Edit Calc Expressions": the output options on their page of
  // calculated expressions; True when they were accepted.
  table->OnEditCalcExpressions = [&M] {
    TOutputOptions* o = M.OutpOptions;
    if (!o) return false;
    if (auto* page = dynamic_cast<TTabSheet*>(o->FindComponent("CalcExprTabSheet")))
      o->Pages->SetActivePage(page);
    return o->ShowModal() == mrOk;
  };
  table->OnCalcExpressionsEdited = [&M] {
    M.UpdateOutputParameterArray();
    M.CaseTables.SetupCaseTableFields(true);
  };
  table->OnAddCalcColumn = [&M, table] {
    if (!M.Dmod || !M.OutpOptions) return;
    TCaseQueryCalcColumns query(M, *table);
    AddCalcColumnFromTable(*M.OutpOptions, query, table->FocusedFieldName, ShowColCalcDialog);
  };
  // The window's own close handler runs first.
  M.OnClose = [previous = M.OnClose, table](TObject* Sender, TCloseAction& Action) {
    if (previous) previous(Sender, Action);
    table->FrameFinal();
  };
  // "Reset table layout" goes back to the layout of the first column build.
  auto defaultLayout = std::make_shared<TMemoryStream>();
  M.OnCaseQueryDefined = [&M, table, defaultLayout] {
    // The flight conditions are loaded with the project, after the window.
    if (TFieldForm* fc = M.FlightConditionsForm()) table->FlightConditionsCategory = fc->IDstr();
    table->RefreshcxGrid1DBbandedTableView1Columns();
    if (!table->DefaultTabelLayout) {
      table->SaveTableLayout(*defaultLayout);
      table->DefaultTabelLayout = defaultLayout.get();
    }
    table->ResetFieldCombos();
    table->UpdateStatusBar(true);
  };
  // Views made after a case query was defined show it as if they had been
  // there.
  if (std::exchange(M.CaseQueryDefinedBeforeViews, false)) M.OnCaseQueryDefined();
}
