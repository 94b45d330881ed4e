// The ambient and flight conditions as a form: which fields its options
// enable, the table page by case type, the OK check, Apply and Cancel, the
// inputs a case control may drive, the case-type checks, the preservation
// of inputs under a run-time case control, and storage in the project
// document.
#include "FlyConTestSupport.h"

#include "platform/StringList.h"
#include "platform/XmlDoc.h"

namespace flycon_test {
namespace {

using FlyConFormTest = FlyConFixture;

// The rows run on one form without a reset, so the options set by one row are still in force in
// the next. That is harmless here, because a row checks fields that belong to its own group.
TEST_F(FlyConFormTest, TheOptionsEnableTheirFields) {
  struct {
    TRadioGrpFld* Group;
    int Index;
    std::vector<TNumFld*> Enabled, Disabled;
  } cases[] = {
      {f->AtmosModelType, atISA, {f->Zp}, {f->Dts, f->Ps, f->Ts}},
      {f->AtmosModelType, atISAplusC, {f->Zp, f->Dts}, {f->Ps, f->Ts}},
      {f->AtmosModelType, atCustom, {f->Ps, f->Ts}, {f->Zp, f->Dts}},
      {f->SpeedType, skVt, {f->Vt}, {f->Mach, f->Vc}},
      {f->SpeedType, skVc, {f->Vc}, {f->Mach, f->Vt}},
      {f->SpeedType, skMach, {f->Mach}, {f->Vt, f->Vc}},
      {f->HumiditySpec, 1, {f->HumVolPerc}, {f->HumMassPerc, f->HumRelPerc}},
      {f->HumiditySpec, 2, {f->HumRelPerc}, {f->HumMassPerc, f->HumVolPerc}},
      {f->AtmosModelTypedes, atCustom, {f->Psdes, f->Tsdes}, {f->Zpdes, f->dTsdes}},
      {f->SpeedTypedes, skVc, {f->Vcdes}, {f->Machdes, f->Vtdes}},
      {f->DesHumiditySpec, 2, {f->DesHumRelPerc}, {f->DesHumMassPerc, f->DesHumVolPerc}},
  };
  for (auto& k : cases) {
    // The expectations below are shared by the whole table, so the trace with group name and index
    // is what tells which row failed.
    SCOPED_TRACE(k.Group->Name() + " " + std::to_string(k.Index));
    k.Group->SetItemIndex(k.Index);
    for (TNumFld* e : k.Enabled)
      EXPECT_TRUE(e->Enabled()) << e->Name();
    for (TNumFld* d : k.Disabled)
      EXPECT_FALSE(d->Enabled()) << d->Name();
  }
  // A disabled option group leaves its fields as they are.
  f->AtmosModelType->SetEnabled(false);
  // The last off-design atmosphere row above chose atCustom, which left Ps open and Zp closed.
  // Moving the index to atISA would normally swap them, so their unchanged state proves that a
  // disabled group is skipped.
  f->AtmosModelType->SetItemIndex(atISA);
  f->InitializeControlStates();
  EXPECT_TRUE(f->Ps->Enabled());
  EXPECT_FALSE(f->Zp->Enabled());
  // Activating the dialog applies the options again and selects the
  // table's first value.
  f->AtmosModelType->SetEnabled(true);
  // The index is still atISA from the step above, so activation now opens Zp. The selected cell is
  // in row 1 because row 0 holds the column titles.
  f->FormActivate();
  EXPECT_TRUE(f->Zp->Enabled());
  EXPECT_EQ(f->TransGrid->Col(), fcZp);
  EXPECT_EQ(f->TransGrid->Row(), 1);
}

TEST_F(FlyConFormTest, StandardAtmosphereClearsTheTemperatureOffset) {
  // The same steps run for the off-design and the design page. The pair keeps a group together
  // with the offset field of its own page.
  for (auto [group, dts] :
       {std::pair{f->AtmosModelType, f->Dts}, {f->AtmosModelTypedes, f->dTsdes}}) {
    group->SetItemIndex(atISAplusC);
    Set(dts, 12);
    // Going to atCustom closes the offset field but must not lose its 12. Choosing atISA is what
    // sets it to 0, since a leftover offset would contradict a standard atmosphere.
    group->SetItemIndex(atCustom);
    EXPECT_EQ(V(dts), 12) << dts->Name();
    group->SetItemIndex(atISA);
    EXPECT_EQ(V(dts), 0) << dts->Name();
    // Also when the offset was typed while the standard atmosphere was chosen.
    dts->SetEnabled(true);
    Set(dts, 7);
    // No option index changes here, so the 7 has to be cleared by InitializeControlStates itself
    // and not by a selection event.
    f->InitializeControlStates();
    EXPECT_EQ(V(dts), 0) << dts->Name();
  }
}

TEST_F(FlyConFormTest, TheTablePageIsShownForSeriesAndTransientCasesWithoutACaseControl) {
  // The last two rows differ only in CaseControl: the same transient case shows its table page
  // without a case control and hides it with one.
  struct {
    TCaseType Type;
    bool CaseControl;
    const char* Caption;
    bool Shown;
  } cases[] = {{ctpNone, false, "Series", false},
               {ctpDesign, false, "Series", false},
               {ctpDesSeries, false, "DP Series", false},
               {ctpSteadyState, false, "Series", false},
               {ctpStStSeries, false, "St.St. OD Series", true},
               {ctpTransient, false, "Transient", true},
               {ctpTransient, true, "Transient", false}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.Caption);
    model->CaseType = k.Type;
    model->CaseControl = k.CaseControl;
    // The model's fields are set directly and tell the form nothing, so the form has to be asked
    // to follow the new case type before its page is checked.
    f->InitializeControlStates();
    EXPECT_EQ(f->TransTSheet->Caption(), k.Caption);
    EXPECT_EQ(f->TransTSheet->TabVisible(), k.Shown);
    EXPECT_EQ(f->TransEnable->Enabled(), k.Shown);
    EXPECT_EQ(f->SeriesTransientInputUsed(), k.Shown);
    // This answer depends on the case type alone. For the transient case with a case control it
    // stays true although the page is hidden, so it cannot stand in for SeriesTransientInputUsed.
    EXPECT_EQ(f->ControlActiveForCfgAndCase(f->TransTSheet, false),
              k.Type == ctpStStSeries || k.Type == ctpTransient);
  }
}

TEST_F(FlyConFormTest, OkRefusesATableAltitudeOutsideTheAtmosphere) {
  // A count of 3 means the title row and two data rows, so row 2 is the last point of the table.
  f->TransGrid->SetRowCount(3);
  f->TransGrid->SetDValues(fcTime, 2, 10);
  // The altitude is entered as cell text, as a user would type it. 85000 lies above the upper
  // limit of 80000, so the check has to find it when OK is pressed.
  f->TransGrid->SetCells(fcZp, 2, "85000");
  f->OKbtnClick(nullptr);
  // A result of mrNone keeps the dialog open, so the user can correct the cell that the message
  // names.
  EXPECT_EQ(f->ModalResult(), mrNone);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  const zol::TDialogRecord& d = dialogs.Log()[0];
  EXPECT_EQ(d.HelpContext, 85101);
  EXPECT_EQ(d.Buttons, (TMsgDlgButtons{mbOK, mbHelp}));
  EXPECT_EQ(d.Text, "Invalid data in Flight Conditions Trans.Grid!\rZp of row 2 must lie within "
                    "the altitude range -5000 .. 80000 [m]");
  // Reading the table keeps altitudes within the same range.
  EXPECT_DOUBLE_EQ(double(f->TransGrid->Columns()->Items(fcZp)->Min()), -5000);
  EXPECT_DOUBLE_EQ(double(f->TransGrid->Columns()->Items(fcZp)->Max()), 80000);
  // The cell was not changed by the check.
  EXPECT_EQ(f->TransGrid->Cells(fcZp, 2), "85000");
  // One metre inside the lower limit of -5000 is accepted, and the same button now ends the dialog
  // with mrOk.
  f->TransGrid->SetCells(fcZp, 2, "-4999");
  f->OKbtnClick(nullptr);
  EXPECT_EQ(f->ModalResult(), mrOk);
}

TEST_F(FlyConFormTest, ApplyPutsTheOffDesignConditionsIntoASingleRowTable) {
  Set(f->Zp, 3000);
  // Only the altitude was entered. The temperature expected in row 1 is derived from it, so Apply
  // has to calculate the conditions before it fills the row.
  ASSERT_TRUE(f->Apply());
  EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 1)), 3000);
  EXPECT_NEAR(double(f->TransGrid->DValues(fcTs, 1)), IsaT(3000), 0.005);
  // Not while the table itself is being edited, nor into a longer table.
  f->PageControl->SetActivePage(f->TransTSheet);
  // The field now says 4000 while the table page is active. Apply succeeds but row 1 keeps 3000,
  // so that edits made in the table are not overwritten from the fields.
  Set(f->Zp, 4000);
  ASSERT_TRUE(f->Apply());
  EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 1)), 3000);
  f->PageControl->SetActivePage(f->DesignTSheet);
  // The active page no longer prevents the copy, so the second data row is now the sole reason why
  // row 1 stays at 3000.
  f->TransGrid->SetRowCount(3);
  f->TransGrid->SetDValues(fcTime, 2, 1);
  ASSERT_TRUE(f->Apply());
  EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 1)), 3000);
  EXPECT_TRUE(model->UnitWarnings.empty());
}

