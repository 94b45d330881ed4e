// The output options: defaults, the option set through the field XML and the
// unit tables it brings up to date, the formats grid, species, station
// labels, the global output selection and the state rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Filer.h"
#include "platform/Streams.h"
#include "platform/XmlDoc.h"
#include "source/output/OutputOptions.h"
#include "vcl/NumInp.h"

namespace {

// Each test gets its own fixture and so a new option set, but the unit tables ParTypeFormats,
// ParTypeUnits and ParTypeFactors are shared by the whole program. They are therefore set back on
// both sides of a test, so that custom units applied in one cannot reach the next.
class OutputOptionsTest : public ::testing::Test {
protected:
  void SetUp() override { InitParTypeTables(); }
  void TearDown() override { InitParTypeTables(); }
  static std::unique_ptr<TOutputOptions> NewOptions() {
    return std::unique_ptr<TOutputOptions>(NewComponent<TOutputOptions>(nullptr));
  }
  // The name must be that of an existing TCheckFld in the set. EXPECT_NE records a failure without
  // stopping, and callers use the returned pointer at once.
  TCheckFld* CheckOf(TOutputOptions* o, const char* name) {
    auto* c = dynamic_cast<TCheckFld*>(o->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Sets the pressure row of the formats grid to kilopascal.
  static void KilopascalRow(TOutputOptions* o) {
    // Row 0 holds the headings, so a parameter type stands at its own value plus one. Column 0 is
    // the type name, columns 1 to 3 are format, factor and unit for SI, and columns 4 to 6 are the
    // same for imperial. The imperial half is left alone here.
    TNumGrid* g = o->FormatsNumGrid;
    g->SetCells(1, ptPress + 1, "0.000");
    // The factor is the number of pascals in one displayed unit, and posted values are divided by
    // it: 101325 / 1000 gives 101.325 kPa.
    g->SetDValues(2, ptPress + 1, 1000);
    g->SetCells(3, ptPress + 1, "[kPa]");
  }
  // Declared before the option set, so the scope exists while the set is being built and is still
  // there when it is destroyed.
  zol::test::DialogScope dialogs;
  std::unique_ptr<TOutputOptions> o = NewOptions();
};

TEST_F(OutputOptionsTest, ANewOptionSetHasTheDesignedDefaults) {
  EXPECT_EQ(o->Name(), "OutpOptions");
  EXPECT_EQ(o->IDstr(), "Output Options");
  EXPECT_EQ(o->HelpContext(), 25044);
  const char* on[] = {"Ocompnrs",
                      "Ostatnrs",
                      "DesignOutput",
                      "DtableAuto",
                      "StStOutput",
                      "SStableAuto",
                      "TransTableAuto",
                      "DesignComment",
                      "CaseBreakIsGroupBreakCheckFld",
                      "OutputToDbaseTablesActiveCheckFld",
                      "NoEmptyComps",
                      "ConfirmSaveOnexitCheckFld",
                      "StationTableCheckFld",
                      "CalcExprCheckFld",
                      "GlobalPerfCheckFld",
                      "AmbCondCheckFld",
                      "WarnDuplParNameCheckFld",
                      "AutoErrorLogPopup",
                      "LogErrorsinTextReport",
                      "ChemEqCalcCheckFld"};
  const char* off[] = {"Optin",
                       "Onperc",
                       "Ozp",
                       "Ott",
                       "Owf",
                       "Opwshaftsfc",
                       "Oinstalled",
                       "DPTableOutConfirm",
                       "StStComment",
                       "StartSeriesAddCheckFld",
                       "AltStationOutput",
                       "OOParamOutput",
                       "CompOutputCheckFld",
                       "AutoReport",
                       "UseCustomFormatsCheckFld",
                       "GC_FAR",
                       "DebugOutput",
                       "StatesDebug",
                       "JacobianDebug"};
  for (const char* name : on)
    EXPECT_TRUE(CheckOf(o.get(), name)->Checked()) << name;
  for (const char* name : off)
    EXPECT_FALSE(CheckOf(o.get(), name)->Checked()) << name;
  // The counts match the two tables in the output lists test, so a check added to a remote page
  // has to be entered there and counted here.
  EXPECT_EQ(o->ComponentRemoteFlds.size(), 51u);
  EXPECT_EQ(o->FlightRemoteFlds.size(), 16u);
  EXPECT_TRUE(o->ReportAutoClear->Checked());
  EXPECT_FALSE(o->ReportAppend->Checked());
  EXPECT_TRUE(o->AllMdlCompsRadioButtonFld->Checked());
  EXPECT_EQ(o->M_or_V->ItemIndex(), 0);
  EXPECT_EQ(o->OutpParamIDRadioGrpFld->ItemIndex(), 0);
  EXPECT_EQ(o->UserSpecCommentRadioGrpFld->ItemIndex(), 0);
  ASSERT_EQ(o->GCoutputlist->Items()->Count(), 19);
  EXPECT_EQ(o->GCoutputlist->Items()->Strings(17), "CxHyOz");
  for (int g = 0; g < GasSpecieCount; ++g)
    EXPECT_FALSE(o->SpecieSelected(TGas(g)));
  // The calculated expressions: nine columns, one empty row, value hidden.
  EXPECT_EQ(o->CalcColGrid->ColCount(), 9);
  // The heading row plus one empty row: an empty grid still has a row to type in.
  EXPECT_EQ(o->CalcColGrid->RowCount(), 2);
  EXPECT_EQ(o->CalcColGrid->Columns()->Items(ccName)->Title()->Caption(), "Parameter name");
  EXPECT_FALSE(o->CalcColGrid->Columns()->Items(ccValue)->Visible());
  EXPECT_EQ(o->StationLabelNumGrid->ColCount(), 2);
}

TEST_F(OutputOptionsTest, ResetToStandardGivesOneBuiltInRowPerParameterType) {
  TNumGrid* g = o->FormatsNumGrid;
  // Spoils the grid first, in both its row count and a name, so the test shows that the button
  // rebuilds the rows and does not merely leave good ones in place.
  g->SetRowCount(3);
  g->SetCells(0, 1, "bogus");
  o->ResetFormatsBtn->Click();
  ASSERT_EQ(g->RowCount() - g->FixedRows(), 34);
  const std::pair<int, const char*> names[] = {
      {1, "None"}, {10, "Force"}, {20, "Press"}, {26, "SFCshaft"}, {34, "htcoef"}};
  for (auto [row, name] : names)
    EXPECT_EQ(g->Cells(0, row), name);
  EXPECT_EQ(g->Cells(1, ptPress + 1), "0.000##");
  EXPECT_EQ(g->Cells(4, ptPress + 1), "0.0###");
  EXPECT_EQ(g->Cells(6, ptTemp + 1), "[R]");
  // Applied, the standard rows give back the built-in tables.
  o->UseCustomFormatsCheckFld->SetChecked(true);
  // Sends the rebuilt rows through the custom format path. This shows that they hold the same data
  // as the built-in tables, in a form that can be read back.
  o->ApplyUnitFormats();
  for (int p = 0; p < ParTypeCount; ++p)
    for (int u = 0; u < UnitSystemCount; ++u) {
      EXPECT_EQ(ParTypeFormats[p][u], DefaultParTypeFormats[p][u]) << p;
      EXPECT_EQ(ParTypeUnits[p][u], DefaultParTypeUnits[p][u]) << p;
      // Formats and units must match exactly, but factors have been through the grid and are
      // compared with a relative tolerance. For the SI pressure factor of 100000 that allows a
      // difference of 1e-8.
      EXPECT_NEAR(ParTypeFactors[p][u], DefaultParTypeFactors[p][u],
                  1e-13 * DefaultParTypeFactors[p][u])
          << p;
    }
}

TEST_F(OutputOptionsTest, RevertAllGivesBackTheDesignedFieldsAndRows) {
  o->Ofn->SetChecked(true);
  o->NoEmptyComps->SetChecked(false);
  // Three rows leave no pressure row, which stands at row 20, so reverting must create rows again
  // as well as restore cells. The result is 35 rows: the headings and 34 types.
  o->FormatsNumGrid->SetRowCount(3);
  o->AddCalcColToGrid("A", "Pt3", "", "");
  o->AddCalcColToGrid("B", "Pt2", "", "");
  o->ResetToCreateFormState(true);
  EXPECT_FALSE(o->Ofn->Checked());
  EXPECT_TRUE(o->NoEmptyComps->Checked());
  EXPECT_EQ(o->FormatsNumGrid->RowCount(), 35);
  EXPECT_EQ(o->FormatsNumGrid->Cells(3, ptPress + 1), "[bar]");
  EXPECT_EQ(o->CalcColGrid->RowCount(), 2);
  EXPECT_EQ(o->CalcColGrid->Cells(ccName, 1), "");
}

// A bad row must not spoil the rest. The valid pressure row is set along with several bad ones,
// and after applying it has its new factor and unit while the bad entries leave the built-in
// values standing.
TEST_F(OutputOptionsTest, FormatRowsThatCannotConvertAreSkipped) {
  TNumGrid* g = o->FormatsNumGrid;
  KilopascalRow(o.get());
  // Zero, negative and unreadable factors, and a name that is no type.
  g->SetCells(2, ptForce + 1, "0");
  g->SetCells(5, ptTemp + 1, "-1");
  g->SetCells(2, ptMassflow + 1, "abc");
  // The unit is fine by itself but shares its row with an unreadable factor. It has to be ignored
  // too, or values still in kg/s would be labelled as g/s.
  g->SetCells(3, ptMassflow + 1, "[g/s]");
  // Rows are matched to types by the name in column 0, not by position. With an unknown name the
  // unit [cm²] is not used, though the row stands where area belongs.
  g->SetCells(0, ptArea + 1, "Surface");
  g->SetCells(3, ptArea + 1, "[cm²]");
  o->UseCustomFormatsCheckFld->SetChecked(true);
  o->ApplyUnitFormats();
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 1000);
  EXPECT_EQ(ParTypeUnits[ptPress][usSI], "[kPa]");
  EXPECT_EQ(ParTypeFactors[ptForce][usSI], 1000);
  EXPECT_EQ(ParTypeFactors[ptTemp][usImperial], DefaultParTypeFactors[ptTemp][usImperial]);
  EXPECT_EQ(ParTypeUnits[ptMassflow][usSI], "[kg/s]");
  EXPECT_EQ(ParTypeUnits[ptArea][usSI], "[m²]");
  // Switched off, the built-in tables are back.
  o->UseCustomFormatsCheckFld->SetChecked(false);
  // The check alone is not relied on to change the tables. Applying the formats with it switched
  // off is what brings the factor back from 1000 to 100000.
  o->ApplyUnitFormats();
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 100000);
}

TEST_F(OutputOptionsTest, PostingFollowsTheUnitSystemAndTheCustomFormats) {
  struct Case {
    bool custom;
    TUnitSystem us;
    double value;
    const char* unit;
  } cases[] = {{false, usSI, 1.01325, "[bar]"},
               {false, usImperial, 101325 / 6894.76, "[psi]"},
               {true, usSI, 101.325, "[kPa]"},
               {true, usImperial, 101325 / 6894.76, "[psi]"}};
  // The kilopascal row stays in the grid for all four cases, so the check alone decides whether it
  // counts. It changes just the SI columns, which is why imperial gives psi with custom formats on
  // or off.
  KilopascalRow(o.get());
  for (const Case& c : cases) {
    o->UseCustomFormatsCheckFld->SetChecked(c.custom);
    o->ApplyUnitFormats();
    TOutputParameterArray a;
    a.CalcMode = cmSteadyState;
    a.AddToOutputDataArrays(nullptr, "Pt2", 101325, ptPress, c.us);
    EXPECT_DOUBLE_EQ(a[0].Value, c.value) << c.custom << c.us;
    EXPECT_EQ(a[0].S_unit, c.unit);
    // Scale must be the factor that was used, so that multiplying restores the pascals: 1.01325 *
    // 100000 and 101.325 * 1000 both give 101325.
    EXPECT_DOUBLE_EQ(a[0].Value * a[0].Scale, 101325);
  }
}

TEST_F(OutputOptionsTest, AnOptionSetRoundTripsThroughTheProjectXmlAndAppliesItsUnits) {
  o->Ofn->SetChecked(true);
  o->OOParamOutput->SetChecked(true);
  o->ReportAppend->SetChecked(true);
  o->M_or_V->SetItemIndex(1);
  o->GC_FAR->SetChecked(true);
  o->GCoutputlist->SetChecked(gtNO, true);
  o->UserSpecCommentStringFld->SetText("run A");
  o->StationLabelNumGrid->SetRowCount(3);
  o->StationLabelNumGrid->SetCells(0, 1, "a");
  o->StationLabelNumGrid->SetCells(1, 1, "0");
  o->StationLabelNumGrid->SetCells(0, 2, "2.5");
  o->StationLabelNumGrid->SetCells(1, 2, "25");
  o->AddCalcColToGrid("PR32", "Pt3/Pt2", "0.000", "[-]");
  o->UseCustomFormatsCheckFld->SetChecked(true);
  KilopascalRow(o.get());

  TXmlDocument doc;
  TXmlNode root = doc.New("Config");
  o->WriteToXML(root.NodeNew("OutpOptions"));
  TXmlDocument back;
  back.ReadFromString(doc.WriteToString(false));
  // Puts the built-in tables back before reading, so that the kilopascal factor and unit checked
  // below have to come from reading the set.
  InitParTypeTables();

  auto o2 = NewOptions();
  ASSERT_TRUE(o2->ReadFromXML(back.Root().NodeByName("OutpOptions"), true));
  EXPECT_EQ(o2->ReadResultCode, rrcOk);
  EXPECT_TRUE(o2->Ofn->Checked());
  EXPECT_TRUE(o2->OOParamOutput->Checked());
  EXPECT_TRUE(o2->ReportAppend->Checked());
  // The source set only checked ReportAppend. The two are alternatives, so ReportAutoClear, which
  // is on by default, must come back switched off.
  EXPECT_FALSE(o2->ReportAutoClear->Checked());
  EXPECT_EQ(o2->M_or_V->ItemIndex(), 1);
  EXPECT_TRUE(o2->SpecieSelected(gtNO));
  EXPECT_FALSE(o2->SpecieSelected(gtCO));
  EXPECT_EQ(o2->UserSpecCommentStringFld->Text(), "run A");
  EXPECT_EQ(o2->AlternativeStation("2.5"), "25");
  std::string expr, unit, format;
  ASSERT_TRUE(o2->GetCalcColProperties("PR32", expr, unit, format));
  EXPECT_EQ(expr, "Pt3/Pt2");
  EXPECT_EQ(format, "0.000");
  // Reading the set brought the working tables up to date.
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 1000);
  EXPECT_EQ(ParTypeUnits[ptPress][usSI], "[kPa]");

