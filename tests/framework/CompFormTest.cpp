// The component form base: identification and output-name suffix, the
// report, the protocol's base behaviour and the properties by name.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>

#include "FrameworkTestForms.h"
#include "TestSupport.h"

using framework_test::MakeBlock;
using framework_test::TPropTestForm;

namespace {

// Gives each test a fresh block with its form, made by class name as CompformCreate makes it.
// Owner frees the block and the block frees the form, so Block and Form are plain pointers that
// must not be deleted or used once the struct is gone.
struct BlockWithForm {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TZOLcomp* Block = nullptr;
  TPropTestForm* Form = nullptr;
  explicit BlockWithForm(std::vector<framework_test::TLinkSpec> Links = {}) {
    Block = MakeBlock(Owner.get(), nullptr, "Blk", 0, 0, Links);
    Block->SetFormclassname("TPropTestForm");
    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed creation is recorded
    // and the test still runs on. Form is null when Compform is null or of another class, and the
    // tests use it without checking.
    EXPECT_TRUE(Block->CompformCreate());
    Form = dynamic_cast<TPropTestForm*>(Block->Compform);
  }
};

// Copies the lines into a vector so that a whole list is compared at once and a mismatch prints
// both lists.
std::vector<std::string> LinesOf(TStrings* Lines) {
  std::vector<std::string> v;
  for (int i = 0; i < Lines->Count(); ++i)
    v.push_back(Lines->Get(i));
  return v;
}

} // namespace

TEST(CompForm, IdentificationAndOutputSuffix) {
  BlockWithForm b;
  b.Form->CompName->SetText("Combustor");
  b.Form->Nr->SetValue(3);
  EXPECT_EQ(b.Form->IDstr(), "Nr. 3 Component: Combustor");
  EXPECT_EQ(b.Block->CompIDstr(), "Nr. 3 Component: Combustor");
  EXPECT_EQ(b.Block->ShortIDstr(), "Combustor");
  EXPECT_EQ(b.Form->ShortIDstr(), "Combustor");
  EXPECT_EQ(b.Block->CalcNr(), 3);
  b.Block->CreateCompLab();
  b.Block->CompLab->SetCaption("3");
  EXPECT_EQ(b.Block->MessageIDstr(), "Nr. 3 Component \"Combustor\"");

  struct Row {
    const char* Id;
    bool AddNrs;
    int Nr;
    const char* Suffix;
  };
  // The trimmed ID wins whenever it is not empty, whatever AddNrs says: "  HPC  " gives "_HPC".
  // The number stands in only for a blank ID with AddNrs set, so three blanks with number 12 give
  // "_12". With neither there is no suffix at all, not even the underscore.
  const Row rows[] = {{"  HPC  ", true, 7, "_HPC"},
                      {"HPC", false, 7, "_HPC"},
                      {"", true, 7, "_7"},
                      {"   ", true, 12, "_12"},
                      {"", false, 7, ""}};
  for (const Row& r : rows) {
    b.Form->ID->SetText(r.Id);
    b.Form->Ocompnrs->SetChecked(r.AddNrs);
    b.Form->Nr->SetValue(r.Nr);
    EXPECT_EQ(b.Form->CompParID(), r.Suffix) << "'" << r.Id << "' " << r.AddNrs;
  }
}

// The texts naming a component are made again only after something they are
// made of changed: its number, its name, or its block.
TEST(CompForm, IdentificationTextsAreRemadeAfterAChangeOfWhatTheyAreMadeOf) {
  BlockWithForm b;
  b.Form->CompName->SetText("Fan");
  b.Form->Nr->SetValue(2);
  // Asking uses up the change: the first call reports it, the second finds nothing new.
  EXPECT_TRUE(b.Form->IDTextsChanged());
  EXPECT_FALSE(b.Form->IDTextsChanged());
  // The rows run in order on one form, each starting from what the row before left. The two "same
  // again" rows must stay first, while the name is still "Fan" and the number 2; later on they
  // would be real changes.
  const struct {
    const char* Name;
    std::function<void()> Change;
    bool Changed;
  } ways[] = {
      {"the same name again", [&] { b.Form->CompName->SetText("Fan"); }, false},
      {"the same number again", [&] { b.Form->Nr->SetValue(2); }, false},
      {"name", [&] { b.Form->CompName->SetText("Booster"); }, true},
      {"number", [&] { b.Form->Nr->SetValue(5); }, true},
      {"number's text", [&] { b.Form->Nr->SetText("6"); }, true},
      {"another field of the form", [&] { b.Form->ID->SetText("B"); }, true},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.Name);
    w.Change();
    EXPECT_EQ(b.Form->IDTextsChanged(), w.Changed);
    // Besides checking that the change is reported once, this leaves nothing pending for the next
    // row.
    EXPECT_FALSE(b.Form->IDTextsChanged());
  }
  // A number read through a handler is not followed by the form's count.
  b.Form->Nr->OnGetNumValue = [](TObject*, Extended& v) { v = 9; };
  // The handler could return another number at any time without the form noticing, so the answer
  // has to be true at every call, also twice running with no change between. The handler's 9 then
  // replaces the typed 6 in the text.
  EXPECT_TRUE(b.Form->IDTextsChanged());
  EXPECT_TRUE(b.Form->IDTextsChanged());
  EXPECT_EQ(b.Form->IDstr(), "Nr. 9 Component: Booster");
}