TEST_F(FlyConFormTest, AChangeOfUnitsAsksTheModelAndCancelKeepsTheDialogOpen) {
  // The dialog is shown before the unit choice changes, so Apply meets a choice that differs from
  // the one at opening.
  f->FormShow(nullptr);
  f->UnitsCBoxFld->SetItemIndex(2);
  model->UnitsAnswer = mrCancel;
  EXPECT_FALSE(f->Apply());
  EXPECT_EQ(model->UnitWarnings, std::vector<std::string>{"Ambient / Flight conditions"});
  // Refusing makes Apply return false but does not take the choice back: the fields are already in
  // the imperial units of index 2.
  EXPECT_EQ(f->Zp->UnitSystem(), usImperial);
  model->UnitsAnswer = mrOk;
  EXPECT_TRUE(f->Apply());
  EXPECT_TRUE(f->Apply()); // asked once per change
  // The refused Apply asked once and the accepted one asked again, which makes two. The third call
  // adds nothing, so a change stays pending until it is accepted.
  EXPECT_EQ(model->UnitWarnings.size(), 2u);
}

TEST_F(FlyConFormTest, CancelRestoresTheFieldsTheUnitsAndTheColour) {
  f->FormShow(nullptr);
  // The edits from here on follow FormShow, so the state at opening is what Cancel has to bring
  // back.
  f->UnitsCBoxFld->SetItemIndex(2);
  f->SetUnits();
  f->ZOLcomponentColor = 0x00FF00;
  Set(f->Zp, 1500);
  // FormClose is called directly, so the modal result must be set first; it is what marks this
  // closing as a cancel.
  f->SetModalResult(mrCancel);
  TCloseAction action = caHide;
  f->FormClose(nullptr, action);
  // Index 0 follows the unit system of the model, which is why Zp is expected in SI units again
  // once the choice is restored.
  EXPECT_EQ(f->UnitsCBoxFld->ItemIndex(), 0);
  EXPECT_EQ(f->Zp->UnitSystem(), usSI);
  EXPECT_EQ(f->ZOLcomponentColor, TFormFlyCon::DefaultFlyConColor);
  EXPECT_EQ(V(f->Zp), 0);
}