  // A set without custom formats restores the built-in tables when read.
  auto plain = NewOptions();
  TXmlDocument doc2;
  plain->WriteToXML(doc2.New("OutpOptions"));
  auto o3 = NewOptions();
  ASSERT_TRUE(o3->ReadFromXML(doc2.Root(), true));
  // The tables still hold kilopascals from the set read before. A set with custom formats off must
  // therefore actively restore them: doing nothing would leave 1000 here.
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 100000);
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(OutputOptionsTest, ReadingALegacyStreamAppliesTheUnitFormatsToo) {
  o->UseCustomFormatsCheckFld->SetChecked(true);
  KilopascalRow(o.get());
  o->GC_FAR->SetChecked(true);
  TMemoryStream ms;
  TWriter w(&ms);
  o->WritetoStream(&w);
  // Writing leaves the stream at its end, so it must be rewound before the reader can find the
  // data.
  ms.SetPosition(0);
  auto o2 = NewOptions();
  TReader r(&ms);
  ASSERT_TRUE(o2->ReadfromStream(&r, true));
  EXPECT_EQ(o2->ReadResultCode, rrcOk);
  EXPECT_TRUE(o2->GC_FAR->Checked());
  // The test never calls ApplyUnitFormats itself, so reading from a stream has to bring the tables
  // up to date just as reading from XML does.
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 1000);
  EXPECT_EQ(ParTypeUnits[ptPress][usSI], "[kPa]");
}

