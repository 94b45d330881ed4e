// A preparation that finds the diagram as the last successful one left it
// keeps the calculation list; every change the list depends on makes it
// anew, and a change that makes the diagram invalid is refused with its
// message as a first preparation refuses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/options/GenOptions.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

std::string Messages() {
  std::string all;
  for (const std::string& t : MessageTexts())
    all += t + "\n";
  return all;
}

TNumFld* InletNrField(TZOLcomp* Inlet) {
  return dynamic_cast<TNumFld*>(Inlet->Compform->FindComponent("InletNr"));
}

} // namespace

TEST(ModelPrepareAgain, EveryChangeTheListDependsOnMakesItAnew) {
  struct TCase {
    const char* What;
    // Changes the model; gives the list expected after the next preparation.
    std::function<Names(TTestModel&, std::vector<TZOLcomp*>&)> Change;
  };
  // Blocks: inlet A (nr 1, station 10) -> duct, inlet B (nr 1, station 20)
  // -> nozzle of its own.
  const TCase cases[] = {
      {"nothing",
       [](TTestModel&, std::vector<TZOLcomp*>&) {
         return Names{"InletA", "Duct", "NozzleA", "InletB", "NozzleB"};
       }},
      {"an inlet number",
       [](TTestModel&, std::vector<TZOLcomp*>& b) {
         InletNrField(b[0])->SetValue(3);
         return Names{"InletB", "NozzleB", "InletA", "Duct", "NozzleA"};
       }},
      {"a block added and linked",
       [](TTestModel& m, std::vector<TZOLcomp*>& b) {
         m.CaseControl("Cases");
         (void)b;
         return Names{"Cases", "InletA", "Duct", "NozzleA", "InletB", "NozzleB"};
       }},
      {"a block deleted",
       [](TTestModel&, std::vector<TZOLcomp*>& b) {
         b[3]->Deleted = true;
         b[4]->Deleted = true;
         return Names{"InletA", "Duct", "NozzleA"};
       }},
      {"the list replaced from elsewhere",
       [](TTestModel& m, std::vector<TZOLcomp*>& b) {
         m.Model->CalcList = {b[2], b[1], b[0]};
         return Names{"InletA", "Duct", "NozzleA", "InletB", "NozzleB"};
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTestModel m;
    DialogScope dialogs;
    m.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
    std::vector<TZOLcomp*> b = {m.Inlet("InletA", 10, 1), m.Duct("Duct", 11), m.Exhaust("NozzleA"),
                                m.Inlet("InletB", 20, 1), m.Exhaust("NozzleB")};
    m.Connect(b[0], ltOut1, b[1], ltIn1);
    m.Connect(b[1], ltOut1, b[2], ltIn1);
    m.Connect(b[3], ltOut1, b[4], ltIn1);
    ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmSteadyState, true, false)) << Messages();
    ASSERT_EQ(m.CalcListNames(), (Names{"InletA", "Duct", "NozzleA", "InletB", "NozzleB"}));
    // A calculation number changed by hand is put right by the next one.
    Names expected = c.Change(m, b);
    b[2]->Compform->Nr->SetValue(42);
    ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmSteadyState, true, false)) << Messages();
    EXPECT_EQ(m.CalcListNames(), expected);
    if (!b[2]->Deleted) {
      EXPECT_EQ(b[2]->CalcNr(),
                static_cast<int32_t>(std::find(expected.begin(), expected.end(), "NozzleA") -
                                     expected.begin()) +
                    1);
    }
    EXPECT_TRUE(dialogs.Log().empty()) << Messages();
  }
}

TEST(ModelPrepareAgain, ADiagramMadeInvalidAfterASuccessfulPreparationIsRefusedAsBefore) {
  TTestModel m;
  DialogScope dialogs;
  TZOLcomp* inlet = m.Inlet("Inlet", 2);
  TZOLcomp* a = m.Duct("DuctA", 3);
  TZOLcomp* b = m.Duct("DuctB", 4);
  m.Connect(inlet, ltOut1, a, ltIn1);
  m.Connect(a, ltOut1, b, ltIn1);
  m.Connect(b, ltOut1, m.Exhaust("Nozzle"), ltIn1);
  ASSERT_TRUE(m.Model->PrepareModel(cmCheck, true)) << Messages();
  ASSERT_TRUE(m.Model->PrepareModel(cmCheck, true)) << Messages();

  // DuctB's exit takes DuctA's station.
  b->GetLink(ltOut1)->SetStation(3);
  EXPECT_FALSE(m.Model->PrepareModel(cmCheck, true));
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(),
            "Duplicate station \"3\" found\r\nin component \"DuctB\",\r\nplease modify the "
            "station name.");
  // Refused as long as it stays so.
  zol::ClearDialogLog();
  EXPECT_FALSE(m.Model->PrepareModel(cmCheck, true));
  EXPECT_FALSE(MessageTexts().empty());

  b->GetLink(ltOut1)->SetStation(4);
  zol::ClearDialogLog();
  EXPECT_TRUE(m.Model->PrepareModel(cmCheck, true)) << Messages();
  EXPECT_EQ(m.CalcListNames(), (Names{"Inlet", "DuctA", "DuctB", "Nozzle"}));

  // A component's refusal stops the preparation however often it ran.
  m.Form(a)->Behaviour.FailAt = "CheckComponent";
  EXPECT_FALSE(m.Model->PrepareModel(cmCheck, true));
  m.Form(a)->Behaviour.FailAt.clear();
  EXPECT_TRUE(m.Model->PrepareModel(cmCheck, true));
}