TEST_F(FlyConFormTest, APageIsLeftOnlyWithAValidEntryInTheFocusedField) {
  model->Simulation = stOD; // an off-design case: its page is open
  f->SetVisible(true);
  f->PageControl->SetActivePage(f->OffDesignTSheet);
  f->Zp->SetFocus();
  // The rest of the test rests on Zp having the focus. Without it, leaving the page would have no
  // entry to check and the refusal below would mean nothing.
  ASSERT_EQ(f->ActiveControl(), f->Zp);
  f->Zp->SetText("90000"); // beyond the field's limits
  // 90000 exceeds the upper limit of 80000, so ClickTab returns false, the page stays and one
  // message appears.
  EXPECT_FALSE(f->PageControl->ClickTab(f->DesignTSheet));
  EXPECT_EQ(f->PageControl->ActivePage(), f->OffDesignTSheet);
  EXPECT_EQ(Messages().size(), 1u);
  f->Zp->SetText("9000");
  EXPECT_TRUE(f->PageControl->ClickTab(f->DesignTSheet));
  // The entry was set as text only. Reading 9000 as the value shows that leaving the page also
  // took the entry over.
  EXPECT_DOUBLE_EQ(V(f->Zp), 9000);
  f->SetVisible(false);
}

TEST_F(FlyConFormTest, TheButtonsOfTheOptionSetAskTheModel) {
  // The form does no copying between option sets itself. It hands itself to the model, which is
  // why the recorded pointers are compared with f.
  f->RevertToParentBtnClick();
  f->CopyToParentBtnClick();
  EXPECT_EQ(model->Reverted, std::vector<TFieldForm*>{f});
  EXPECT_EQ(model->Copied, std::vector<TFieldForm*>{f});
  f->ZOLcomponentColor = 0x00FF00;
  f->ResetToDefaultColor();
  // The colour is written as a number and not taken from the form's constant, so a changed default
  // is noticed here.
  EXPECT_EQ(f->ZOLcomponentColor, 16773072u);
}