TEST(CompForm, ReportMatchesTheStoredFixture) {
  BlockWithForm b({{ltIn1, 0, 30, 25}, {ltOut1, 60, 30, 3}, {ltCtrlin, 30, 0, -1}});
  b.Form->CompName->SetText("HPC");
  b.Form->Nr->SetValue(3);
  b.Form->Remarks->Lines()->Add("High pressure compressor");
  b.Form->Remarks->Lines()->Add("  with two rows of variable stators");
  b.Form->Deteriorated->SetChecked(true);
  TStringList lines;
  b.Form->FormDataToLines(&lines);
  std::ifstream in(zol::test::DataFile("framework/CompFormReport.txt"));
  std::vector<std::string> expected;
  // A fixture that cannot be opened yields no lines, which fails the comparison below, since a
  // report has its headings even for an empty form.
  for (std::string l; std::getline(in, l);)
    expected.push_back(l);
  EXPECT_EQ(LinesOf(&lines), expected);

  // Without remarks and deterioration, and without a block.
  std::unique_ptr<TPropTestForm> lone(NewComponent<TPropTestForm>(nullptr));
  lone->CompName->SetText("Duct");
  TStringList plain;
  lone->FormDataToLines(&plain);
  const std::string dashes(80, '-');
  // With nothing to list, a section keeps its heading and both its rules, and a line of one blank
  // parts the two sections. A number that was never set is reported as 0.
  EXPECT_EQ(LinesOf(&plain),
            (std::vector<std::string>{"Nr. 0 Component: Duct", std::string(80, '='),
                                      "General Data:", dashes, dashes, " ",
                                      "Design Point Data:", dashes, dashes}));
}

TEST(CompForm, CalculatedFollowsResetAndCalc) {
  BlockWithForm b;
  TZOLcompform* f = b.Form;
  EXPECT_FALSE(f->Calculated);
  EXPECT_TRUE(f->CalcInit());
  EXPECT_EQ(f->ComponentCalcMode, cmInit);
  EXPECT_TRUE(f->Calc(cmSteadyState));
  EXPECT_TRUE(f->Calculated);
  EXPECT_EQ(f->ComponentCalcMode, cmSteadyState);
  f->CalculationReset();
  // The reset takes back only the Calculated flag; the mode of the last calculation stays
  // readable.
  EXPECT_FALSE(f->Calculated);
  EXPECT_EQ(f->ComponentCalcMode, cmSteadyState);
  // Every other Boolean operation of the base says go on and changes nothing.
  const bool all =
      f->DefineStatesAndErrors(cmDesign) && f->DefineStatesAndErrorsDP(cmDesign) &&
      f->SetStateFromData() && f->CalcStart(cmDesign) && f->CalcNewStateStart(cmDesign) &&
      f->CalcNewStateBegin(cmDesign) && f->CalcNewStateEnd(cmDesign) && f->CalcFinish(cmDesign) &&
      f->CalcFinally(cmDesign) && f->CalcSimulationFinish() && f->CalcEnd(cmDesign) &&
      f->CalcListBegin(cmDesign) && f->CalcListEnd(cmDesign) &&
      f->CalcModelGlobalParameterSums(cmDesign) && f->CalcAdditionalOutput(cmDesign, true) &&
      f->CalcAdditionalOutputEnd(cmDesign, true) && f->CalcAdditionalParsEnd(cmDesign, true) &&
      f->OutputDataToArraysEnd() && f->ValidateInputData() && f->CheckAllowCompInCfg(true) &&
      f->StepTime(0.1) && f->InitTransient();
  // The chain stops at the first operation that returns false, so a failure here also means that
  // the operations after it were not called.
  EXPECT_TRUE(all);
  EXPECT_FALSE(f->Calculated);
}

