// The station-number question when two linked gas points carry different
// labelled numbers: with nobody to answer it keeps both numbers; an answer
// given (a queued one or a person typing) sets both points.
#include <gtest/gtest.h>

#include <memory>

#include "FrameworkTestForms.h"
#include "TestSupport.h"
#include "vcl/NumInpDlg.h"

using framework_test::MakeBlock;

namespace {

struct TwoLabelledPoints {
  std::unique_ptr<TScrollBox> Box{new TScrollBox(nullptr)};
  TZOLcomp* A = MakeBlock(Box.get(), Box.get(), "A", 0, 0, {{ltOut1, 60, 30, 3}});
  TZOLcomp* B = MakeBlock(Box.get(), Box.get(), "B", 70, 0, {{ltIn1, 0, 30, 4}});
  TwoLabelledPoints() {
    Box->SetBounds(0, 0, 800, 600);
    A->CreateStationLabs();
    B->CreateStationLabs();
  }
  bool Link() {
    bool modified = false;
    A->TryLinkwithComp(B, modified);
    return modified;
  }
};

} // namespace

TEST(StationDialog, UnansweredTheQuestionKeepsBothLabelledNumbers) {
  zol::test::DialogScope dialogs;
  TwoLabelledPoints d;
  EXPECT_FALSE(d.Link());
  EXPECT_TRUE(d.A->GetLink(ltOut1)->Linked);
  EXPECT_EQ(d.A->LinkStationNr(ltOut1), 3);
  EXPECT_EQ(d.B->LinkStationNr(ltIn1), 4);
  // It was asked, and answered Cancel.
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Kind, zol::dkForm);
  EXPECT_EQ(zol::DialogLog()[0].Result, mrCancel);
}

TEST(StationDialog, AnAnswerGivenSetsBothPoints) {
  zol::test::DialogScope dialogs;
  {
    // A queued OK takes the number the dialog offers: this point's.
    TwoLabelledPoints d;
    zol::QueueDialogAnswer(mrOk);
    EXPECT_TRUE(d.Link());
    EXPECT_EQ(d.A->LinkStationNr(ltOut1), 3);
    EXPECT_EQ(d.B->LinkStationNr(ltIn1), 3);
  }
  {
    // A person typing a number.
    TwoLabelledPoints d;
    zol::QueueModalAction([](TCustomForm* Form) {
      auto* dlg = dynamic_cast<TNumInpDlgForm*>(Form);
      ASSERT_NE(dlg, nullptr);
      dlg->NumFld1->SetValue(7);
      dlg->SetModalResult(mrOk);
    });
    EXPECT_TRUE(d.Link());
    EXPECT_EQ(d.A->LinkStationNr(ltOut1), 7);
    EXPECT_EQ(d.B->LinkStationNr(ltIn1), 7);
  }
  EXPECT_FALSE(zol::DialogAnswerQueued());
  EXPECT_FALSE(zol::ModalActionQueued());
}

TEST(StationDialog, OtherNumberQuestionsStillTakeTheirDefaultButton) {
  zol::test::DialogScope dialogs;
  Extended v = 5;
  EXPECT_TRUE(InputNumber("Start", "Set start time: ", 0, ntFixed, 5, 0, 1e16, v));
  EXPECT_EQ(v, 5);
  v = 5;
  EXPECT_FALSE(InputNumber("Station", "", 0, ntFixed, 0, 0, 10000, v, FormatSettings, mrCancel));
  // Nothing is left queued for the next dialog.
  EXPECT_FALSE(zol::DialogAnswerQueued());
}
