// The report editor's lines and the operating-point report: field packing,
// the marking box, the station tables and their value formats, the sections
// and, against a stored file, a whole report appended to another.
#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "source/output/OutputOptions.h"
#include "source/output/ReportFrame.h"
#include "source/output/ReportGenerator.h"

namespace {

// A small turbojet's point: ambient, inlet and compressor, globals and one
// calculated expression, as the model's pass would have posted them.
class TReportModel : public IOPReportModel {
public:
  TReportModel(TOutputParameterArray& a, TOPReportGenerator*& gen) : A(a), Gen(gen) {}
  TCalcMode Mode = cmSteadyState;
  std::string Marking = "CONFIDENTIAL ZOL-TST";
  std::vector<std::string> Comments;
  int Updates = 0;

  TCalcMode ReportCalcMode() override { return Mode; }
  std::string CalcModeString() override { return "Steady State"; }
  TUnitSystem ModelUnitSystem() override { return usSI; }
  void UpdateOutputParameterArray() override {
    ++Updates;
    A.ClearOutputDataArrays();
    A.CalcMode = Mode;
    A.AddToOutputDataArrays(nullptr, "Ps0", 101325, ptPress, usSI);
    A.AddToOutputDataArrays(nullptr, "Ts0", 288.15, ptTemp, usSI);
    A.AddToOutputDataArrays(nullptr, "Mach0", 0, ptRatio, usSI);
    A.ComponentOutputDataArrayFirst = A.Length();
    A.AddToOutputDataArrays(nullptr, "W2", 20.5, ptMassflow, usSI);
    A.AddToOutputDataArrays(nullptr, "Tt2", 288.15, ptTemp, usSI);
    A.AddToOutputDataArrays(nullptr, "Pt2", 101325, ptPress, usSI);
    A.AddToOutputDataArrays(nullptr, "Wc2", 20.5, ptMassflow, usSI);
    A.AddToOutputDataArrays(nullptr, "Mach2.5", 0.45, ptRatio, usSI);
    A.AddToOutputDataArrays(nullptr, "W3", 20.5, ptMassflow, usSI);
    A.AddToOutputDataArrays(nullptr, "Tt3", 598.7, ptTemp, usSI);
    A.AddToOutputDataArrays(nullptr, "Pt3", 810600, ptPress, usSI);
    A.AddToOutputDataArrays(nullptr, "FAR3", 2.5, ptRatio, usSI);
    A.AddToOutputDataArrays(nullptr, "H3", 612345.6, ptH, usSI);
    A.GlobalOutputDataArrayFirst = A.Length();
    A.AddToOutputDataArrays(nullptr, "FN", 40000, ptForce, usSI);
    A.AddToOutputDataArrays(nullptr, "OPR", 2.5, ptRatio, usSI);
    A.AddToOutputDataArrays(nullptr, "TSFC", 2.5e-5, ptTSFC, usSI);
    A.CalcOutputDataArrayFirst = A.Length();
    A.AddToOutputDataArrays(nullptr, "PR32", 8, "0.000", "[-]");
  }
  void SetGlobalComment(const std::string& c) override { Comments.push_back(c); }
  std::vector<TReportShaft> ReportShafts() override { return {{"1", 10000, 95}}; }
  std::vector<std::string> StationNrs() override { return {"3", "2", "13", "2.5"}; }
  std::string AmbientStationString() override { return "0"; }
  int32_t ReportComponentCount() override { return 2; }
  std::string ReportComponentID(int32_t i) override { return i ? "Nozzle [2]" : "Inlet [1]"; }
  bool ReportComponentHasOutputs(int32_t i) override { return i == 0; }
  void ReportComponentOutput(int32_t i) override {
    if (i != 0) return;
    Gen->AddDataToOPreport("W2", 20.5, ptMassflow, usSI);
    Gen->AddDataToOPreport("Pt2", 101325, ptPress, usSI);
    Gen->AddDataToOPreport("Ram rec.", 0.995, "0.0000", "[-]");
  }
  std::string SecurityMarkingString() override { return Marking; }
  std::string ProgramVersionText() override { return "ZOL 12.0"; }
  std::string ModelFileName() override { return "/projects/engines/turbojet.mxl"; }
  TDateTime ReportTime() override { return EncodeDate(2026, 3, 14) + EncodeTime(9, 5, 0, 0); }

private:
  TOutputParameterArray& A;
  TOPReportGenerator*& Gen;
};

class ReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitParTypeTables();
    // Ratios with optional decimals only: the station tables widen them.
    ParTypeFormats[ptRatio][usSI] = "0.###";
    o->CompOutputCheckFld->SetChecked(true);
    o->AddCalcColToGrid("PR32", "Pt3/Pt2", "0.000", "[-]");
    gen = &generator;
  }
  void TearDown() override { InitParTypeTables(); }
  zol::test::DialogScope dialogs;
  std::unique_ptr<TOutputOptions> o{NewComponent<TOutputOptions>(nullptr)};
  TOutputParameterArray a;
  TReportFrame frame;
  TOPReportGenerator* gen = nullptr;
  TReportModel model{a, gen};
  TOPReportGenerator generator{model, a, *o, frame};
};