TEST_F(FlyConFormTest, ChangingTheOffDesignModelUnderAnEnvelopeSchedulerWarns) {
  model->EnvelopeScheduler = true;
  f->AtmosModelType->SetItemIndex(atCustom); // not shown: no one to warn
  EXPECT_TRUE(Messages().empty());
  f->SetVisible(true);
  // The hidden change above left the index at atCustom, so this is a real change and must warn, as
  // must the speed type after it.
  f->AtmosModelType->SetItemIndex(atISA);
  f->SpeedType->SetItemIndex(skVt);
  f->AtmosModelTypedes->SetItemIndex(atCustom); // the design page is not scheduled
  const std::string tail =
      " changed while controlled by Operating Envelope Scheduler.\r\nNote that "
      "this disables, enables or changes the series parameter(s) in the "
      "scheduler.\r\nInspect and update Operating Envelope Scheduler.";
  // Comparing the complete list also proves that the change on the design page added no third
  // message.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Atmosphere model" + tail,
                                                  "Atmosphere model speed type" + tail}));
  // A table that sets the type at a point in time warns nobody.
  zol::ClearDialogLog();
  // The type column counts only while the table is in use, so the case becomes transient and the
  // form is brought into line before the cell is set.
  model->CaseType = ctpTransient;
  f->InitializeControlStates();
  f->TransGrid->SetCells(fcType, 1, "Custom");
  // The form is visible and the scheduler still active, so the same change made by hand would
  // warn. Here the table moves the option from atISA to atCustom without a message.
  EXPECT_TRUE(f->SetAmbConditions(cmTransient, 0));
  EXPECT_EQ(f->AtmosModelType->ItemIndex(), atCustom);
  EXPECT_TRUE(Messages().empty());
  f->SetVisible(false);
}

