// The graph settings dialog that every graph frame owns: titles, the X axis
// and up to four Y axes (range, ticks, exponent, decimals, label and the
// field plotted), grid lines, the pens and markers of the eight curves, curve
// numbering, the Z legend and Z2 carpet options, legend repetition over
// groups and the security marking shown in the title. The frame carries the
// values into its plot control and reads the drawn scaling back.
//
// As a field form it keeps the snapshot, OK and Cancel behaviour of every
// option dialog; its values live as long as the dialog (the project file
// does not carry them) unless the model window copies them into the project
// tree ("Copy to parent case/configuration").
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ComCtrls.h"
#include "platform/CommonDialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "vcl/DrawComboBoxes.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"
#include "vcl/ZOLFldForm.h"

class TGraphFrame;
class TModelform;

class TGraphSetsForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TGraphSetsForm)
  explicit TGraphSetsForm(TComponent* AOwner);

  static constexpr int32_t NumLineStyles = 8;
  static constexpr int32_t NumYaxes = 4;
  static constexpr int32_t MaxLineWidth = 5;

  // One row of the line-style table as a pen and marker take it. The cells
  // may come from a file: each is read against its range. A colour is an
  // RGB value (0..$FFFFFF), a style one the dialog offers (solid to
  // dash-dot-dot); a cell outside that, or holding no finite number, gives
  // the row's default. A width is clamped into 1..MaxLineWidth (its default
  // when not a finite number).
  struct TLineStyle {
    TColor Color;
    int32_t Width;
    TPenStyle Style;
  };
  static TLineStyle LineStyleOfRow(TNumGrid* Values, int32_t ARow);

  // The fields of one axis (X, or Y1 .. Y4).
  struct TAxisFields {
    TCheckFld* autosc = nullptr;
    TNumFld* min = nullptr;
    TNumFld* max = nullptr;
    TNumFld* maj = nullptr;
    TNumFld* minmaj = nullptr;
    TNumFld* exp = nullptr;
    TNumFld* dec = nullptr;
    TStringFld* lbl = nullptr;
    TComboBoxFld* name = nullptr;
  };

  // ---- fields (named as stored)
  TStringFld* Title3 = nullptr;
  TStringFld* Title4 = nullptr;
  TRadioGrpFld* Xgridopt = nullptr;
  TRadioGrpFld* Ygridopt = nullptr;
  TCheckFld* Autorefresh = nullptr;
  TCheckFld* AllCurvesInSingleGraphCheckFld = nullptr;
  TCheckFld* PlotInvalidRowsCheckFld = nullptr;
  TAxisFields X;
  std::array<TAxisFields, NumYaxes> Y; // Y[0] is the Y1 axis
  TNumGrid* LineStylesNumGrid = nullptr;
  TCheckFld* NumberCurves = nullptr;
  TStringFld* Symbol = nullptr;
  TRadioBtnFld* CurveRadioBtnFld = nullptr;
  TRadioBtnFld* DataSetRadioBtnFld = nullptr;
  TRadioGrpFld* DataSetOPtionsRadioGrpFld = nullptr;
  TStringFld* CustomMarkerStringFld = nullptr;
  TComboBoxFld* Zname = nullptr;
  TCheckFld* AutoLegendParListRefreshCheckFld = nullptr;
  TCheckFld* LegendAllFields = nullptr;
  TNumFld* Xoff_legpar = nullptr;
  TNumFld* Yoff_legpar = nullptr;
  TNumFld* Xoff_leglab = nullptr;
  TNumFld* Yoff_leglab = nullptr;
  TNumFld* ZlegposFld = nullptr;
  TNumFld* ZlabposFld = nullptr;
  TCheckFld* ZremoveTrailingZerosCheckFld = nullptr;
  TComboBoxFld* Z2name = nullptr;
  TCheckFld* AutoCarpetParListRefreshCheckFld = nullptr;
  TCheckFld* CarpetLinesCBox = nullptr;
  TNumFld* Xoff_carpetpar = nullptr;
  TNumFld* Yoff_carpetpar = nullptr;
  TNumFld* Xoff_carpetlab = nullptr;
  TNumFld* Yoff_carpetlab = nullptr;
  TCheckFld* CarpetAllFields = nullptr;
  TNumFld* Z2legposFld = nullptr;
  TNumFld* Z2labposFld = nullptr;
  TCheckFld* CarpetLinesNextColorCheckFld = nullptr;
  TCheckFld* Z2removeTrailingZerosCheckFld = nullptr;
  TCheckFld* LegGroupRepeatCheckFld = nullptr;
  TCheckFld* LabelGroupRepeatCheckFld = nullptr;
  TComboBoxFld* SecClassifComboBoxFld = nullptr;
  TComboBoxFld* SecCaveatComboBoxFld = nullptr;
  TComboBoxFld* SecCodewordComboBoxFld = nullptr;

  // ---- other controls
  TPageControl* PageControl1 = nullptr;
  TTabSheet* GeneralTab = nullptr;
  TTabSheet* AxesTab = nullptr;
  TTabSheet* LineStylesTab = nullptr;
  TTabSheet* LegendTab = nullptr;
  TTabSheet* CarpetTab = nullptr;
  TTabSheet* GroupsTab = nullptr;
  TTabSheet* SecurityTab = nullptr;
  TButton* FontButton = nullptr;
  TMemo* FontSampleMemo = nullptr;
  TDrawGrid* LineStylesDrawGrid = nullptr;
  TLineStyleComboBox* LineStyleComboBox1 = nullptr;
  TLineWidthComboBox* LineWidthComboBox1 = nullptr;
  TButton* SelectColorBtn = nullptr;
  TLabel* SymbolLabel = nullptr;
  TButton* RevertToDefaultBtn = nullptr;
  TButton* RevertAllBtn = nullptr;
  TButton* RevertToParentBtn = nullptr;
  TButton* CopyToParentBtn = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  TFontDialog* FontDialog1 = nullptr;

  // ---- operations
  std::string IDstr() override;
  // The base reset, then the default line styles.
  void ResetToCreateFormState(bool AlsoIfInvisible) override;
  // Pens 1 .. 8: the colours, styles and width 2 of a new graph, no symbols.
  void SetDefaultLineStyles();
  // The marking shown in the graph's top centre title: from the dialog's own
  // fields while its "Security" tab is shown, else the project's.
  std::string SecurityMarkingString();
  // The three marking fields take the project's marking (with a model window).
  void CopyProjectSecurityMarking();
  // Title 1 is the marking when there is one, and cannot be edited then.
  void SecClassifComboBoxFldChange(TObject* Sender);
  // Fills the legend and carpet parameter lists (either may be nullptr) from
  // the plot control's dataset: "None", then the fields the output store
  // tagged as candidates, or every field with "All fields".
  void RefreshFieldLists(TStrings* LegList, TStrings* CarpetList);
  // The legend and carpet parameter boxes offer those lists (when the dialog
  // is shown and when an "All fields" check changes).
  void RefreshParameterLists();
  void InitializeControlStates();
  // The selected row (1 .. 8) of the line-style table.
  int32_t SelectedLineStyleRow() const;
  // Loads row ARow (1 .. 8) into the style editors and selects it.
  void ShowLineStyleRow(int32_t ARow);

  // ---- handlers
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void RevertToDefaultBtnClick(TObject* Sender);
  void RevertAllBtnClick(TObject* Sender);
  void RevertToParentBtnClick(TObject* Sender);
  void CopyToParentBtnClick(TObject* Sender);
  void SelectColorBtnClick(TObject* Sender);
  void FontButtonClick(TObject* Sender);
  void UpdateFontSample();

  // The frame that owns the dialog, or nullptr; its model window, or nullptr.
  TGraphFrame* OwningFrame() const;
  TModelform* OwningModelWindow() const;
  // The graph settings stored nearest to the model window's focused node
  // ("XYGraphSets" under its "Options", else under its parent's, up to the
  // base configuration); none without a model window or stored settings.
  TXmlNode NearestStoredSettings() const;
  // The dialog takes the nearest stored settings; False (the dialog as it
  // was) when there are none.
  bool ApplyNearestStoredSettings();

protected:
  // Paints cell (ACol, ARow) of a sample grid of line styles from its value
  // table (row ARow + 1): the row number, or the line and its marker.
  void DrawLineStyleCell(TDrawGrid* Grid, TNumGrid* Values, int32_t ACol, int32_t ARow,
                         const TRect& Rect, bool Selected);

private:
  void BuildAxisGroup(TWinControl* Parent, TAxisFields& Axis, const std::string& Prefix,
                      const char* Caption);
  // Switches the axis' autoscale off after a change of one of its numbers
  // made while the dialog is active and not reverting.
  void AxisFieldChange(TAxisFields& Axis);
  void LineStylesDrawGridDrawCell(int32_t ACol, int32_t ARow, const TRect& Rect, bool Selected);
  void WriteLineStyleCell(int32_t ACol, const std::string& Text);
  bool FShowingRow = false;
};