TEST_F(ReportTest, FieldsFillEightyColumnLinesTwoAtATime) {
  frame.AddFieldToOPreport("FN", "40.000", "[kN]");
  frame.AddFieldToOPreport("OPR", "2.5", "[-]");
  frame.AddFieldToOPreport("TSFC", "0.09000", "[kg/(N h)]");
  ASSERT_EQ(frame.Lines.Count(), 2);
  EXPECT_EQ(frame.Lines[0], "FN            =         40.000 [kN]     "
                            "OPR           =            2.5 [-]      ");
  EXPECT_EQ(frame.Lines[1], "TSFC          =        0.09000 [kg/(N h)]");
  frame.Clear();
  EXPECT_EQ(frame.Lines.Count(), 0);
}

TEST_F(ReportTest, ColumnsCountCharactersNotBytes) {
  frame.AddFieldToOPreport("A9", "0.5000", "[m²]");
  frame.AddFieldToOPreport("T", "15.0", "[°]");
  ASSERT_EQ(frame.Lines.Count(), 1);
  EXPECT_EQ(Utf8Length(frame.Lines[0]), 80u);
}

TEST_F(ReportTest, CompositionFieldsFollowTheSpeciesSelection) {
  o->GC_FAR->SetChecked(true);
  o->M_or_V->SetItemIndex(1);
  o->GCoutputlist->SetChecked(gtCO2, true);
  TGasconditions gc;
  gc.FARat = 0.02;
  gc.Composition = StdAirComposition;
  generator.AddCompositionToOutputLines("3", gc, usSI);
  ASSERT_EQ(frame.Lines.Count(), 1);
  TGasComposition mole{};
  MassToMoleFractionsGas(StdAirComposition, mole, 0);
  EXPECT_EQ(frame.Lines[0],
            Format("%-14s=%15s %-9s", {"FAR3", FormatFloat("0.###", 0.02), "[-]"}) +
                Format("%-14s=%15s %-9s",
                       {"[CO2]3", FormatFloat("0.0000E+00", mole[gtCO2] * 100), "[v%]"}));
}

TEST_F(ReportTest, TheMarkingIsBoxedInEightyColumns) {
  TStringList lines;
  generator.AddReportSecurityMarkingToLines(lines, true);
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(80, '-'));
  EXPECT_EQ(lines[2],
            "|" + std::string(29, ' ') + "CONFIDENTIAL ZOL-TST" + std::string(29, ' ') + "|");
  EXPECT_EQ(lines[3], std::string(80, '-'));
  for (const char* blank : {"", "   "}) {
    model.Marking = blank;
    TStringList none;
    generator.AddReportSecurityMarkingToLines(none, true);
    EXPECT_EQ(none.Count(), 0);
  }
  // A marking of 80 characters or more still gives a closed box.
  model.Marking = std::string(85, 'S');
  generator.AddReportSecurityMarkingToLines(lines, false);
  EXPECT_EQ(lines[5], "|" + std::string(85, 'S') + "|");
}