TEST_F(FlyConFormTest, ACaseControlMayDriveTheEnabledInputsOfTheCasesSimulationType) {
  // The helper also checks the contract of the list: the return value equals the number of
  // entries, and the object stored with an entry is the field of that name.
  auto inputs = [&] {
    TStringList l;
    const int n = f->GetInputNumFldList(&l, false);
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) {
      v.push_back(l[i]);
      EXPECT_EQ(static_cast<TNumFld*>(l.Objects(i))->Name(), l[i]);
    }
    EXPECT_EQ(n, int(v.size()));
    return v;
  };
  model->Case = true;
  model->Simulation = stDP;
  EXPECT_EQ(inputs(), (std::vector<std::string>{"DesHumMassPerc", "Machdes", "Zpdes"}));
  // Since the simulation type was set, only GetInputNumFldList has been called on the form.
  // Callers therefore need no InitializeControlStates of their own before they rely on the field
  // states.
  EXPECT_FALSE(f->Zp->Enabled()); // off-design inputs are closed in a design case
  model->Simulation = stOD;
  f->AtmosModelType->SetItemIndex(atCustom);
  f->SpeedType->SetItemIndex(skVt);
  // The list follows the options: atCustom replaces Zp by Ps and Ts, and skVt replaces Mach by Vt.
  EXPECT_EQ(inputs(), (std::vector<std::string>{"HumMassPerc", "Ps", "Ts", "Vt"}));
  EXPECT_FALSE(f->Zpdes->Enabled());
  EXPECT_TRUE(f->Ozp->Enabled()); // the output page stays open
}

// ---- case-type checks -------------------------------------------------------------------------

TEST_F(FlyConFormTest, AnUnusedTableIsOfferedForDeletionWhenTheOptionSaysSo) {
  const std::string changing =
      "upon changing to a non-OD series Case type or adding a case control";
  model->DeleteUnused = true;
  // A steady-state case does not use the table, so every entry point called below has a reason to
  // offer its deletion.
  model->CaseType = ctpSteadyState;
  bool abort = false;
  // These four calls produce the four offers in this order, which the indices below rely on. They
  // differ in the event text and in whether the offer is enforced.
  f->CaseTypeChanged(true, abort);
  f->CaseTypeCheck();
  EXPECT_TRUE(f->BeforeWriteToXmlCheck());
  f->TransTSheetShow();
  ASSERT_EQ(model->DeleteOffers.size(), 4u);
  // Packing the fields into a tuple lets one expectation compare a whole offer.
  auto offer = [&](size_t i) {
    const TDeleteOffer& o = model->DeleteOffers[i];
    return std::tuple{o.AlwaysEnforce, o.IDText, o.EventText, o.Question};
  };
  const std::string id = "Ambient / Flight conditions";
  EXPECT_EQ(offer(0), std::tuple(true, id, changing, std::string("Delete now?")));
  EXPECT_EQ(offer(1), std::tuple(false, id, changing, std::string("Delete now?")));
  EXPECT_EQ(offer(2), std::tuple(false, id, std::string("upon saving the Case"),
                                 std::string("Ok to Delete; Cancel will abort.")));
  EXPECT_EQ(offer(3), std::tuple(false, id, std::string(), std::string("Delete now?")));

  // The user aborts: saving stops, and the case change is called off.
  model->AbortOnDeleteOffer = true;
  EXPECT_FALSE(f->BeforeWriteToXmlCheck());
  // The flag is passed by reference. It is raised here and deliberately not reset, because the
  // next step needs a decision to abort that has already been made.
  f->CaseTypeChanged(false, abort);
  EXPECT_TRUE(abort);
  // An abort already decided asks nothing, but the form follows the case.
  model->DeleteOffers.clear();
  // A design series does not use the table either, so an offer would be due if the flag were not
  // set. The new caption shows that the form was still updated.
  model->CaseType = ctpDesSeries;
  f->CaseTypeChanged(false, abort);
  EXPECT_TRUE(model->DeleteOffers.empty());
  EXPECT_EQ(f->TransTSheet->Caption(), "DP Series");

  // A table in use, or the option off: no offer.
  model->CaseType = ctpTransient;
  // The option is still on, so the missing offer is due to the transient case using its table. The
  // next lines turn this round: an unused table, but the option off.
  f->CaseTypeCheck();
  model->CaseType = ctpSteadyState;
  model->DeleteUnused = false;
  f->CaseTypeCheck();
  EXPECT_TRUE(f->BeforeWriteToXmlCheck());
  EXPECT_TRUE(model->DeleteOffers.empty());
}

