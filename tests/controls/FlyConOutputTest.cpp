// What the ambient and flight conditions give the rest of the system: output
// names and values, identification, the report section and properties by
// name.
#include "FlyConTestSupport.h"

#include "platform/StringList.h"

namespace flycon_test {
namespace {

struct FlyConOutputTest : FlyConFixture {
  // Sixteen boxes are checked but the tests expect fifteen names, because OGC posts no named value
  // of its own; it stands for the gas composition.
  void CheckAllOutputs() {
    for (TCheckFld* c :
         {f->Ozp, f->Odts, f->Ops, f->Ots, f->Orho, f->Omach, f->Ovt, f->Ovc, f->Opdyn, f->Opt,
          f->Ott, f->OGC, f->Ohummass, f->OHumvol, f->OHumrel, f->Ompercliquid})
      c->SetChecked(true);
  }
};

TEST_F(FlyConOutputTest, OutputNamesFollowTheRenamingStationAndObjectOptions) {
  CheckAllOutputs();
  // The station suffix, "a" or the model's label, appears on the static, speed and total values
  // but not on Zp, Rho, q or the humidity names. With object names the suffix gives way to a
  // prefix, "Amb." or "Fa.".
  struct {
    const char* Name;
    bool ParamOutput, AltStation, Rename;
    std::vector<std::string> Names;
  } cases[] = {
      {"no options",
       false,
       false,
       false,
       {"Zp", "dTsa", "Psa", "Tsa", "Rho", "Macha", "Vta", "Vca", "q", "Pta", "Tta", "HumM", "HumV",
        "Hum.Rel", "Mliquid"}},
      {"renamed",
       false,
       false,
       true,
       {"alt", "dTsa", "Psa", "Tsa", "rho", "MN", "VTAS", "VCAS", "q", "Pta", "Tta", "HumM", "HumV",
        "humRel", "WliqPct"}},
      {"alternative station \"0\"",
       false,
       true,
       false,
       {"Zp", "dTs0", "Ps0", "Ts0", "Rho", "Mach0", "Vt0", "Vc0", "q", "Pt0", "Tt0", "HumM", "HumV",
        "Hum.Rel", "Mliquid"}},
      {"object names",
       true,
       false,
       false,
       {"Amb.Zp", "Amb.dTs", "Amb.Ps", "Amb.Ts", "Amb.Rho", "Fa.Mach", "Fa.Vt", "Fa.Vc", "Fa.q",
        "Fa.Pt", "Fa.Tt", "Amb.HumM", "Amb.HumV", "Amb.Hum.Rel", "Amb.Mliquid"}},
  };
  // The label is set for all rows but takes effect only where AltStation is true, so the other
  // rows also show that it is otherwise ignored.
  model->AmbientLabel = "0";
  for (auto& k : cases) {
    SCOPED_TRACE(k.Name);
    model->ParamOutput = k.ParamOutput;
    model->AltStation = k.AltStation;
    model->Rename = k.Rename;
    // The model collects what is posted, so both lists are emptied to keep the names of one row
    // out of the next.
    model->Posted.clear();
    model->SpeciesStations.clear();
    f->OutputDataTo(otOutpArrays);
    EXPECT_EQ(model->PostedNames(), k.Names);
    EXPECT_EQ(model->SpeciesStations,
              std::vector<std::string>{k.AltStation ? "0" : "a"}); // the composition follows
  }
}

TEST_F(FlyConOutputTest, OutputValuesAreTheCurrentPointInTheFormsUnits) {
  CheckAllOutputs();
  f->SpeedTypedes->SetItemIndex(skMach);
  Set(f->Zpdes, 1000);
  Set(f->Machdes, 0.5);
  f->DesHumiditySpec->SetItemIndex(2);
  Set(f->DesHumRelPerc, 50);
  // The outputs come from the current point and not from the fields, so the design point has to be
  // calculated before anything is posted.
  ASSERT_TRUE(f->SetAmbConditions(cmDesign, 0));
  // The units change after the calculation. The numbers below are still SI, such as 1000 for Zp,
  // and the imperial choice travels beside them as the unit system of the posted value.
  f->UnitsCBoxFld->SetItemIndex(2);
  f->OutputDataTo(otOPreport);
  const TAmbConditions& c = f->AmbConditions;
  std::map<std::string, TPosted> byName;
  for (const TPosted& p : model->Posted)
    byName[p.Name] = p;
  // The map would merge two values posted under one name, so the size also guards against
  // duplicate names.
  ASSERT_EQ(byName.size(), 15u);
  // The expected values are worked out from the inputs where possible. For the dynamic pressure,
  // 0.25 is the square of Mach 0.5 and 1.4 is the gamma of dry air.
  struct {
    const char* Name;
    double Value;
    TParType ParType;
  } expected[] = {{"Zp", 1000, ptZp},
                  {"dTsa", 0, ptTemp},
                  {"Psa", IsaP(1000), ptPress},
                  {"Tsa", IsaT(1000), ptTemp},
                  {"Rho", c.Ps / (StdAirR * c.Ts), ptRho},
                  {"Macha", 0.5, ptRatio},
                  {"Vta", 0.5 * SoundSpeed(IsaT(1000)), ptVelocity},
                  {"Vca", c.Vc, ptVelocity},
                  // Humid air has a gamma a little below that of dry air.
                  {"q", 0.5 * 1.4 * c.Ps * 0.25, ptPress},
                  {"Pta", PtOf(c.Ps, 0.5), ptPress},
                  {"Tta", TtOf(c.Ts, 0.5), ptTemp},
                  {"HumM", f->Hummperc, ptConcM},
                  {"HumV", f->Humvperc, ptConcV},
                  {"Hum.Rel", 50, ptPercent},
                  {"Mliquid", 0, ptPercent}};
  for (auto& e : expected) {
    SCOPED_TRACE(e.Name);
    ASSERT_EQ(byName.count(e.Name), 1u);
    const TPosted& p = byName[e.Name];
    // The tolerance is relative above 1 and absolute below it: 2 for an altitude of 1000, but
    // 0.002 for Mach 0.5. It also has to absorb the small difference in gamma.
    EXPECT_NEAR(p.Value, e.Value, 2e-3 * std::max(1.0, std::fabs(e.Value)));
    EXPECT_EQ(p.ParType, e.ParType);
    EXPECT_EQ(p.UnitSystem, usImperial);
    EXPECT_EQ(p.Target, otOPreport);
  }
  // Relative humidity is already in percent, so 50 times the ratio of saturation to ambient
  // pressure gives percent by volume directly.
  EXPECT_NEAR(f->Humvperc, 50 * SaturationPressure(IsaT(1000)) / IsaP(1000), 1e-4);
  // Only checked boxes are posted.
  model->Posted.clear();
  // Ott and OGC are left checked. That a single name is posted confirms that OGC contributes none.
  for (TCheckFld* b : {f->Ozp, f->Odts, f->Ops, f->Ots, f->Orho, f->Omach, f->Ovt, f->Ovc, f->Opdyn,
                       f->Opt, f->Ohummass, f->OHumvol, f->OHumrel, f->Ompercliquid})
    b->SetChecked(false);
  f->OutputDataTo(otOutpArrays);
  EXPECT_EQ(model->PostedNames(), std::vector<std::string>{"Tta"});
}

TEST_F(FlyConOutputTest, IdentificationAndUnitSystem) {
  EXPECT_EQ(f->IDstr(), "Ambient / Flight conditions");
  EXPECT_EQ(f->ObjectStr(), "");
  EXPECT_EQ(f->getAmbCondString(), "a");
  model->ParamOutput = true;
  EXPECT_EQ(f->IDstr(), "Amb");
  // The label is used only with the alternative station option; before that the station was "a"
  // although object names were already on.
  model->AltStation = true;
  model->AmbientLabel = "amb";
  EXPECT_EQ(f->getAmbCondString(), "amb");

  model->UnitSystem = usImperial;
  EXPECT_EQ(f->FlyConUnitSystem(), usImperial); // "As Model"
  // The model is still imperial here, so an explicit choice of SI must take precedence over it.
  f->UnitsCBoxFld->SetItemIndex(1);
  EXPECT_EQ(f->FlyConUnitSystem(), usSI);
  f->UnitsCBoxFld->SetItemIndex(2);
  // The combo box alone changes only what FlyConUnitSystem returns. SetUnits carries the choice on
  // to the fields, the table columns and the unit texts in the speed options.
  f->SetUnits();
  EXPECT_EQ(f->Zp->UnitSystem(), usImperial);
  EXPECT_EQ(f->TransGrid->Columns()->Items(fcZp)->UnitSystem(), usImperial);
  EXPECT_EQ(f->SpeedType->Items()->Strings(1), "Vt [ft/s]");
  EXPECT_EQ(f->SpeedTypedes->Items()->Strings(2), "Vc [ft/s]");
  EXPECT_DOUBLE_EQ(V(f->Ps), 101325); // values stay SI
}

// ---- report
// ----------------------------------------------------------------------------------------

TEST_F(FlyConOutputTest, TheReportSectionListsBothPagesAndATableInUse) {
  f->SpeedTypedes->SetItemIndex(skVt);
  f->AtmosModelType->SetItemIndex(atISAplusC);
  // The report prints calculated values too, so a design point is calculated before the lines are
  // collected.
  ASSERT_TRUE(f->SetAmbConditions(cmDesign, 0));
  TStringList lines;
  f->FormDataToLines(&lines);
  std::vector<std::string> l;
  for (int i = 0; i < lines.Count(); ++i)
    l.push_back(lines[i]);
  const std::string eq(80, '='), dash(80, '-');
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "Ambient / Flight conditions");
  EXPECT_EQ(l[1], eq);
  EXPECT_EQ(l[2], "Atmosphere model: ISA+");
  EXPECT_EQ(l[3], " ");
  EXPECT_EQ(l[4], "Design Conditions:");
  EXPECT_EQ(l[5], dash);
  // A field line: caption, parameter right-aligned, "=" and the shown value.
  TStringList one;
  // The expected line is built by the form's own formatter from the same field, so the column
  // widths are not repeated in the test.
  TFieldForm::TEditToLines(&one, "Pressure Altitude", "Zpdes", f->Zpdes);
  EXPECT_EQ(l[6], one[0]);
  EXPECT_NE(l[6].find("Zpdes = " + f->Zpdes->Text()), std::string::npos);
  // Most headings are looked up by text alone, so their distance from the start may change without
  // breaking the test.
  auto has = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
  EXPECT_TRUE(has("Design Air speed data  (Vtdes was specified):"));
  EXPECT_TRUE(has("Air speed data  (Mach was specified):"));
  EXPECT_TRUE(has("Design Total free stream conditions:"));
  EXPECT_TRUE(has("Design Humidity:"));
  EXPECT_TRUE(has("Off-design Conditions:"));
  EXPECT_TRUE(has("Total free stream conditions:"));
  EXPECT_EQ(l[l.size() - 5], "Humidity:"); // heading, line, three fields: no closing line
  EXPECT_NE(l.back().find("Hum.Res [%]"), std::string::npos);
  EXPECT_FALSE(has("Flight conditions transient input data:"));

