// The central output options reach a turbomachinery component through the
// gas-path interface with the shaft-speed rule intact.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/model/ModelForm.h"
#include "source/output/OutputOptions.h"

namespace zol::test {
namespace {

TEST(GlueTurboOutput, AListAppliedAsToAnyGasPathComponentKeepsTheShaftSpeedRule) {
  DialogScope dialogs;
  TGasioTestModel t;
  auto* src = t.Source("Inlet", 2);
  auto* c1 = t.Add<TComprform>("LPC", {{ltIn1, 2}, {ltOut1, 25}});
  auto* c2 = t.Add<TComprform>("HPC", {{ltIn1, 25}, {ltOut1, 3}});
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 3}});
  t.Connect(src, ltOut1, c1, ltIn1);
  t.Connect(c1, ltOut1, c2, ltIn1);
  t.Connect(c2, ltOut1, sink, ltIn1);
  ASSERT_TRUE(t.Prepare());
  c1->ShaftID->SetText("1");
  c2->ShaftID->SetText("1");

  TStringList list;
  list.Add("Onrpm=True");
  list.Add("Onperc=True");
  list.Add("Optin=True");
  TOutputOptions* o = t.Model->OutpOptions;
  ASSERT_NE(o, nullptr);
  // As the output options apply the list: component by component, each
  // turbomachinery component's shaft noted after it.
  o->ShaftIDList.Clear();
  for (TComprform* c : {c1, c2}) {
    TGasiocompform* g = c;
    g->SetOutputOptionsFromList(&list, false);
    o->ShaftIDList.Add(c->ShaftID->Text());
  }
  EXPECT_TRUE(c1->Onrpm->Checked());
  EXPECT_TRUE(c1->Onperc->Checked());
  EXPECT_FALSE(c2->Onrpm->Checked()) << "the shaft's speed is posted by its first component";
  EXPECT_FALSE(c2->Onperc->Checked());
  EXPECT_TRUE(c2->Optin->Checked()) << "other entries still apply";
}

} // namespace
} // namespace zol::test
