// Turbine and compressor forms without a screen: XML keys, control states,
// report lines, output names and what the turbine writes upstream.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// A burner stand-in that takes the turbine's design stator outlet temperature.
class TSOTSource : public TGasioTestSource, public ITurbineSOTTarget {
public:
  ZOL_CLASS(TSOTSource)
  using TGasioTestSource::TGasioTestSource;
  // True stands for a burner that is itself specified by this temperature, in which case the
  // turbine must leave SOT_des alone.
  bool SOTspec = false;
  // Holds the last temperature received. The tests set it to 0 as a mark, so that a later 0 means
  // nothing was written.
  double SOT_des = 0;
  bool SOTSpecified() override { return SOTspec; }
  void SetSOTdes(double SOT) override { SOT_des = SOT; }
};

} // namespace

// Registered below the test source, so that the model starts its calculation
// order there as at any inlet.
ZOL_REGISTER_CLASS(TSOTSource, TGasioTestSource)

namespace {

class TurbineForm : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TSOTSource* src = nullptr;
  TTurbin* turb = nullptr;

  void SetUp() override {
    src = t.Add<TSOTSource>("Burner", {{ltOut1, 4}});
    src->Delivered = AirState(1400, 1e6, 10);
    turb = t.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
    t.Connect(src, ltOut1, turb, ltIn1);
    t.Connect(turb, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare());
    // All three components must be in the calculation list. If one were left out, the passes below
    // would run on an incomplete gas path.
    ASSERT_EQ(t.Model->CalcList.size(), 3u);
    turb->ShaftID->SetText("PT");
    turb->Ndes->SetValue(10000);
    turb->Betamapdes->SetValue(0.5);
    turb->FreePower->SetChecked(true);
    turb->PTOdes->SetValue(2e6);
    // The map is loaded last, after the design speed and beta are set, and every test that runs a
    // pass depends on it.
    ASSERT_TRUE(LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));
  }
};

TEST_F(TurbineForm, FieldsAreStoredUnderTheirNames) {
  turb->PdelivRadioGrpFld->SetItemIndex(4);
  turb->PdelivNumFld->SetValue(3.5);
  turb->ETAm->SetValue(0.98);
  turb->NGVexitstationID->SetText("405");
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  turb->WriteToXML(node);
  // The keys are those of saved projects, so renaming one would leave its value behind when an
  // older project is read.
  for (const char* key : {"ETAm",
                          "Ispinert",
                          "FreePower",
                          "PTO",
                          "TQ",
                          "PTOdes",
                          "TQdes",
                          "PdelivRadioGrpFld",
                          "PdelivNumFld",
                          "CalcDesLoad",
                          "CalDesLoaddprel",
                          "AddPowerBalanceErrorCheckFld",
                          "HXratioNumFld",
                          "NGVexitstationID",
                          "ShaftID",
                          "Ndes",
                          "ETAdes",
                          "Ncmapdes",
                          "Betamapdes",
                          "GearRatioNumFld",
                          "VGwceffect",
                          "dETAperc"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;
  // The reader lives in a model of its own, so it can carry the same component name and shares
  // nothing with the writer but the node.
  TGasioTestModel t2;
  auto* other = t2.Add<TTurbin>("HPT", {{ltIn1, 4}});
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->PdelivRadioGrpFld->ItemIndex(), 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->PdelivNumFld->Value()), 3.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->ETAm->Value()), 0.98);
  EXPECT_EQ(other->NGVexitstationID->Text(), "405");
  // The shaft name was set in SetUp and not in this test, and it has to come across like the other
  // fields.
  EXPECT_EQ(other->ShaftID->Text(), "PT");
}

TEST_F(TurbineForm, ControlStatesFollowTheDesignOptions) {
  struct Row {
    int Option;
    bool Enabled;
    TParType Type;
    const char* Label;
  };
  // One value field serves several options, so its parameter type and label have to change with
  // the option. With option 0 there is nothing to enter and the field is disabled.
  for (const Row& r :
       {Row{0, false, ptRatio, "All required"}, Row{2, true, ptPower, "Power"},
        Row{3, true, ptTorque, "Torque"}, Row{5, true, ptRatio, "TR (TtOut/TtIn)"}}) {
    turb->PdelivRadioGrpFld->SetItemIndex(r.Option);
    // The tests call this after each change, because it brings the controls in line with the
    // options.
    turb->InitializeControlStates();
    EXPECT_EQ(turb->PdelivNumFld->Enabled(), r.Enabled) << r.Option;
    EXPECT_EQ(turb->PdelivNumFld->ParType(), r.Type) << r.Option;
    EXPECT_EQ(turb->PdelivNumFld->EditLabel()->Caption(), r.Label);
  }
  turb->CalcDesLoad->SetChecked(false);
  turb->InitializeControlStates();
  EXPECT_FALSE(turb->CalDesLoaddprel->Enabled());
  turb->CalcDesLoad->SetChecked(true);
  turb->InitializeControlStates();
  EXPECT_TRUE(turb->CalDesLoaddprel->Enabled());
  // The power balance equation is offered only without a free speed state.
  turb->AddPowerBalanceErrorCheckFld->SetChecked(true);
  turb->ModelOpt->SetItemIndex(0);
  turb->InitializeControlStates();
  EXPECT_FALSE(turb->AddPowerBalanceErrorCheckFld->Enabled());
  EXPECT_FALSE(turb->AddPowerBalanceErrorCheckFld->Checked());
  turb->ModelOpt->SetItemIndex(1);
  turb->InitializeControlStates();
  EXPECT_TRUE(turb->AddPowerBalanceErrorCheckFld->Enabled());
}

