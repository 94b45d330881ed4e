/*
 * Sets up three variants of one schedule control, which differ in captions, help pages and the tab
 * sheets they show. The map and table variants hide the expression and fix its text to the lookup
 * result, so they need no calculation code of their own. The expression variant also keeps a grid
 * column title in step with the selected parameter: its overrides run the inherited handler and
 * then rebuild the title from the selectors.
 */
#include "source/controls/SchedForms.h"

#include "platform/SysUtils.h"

ZOL_REGISTER_CLASS(TEqSchedForm, TSchedEqCtrlForm)
ZOL_REGISTER_CLASS(TMapSchedForm, TSchedEqCtrlForm)
ZOL_REGISTER_CLASS(TTable1DSchedForm, TSchedEqCtrlForm)

// ---- expression ----------------------------------------------------------------------------

TEqSchedForm::TEqSchedForm(TComponent* AOwner) : TSchedEqCtrlForm(AOwner) {
  SetCaption("Equation Schedule");
  SetHelpContext(122000);
  CompName->SetText("Equation control");
  ID->SetText("eqc");
  TableTabSheet->SetTabVisible(false);
  MapTabSheet->SetTabVisible(false);
}

// A scheduled output parameter gives its name alone; a component property gives two lines, the
// component above the property.
void TEqSchedForm::UpdateSeriesColumnTitle() {
  std::string title;
  if (!PropertyScheduled()) {
    title = Trim(SchedParSelectComboBoxFld->Text());
  } else {
    std::string prop = SchedCompPropSelectComboBoxFld->Text();
    // Only the part before the first " : " is kept: "_abc : text" becomes "_abc", and an entry
    // without the separator stays whole.
    if (const size_t at = prop.find(" : "); at != std::string::npos) prop.resize(at);
    title = Trim(SchedCompSelectComboBoxFld->Text()) + "\r\n" + prop;
  }
  TransGrid->Columns()->Items(1)->Title()->SetCaption(title);
}

void TEqSchedForm::InitializeControlStates() {
  // The inherited call comes first, since it may change the selectors the title is read from.
  TSchedEqCtrlForm::InitializeControlStates();
  UpdateSeriesColumnTitle();
}

void TEqSchedForm::SchedOutParRadioBtnFldClick(TObject* Sender) {
  TSchedEqCtrlForm::SchedOutParRadioBtnFldClick(Sender);
  UpdateSeriesColumnTitle();
}

void TEqSchedForm::SchedCompSelectComboBoxFldChange(TObject* Sender) {
  TSchedEqCtrlForm::SchedCompSelectComboBoxFldChange(Sender);
  UpdateSeriesColumnTitle();
}

void TEqSchedForm::SchedParChange(TObject* Sender) {
  TSchedEqCtrlForm::SchedParChange(Sender);
  UpdateSeriesColumnTitle();
}

// ---- 2-D map -------------------------------------------------------------------------------

TMapSchedForm::TMapSchedForm(TComponent* AOwner) : TSchedEqCtrlForm(AOwner) {
  SetCaption("Map schedule");
  SetHelpContext(124000);
  CompName->SetText("Map Schedule");
  ID->SetText("");
  // The value is the map's output.
  ExpresEnabledText = "Scheduled parameter";
  ExpressionGroupBox->SetCaption(ExpresEnabledText);
  ExpressionGroupBox->SetVisible(false);
  ExpressionFld->SetText("MAPOUT");
  TableTabSheet->SetTabVisible(false);
  MapTabSheet->SetCaption("Map");
}

// ---- 1-D table -----------------------------------------------------------------------------

TTable1DSchedForm::TTable1DSchedForm(TComponent* AOwner) : TSchedEqCtrlForm(AOwner) {
  SetCaption("1-D Lookup table schedule");
  SetHelpContext(123000);
  CompName->SetText("TableSchedule");
  ID->SetText("");
  // The value is the table's output.
  ExpressionGroupBox->SetVisible(false);
  ExpressionFld->SetText("TABLEOUT");
  TableTabSheet->SetCaption("Table");
  TableNumGrid->Columns()->Items(0)->Title()->SetCaption("Input");
  TableNumGrid->Columns()->Items(1)->Title()->SetCaption("Result");
  MapTabSheet->SetTabVisible(false);
}