TEST(CompForm, DownstreamPriorityAndLinks) {
  // Two outlets are needed here, because the priority decides which of them is followed first.
  BlockWithForm b({{ltIn1, 0, 30, 2}, {ltOut1, 60, 15, 13}, {ltOut2, 60, 45, 21}});
  TZOLcompform* f = b.Form;
  EXPECT_TRUE(f->HasLink(ltOut2));
  EXPECT_FALSE(f->HasLink(ltIn2));
  EXPECT_TRUE(f->CheckLinkForOutput(ltIn1, glpPt));
  // Hidden: nothing changes.
  EXPECT_TRUE(f->CheckComponent(cmDesign));
  EXPECT_EQ(b.Block->GetLink(ltOut1)->CalcOrderPriority(), copNone);
  // Visibility is the switch: CheckComponent passes the choice on to the outlets only while the
  // radio group is shown. That is why the call above left copNone.
  f->DownStrCalcPriorityRGrpFld->SetVisible(true);
  f->DownStrCalcPriorityRGrpFld->SetItemIndex(1); // duct first
  EXPECT_TRUE(f->CheckComponent(cmDesign));
  EXPECT_EQ(b.Block->GetLink(ltOut1)->CalcOrderPriority(), copLast);
  EXPECT_EQ(b.Block->GetLink(ltOut2)->CalcOrderPriority(), copFirst);
  // Index 0 is the mirror image of index 1: Out1 goes from last to first and Out2 from first to
  // last, so a new choice replaces both old priorities.
  f->DownStrCalcPriorityRGrpFld->SetItemIndex(0);
  f->CheckComponent(cmDesign);
  EXPECT_EQ(b.Block->GetLink(ltOut1)->CalcOrderPriority(), copFirst);
  EXPECT_EQ(b.Block->GetLink(ltOut2)->CalcOrderPriority(), copLast);
  // The inlet exists but is linked to nothing, and that gives null rather than an error.
  EXPECT_EQ(f->OtherModelCompform(ltIn1), nullptr);
}

TEST(CompForm, MeasurementsFieldsAndDescriptionLabel) {
  BlockWithForm b;
  TZOLcompform* f = b.Form;
  double eta = 0.88;
  f->AddMeasurement("ETA", eta, ptRatio, usSI);
  ASSERT_EQ(f->CompPerfParameters->Count(), 1);
  auto* p = dynamic_cast<TParameter*>(f->CompPerfParameters->Objects(0));
  ASSERT_NE(p, nullptr);
  // The parameter keeps the address of the variable, not a copy of 0.88, so the variable must
  // outlive every reading of the parameter.
  EXPECT_EQ(p->Pvalue, &eta);
  EXPECT_EQ(f->FindNumFldByCaption("Calc.Nr."), f->Nr);
  // The caption must match to its last character; without the final dot the field is not found.
  EXPECT_EQ(f->FindNumFldByCaption("Calc.Nr"), nullptr);
  f->CompName->SetText("LPT");
  f->Nr->SetValue(9);
  // The field's error text joins its own identification to the form's, and it follows the name and
  // number set just before.
  EXPECT_EQ(f->Nr->ErrorIDstring, f->Nr->GetIDstring() + " in Nr. 9 Component: LPT");
  // The block's description label (Tag 1) shows the name after loading.
  auto* lab = new TLabel(b.Block);
  lab->SetParent(b.Block);
  lab->SetTag(1);
  f->AfterLoad();
  EXPECT_EQ(lab->Caption(), "LPT");
  // Output selection looks at the check fields of the Output tab.
  EXPECT_FALSE(f->OutPutSelected());
  auto* box = new TCheckFld(f);
  // The parent is what counts here: the form owns the box either way, but it is looked for on the
  // Output tab.
  box->SetParent(f->OutpTSheet);
  box->SetChecked(true);
  EXPECT_TRUE(f->OutPutSelected());
  // The form paints, its tabs drawn by the form.
  auto bmp = f->PaintToBitmap();
  ASSERT_NE(bmp, nullptr);
  EXPECT_GT(bmp->CountPixelsNot(clWhite), 0);
}

