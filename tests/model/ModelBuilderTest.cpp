// The model builder: blocks added by class and name, connected by station,
// inputs set by name; the model's own re-linking by position must find
// exactly the connections made, and the built model must run.
#include <gtest/gtest.h>

#include "GasioTestComps.h"
#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Combustor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/model/ModelBuilder.h"

using namespace zol::test;

namespace {

// The blocks linked to Block's point of that type, by component name.
std::string LinkedName(TZOLcompform* Form, TLinktype Type) {
  TZOLLink* l = Form->Block()->GetLink(Type);
  if (!l || !l->Linked || !l->Otherlink) return "";
  TZOLcomp* other = l->Otherlink->Comp();
  return other && other->Compform ? other->Compform->CompName->Text() : "";
}

} // namespace

TEST(ModelBuilder, PaletteBlocksLinkAsConnectedAndKeepTheirLinksOnReLinking) {
  DialogScope dialogs;
  TGasioTestModel t;
  TModelBuilder& b = t.Builder;
  TZOLcompform* inlet = b.Add("TInlet", "Inlet");
  TZOLcompform* comp = b.Add("TComprForm", "Compressor");
  TZOLcompform* comb = b.Add("TCombustor", "Combustor");
  TZOLcompform* turb = b.Add("TTurbin", "Turbine");
  TZOLcompform* noz = b.Add("TExhNozzleForm", "Nozzle");
  TZOLcompform* fuel = b.Add("TFuelCtrlForm", "FuelControl");
  ASSERT_TRUE(inlet && comp && comb && turb && noz && fuel);
  EXPECT_EQ(b.Add("TNoSuchForm", "X"), nullptr);

  // Connected out of flow order: the later block moves to the earlier.
  ASSERT_TRUE(b.Connect(turb, ltOut1, noz, ltIn1));
  ASSERT_TRUE(b.Connect(inlet, ltOut1, comp, ltIn1));
  ASSERT_TRUE(b.Connect(comb, ltOut1, turb, ltIn1));
  ASSERT_TRUE(b.Connect(comp, ltOut1, comb, ltIn1));
  ASSERT_TRUE(b.Connect(fuel, ltCtrlout, comb, ltCtrlin));
  EXPECT_FALSE(b.Connect(inlet, ltOut2, comp, ltIn1)); // no such point
  ASSERT_TRUE(b.Link()) << AllMessages();

  EXPECT_EQ(LinkedName(inlet, ltOut1), "Compressor");
  EXPECT_EQ(LinkedName(comp, ltOut1), "Combustor");
  EXPECT_EQ(LinkedName(comb, ltOut1), "Turbine");
  EXPECT_EQ(LinkedName(turb, ltOut1), "Nozzle");
  EXPECT_EQ(LinkedName(fuel, ltCtrlout), "Combustor");
  // The entry takes the exit's station: the nozzle is fed at 5, not at its
  // template's 7.
  EXPECT_EQ(noz->Block()->GetLink(ltIn1)->Station(), 5);
  // The gas path lies in a row with the fuel control on top of the
  // combustor; nothing overlaps.
  EXPECT_EQ(comp->Block()->Top(), inlet->Block()->Top());
  EXPECT_EQ(noz->Block()->Left(), turb->Block()->Left() + turb->Block()->Width());
  EXPECT_EQ(fuel->Block()->Left(), comb->Block()->Left());
  EXPECT_EQ(fuel->Block()->Top() + fuel->Block()->Height(), comb->Block()->Top());
  // The calculation list starts at the inlet and holds every block.
  ASSERT_EQ(t.Model->CalcList.size(), 6u);
  EXPECT_EQ(t.Model->CalcList.front(), inlet->Block());

  // A free block goes under the diagram, apart from everything.
  TZOLcompform* host = b.Add("TManualCaseCtrlForm", "CaseControl");
  ASSERT_TRUE(host);
  b.PlaceBelow(host, comb);
  EXPECT_EQ(host->Block()->Left(), comb->Block()->Left());
  EXPECT_GT(host->Block()->Top(), comb->Block()->Top() + comb->Block()->Height());
  EXPECT_TRUE(b.Link()) << AllMessages();
}