TEST_F(OutputOptionsTest, CompositionSelectionFollowsTheSpeciesList) {
  o->GCoutputlist->SetChecked(gtCO2, true);
  o->GCoutputlist->SetChecked(gtN2, true);
  o->GC_FAR->SetChecked(true);
  TCompositionOutputSelection s = o->CompositionSelection();
  EXPECT_TRUE(s.FAR);
  EXPECT_FALSE(s.VolumePercent);
  for (int g = 0; g < GasSpecieCount; ++g)
    EXPECT_EQ(s.Species[g], g == gtCO2 || g == gtN2) << g;
  // An item that is not the species' name does not select it.
  o->GCoutputlist->Items()->Delete(gtCO2);
  // The new item takes the old index and is checked again, so index and check are right and just
  // the name is wrong. That must be enough to leave the species out.
  o->GCoutputlist->Items()->Insert(gtCO2, "Carbon dioxide");
  o->GCoutputlist->SetChecked(gtCO2, true);
  EXPECT_FALSE(o->SpecieSelected(gtCO2));
  // The species' name in another case, or at another item, still selects it.
  o->GCoutputlist->Items()->Put(gtCO2, "co2");
  EXPECT_TRUE(o->SpecieSelected(gtCO2));
  o->GCoutputlist->Items()->Put(gtCO2, "Carbon dioxide");
  o->GCoutputlist->Items()->Put(gtN2, SpecieNames[gtCO2]);
  EXPECT_TRUE(o->SpecieSelected(gtCO2));
  // The item at gtN2 now bears the CO2 name and was checked at the start, yet clearing the check
  // at gtCO2 deselects the species. The name may stand anywhere in the list, but the check that
  // counts is the one at the species' own index.
  o->GCoutputlist->SetChecked(gtCO2, false);
  EXPECT_FALSE(o->SpecieSelected(gtCO2));
}