// ---- preserving the inputs as entered ---------------------------------------------------------

TEST_F(FlyConFormTest, ARunTimeCaseControlRunLeavesTheInputsAsEntered) {
  model->RunTimeCaseControl = true;
  model->PreserveInput = true;
  // Both passes enter different values at three stages, so the value left at the end tells at
  // which stage it was stored, or that it was not restored.
  for (TSimulationType sim : {stOD, stDP}) {
    SCOPED_TRACE(sim);
    model->Simulation = sim;
    Set(f->Zp, 1000);
    Set(f->Zpdes, 200);
    ASSERT_TRUE(f->CalcInit());
    Set(f->Zp, 2000);
    Set(f->Zpdes, 400);
    ASSERT_TRUE(f->CalcStart(cmSteadyState)); // stores the off-design inputs again
    Set(f->Zp, 3000);
    Set(f->Zpdes, 600);
    ASSERT_TRUE(f->CalcFinish(cmSteadyState));
    EXPECT_TRUE(f->CalcFinally(cmSteadyState));
    // For stOD the run's 3000 gives way to the 2000 stored by CalcStart, while Zpdes keeps 600.
    // For stDP Zpdes returns to the 200 stored by CalcInit, not to 400, and Zp keeps 3000. Only
    // the inputs of the simulated type are preserved.
    if (sim == stOD) {
      EXPECT_EQ(V(f->Zp), 2000);
      EXPECT_EQ(V(f->Zpdes), 600);
    } else {
      EXPECT_EQ(V(f->Zp), 3000);
      EXPECT_EQ(V(f->Zpdes), 200);
    }
  }
  // Without the option the run's values stay.
  model->PreserveInput = false;
  // The simulation type is still stDP from the last pass, where Zpdes was restored, so the option
  // alone accounts for the different result.
  Set(f->Zpdes, 100);
  f->CalcInit();
  Set(f->Zpdes, 300);
  f->CalcFinish(cmDesign);
  EXPECT_EQ(V(f->Zpdes), 300);
}

// ---- the project document ---------------------------------------------------------------------