TEST(ModelBuilder, ABuiltInletAndNozzleSolveTheirDesignPoint) {
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* inlet = dynamic_cast<TInlet*>(t.Builder.Add("TInlet", "Inlet"));
  auto* noz = dynamic_cast<TExhNozzleForm*>(t.Builder.Add("TExhNozzleForm", "Nozzle"));
  ASSERT_TRUE(inlet && noz);
  ASSERT_TRUE(t.Builder.Connect(inlet, ltOut1, noz, ltIn1));
  ASSERT_TRUE(t.Builder.Link()) << AllMessages();
  t.SetDesignFlight(0, 0.5);
  ASSERT_TRUE(TModelBuilder::Set(inlet, "Wdes", 20));
  ASSERT_TRUE(t.Solve(cmDesign)) << AllMessages();
  EXPECT_DOUBLE_EQ(noz->In1.W, 20);
  EXPECT_DOUBLE_EQ(noz->In1.Pt, inlet->Out1.Pt);
  EXPECT_GT(t.Model->FGtotal, 0);
}

// A splitter whose two flows meet again in a mixer: the last connection
// closes a loop, so no block can move; the entry point goes to the exit.
TEST(ModelBuilder, AConnectionThatClosesALoopStillLinks) {
  DialogScope dialogs;
  TGasioTestModel t;
  TGasioTestSource* src = t.Source("Source", 2);
  auto* split = t.Add<TGasioTestDuct>("Split", {{ltIn1, 2}, {ltOut1, 21}, {ltOut2, 13}});
  TGasioTestDuct* core = t.Duct("Core", 21, 22);
  TGasioTestDuct* bypass = t.Duct("Bypass", 13, 16);
  auto* mix = t.Add<TGasioTestDuct>("Mixer", {{ltIn1, 22}, {ltIn2, 16}});
  TModelBuilder& b = t.Builder;
  ASSERT_TRUE(b.Connect(src, ltOut1, split, ltIn1));
  ASSERT_TRUE(b.Connect(split, ltOut1, core, ltIn1));
  ASSERT_TRUE(b.Connect(split, ltOut2, bypass, ltIn1));
  ASSERT_TRUE(b.Connect(core, ltOut1, mix, ltIn1));
  ASSERT_TRUE(b.Connect(bypass, ltOut1, mix, ltIn2));
  ASSERT_TRUE(b.Link()) << AllMessages();
  EXPECT_EQ(LinkedName(split, ltOut2), "Bypass");
  EXPECT_EQ(LinkedName(mix, ltIn1), "Core");
  EXPECT_EQ(LinkedName(mix, ltIn2), "Bypass");
  // No two blocks overlap.
  const std::vector<TZOLcomp*> blocks = t.Model->DiagramBlocks();
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t j = i + 1; j < blocks.size(); ++j) {
      const TZOLcomp *p = blocks[i], *q = blocks[j];
      const bool overlap = p->Left() < q->Left() + q->Width() &&
                           q->Left() < p->Left() + p->Width() &&
                           p->Top() < q->Top() + q->Height() && q->Top() < p->Top() + p->Height();
      EXPECT_FALSE(overlap) << p->Name() << " " << q->Name();
    }
}

TEST(ModelBuilder, InputsAreSetByFieldIDOrPropertyName) {
  DialogScope dialogs;
  TGasioTestModel t;
  auto* inlet = dynamic_cast<TInlet*>(t.Builder.Add("TInlet", "Inlet"));
  auto* noz = dynamic_cast<TExhNozzleForm*>(t.Builder.Add("TExhNozzleForm", "Nozzle"));
  ASSERT_TRUE(inlet && noz);
  struct TCase {
    TZOLcompform* Form;
    const char* Name;
    double Value;
    std::function<double()> Read;
  };
  const TCase cases[] = {
      {inlet, "Wdes", 42.5, [&] { return double(inlet->Wdes->Value()); }},          // number field
      {inlet, "Owin", 1, [&] { return inlet->Owin->Checked() ? 1.0 : 0.0; }},       // check box
      {inlet, "ModelOpt", 1, [&] { return double(inlet->ModelOpt->ItemIndex()); }}, // radio group
      {inlet, "_RR", 0.97, [&] { return double(inlet->RRuser->Value()); }},         // property
      {inlet, "__Wdes", 17, [&] { return double(inlet->Wdes->Value()); }}, // design property
      {noz, "Cvjet", 0.985, [&] { return double(noz->Cvjet->Value()); }},
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(TModelBuilder::Set(c.Form, c.Name, c.Value)) << c.Name;
    EXPECT_DOUBLE_EQ(c.Read(), c.Value) << c.Name;
  }
  EXPECT_FALSE(TModelBuilder::Set(inlet, "NoSuchInput", 1));
  EXPECT_FALSE(TModelBuilder::Set(nullptr, "Wdes", 1));
  EXPECT_TRUE(TModelBuilder::SetText(inlet, "CompName", "Intake"));
  EXPECT_EQ(inlet->CompName->Text(), "Intake");
  EXPECT_FALSE(TModelBuilder::SetText(inlet, "Wdes", "12.5")); // a number is no text
  EXPECT_FALSE(TModelBuilder::SetText(inlet, "NoSuchField", "x"));
}

