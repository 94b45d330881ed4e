// What a point's preparation and passes keep from the point before: the
// case type while a point runs, an inlet's number field, the text of a
// station label. Each kept answer gives way to the new one as soon as what
// it was taken from changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GasioTestComps.h"
#include "ProjDocTestComps.h"
#include "TestComponents.h"
#include "TestSupport.h"
#include "platform/SysUtils.h"
#include "source/components/Inlet.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/options/GenOptions.h"

using namespace projdoc_test;

namespace {

std::string Messages() {
  std::string all;
  for (const std::string& t : zol::test::MessageTexts())
    all += t + "\n";
  return all;
}

struct KeptCaseType : ::testing::Test {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  KeptCaseType() { p.OpenFile(zol::test::DataFile("projects/TwoSpool.mxl")); }
  TModelform* m() { return p.Model; }
  TXmlNode El(const std::string& id) { return p.Node(id)->Element; }
};

} // namespace

TEST_F(KeptCaseType, AHeldTypeIsTheFocusedNodesAndGivesWayWhenTheCaseOrItsTypeChanges) {
  // Held or not, every node reads the same.
  for (auto [node, type] :
       {std::pair{"Takeoff", ctpDesign}, {"Cruise", ctpSteadyState}, {"HighFlow", ctpNone}}) {
    ASSERT_TRUE(p.Load(node)) << node;
    TModelform::TCaseTypeHold hold(*m());
    EXPECT_EQ(m()->GetCaseType(), type) << node;
  }

  ASSERT_TRUE(p.Load("Cruise"));
  {
    TModelform::TCaseTypeHold hold(*m());
    EXPECT_EQ(m()->SimulationType(), stOD);
    // Another case focused while held: that case's type.
    ASSERT_TRUE(m()->FocusXmlTreeNode(p.Node("Takeoff")));
    EXPECT_EQ(m()->GetCaseType(), ctpDesign);
    EXPECT_EQ(m()->SimulationType(), stDP);
    ASSERT_TRUE(m()->FocusXmlTreeNode(p.Node("Cruise")));
    EXPECT_EQ(m()->GetCaseType(), ctpSteadyState);

    // The type changed as the tree's editor changes it: the new type.
    El("Cruise").SetAttribute("Mode", "Transient");
    bool aborted = false;
    m()->CaseTypeChanged(false, aborted);
    ASSERT_FALSE(aborted);
    EXPECT_EQ(m()->GetCaseType(), ctpTransient);
    EXPECT_TRUE(m()->SeriesCaseType());
  }

  // Nested holds: the type is read again once the outermost one ends.
  {
    TModelform::TCaseTypeHold outer(*m());
    {
      TModelform::TCaseTypeHold inner(*m());
      EXPECT_EQ(m()->GetCaseType(), ctpTransient);
    }
    El("Cruise").SetAttribute("Mode", "St.St. Series");
  }
  EXPECT_EQ(m()->GetCaseType(), ctpStStSeries);
  El("Cruise").SetAttribute("Mode", "Steady-State");
  EXPECT_EQ(m()->GetCaseType(), ctpSteadyState);
}

TEST(KeptInletNumber, TheInletNumberOrdersTheGasPathsAtEveryPreparation) {
  zol::test::DialogScope dialogs;
  zol::test::TGasioTestModel t;
  t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
  auto* a = t.Add<TInlet>("InletA", {{ltOut1, 10}});
  auto* da = t.Duct("DuctA", 10, 11);
  auto* b = t.Add<TInlet>("InletB", {{ltOut1, 20}});
  auto* db = t.Duct("DuctB", 20, 21);
  t.Connect(a, ltOut1, da, ltIn1);
  t.Connect(b, ltOut1, db, ltIn1);
  auto order = [&] {
    std::vector<std::string> names;
    for (TZOLcomp* c : t.Model->CalcList)
      names.push_back(c->Compform->CompName->Text());
    return names;
  };
  using Names = std::vector<std::string>;
  struct TStep {
    double A, B;
    Names Order;
  };
  for (const TStep& s : {TStep{1, 2, {"InletA", "DuctA", "InletB", "DuctB"}},
                         TStep{3, 2, {"InletB", "DuctB", "InletA", "DuctA"}},
                         TStep{3, 3, {"InletA", "DuctA", "InletB", "DuctB"}},
                         TStep{3, 1, {"InletB", "DuctB", "InletA", "DuctA"}}}) {
    a->InletNr->SetValue(s.A);
    b->InletNr->SetValue(s.B);
    ASSERT_TRUE(t.Model->Check_and_Prepare_Model(cmSteadyState, false, false)) << Messages();
    EXPECT_EQ(order(), s.Order) << s.A << " " << s.B;
  }
}

TEST(KeptStationLabel, TheLabelFollowsTheNumberTheSeparatorAndTheText) {
  zol::test::DialogScope dialogs;
  zol::test::TTestModel m;
  TZOLcomp* inlet = m.Inlet("Inlet", 2.5);
  TZOLcomp* duct = m.Duct("Duct", 3);
  m.Connect(inlet, ltOut1, duct, ltIn1);
  TZOLLink* l = duct->GetLink(ltOut1);
  l->CreateStationLab();
  ASSERT_TRUE(l->StationLab);
  const char separator = FormatSettings.DecimalSeparator;
  struct TRestore {
    char Was;
    ~TRestore() { FormatSettings.DecimalSeparator = Was; }
  } restore{separator};

  m.Model->SetStationLabels();
  EXPECT_EQ(l->StationLab->Caption(), "3");
  l->SetStation(3.5);
  m.Model->SetStationLabels();
  EXPECT_EQ(l->StationLab->Caption(), "3.5");
  // Something else wrote the label: the next setting writes it again.
  l->StationLab->SetCaption("x");
  m.Model->SetStationLabels();
  EXPECT_EQ(l->StationLab->Caption(), "3.5");
  FormatSettings.DecimalSeparator = ',';
  m.Model->SetStationLabels();
  EXPECT_EQ(l->StationLab->Caption(), "3,5");
  FormatSettings.DecimalSeparator = '.';
  l->SetStationString("35a");
  EXPECT_EQ(l->StationLab->Caption(), "35a");
  l->SetStationString("");
  EXPECT_EQ(l->StationLab->Caption(), "3.5");
  // A label made anew (the old one freed) shows the number too.
  l->DeleteStationLab();
  l->CreateStationLab();
  ASSERT_TRUE(l->StationLab);
  l->SetStation(4);
  EXPECT_EQ(l->StationLab->Caption(), "4");
}