  // A table of more than one row follows the off-design humidity.
  f->TransGrid->SetRowCount(3);
  f->TransGrid->SetDValues(fcTime, 2, 10);
  lines.Clear();
  f->FormDataToLines(&lines);
  int at = lines.IndexOf("Flight conditions transient input data:");
  // IndexOf returns -1 for a missing line, so the test stops here before it reads lines relative
  // to the heading.
  ASSERT_GT(at, 0);
  EXPECT_EQ(lines[at - 2], dash);
  EXPECT_EQ(lines[at + 1], dash);
  EXPECT_EQ(lines.Count(), at + 2 + 3);        // title line and two rows
  EXPECT_EQ(lines[at + 2].rfind("  ", 0), 0u); // indented by two blanks
  EXPECT_NE(lines[at + 2].find("Pnt/Time"), std::string::npos);
  EXPECT_NE(lines[at + 2].find("Brk"), std::string::npos);
  // One row only with a temperature offset.
  f->TransGrid->SetRowCount(2);
  f->TransGrid->SetDValues(fcdTs, 1, 5);
  // The heading from the longer table is still in the list and would satisfy the search, so the
  // list is emptied first.
  lines.Clear();
  f->FormDataToLines(&lines);
  EXPECT_GT(lines.IndexOf("Flight conditions transient input data:"), 0);
}

// ---- properties
// ----------------------------------------------------------------------------------

TEST_F(FlyConOutputTest, PropertyListsOfferTheInputsOfTheChosenOptions) {
  // The key selects the page: one underscore for the off-design properties, two for the design
  // ones.
  auto list = [&](const std::string& key) {
    TStringList l;
    f->GetPropertyList(&l, key);
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i)
      v.push_back(l[i]);
    return v;
  };
  EXPECT_EQ(list("_"), (std::vector<std::string>{"Mach : Double", "Zp : Double"}));
  f->AtmosModelType->SetItemIndex(atCustom);
  f->SpeedType->SetItemIndex(skVc);
  // Zp is still offered with atCustom although its input field is closed then, so the list is not
  // simply the set of enabled fields.
  EXPECT_EQ(list("_"),
            (std::vector<std::string>{"Ps : Double", "Ts : Double", "Vc : Double", "Zp : Double"}));
  f->AtmosModelType->SetItemIndex(atISAplusC);
  f->SpeedType->SetItemIndex(skVt);
  EXPECT_EQ(list("_"), (std::vector<std::string>{"dTs : Double", "Vt : Double", "Zp : Double"}));
  // Design properties do not depend on the options.
  EXPECT_EQ(list("__"), (std::vector<std::string>{"Mach : Double", "Zp : Double", "dTs : Double",
                                                  "Vt : Double", "Vc : Double"}));
  EXPECT_TRUE(TFormFlyCon::PropKeyMatches("_Ps", "_"));
  // The design key begins with the off-design key, so a plain prefix test would put design
  // properties into the off-design list.
  EXPECT_FALSE(TFormFlyCon::PropKeyMatches("__Zp", "_"));