// A rebuild of the output array holds the selection it first took for all
// its stations; the next one takes the selection as it then is.
TEST_F(OutputOptionsTest, AHeldCompositionSelectionIsTakenAgainAfterTheHold) {
  o->GCoutputlist->SetChecked(gtCO2, true);
  o->HoldCompositionSelection();
  // Holds nest and need as many releases. The count goes to 2 here, to 1 at the first release,
  // where the old selection still applies, and to 0 at the second, after which the changed fields
  // are seen.
  o->HoldCompositionSelection(); // a rebuild within another
  EXPECT_TRUE(o->CompositionSelection().Species[gtCO2]);
  o->GCoutputlist->SetChecked(gtCO2, false);
  o->GC_FAR->SetChecked(true);
  EXPECT_TRUE(o->CompositionSelection().Species[gtCO2]);
  o->ReleaseCompositionSelection();
  EXPECT_FALSE(o->CompositionSelection().FAR);
  o->ReleaseCompositionSelection();
  const TCompositionOutputSelection s = o->CompositionSelection();
  EXPECT_FALSE(s.Species[gtCO2]);
  EXPECT_TRUE(s.FAR);
  // A release too many must leave the count at zero. The change on the next line is then seen at
  // once, as it should be with nothing held.
  o->ReleaseCompositionSelection(); // unmatched: nothing held
  o->GC_FAR->SetChecked(false);
  EXPECT_FALSE(o->CompositionSelection().FAR);
}