TEST_F(FlyConFormTest, ASavedConfigurationReadsBackAsItWasWritten) {
  // A configuration stores the colour with the form, whereas a case node does not, so this has to
  // be set for the colour checks below.
  model->Config = true;
  f->AtmosModelType->SetItemIndex(atCustom);
  Set(f->Ps, 85000);
  Set(f->Ts, 270);
  Set(f->Zpdes, 1234);
  f->DesHumiditySpec->SetItemIndex(2);
  Set(f->DesHumRelPerc, 70);
  f->Ozp->SetChecked(true);
  f->UnitsCBoxFld->SetItemIndex(1);
  f->TransEnable->SetChecked(false);
  f->ZOLcomponentColor = 0x123456;
  f->TransGrid->SetRowCount(3);
  f->TransGrid->SetDValues(fcTime, 2, 10);
  f->TransGrid->SetDValues(fcZp, 2, 5000);
  f->TransGrid->SetCells(fcType, 2, "ISA+C");
  f->Set_or_ClearBreak(2, true);

  ASSERT_TRUE(f->Apply()); // as OK leaves it
  TXmlDocument doc;
  TXmlNode cfg = doc.New("Config");
  f->WriteToCfgNode(cfg);
  ASSERT_TRUE(cfg.NodeByName("AmbConditions"));
  // The colour is stored as decimal text: 0x123456 is written as 1193046.
  EXPECT_EQ(cfg.NodeByName("AmbConditions").ReadString("ZOLcomponentColor"),
            std::to_string(0x123456));

  TFlyConTestModel model2;
  // A second model with its own form does the reading, so a value that was never written cannot
  // appear to survive by still being in f.
  model2.Config = true;
  TFormFlyCon* g = NewComponent<TFormFlyCon>(&model2);
  ASSERT_TRUE(g->ReadFromCfgNode(cfg, true));
  // Reading comes first and AfterModelLoad completes the form from what was read, so the checks
  // wait for both.
  g->AfterModelLoad();
  EXPECT_EQ(g->AtmosModelType->ItemIndex(), atCustom);
  EXPECT_EQ(g->DesHumiditySpec->ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(double(g->DesHumRelPerc->Value()), 70);
  EXPECT_TRUE(g->Ozp->Checked());
  EXPECT_FALSE(g->TransEnable->Checked());
  EXPECT_EQ(g->UnitsCBoxFld->ItemIndex(), 1);
  EXPECT_EQ(g->ZOLcomponentColor, 0x123456u);
  EXPECT_EQ(g->TransGrid->RowCount(), 3);
  EXPECT_TRUE(g->BreakActive(2));
  EXPECT_EQ(g->TransGrid->Cells(fcType, 2), "ISA+C");
  EXPECT_DOUBLE_EQ(double(g->TransGrid->DValues(fcZp, 2)), 5000);
  // The records hold the stored values without a new calculation.
  EXPECT_DOUBLE_EQ(g->OffDesignAmbConditions.Ps, 85000);
  EXPECT_DOUBLE_EQ(g->DesignAmbConditions.Zp, 1234);
  // Written again, the element is the same text.
  TXmlDocument doc2;
  TXmlNode cfg2 = doc2.New("Config");
  g->WriteToCfgNode(cfg2);
  // The text comparison also covers stored values that have no expectation of their own above.
  EXPECT_EQ(cfg2.WriteToString(), cfg.WriteToString());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FlyConFormTest, OlderAndCaseNodesReadAsTheyAre) {
  // A case node stores no colour; reading one keeps the colour.
  model->Config = false;
  f->TransGrid->SetColCount(12); // a table stored before the break column
  TXmlDocument doc;
  TXmlNode cfg = doc.New("Case");
  TXmlNode el = cfg.NodeNew("ambconditions"); // names are read without regard to case
  // Writing straight into the element avoids WriteToCfgNode, which would create the child under
  // its usual mixed-case name.
  f->WriteToXML(el);
  EXPECT_FALSE(el.NodeByName("ZOLcomponentColor"));

  TFlyConTestModel model2;
  TFormFlyCon* g = NewComponent<TFormFlyCon>(&model2);
  // A colour other than the default is set before reading, so a reset to the default would be
  // noticed as well as a colour taken from the node.
  g->ZOLcomponentColor = 0x0000FF;
  ASSERT_TRUE(g->ReadFromCfgNode(cfg, true));
  EXPECT_EQ(g->ZOLcomponentColor, 0x0000FFu);
  // Reading takes the table as stored, with 12 columns. The break column is added afterwards by
  // AfterModelLoad, so code running between the two must not access it.
  EXPECT_EQ(g->TransGrid->ColCount(), 12);
  g->AfterModelLoad();
  // The lines below access the break column, so the test stops here if it was not added.
  ASSERT_EQ(g->TransGrid->ColCount(), 13);
  TNumColumn* brk = g->TransGrid->Columns()->Items(fcBrk);
  EXPECT_TRUE(brk->CheckBoxCol());
  EXPECT_EQ(brk->Title()->Caption(), "Brk");
  // The added cells must hold an explicit "FALSE", so that a table from before the column has no
  // breaks.
  EXPECT_EQ(g->TransGrid->Cells(fcBrk, 1), "FALSE");
  EXPECT_FALSE(g->BreakActive(1));
  // A node without the element reads nothing.
  TXmlNode empty = doc.New("Other");
  // The return value is how a caller learns that the node held no conditions.
  EXPECT_FALSE(g->ReadFromCfgNode(empty, true));
}

} // namespace
} // namespace flycon_test
