// The frame around every graph of the system: a plot control with a toolbar
// to save, copy and print it, the graph settings dialog whose values the
// frame carries into the control before each plot area is drawn, and
// automatic or manual refresh. The graph preferences shared by all graphs
// (font, black-and-white printing, metafile format) live in the user
// settings store.
//
// Owners call InitializeGraphFrame once, with the model window the graph
// belongs to (or none), and FinalizeGraphFrame before the frame goes. A
// frame without a model window never marks a project changed.
#pragma once

#include <cstdint>

#include "graphs/Dbxygrf.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/CommonDialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

class TGraphSetsForm;
class TNumGrid;

class TGraphFrame : public TFrame {
public:
  ZOL_CLASS(TGraphFrame)
  explicit TGraphFrame(TComponent* AOwner);

  // ---- virtual operations
  virtual void InitializeGraphFrame(TForm* AOwningModelForm);
  // The settings dialog into the plot control.
  virtual void SetGraph_from_GraphSettings();
  // The plot control's axis scaling back into the dialog.
  virtual void GetScaleSettings_from_Graph();
  // The plot control into the dialog; here only the scaling.
  virtual void GetGraphSettings_from_Graph();
  // Graph preferences and pens; with auto-refresh and DoRefreshGraph the
  // graph is refreshed at once, without auto-refresh it waits for "Refresh".
  virtual void FrameActivate(bool DoRefreshGraph);
  // The frame shows a view of the output store (its settings dialog then
  // has no security tab of its own).
  virtual bool BelongsToOutputStore() const { return false; }

  void FinalizeGraphFrame();
  // Pens and markers 1 .. 8 from the dialog's line-style table.
  void GetLineStyles(TNumGrid* ANumGrid);
  void NamesChanged(TObject* Sender);
  void RefreshGraph();
  void GraphBeforeGraph(TObject* Sender, int32_t igraph);
  void GraphAfterGraph(TObject* Sender, int32_t igraph);
  // Rows whose comment marks a failed point are not plotted unless the
  // dialog's "Plot invalid results" is checked.
  void GraphDataRowValidate(TObject* Sender, TDataSet* ADataSet, bool& Accept);

  // ---- action handlers
  void SaveBMPExecute(TObject* Sender);
  void SaveMetaFileExecute(TObject* Sender);
  void CopyBMPtoClipBoard1Execute(TObject* Sender);
  void CopyMetaToClipboardExecute(TObject* Sender);
  void PrintExecute(TObject* Sender);
  void PrintSetupExecute(TObject* Sender);
  void OptionsExecute(TObject* Sender);
  void AutorefreshExecute(TObject* Sender);
  void RefreshActionExecute(TObject* Sender);
  void HelpExecute(TObject* Sender);

  // ---- components
  TPanel* GraphScreenCoordinateHelperPanel = nullptr;
  TDBXYGraph* Graph = nullptr;
  TPanel* StatusPanel = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TActionList* GraphFrameActionList = nullptr;
  TPanel* GraphFrameTBDock1 = nullptr;
  TPanel* MainTBToolbar = nullptr;
  // The toolbar's submenus "Save", "Copy", "Printer", "Tools", then
  // "Refresh" and "Help".
  TMenuItem* SaveSubmenu = nullptr;
  TMenuItem* CopySubmenu = nullptr;
  TMenuItem* PrinterSubmenu = nullptr;
  TMenuItem* ToolsSubmenu = nullptr;
  TMenuItem* RefreshItem = nullptr;
  TMenuItem* HelpItem = nullptr;
  // The toolbar's menu: the submenus and items above, in that order.
  TPopupMenu* MainTBToolbarMenu = nullptr;
  // The toolbar's menu opens: a frame with menus whose items follow the
  // model's state brings them up to date; the base has none.
  virtual void ToolbarMenuPopup() {}
  TAction* SaveBMP = nullptr;
  TAction* SaveMetaFile = nullptr;
  TAction* CopyBMPtoClipBoard1 = nullptr;
  TAction* CopyMetaToClipboard = nullptr;
  TAction* Print = nullptr;
  TAction* PrintSetup = nullptr;
  TAction* Options = nullptr;
  TAction* Autorefresh = nullptr;
  TAction* RefreshAction = nullptr;
  TAction* Help = nullptr;
  TAction* AlwaysOnTop = nullptr;

  // ---- state
  TGraphSetsForm* GraphSetsForm = nullptr;
  TForm* OwningModelForm = nullptr;
  int32_t MetaFileFilterIndex = 1;
  int32_t BMPFileFilterIndex = 1;
  bool Yautoscaletemp = false;

private:
  // The model window's change status becomes "changed" (input), when there
  // is a model window.
  void MarkModelChanged();
  // The Y settings of axis i (1 .. 4) of the dialog into the plot control.
  void ApplyYaxis(int32_t i);
  bool AutoRefreshOn() const;
};
