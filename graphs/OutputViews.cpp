#include "graphs/OutputViews.h"

#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/Docking.h"
#include "source/model/ModelForm.h"
#include "source/output/zolodmod.h"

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

  // The panes show the frames; the graph's redrawing is held back while its
  // pane is resized.
  if (M.OutputTableDockingControl) M.OutputTableDockingControl->Content = table;
  if (M.OutputGraphDockingControl) M.OutputGraphDockingControl->Content = graph;
  M.OutputGraph.Resizing = [graph] { return graph->Graph && graph->Graph->Resizing; };
  M.OutputGraph.SetResizing = [graph](bool v) {
    if (graph->Graph) graph->Graph->Resizing = v;
  };
  M.OutputGraph.Redraw = [graph] { graph->RefreshGraph(); };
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
  table->OnCalcExpressionsEdited = [&M] {
    M.UpdateOutputParameterArray();
    M.CaseTables.SetupCaseTableFields(true);
  };
  // The window's own close handler runs first.
  M.OnClose = [previous = M.OnClose, table](TObject* Sender, TCloseAction& Action) {
    if (previous) previous(Sender, Action);
    table->FrameFinal();
  };
  M.OnCaseQueryDefined = [&M, table] {
    // The flight conditions are loaded with the project, after the window.
    if (TFieldForm* fc = M.FlightConditionsForm()) table->FlightConditionsCategory = fc->IDstr();
    table->RefreshcxGrid1DBbandedTableView1Columns();
    table->ResetFieldCombos();
    table->UpdateStatusBar(true);
  };
}
