// Every component class of the library has its palette template, and a
// model copy of that template gets a form of that class: what placing,
// pasting and loading a component relies on.
// (With the custom tests: the palette holds the host-interface component.)
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/framework/CompLib.h"

namespace zol::test {
namespace {

bool PaneHolds(const std::string& Pane, const TZOLcomp* Template) {
  for (const TCompLibPane& p : ComponentLibrary()->Panes())
    if (p.Caption == Pane)
      for (const TZOLcomp* b : p.Blocks)
        if (b == Template) return true;
  return false;
}

TEST(GluePalette, EveryComponentClassHasATemplateThatMakesItsForm) {
  DialogScope dialogs;
  TTestModel t;
  struct Case {
    const char* FormClass; // as a project names it
    const char* Pane;
    TCompType Kind;
    std::vector<TLinktype> Links;
  };
  const std::vector<Case> cases = {
      {"TInlet", "Gas Path", ctModelComp, {ltOut1}},
      {"TComprForm", "Gas Path", ctModelComp, {ltIn1, ltOut1}},
      {"TCombustor", "Gas Path", ctModelComp, {ltIn1, ltOut1, ltCtrlin}},
      {"TTurbin", "Gas Path", ctModelComp, {ltIn1, ltOut1}},
      {"TExhNozzleForm", "Gas Path", ctModelComp, {ltIn1, ltCtrlin}},
      {"TFuelCtrlForm", "Controls", ctModelComp, {ltCtrlout}},
      {"TManualCaseCtrlForm", "Case Control", ctNoLink, {}},
      {"TMonteCarloSeriesCaseCtrlForm", "Case Control", ctNoLink, {}},
      {"TTurbineStageForm", "Gas Path Special", ctModelComp, {ltIn1, ltOut1}},
      {"TPresExhNozzleForm", "Gas Path Special", ctModelComp, {ltIn1}},
      {"TAPIInterfaceCompForm", "API", ctNoLink, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.FormClass);
    TZOLcomp* tmpl = GetZOLcompFromCompLib(c.FormClass);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(PaneHolds(c.Pane, tmpl));
    EXPECT_FALSE(TCompLib::IsHidden(tmpl));
    EXPECT_EQ(tmpl->CompType(), c.Kind);
    TZOLcomp* b = CopyZOLcompForModel(tmpl, t.Model);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Compform, nullptr) << ::testing::PrintToString(MessageTexts());
    EXPECT_TRUE(b->Compform->InheritsFrom(c.FormClass)) << b->Compform->ClassName();
    for (TLinktype lt : c.Links)
      EXPECT_NE(b->GetLink(lt), nullptr) << "link " << static_cast<int>(lt);
    delete b;
  }
  EXPECT_EQ(GetZOLcompFromCompLib("TFuelCtrlForm")->Hint(), "Manual fuel control");
}

} // namespace
} // namespace zol::test
