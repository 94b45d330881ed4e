// The graph of the output table: an X field, up to four Y fields and the
// optional Z (legend value per curve) and Z2 (carpet cross lines) fields,
// picked from boxes on the frame's toolbars, become the curve definitions of
// the XY plot control, which draws every curve of the case table separated
// at its breaks. The picks live in the boxes and in the settings dialog;
// the operations below keep the two equal.
//
// Graph templates (source/options/GraphTemplates.h) keep the picks and the
// two modes under a name: "Add new..." and "&Store graph as template" store
// the current ones, choosing a name in the template box loads them.
#pragma once

#include <array>
#include <string>

#include "graphs/GraphFrameUnit.h"
#include "platform/StdCtrls.h"

class TXYGraphFrame : public TGraphFrame {
public:
  ZOL_CLASS(TXYGraphFrame)
  explicit TXYGraphFrame(TComponent* AOwner);

  void SetGraph_from_GraphSettings() override;
  void GetGraphSettings_from_Graph() override;
  void FrameActivate(bool DoRefreshGraph) override;

  // The numeric fields of DS's dataset into the boxes, then the dialog's
  // picks re-selected where they still exist.
  void ResetFieldComboBoxes(TDataSource* DS);
  // X falls back to "Point", then "Time", then the first field; Y to "None".
  void SetItemIndices(const std::string& Xs, const std::string& Ys1, const std::string& Ys2,
                      const std::string& Ys3, const std::string& Ys4, const std::string& Zs,
                      const std::string& Z2s);
  void NamesChanged(TObject* Sender);
  void Yname1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void Yname1KeyPress(TObject* Sender, char32_t& Key);
  void CarpetExecute(TObject* Sender);
  void AllCurvesInSingleGraphExecute(TObject* Sender);
  // The template chosen in the box: its picks into the boxes, its modes
  // into the Tools actions, and the graph follows.
  void TemplateComboBoxChange(TObject* Sender);
  // Both ask for a name ("Save graph settings") and store the current picks
  // under it.
  void AddNewTemplTBItemClick(TObject* Sender);
  void SaveTemplateTBItemClick(TObject* Sender);
  // The template box lists the stored templates' names.
  void LoadTemplateNames();

  void GraphBeforePaint(TObject* Sender);
  void GraphAfterSetDisplayNames(TObject* Sender, int32_t igraph);
  void GraphDrawSymbol(TObject* Sender, TDataSet* ADataSet, std::string& SymbolString);
  void GraphGetCurveID(TObject* Sender, TDataSet* ADataSet, std::string& SymbolString);

  TPanel* ZselectTBToolbar = nullptr;
  TLabel* ZComboLabel = nullptr;
  TLabel* Z2ComboLabel = nullptr;
  TComboBox* Zname = nullptr;
  TComboBox* Z2name = nullptr;
  TPanel* TBToolbar1 = nullptr;
  TComboBox* Xname = nullptr;
  std::array<TComboBox*, 4> Yname{}; // Yname1 .. Yname4
  TPanel* TBToolbar2 = nullptr;
  TComboBox* TemplateComboBox = nullptr;
  TAction* AllCurvesInSingleGraphAction = nullptr;
  TAction* CarpetAction = nullptr;
  TButton* AddNewTemplTBItem = nullptr;    // "Add new..."
  TMenuItem* SaveTemplateTBItem = nullptr; // "&Store graph as template"

private:
  void StoreTemplate();
  // The display format of an output parameter of the model, or the
  // scientific default.
  std::string OutputFormatOf(const std::string& Name) const;
  void SelectNone(TObject* Sender);
};