TEST_F(ReportTest, StationValuesAreMissingOrWrittenInTheirColumnFormat) {
  model.UpdateOutputParameterArray();
  EXPECT_EQ(generator.StationValueText("FAR", "3", ptRatio), "2.5000");
  EXPECT_EQ(generator.StationValueText("Pt", "3", ptPress), "8.106000");
  EXPECT_EQ(generator.StationValueText("Tt", "3", ptTemp), "598.70");
  EXPECT_EQ(generator.StationValueText("Ps", "3", ptPress), "*********");
  // Object-oriented names and alternative labels find the same outputs.
  a.AddToOutputDataArrays(nullptr, "F3.Tt", 700, ptTemp, usSI);
  o->OOParamOutput->SetChecked(true);
  EXPECT_EQ(generator.StationValueText("Tt", "3", ptTemp), "700.00");
  o->OOParamOutput->SetChecked(false);
  o->AltStationOutput->SetChecked(true);
  o->StationLabelNumGrid->SetCells(0, 1, "3");
  o->StationLabelNumGrid->SetCells(1, 1, "30");
  EXPECT_EQ(generator.StationValueText("Tt", "30", ptTemp), "598.70");
}

TEST_F(ReportTest, NoReportBeforeAPointIsCalculated) {
  model.Mode = cmInit;
  EXPECT_FALSE(generator.GenerateOPreport());
  EXPECT_EQ(zol::LastDialogText(), "No Steady-State Data calculated since reset!");
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 81317);
  EXPECT_EQ(frame.Lines.Count(), 0);
  EXPECT_EQ(model.Updates, 0);
}

TEST_F(ReportTest, AReportAppendedToAnotherMatchesTheStoredText) {
  o->ReportAppend->SetChecked(true);
  ASSERT_TRUE(generator.GenerateOPreport());
  EXPECT_TRUE(frame.GotoTopWhenReady);
  EXPECT_EQ(frame.CaretLine, 0);
  ASSERT_TRUE(generator.GenerateOPreport());
  EXPECT_FALSE(frame.GotoTopWhenReady);
  EXPECT_EQ(frame.CaretLine, frame.Lines.Count());
  EXPECT_EQ(model.Comments.back(), "Generating Oper.Pnt.Report Calc.Expressions");
  // Every line fits 80 columns, but for table headings whose unit texts
  // are wider than their columns.
  for (int i = 0; i < frame.Lines.Count(); ++i)
    if (frame.Lines[i].rfind("Station ", 0) != 0) {
      EXPECT_LE(Utf8Length(frame.Lines[i]), 80u) << i << ": " << frame.Lines[i];
    }

  // Saved as text, the report is the stored one byte for byte.
  zol::test::TempDir dir;
  frame.SaveToFile(dir.File("report.txt"));
  EXPECT_EQ(frame.Caption(), "report.txt - ZOL Global Report Editor");
  EXPECT_FALSE(frame.Modified);
  std::ifstream got(dir.File("report.txt"), std::ios::binary);
  std::ifstream want(zol::test::DataFile("output/opreport.txt"), std::ios::binary);
  ASSERT_TRUE(want.good());
  std::stringstream g, w;
  g << got.rdbuf();
  w << want.rdbuf();
  EXPECT_EQ(g.str(), w.str());

  // Auto clear starts over with the header.
  o->ReportAutoClear->SetChecked(true);
  ASSERT_TRUE(generator.GenerateOPreport());
  EXPECT_TRUE(frame.GotoTopWhenReady);
  EXPECT_EQ(frame.Lines[3].substr(0, 10), "ZOL 12.0  ");
  EXPECT_EQ(frame.Lines[4], "OPERATING POINT OUTPUT");
}

TEST_F(ReportTest, SectionsFollowTheirOptions) {
  for (TCheckFld* f :
       {o->AmbCondCheckFld, o->GlobalPerfCheckFld, o->StationTableCheckFld, o->CalcExprCheckFld})
    f->SetChecked(false);
  o->NoEmptyComps->SetChecked(false);
  model.Marking = "";
  ASSERT_TRUE(generator.GenerateOPreport());
  // Header, then both components: the one without outputs keeps its
  // heading and rules.
  const std::vector<std::string> expected = {"OPERATING POINT OUTPUT", std::string(80, '='), "",
                                             "Inlet [1]", std::string(80, '=')};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(frame.Lines[static_cast<int>(i) + 1], expected[i]) << i;
  const int n = frame.Lines.Count();
  EXPECT_EQ(frame.Lines[n - 4], "");
  EXPECT_EQ(frame.Lines[n - 3], "Nozzle [2]");
  EXPECT_EQ(frame.Lines[n - 2], std::string(80, '='));
  EXPECT_EQ(frame.Lines[n - 1], std::string(80, '='));
}

// The report editor's tool bar, menu, keys and status panels are tested on the
// model window that shows it (tests/shell/ModelWindowFramesTest.cpp).

} // namespace