TEST(ModelBuilder, SettingAnInputFiresTheEventsOfAPersonsChange) {
  DialogScope dialogs;
  TGasioTestModel t;
  auto* inlet = dynamic_cast<TInlet*>(t.Builder.Add("TInlet", "Inlet"));
  auto* comb = dynamic_cast<TCombustor*>(t.Builder.Add("TCombustor", "Combustor"));
  ASSERT_TRUE(inlet && comb);
  // What a form does on the change: the combustor's fuel type fills the
  // fuel's properties from the fuel table.
  ASSERT_TRUE(TModelBuilder::Set(comb, "DesFuelCBox", ftNatGas));
  EXPECT_EQ(comb->DesFuelCBox->ItemIndex(), ftNatGas);
  EXPECT_DOUBLE_EQ(double(comb->DesFuel.LHV->Value()), FuelTypeData[ftNatGas].LHV);
  EXPECT_DOUBLE_EQ(double(comb->DesFuel.HCrat->Value()), FuelTypeData[ftNatGas].HCratio);
  EXPECT_EQ(comb->DesFuelCBox->SavedText, FuelTypeData[ftNatGas].Name);
  // The fuel the field holds already: a value set afterwards stays.
  comb->DesFuel.LHV->SetValue(4.9e7);
  ASSERT_TRUE(TModelBuilder::Set(comb, "DesFuelCBox", ftNatGas));
  EXPECT_DOUBLE_EQ(double(comb->DesFuel.LHV->Value()), 4.9e7);
  // The off-design fuel by its own field; the design fuel keeps its own.
  ASSERT_TRUE(TModelBuilder::Set(comb, "FuelCBox", ftHydrogen));
  EXPECT_DOUBLE_EQ(double(comb->ODFuel.LHV->Value()), FuelTypeData[ftHydrogen].LHV);
  EXPECT_DOUBLE_EQ(double(comb->DesFuel.LHV->Value()), 4.9e7);

  // Each kind of field: one event for a change, none for the value it holds.
  int events = 0;
  auto count = [&](TObject*) { ++events; };
  inlet->Wdes->OnChange = count;
  inlet->Owin->OnClick = count;
  inlet->ModelOpt->OnClick = count;
  inlet->CompName->OnChange = count;
  comb->FuelCBox->OnChange = count;
  const struct {
    TZOLcompform* Form;
    const char* Name;
    double Value;
  } kinds[] = {{inlet, "Wdes", 42.5},                               // number field
               {inlet, "Owin", inlet->Owin->Checked() ? 0.0 : 1.0}, // check box
               {inlet, "ModelOpt", 2},                              // radio group
               {comb, "FuelCBox", ftAvtur}};                        // combo box
  for (const auto& k : kinds) {
    events = 0;
    ASSERT_TRUE(TModelBuilder::Set(k.Form, k.Name, k.Value)) << k.Name;
    EXPECT_EQ(events, 1) << k.Name;
    ASSERT_TRUE(TModelBuilder::Set(k.Form, k.Name, k.Value)) << k.Name;
    EXPECT_EQ(events, 1) << k.Name << " set again";
  }
  events = 0;
  ASSERT_TRUE(TModelBuilder::SetText(inlet, "CompName", "Intake"));
  EXPECT_EQ(events, 1);
  ASSERT_TRUE(TModelBuilder::SetText(inlet, "CompName", "Intake"));
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(dialogs.Log().empty());
}
