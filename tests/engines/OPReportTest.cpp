// The operating-point report of the model window on the sample turbojet:
// refused before any point, after an off-design point written from the
// output array (flight conditions, globals, rotor speeds, station tables,
// each component's own part), appended after a separator, and written by
// itself after a run when the output options ask for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "platform/ActnList.h"
#include "platform/SysUtils.h"
#include "source/output/OutputOptions.h"
#include "source/output/ReportGenerator.h"

using namespace zol::test;

namespace {

const std::string Rule80(80, '=');
const std::string Hash80(80, '#');

class OPReport : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
    e.Model->OutpOptions->CompOutputCheckFld->SetChecked(true);
    e.Model->OutpOptions->ReportAppend->SetChecked(true);
  }
  // The design point, then an off-design point at 90 % of its fuel flow.
  void SolveOffDesign() {
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    ASSERT_TRUE(e.SolveSteady(0.9 * e.Comb->Wf)) << AllMessages();
  }
  bool RunAction() { return e.Model->ModelAction("OPReportAction")->Execute(); }
  TStringList& Lines() { return e.Model->ReportLines; }
  std::string Text() { return e.Model->ReportLines.Text(); }
  // The report field of an output as the output array holds it.
  std::string ArrayField(const std::string& Name) {
    TOutputParameterArray& a = e.Model->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(Name);
    EXPECT_GE(i, 0) << Name;
    if (i < 0) return "<" + Name + " missing>";
    return Format("%-14s=%15s %-9s", {Name, FormatFloat(a[i].S_format, a[i].Value), a[i].S_unit});
  }
  int32_t IndexOfLine(const std::string& Line, int32_t From = 0) {
    for (int32_t i = From; i < Lines().Count(); ++i)
      if (Lines()[i] == Line) return i;
    return -1;
  }
  int Occurrences(const std::string& What) {
    const std::string t = Text();
    int n = 0;
    for (size_t p = t.find(What); p != std::string::npos; p = t.find(What, p + 1))
      ++n;
    return n;
  }
};

} // namespace

TEST_F(OPReport, BeforeAnyPointTheReportIsRefused) {
  ASSERT_TRUE(RunAction());
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, NoSteadyStateDataMsg);
  EXPECT_EQ(dialogs.Log()[0].Type, mtError);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81317);
  EXPECT_EQ(Lines().Count(), 0);
  EXPECT_FALSE(e.Model->ReportPaneShown);
}

