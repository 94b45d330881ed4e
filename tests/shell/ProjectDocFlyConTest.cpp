// The project document and the window's ambient and flight conditions: what
// the conditions form completes after a project is read reaches it, and its
// check before a node is written (unused series input with the environment
// option to delete it) can stop the writing.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Files.h"
#include "source/options/EnvOptions.h"
#include "shell/MainFrm.h"
#include "source/controls/FlyConModel.h"
#include "source/model/ModelForm.h"
#include "vcl/TimeSeriesGrid.h"

using namespace zol::test;

namespace {

// The sample with its design altitude changed.
std::string SampleAtAltitude(const std::string& Zp) {
  std::string s = ReadFileBytes(DataFile("../../examples/turbojet.mxl"));
  const size_t amb = s.find("<AmbConditions>");
  EXPECT_NE(amb, std::string::npos);
  const std::string from = "ID=\"Zpdes\" ClassName=\"TNumFld\"><Value>0<";
  const size_t p = s.find(from, amb);
  EXPECT_NE(p, std::string::npos);
  if (p != std::string::npos)
    s.replace(p, from.size(), "ID=\"Zpdes\" ClassName=\"TNumFld\"><Value>" + Zp + "<");
  return s;
}

class ProjectDocFlyCon : public ::testing::Test {
protected:
  TModelform* Open(const std::string& Text) {
    WriteFileBytes(dir.File("p.mxl"), Text);
    return main->OpenProject(dir.File("p.mxl"), false, false);
  }
  static TModelFlyCon* FlyCon(TModelform* m) {
    return dynamic_cast<TModelFlyCon*>(m->FlightConditions);
  }
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  zol::test::TempDir dir;
  DialogScope dialogs;
};

// The environment options with the option to delete unused series input on,
// for one test, freed however it ends.
struct TDeleteUnusedSeriesInput {
  bool Own = EnvOptionsForm == nullptr;
  bool Was = false;
  TDeleteUnusedSeriesInput() {
    if (Own) CreateEnvOptionsForm(nullptr);
    Was = EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->Checked();
    EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->SetChecked(true);
  }
  ~TDeleteUnusedSeriesInput() {
    EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->SetChecked(Was);
    if (Own) FreeEnvOptionsForm();
  }
};

} // namespace

TEST_F(ProjectDocFlyCon, TheConditionsCompleteThemselvesFromTheProjectJustRead) {
  TModelform* m = Open(SampleAtAltitude("3000"));
  ASSERT_TRUE(m && FlyCon(m)) << AllMessages();
  // Taken from the page's fields once the model is loaded, before any pass.
  EXPECT_DOUBLE_EQ(FlyCon(m)->DesignAmbConditions.Zp, 3000);
}

TEST_F(ProjectDocFlyCon, UnusedSeriesInputOfTheConditionsIsDeletedOnlyWhenConfirmed) {
  TDeleteUnusedSeriesInput option;
  TModelform* m = Open(ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
  ASSERT_TRUE(m && FlyCon(m)) << AllMessages();
  ASSERT_EQ(m->GetCaseType(), ctpDesign); // no series in the focused case
  TTimeSeriesGrid* g = FlyCon(m)->TransGrid;
  g->SetRowCount(4);
  for (int r = 1; r < 4; ++r)
    g->SetCells(0, r, std::to_string(r));

  // Headless, the question keeps the table and stops the writing.
  zol::ClearDialogLog();
  EXPECT_FALSE(m->CanWriteFocusedNode());
  ASSERT_FALSE(zol::DialogLog().empty());
  EXPECT_NE(zol::DialogLog().back().Text.find("unused series/transient input data (3 rows)"),
            std::string::npos)
      << zol::DialogLog().back().Text;
  EXPECT_EQ(g->RowCount(), 4);

  zol::QueueDialogAnswer(mrOk);
  EXPECT_TRUE(m->CanWriteFocusedNode());
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(0, 1), "");
}