TEST(CompFormProperties, NamesFromListTexts) {
  struct Row {
    const char* Text;
    const char* Name;
  };
  // The name ends at the first blank, which drops " : Double" and leaves nothing of " SFeta". The
  // underscores put in front, one or two, are those of the property's registered name, while "-x"
  // comes back unchanged.
  const Row rows[] = {{"SFeta : Double", "_SFeta"},
                      {"Wdes : Double", "__Wdes"},
                      {"MapDesBETA : Double", "__MapDesBETA"},
                      {"DesGearRatio", "__DesGearRatio"},
                      {"-x", "-x"},
                      {"", ""},
                      {" SFeta", ""}};
  for (const Row& r : rows)
    EXPECT_EQ(TZOLcompform::GetPropNameFromStr(r.Text), r.Name) << r.Text;
}

TEST(CompFormProperties, ReadAndWriteByName) {
  BlockWithForm b;
  TPropTestForm* f = b.Form;
  EXPECT_EQ(f->GetPropertyValue("Wdes"), 20);
  EXPECT_EQ(f->GetPropertyValue("SFeta : Double"), 0.9);
  EXPECT_EQ(f->GetPropertyValue("sfeta"), 0.9); // case ignored
  EXPECT_EQ(f->GetPropertyValue("MapDesBETA"), 0.5);
  EXPECT_EQ(f->GetPropertyValue("DesGearRatio : Double"), 1);
  EXPECT_EQ(f->GetPropertyValue("Nstages : Integer"), 3);
  // An enumeration is read as its ordinal, converted to double.
  EXPECT_EQ(f->GetPropertyValue("SpecOption"), static_cast<double>(ssoNone));
  EXPECT_TRUE(f->SetPropertyValue("SFeta", 0.95));
  EXPECT_EQ(f->SFeta, 0.95);
  EXPECT_TRUE(f->SetPropertyValue("Wdes", 25.5));
  EXPECT_EQ(f->Wdes, 25.5);
  EXPECT_TRUE(f->SetPropertyValue("Nstages", 4.6)); // the nearest integer
  EXPECT_EQ(f->Nstages, 5);
  // Ordinals are rounded like integers: 1.2 becomes 1, which is ssoMach.
  EXPECT_TRUE(f->SetPropertyValue("SpecOption", 1.2));
  EXPECT_EQ(f->SpecOption, ssoMach);
  // An ordinal outside the enumeration, or no number, changes nothing.
  EXPECT_FALSE(f->SetPropertyValue("SpecOption", 7));
  EXPECT_FALSE(f->SetPropertyValue("Nstages", std::nan("")));
  EXPECT_EQ(f->SpecOption, ssoMach);
  EXPECT_EQ(f->Nstages, 5);
  // A missing property reads 0 and is not written.
  EXPECT_EQ(f->GetPropertyValue("NoSuch"), 0);
  EXPECT_FALSE(f->SetPropertyValue("NoSuch", 1));
  // Blanks around the name and its case do not matter, so both spellings must find the same
  // property.
  EXPECT_EQ(f->GetProperty("  __Wdes "), f->GetProperty("__wdes"));
  EXPECT_EQ(f->GetProperty(""), nullptr);
}

TEST(CompFormProperties, ListsByKey) {
  BlockWithForm b;
  TStringList single, dbl;
  // The key "_" must not take in the names that begin with "__", although they begin with "_" too.
  // The two lists share no entry, and their texts come without the underscores.
  b.Form->GetPropertyList(&single, "_");
  b.Form->GetPropertyList(&dbl, "__");
  EXPECT_EQ(LinesOf(&single), (std::vector<std::string>{"SFeta : Double", "Nstages : Integer",
                                                        "SpecOption : TStaticSpecOption"}));
  EXPECT_EQ(LinesOf(&dbl), (std::vector<std::string>{"Wdes : Double", "MapDesBETA : Double",
                                                     "DesGearRatio : Double"}));
  // The list texts lead back to the properties.
  for (const auto& text : LinesOf(&dbl))
    EXPECT_NE(b.Form->GetProperty(TZOLcompform::GetPropNameFromStr(text)), nullptr) << text;
  TComboBoxFld* combo = new TComboBoxFld(b.Form);
  // The saved text has to be there before the list is filled, as filling selects the entry equal
  // to it: here the first of three, index 0.
  combo->SavedText = "Wdes : Double";
  b.Form->GetProperties_into_ComboBox(combo, "__");
  EXPECT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "Wdes : Double");
}