TEST_F(OutputOptionsTest, StationRowsListTheAmbientStationFirstThenTheStationsAsText) {
  struct TStationModel : IOutputOptionsModel {
    std::vector<std::string> OutputStationNrs() override { return {"2", "13", "3"}; }
  } model;
  o->Model = &model;
  TNumGrid* g = o->StationLabelNumGrid;
  g->SetRowCount(3);
  g->SetCells(0, 1, "13");
  g->SetCells(1, 1, "25");
  // The model has no station 99, so this row must disappear on refresh, whereas the label given to
  // station 13 must survive although its row moves.
  g->SetCells(0, 2, "99");
  g->SetCells(1, 2, "gone");
  o->StationLabelNumGridRefresh();
  // Stations sort as text, so 13 comes before 2, and the ambient station a is put first although
  // letters sort after digits. A station without a label of its own gets its number as label.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "a"}, {"13", "25"}, {"2", "2"}, {"3", "3"}};
  ASSERT_EQ(g->RowCount(), 5);
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(g->Cells(0, r), expected[r - 1].first);
    EXPECT_EQ(g->Cells(1, r), expected[r - 1].second);
  }
  EXPECT_EQ(o->AlternativeStation("13"), "25");
  EXPECT_EQ(o->CurrentStation("25"), "13");
  // An unknown station comes back unchanged, so callers can use the result without testing whether
  // a label exists.
  EXPECT_EQ(o->AlternativeStation("7"), "7");
  o->ClearStationLabels();
  EXPECT_EQ(g->Cells(1, 2), "");
}