TEST_F(OPReport, OffDesignPointIsReportedFromTheOutputArray) {
  SolveOffDesign();
  ASSERT_TRUE(RunAction());
  EXPECT_TRUE(MessageTexts().empty()) << AllMessages();
  EXPECT_TRUE(e.Model->ReportPaneShown);
  ASSERT_GE(Lines().Count(), 3);
  EXPECT_EQ(Lines()[1], "OPERATING POINT OUTPUT");
  EXPECT_EQ(Lines()[2], Rule80);

  // Flight conditions and the global performance, as the array holds them.
  const int32_t amb = IndexOfLine("Ambient/Flight conditions:");
  const int32_t glob = IndexOfLine(
      "Global system performance data:                                     Steady State");
  const int32_t stat = IndexOfLine(
      "Engine station data:                                                Steady State");
  ASSERT_GT(amb, 0);
  ASSERT_GT(glob, amb);
  ASSERT_GT(stat, glob);
  auto inSection = [&](const std::string& Field, int32_t From, int32_t To) {
    for (int32_t i = From; i < To; ++i)
      if (Lines()[i].find(Field) != std::string::npos) return true;
    return false;
  };
  for (const char* name : {"Zp", "Macha", "dTsa"})
    EXPECT_TRUE(inSection(ArrayField(name), amb, glob)) << name << "\n" << Text();
  for (const char* name : {"FN", "TSFC", "WF", "OPR"})
    EXPECT_TRUE(inSection(ArrayField(name), glob, stat)) << name << "\n" << Text();
  // The shaft's speed under the rotor speeds, in rpm as the array's N1 and in
  // percent of design.
  const int32_t rotor = IndexOfLine(std::string("Rotor speeds:") + std::string(40, ' '));
  ASSERT_GT(rotor, glob);
  ASSERT_LT(rotor + 1, stat);
  EXPECT_EQ(Lines()[rotor + 1].find(ArrayField("N1")), 0u) << Lines()[rotor + 1];
  EXPECT_NE(Lines()[rotor + 1].find("[%]"), std::string::npos);

  // The station tables: every gas-path station with a selected output, the
  // entry station included, with its value from the array.
  auto row = [&](const std::string& Station) -> std::string {
    for (int32_t i = stat; i < Lines().Count(); ++i)
      if (Lines()[i].rfind(" " + Station + " ", 0) == 0) return Lines()[i];
    return "";
  };
  TOutputParameterArray& a = e.Model->OutputParameterArray;
  EXPECT_NE(row("1").find(FormatFloat("0.00000", a[a.GetOutputParameterArrayIndex("W1")].Value)),
            std::string::npos)
      << Text();
  EXPECT_NE(row("3").find(FormatFloat("0.00", a[a.GetOutputParameterArrayIndex("Tt3")].Value)),
            std::string::npos)
      << Text();
  EXPECT_NE(row("4").find(FormatFloat("0.00", a[a.GetOutputParameterArrayIndex("Tt4")].Value)),
            std::string::npos)
      << Text();
  EXPECT_GT(IndexOfLine("\"*********\" = parameter not added to data output set!"), stat);

  // Each component with selected outputs writes its own part under its
  // identification, in calculation order.
  int32_t prev = stat;
  for (TZOLcompform* f : std::initializer_list<TZOLcompform*>{e.Inlet, e.Comp, e.Comb, e.Turb}) {
    const int32_t at = IndexOfLine(f->IDstr());
    ASSERT_GT(at, prev) << f->IDstr() << "\n" << Text();
    ASSERT_LT(at + 3, Lines().Count());
    EXPECT_EQ(Lines()[at + 1], Rule80);
    EXPECT_NE(Lines()[at + 2].find(" ="), std::string::npos) << Lines()[at + 2];
    prev = at;
  }
  EXPECT_TRUE(inSection("FARexit_cc", IndexOfLine(e.Comb->IDstr()), Lines().Count()));
  // The nozzle has no selected output: no part.
  EXPECT_EQ(IndexOfLine(e.Nozzle->IDstr()), -1);
}

TEST_F(OPReport, SecondReportIsAppendedAfterASeparator) {
  SolveOffDesign();
  ASSERT_TRUE(RunAction());
  const std::string first = Text();
  const int32_t n = Lines().Count();
  ASSERT_TRUE(RunAction());
  EXPECT_EQ(Text().substr(0, first.size()), first);
  ASSERT_GT(Lines().Count(), n + 4);
  EXPECT_EQ(Lines()[n], " ");
  EXPECT_EQ(Lines()[n + 1], Hash80);
  EXPECT_EQ(Lines()[n + 2], Hash80);
  EXPECT_EQ(Lines()[n + 3], " ");
  EXPECT_EQ(Occurrences("OPERATING POINT OUTPUT"), 1);
  EXPECT_EQ(Occurrences("Global system performance data:"), 2);
  EXPECT_EQ(Occurrences(e.Comb->IDstr()), 2);
  EXPECT_EQ(e.Model->ReportFrame1.CaretLine, Lines().Count()); // shown at its end

  // With clearing chosen, a report replaces what the editor held.
  e.Model->OutpOptions->ReportAutoClear->SetChecked(true);
  ASSERT_TRUE(RunAction());
  EXPECT_EQ(Occurrences("Global system performance data:"), 1);
  EXPECT_EQ(Lines()[1], "OPERATING POINT OUTPUT");
}

TEST_F(OPReport, RunsWriteTheReportWhenAsked) {
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_EQ(Occurrences("OPERATING POINT OUTPUT"), 0);
  e.Model->OutpOptions->AutoReport->SetChecked(true);
  ASSERT_TRUE(e.SolveSteady(0.9 * e.Comb->Wf)) << AllMessages();
  EXPECT_EQ(Occurrences("OPERATING POINT OUTPUT"), 1);
  EXPECT_NE(Text().find(ArrayField("FN")), std::string::npos) << Text();
}