TEST_F(TurbineForm, DesignWritesTheStatorOutletTemperatureUpstream) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // The value is compared with the turbine's own NGVexit of the same pass, so no hand-calculated
  // temperature is needed.
  EXPECT_DOUBLE_EQ(src->SOT_des, turb->NGVexit.Tt);
  // An upstream component specified by that temperature keeps its own.
  src->SOT_des = 0;
  src->SOTspec = true;
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(src->SOT_des, 0);
  // Off-design nothing is written.
  src->SOTspec = false;
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(src->SOT_des, 0);
}

// There are more names than ticks, since one tick can bring several outputs. Most names end in the
// component's id, but PT41, TT41 and W41 carry the station number instead.
TEST_F(TurbineForm, OutputNames) {
  for (TCheckFld* f :
       {turb->Opwaccel, turb->OSurpluspwr, turb->ONGVflowPTdata, turb->OPTO, turb->Oetam,
        turb->Omloss, turb->Ouco, turb->Obetamap, turb->Owcltot, turb->OdHWcltot})
    f->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // The output list is rebuilt here after the boxes are ticked, and only then searched. A name
  // that is not found gives an index below 0.
  t.Model->UpdateOutputParameterArray();
  const std::string id = turb->CompParID();
  for (const std::string& name :
       {"PWacc" + id, "PWsurplus" + id, std::string("PT41"), std::string("TT41"), "WclNGV" + id,
        std::string("W41"), "PTO" + id, "Etam" + id, "PWmloss" + id, "Utip" + id, "Co" + id,
        "UCo" + id, "Betamap" + id, "Wcltot" + id, "DHWcltot" + id, "DHWkincltot" + id,
        "WHcltot" + id})
    EXPECT_GE(t.Model->OutputParameterArray.GetOutputParameterArrayIndex(name), 0) << name;
  const int i = t.Model->OutputParameterArray.GetOutputParameterArrayIndex("PTO" + id);
  ASSERT_GE(i, 0);
}

// The NGV exit names follow the station text, whether typed or read back.
TEST_F(TurbineForm, NGVOutputNamesFollowTheStationText) {
  turb->ONGVflowPTdata->SetChecked(true);
  turb->NGVexitstationID->SetText("405");
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  t.Model->UpdateOutputParameterArray();
  const auto& outputs = t.Model->OutputParameterArray;
  for (const char* name : {"PT405", "TT405", "W405"})
    EXPECT_GE(outputs.GetOutputParameterArrayIndex(name), 0) << name;
  // The new station text must replace the default name. If PT41 stayed as well, the same value
  // would be listed under two stations.
  EXPECT_LT(outputs.GetOutputParameterArrayIndex("PT41"), 0);

  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  turb->WriteToXML(node);
  TGasioTestModel t2;
  auto* other = t2.Add<TTurbin>("HPT", {{ltIn1, 4}});
  // A new turbine starts with station 41. Checking that first shows that it is the reading that
  // renames the outputs.
  EXPECT_EQ(other->NGVOutputNames[TTurbin::ngvPT], "PT41");
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->NGVOutputNames[TTurbin::ngvPT], "PT405");
  EXPECT_EQ(other->NGVOutputNames[TTurbin::ngvV], "V405");
  // The station list gives the NGV exit as typed, before the linked exit.
  other->NGVexitstationID->SetText("405 ");
  // The blank after 405 is kept, so the first entry is four characters plus the carriage return
  // and line feed, six in all.
  EXPECT_EQ(other->GasPathStationNrList().substr(0, 6), "405 \r\n");
}

TEST_F(TurbineForm, ReportLinesNameStatesAndErrors) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // Gives the states and errors their places before they are reported. The three reports go into
  // one list, so the search does not tell which of them wrote a line.
  ASSERT_TRUE(t.Model->DefineModelStatesAndErrors(cmSteadyState, true));
  TStringList lines;
  turb->StateErrorInfoToLines(&lines);
  turb->GeneralDataToLines(&lines);
  turb->DesignDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s :
       {"State 1", "map beta value", "Error 1", "mass flow - map mass flow", "Free Power Turbine !",
        "Spool inertial moment", "Shaft nr./suffix", "Free State Rotor speed",
        "design External power off-take", "Isentropic efficiency"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  // The match of flow to map flow is the only error the turbine reports in this setup.
  EXPECT_EQ(text.find("Error 2"), std::string::npos);
}

TEST_F(TurbineForm, TorqueIsZeroWithoutSpeed) {
  turb->Ndes->SetValue(10000);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // Torque is power divided by angular speed, so a standstill needs its own branch. The design
  // pass before this provides the shaft whose speed is changed here.
  turb->Shaft->Nt = 0;
  // Marks the speed as already given, so that the zero is what the turbine finds on the shaft.
  turb->Shaft->Speed_is_Set = true;
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(turb->TQshaft, 0);
  EXPECT_TRUE(std::isfinite(turb->TQshaft));
}

// A zero design beta still lets the solver move beta: its state is offset.
TEST(TurboStateScaling, AZeroDesignValueIsOffsetByOne) {
  // A scale of 0 would hold the state's product at 0 whatever the solver tried. An ordinary value
  // such as 0.5 is used as it is, without the offset.
  EXPECT_EQ(TTurbcompform::StateScale(0), 1);
  EXPECT_EQ(TTurbcompform::StateScale(0.5), 0.5);
  // A value this close to zero counts as zero and gets the offset too. In double precision the sum
  // rounds to 1.
  EXPECT_EQ(TTurbcompform::StateScale(1e-16), 1 + 1e-16);
}

} // namespace