TEST_F(OutputOptionsTest, GlobalOutputsFollowTheSelectionInTheirOrder) {
  // Values are given in base units, so the gross thrust of 50000 N is expected as 50 kN. DAftbody
  // has a value too, but its check stays off and it must not appear.
  TGlobalPerformance t;
  t.FGtotal = 50000;
  t.RDtotal = 10000;
  t.FNtotal = 40000;
  t.Wftotal = 1;
  t.TSFCtotal = 2.5e-5;
  t.FNtotalInstalled = 38500;
  t.TotalDSpill = 1000;
  t.TotalDAftbody = 500;
  // Seven checks give eight outputs, because Oinstalled adds both FNinst and TSFCinst. The output
  // order is fixed and does not follow this list: OPR comes before TSFC although Otsfc is set
  // first.
  for (TCheckFld* f : {o->Ofg, o->Ofn, o->Owf, o->Otsfc, o->Oopr, o->Oinstalled, o->ODspill})
    f->SetChecked(true);
  // Posts the same results with the OO names on or off and returns the names with the first value.
  // The prefix goes on FG, FN, WF and TSFC, while OPR, the installed values and DSpill keep their
  // plain names.
  auto names = [&](bool oo) {
    o->OOParamOutput->SetChecked(oo);
    TOutputParameterArray a;
    a.CalcMode = cmDesign;
    o->AddGlobalDataToArrays(a, nullptr, t, usSI);
    std::vector<std::string> n;
    for (const TOutputParameter& e : a)
      n.push_back(e.S_name);
    return std::make_pair(n, a.Length() ? a[0].Value : 0.0);
  };
  auto [plain, fg] = names(false);
  EXPECT_EQ(plain, (std::vector<std::string>{"FG", "FN", "WF", "OPR", "TSFC", "FNinst", "TSFCinst",
                                             "DSpill"}));
  EXPECT_DOUBLE_EQ(fg, 50); // kN
  auto [oo, fg2] = names(true);
  EXPECT_EQ(oo, (std::vector<std::string>{"Perf.FG", "Perf.FN", "Perf.WF", "OPR", "Perf.TSFC",
                                          "FNinst", "TSFCinst", "DSpill"}));
  // Installed values need "include installed data".
  o->Oinstalled->SetChecked(false);
  // Switching off Oinstalled takes away FNinst, TSFCinst and also DSpill, although ODspill was
  // checked earlier: 8 - 3 = 5.
  EXPECT_EQ(names(false).first.size(), 5u);
}

