// The duct, rotating duct and heat-sink inputs through the project XML:
// stored under their keys and read back into a fresh form, the local
// pressure-loss maps under their own nodes.
#include <gtest/gtest.h>

#include "CombustorTestComps.h"
#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/components/HeatSink.h"
#include "source/components/RotatingDuct.h"

using namespace zol::test;

namespace {

// Gives null when the component made under the palette name is not of the requested type, so
// callers check the result before using it.
template <class T> T* Fresh(TGasioTestModel& t, const char* Palette, const char* Name) {
  return dynamic_cast<T*>(t.Add(Palette, Name));
}

} // namespace

TEST(DuctProjectXml, RotatingDuctFieldsAndLossMapsRoundTrip) {
  TGasioTestModel t;
  DialogScope dialogs;
  // The palette name is a string of its own and its case differs from the C++ type name. It has to
  // be kept as spelled here.
  auto* rd = Fresh<TRotatingDuctForm>(t, "TRotatingDuctform", "RD");
  ASSERT_NE(rd, nullptr);
  rd->dprel1des->SetValue(0.031);
  rd->DpOptions1->SetItemIndex(2);
  rd->Dprel1->SetValue(0.012);
  rd->CalcDp1Fund->SetChecked(true);
  rd->A1->SetValue(0.07);
  rd->WcDp1mapdes->SetValue(12.5);
  rd->QindesFld->SetValue(1.5e6);
  rd->QinFld->SetValue(1.2e6);
  rd->ODexitareaFld->SetValue(0.3);
  // Grid arguments are column first, then row, then the value: row 1 takes bleed number 4 with a
  // fraction of 0.5.
  rd->BleedinFlowGrid->SetDValues(bicBleedNr, 1, 4);
  rd->BleedinFlowGrid->SetDValues(bicFrac, 1, 0.5);
  rd->RadiusInNumFld->SetValue(0.15);
  rd->RadiusOutNumFld->SetValue(0.35);
  rd->Ndes->SetValue(12000);
  rd->ShaftID->SetText("HP");
  rd->Opw->SetChecked(true);
  EmbedTwoRowLossMap(*rd->MapDp1);
  // Selecting the local map is part of the state under test: the second form must report IsLocal
  // after reading, without its own radio button being touched.
  rd->PressLossMapFlow1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);

  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  rd->WriteToXML(node);
  // The keys are checked in the XML itself, because a renamed key would still pass a write and
  // read by the same code while older projects lost the value. Nuserspec was never set above, so
  // an untouched field must be stored too.
  for (const char* key :
       {"dprel1des", "DpOptions1", "Dprel1", "CalcDp1Fund", "A1", "WcDp1mapdes", "QindesFld",
        "QinFld", "ODexitareaFld", "BleedinFlowGrid", "RadiusInNumFld", "RadiusOutNumFld", "Ndes",
        "Nuserspec", "ShaftID", "Opw"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;

  // The map's node is found by its own ID, MapDpLoss1, which differs from the member name MapDp1.
  EXPECT_TRUE(node.NodeByAttribute("TMap", "ID", "MapDpLoss1"));
  // Flow 2's empty map writes no node.
  EXPECT_FALSE(node.NodeByAttribute("TMap", "ID", "MapDpLoss2"));

  // A second component in the same model receives the data, so the values checked below can only
  // come from its defaults or from the XML.
  auto* other = Fresh<TRotatingDuctForm>(t, "TRotatingDuctform", "RD2");
  other->ReadFromXML(node, false);
  EXPECT_DOUBLE_EQ(other->dprel1des->Value(), 0.031);
  EXPECT_EQ(other->DpOptions1->ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(other->Dprel1->Value(), 0.012);
  EXPECT_TRUE(other->CalcDp1Fund->Checked());
  EXPECT_DOUBLE_EQ(other->A1->Value(), 0.07);
  EXPECT_DOUBLE_EQ(other->WcDp1mapdes->Value(), 12.5);
  EXPECT_DOUBLE_EQ(other->QindesFld->Value(), 1.5e6);
  EXPECT_DOUBLE_EQ(other->QinFld->Value(), 1.2e6);
  EXPECT_DOUBLE_EQ(other->ODexitareaFld->Value(), 0.3);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->BleedinFlowGrid->DValues(bicBleedNr, 1)), 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->BleedinFlowGrid->DValues(bicFrac, 1)), 0.5);
  EXPECT_DOUBLE_EQ(other->RadiusOutNumFld->Value(), 0.35);
  EXPECT_DOUBLE_EQ(other->Ndes->Value(), 12000);
  EXPECT_EQ(other->ShaftID->Text(), "HP");
  EXPECT_TRUE(other->Opw->Checked());
  // The local loss map comes back from its own node.
  ASSERT_TRUE(other->PressLossMapFlow1ControlFrame->IsLocal());
  EXPECT_TRUE(other->MapDp1->MapLoaded);
  double v = 0;
  // Looking up a value tests the numbers in the table and not just the loaded flag. Out1 reports
  // success separately from the result in v, so a failed lookup stops here instead of comparing
  // the initial 0.
  ASSERT_TRUE(other->MapDp1->Out1(1.5, "test", v));
  EXPECT_NEAR(v, 0.025, 1e-12);
}