  TComboBoxFld* combo = new TComboBoxFld(f);
  combo->SetParent(f);
  // Filling the box replaces its items, so the earlier choice is kept in SavedText and must be
  // selected again afterwards.
  combo->SavedText = "Zp : Double";
  f->GetProperties_into_ComboBox(combo, "__");
  EXPECT_EQ(combo->Items()->Count(), 5);
  EXPECT_EQ(combo->Text(), "Zp : Double");
}

TEST_F(FlyConOutputTest, PropertiesByNameReadAndWriteTheirFields) {
  // The name ends at the first blank, which drops the type text. Names ending in "des" get two
  // underscores and the others one, while an empty name or one starting with "-" stays as it is.
  struct {
    const char* Text;
    const char* Resolved;
  } names[] = {{"Zp", "_Zp"}, {"Zp : Double", "_Zp"},        {"Zpdes", "__Zpdes"}, {"-Zp", "-Zp"},
               {"", ""},      {"Machdes extra", "__Machdes"}};
  for (auto& k : names)
    EXPECT_EQ(TFormFlyCon::GetPropNameFromStr(k.Text), k.Resolved) << k.Text;

  f->SetPropertyValue("Zp", 2500);
  EXPECT_DOUBLE_EQ(V(f->Zp), 2500);
  // The lower-case name finds the same field, so reading does not depend on case.
  EXPECT_DOUBLE_EQ(f->GetPropertyValue("zp"), 2500);
  // Design names find the design fields.
  f->SetPropertyValue("Zpdes", 700);
  EXPECT_DOUBLE_EQ(V(f->Zpdes), 700);
  EXPECT_DOUBLE_EQ(f->GetPropertyValue("Zpdes : Double"), 700);
  EXPECT_DOUBLE_EQ(V(f->Zp), 2500);
  // Setters keep values inside the field's limits ...
  f->SetPropertyValue("Zp", 1e6);
  EXPECT_DOUBLE_EQ(V(f->Zp), 80000);
  f->SetPropertyValue("Mach", -1);
  // Clamping is silent: 1e6 became 80000 and -1 becomes 0 without a message, so a caller that
  // needs to know must read the value back.
  EXPECT_DOUBLE_EQ(V(f->Mach), 0);
  EXPECT_TRUE(Messages().empty());
  // ... except those of Ps and Ts, which refuse with the field's message.
  Set(f->Ps, 90000);
  f->SetPropertyValue("Ps", -5);
  // The refused -5 leaves the earlier 90000 in place and is not moved to the nearest limit.
  EXPECT_DOUBLE_EQ(V(f->Ps), 90000);
  EXPECT_EQ(Messages().size(), 1u);
  f->SetPropertyValue("Ts", 250);
  EXPECT_DOUBLE_EQ(V(f->Ts), 250);
  // Unknown names read 0 and are ignored.
  EXPECT_EQ(f->GetPropertyValue("Tt"), 0);
  // There is no result to compare; the test passes if the call returns without an exception.
  f->SetPropertyValue("NoSuchProperty", 3);
}

} // namespace
} // namespace flycon_test