TEST_F(OutputOptionsTest, StateRulesFollowTheFieldsTheyDependOn) {
  EXPECT_FALSE(o->ODspill->Enabled());
  o->Oinstalled->SetChecked(true);
  EXPECT_TRUE(o->ODspill->Enabled());
  EXPECT_TRUE(o->ODaftbody->Enabled());

  o->StStOutput->SetChecked(false);
  EXPECT_FALSE(o->SSTabOutConfirm->Enabled());
  EXPECT_FALSE(o->SStableAuto->Enabled());
  // SStableAuto is on by default, so switching off its output has to clear it as well as disable
  // it. The confirm check of the design point table belongs to another output and stays enabled.
  EXPECT_FALSE(o->SStableAuto->Checked());
  EXPECT_TRUE(o->DPTableOutConfirm->Enabled());

  EXPECT_FALSE(o->UserSpecCommentStringFld->Enabled());
  o->UserdefinedTextToCommentCheckFld->SetChecked(true);
  EXPECT_TRUE(o->UserSpecCommentStringFld->Enabled());
  o->UserSpecCommentRadioGrpFld->SetItemIndex(1);
  // The checks above took effect without a further call, but after the new item index the rules
  // are run explicitly. The text field needs both its check switched on and the first radio item
  // chosen.
  o->UpdateControlStates();
  EXPECT_FALSE(o->UserSpecCommentStringFld->Enabled());

  o->OutputToDbaseTablesActiveCheckFld->SetChecked(false);
  // The controls are of different classes, so the element type has to be written out: a plain
  // braced list could not deduce a common pointer type.
  for (TControl* c :
       std::initializer_list<TControl*>{o->DesignOutput, o->StStOutput, o->DPTableOutConfirm,
                                        o->TransTableAuto, o->UserSpecCommentRadioGrpFld})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  // The master switch must not disable itself, or the user could not turn database output on
  // again.
  EXPECT_TRUE(o->OutputToDbaseTablesActiveCheckFld->Enabled());

  EXPECT_FALSE(o->DebugOutputConfirm->Enabled());
  o->DebugOutput->SetChecked(true);
  EXPECT_TRUE(o->DebugOutputConfirm->Enabled());
}

TEST_F(OutputOptionsTest, ConfirmingWithDuplicateExpressionNamesKeepsTheDialogOpen) {
  o->AddCalcColToGrid("Ratio", "Pt3/Pt2", "", "");
  // Names are compared without regard to case, so ratio duplicates Ratio. The message quotes the
  // first spelling.
  o->AddCalcColToGrid("ratio", "Tt3/Tt2", "", "");
  o->UseCustomFormatsCheckFld->SetChecked(true);
  KilopascalRow(o.get());
  o->CalcColGridModified = true; // the user edited the grid
  o->OKbtnClick(o.get());
  EXPECT_EQ(o->ModalResult(), mrNone);
  EXPECT_EQ(zol::LastDialogText(), "Duplicate Calculated Parameter name\r\nRatio");
  // The duplicate check has to come before the unit formats are applied, so a refused OK leaves
  // the shared tables as they were.
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 100000); // nothing applied
  // Row 2 holds the second expression, since the first one filled the empty row 1. With the names
  // distinct, the same OK call closes the dialog and applies the kilopascal row.
  o->CalcColGrid->SetCells(ccName, 2, "Ratio2");
  o->OKbtnClick(o.get());
  EXPECT_EQ(o->ModalResult(), mrOk);
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 1000);
}

} // namespace