TEST(DuctProjectXml, HeatSinkFieldsAndTablesRoundTrip) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* hs = Fresh<THeatSinkform>(t, "THeatSinkForm", "HS");
  ASSERT_NE(hs, nullptr);
  // Switched off here, while the other check boxes are switched on, so that both states are
  // carried through the XML.
  hs->EnabledCheckFld->SetChecked(false);
  hs->TfirstguessNumFld->SetValue(650);
  hs->HeatSinkMassNumFld->SetValue(42);
  hs->HeatSinkCpNumFld->SetValue(480);
  hs->TransInitTempNumFld->SetValue(300);
  hs->ExtHXEnabledCheckFld->SetChecked(true);
  // These grids mix text cells, set with SetCells, and numbers, set with SetDValues. Both kinds
  // have to survive in the same row.
  hs->ExtHXNumGrid->SetCells(ehCond, 1, "Custom outside conditions");
  hs->ExtHXNumGrid->SetCells(ehNuExpr, 1, "0.023*RE^0.8*PR^0.4");
  hs->ExtHXNumGrid->SetDValues(ehA, 1, 2.5);
  hs->HXtoOtherHSenabledCheckFld->SetChecked(true);
  hs->OtherHSHXNumGrid->SetCells(ohName, 1, "HS2");
  hs->OtherHSHXNumGrid->SetDValues(ohH, 1, 15);
  hs->Oqdyn->SetChecked(true);

  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  hs->WriteToXML(node);
  // QtotalNormFactorNumFld is expected although nothing above sets it: a field left alone is still
  // written.
  for (const char* key :
       {"EnabledCheckFld", "TfirstguessNumFld", "QtotalNormFactorNumFld", "HeatSinkCpNumFld",
        "HeatSinkMassNumFld", "TransInitTempNumFld", "ExtHXEnabledCheckFld", "ExtHXNumGrid",
        "HXtoOtherHSenabledCheckFld", "OtherHSHXNumGrid", "Oqdyn"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;

  auto* other = Fresh<THeatSinkform>(t, "THeatSinkForm", "HS2");
  other->ReadFromXML(node, false);
  EXPECT_FALSE(other->EnabledCheckFld->Checked());
  EXPECT_DOUBLE_EQ(other->TfirstguessNumFld->Value(), 650);
  EXPECT_DOUBLE_EQ(other->HeatSinkMassNumFld->Value(), 42);
  EXPECT_DOUBLE_EQ(other->HeatSinkCpNumFld->Value(), 480);
  EXPECT_DOUBLE_EQ(other->TransInitTempNumFld->Value(), 300);
  EXPECT_TRUE(other->ExtHXEnabledCheckFld->Checked());
  // The condition's name and the Nusselt expression are compared as exact text, so a lost or
  // altered character such as ^ or * fails here.
  EXPECT_EQ(other->ExtHXNumGrid->Cells(ehCond, 1), "Custom outside conditions");
  EXPECT_EQ(other->ExtHXNumGrid->Cells(ehNuExpr, 1), "0.023*RE^0.8*PR^0.4");
  EXPECT_DOUBLE_EQ(static_cast<double>(other->ExtHXNumGrid->DValues(ehA, 1)), 2.5);
  EXPECT_TRUE(other->HXtoOtherHSenabledCheckFld->Checked());
  EXPECT_EQ(other->OtherHSHXNumGrid->Cells(ohName, 1), "HS2");
  EXPECT_DOUBLE_EQ(static_cast<double>(other->OtherHSHXNumGrid->DValues(ohH, 1)), 15);
  EXPECT_TRUE(other->Oqdyn->Checked());
}
