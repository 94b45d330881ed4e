// Drag and drop with the headless mouse: a press starts a drag of a control
// in automatic drag mode (or the product starts one), targets are asked
// whether they take the source as the pointer comes, moves and leaves, the
// release drops it on the last target that accepted, and the source hears
// how its drag ended. A user cannot drag from or onto what is hidden or
// disabled.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/DragDrop.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

struct TDragFixture : ::testing::Test {
  TForm f{nullptr};
  TLabel* source = new TLabel(&f);
  TPanel* target = new TPanel(&f);
  TPanel* other = new TPanel(&f);
  std::vector<std::string> seen;

  void SetUp() override {
    for (TControl* c : std::initializer_list<TControl*>{source, target, other}) {
      c->SetParent(&f);
      c->SetBounds(0, 0, 40, 20);
    }
    source->SetName("Source");
    target->SetName("Target");
    other->SetName("Other");
    zol::DragEvents(source).DragMode = dmAutomatic;
    // The target takes the source only left of x = 50.
    zol::DragEvents(target).OnDragOver = [this](TObject* S, TObject* Src, int32_t X, int32_t Y,
                                                TDragState St, bool& Accept) {
      static const char* const names[] = {"enter", "leave", "move"};
      seen.push_back(std::string(names[St]) + " " + static_cast<TControl*>(S)->Name() + " " +
                     std::to_string(X) + "," + std::to_string(Y));
      Accept = Src == source && X < 50;
    };
    zol::DragEvents(target).OnDragDrop = [this](TObject*, TObject* Src, int32_t X, int32_t Y) {
      seen.push_back("drop " + static_cast<TControl*>(Src)->Name() + " " + std::to_string(X) + "," +
                     std::to_string(Y));
    };
    zol::DragEvents(source).OnEndDrag = [this](TObject*, TObject* T, int32_t X, int32_t Y) {
      seen.push_back("end " + (T ? static_cast<TControl*>(T)->Name() : std::string("none")) + " " +
                     std::to_string(X) + "," + std::to_string(Y));
    };
  }
  void TearDown() override { zol::CancelDrag(); }
};

using DragDrop = TDragFixture;

TEST_F(DragDrop, TheReleaseDropsOnTheLastTargetThatAccepted) {
  ASSERT_TRUE(zol::PressToDrag(source, 5, 5));
  EXPECT_EQ(zol::DragSource(), source);
  EXPECT_TRUE(zol::DragOverControl(target, 10, 5));
  EXPECT_FALSE(zol::DragOverControl(target, 60, 5));
  EXPECT_TRUE(zol::DragOverControl(target, 30, 5));
  // A control without a drag-over handler takes nothing.
  EXPECT_FALSE(zol::DragOverControl(other, 1, 1));
  EXPECT_TRUE(zol::DragOverControl(target, 20, 8));
  EXPECT_TRUE(zol::DropDrag());
  EXPECT_EQ(zol::DragSource(), nullptr);
  const std::vector<std::string> expected{
      "enter Target 10,5", "move Target 60,5", "move Target 30,5", "leave Target 30,5",
      "enter Target 20,8", "drop Source 20,8", "end Target 20,8"};
  EXPECT_EQ(seen, expected);
}

TEST_F(DragDrop, AReleaseWhereNothingAcceptsDropsNothing) {
  ASSERT_TRUE(zol::PressToDrag(source, 5, 5));
  EXPECT_FALSE(zol::DragOverControl(target, 70, 5));
  EXPECT_FALSE(zol::DropDrag());
  EXPECT_EQ(seen, (std::vector<std::string>{"enter Target 70,5", "end none 0,0"}));
  // Nothing to release any more.
  EXPECT_FALSE(zol::DropDrag());
}

TEST_F(DragDrop, WhatAUserCannotReachIsNeitherDraggedNorATarget) {
  const struct {
    const char* What;
    std::function<void()> Change;
  } rows[] = {
      {"hidden source", [&] { source->SetVisible(false); }},
      {"disabled source", [&] { source->SetEnabled(false); }},
      {"manual drag mode", [&] { zol::DragEvents(source).DragMode = dmManual; }},
      {"hidden target", [&] { target->SetVisible(false); }},
      {"disabled window", [&] { f.SetEnabled(false); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.What);
    seen.clear();
    r.Change();
    EXPECT_FALSE(zol::DragAndDrop(source, target, 10, 5));
    EXPECT_EQ(zol::DragSource(), nullptr);
    for (const std::string& s : seen)
      EXPECT_EQ(s.find("Target"), std::string::npos) << s;
    source->SetVisible(true);
    source->SetEnabled(true);
    zol::DragEvents(source).DragMode = dmAutomatic;
    target->SetVisible(true);
    f.SetEnabled(true);
  }
  // Restored, the whole gesture works.
  seen.clear();
  EXPECT_TRUE(zol::DragAndDrop(source, target, 10, 5));
  EXPECT_EQ(seen.back(), "end Target 10,5");
}

TEST_F(DragDrop, AControlInManualModeDragsWhenItsPressStartsADrag) {
  zol::DragEvents(source).DragMode = dmManual;
  source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState Shift, int32_t, int32_t) {
    if (Shift.Contains(ssShift)) zol::BeginDrag(source);
  };
  EXPECT_FALSE(zol::PressToDrag(source, 1, 1));
  EXPECT_TRUE(zol::DragAndDrop(source, target, 5, 5, {ssShift}));
  // One drag at a time.
  ASSERT_TRUE(zol::BeginDrag(other));
  EXPECT_FALSE(zol::BeginDrag(source));
  EXPECT_FALSE(zol::PressToDrag(source, 1, 1, {ssShift}));
  zol::CancelDrag();
  EXPECT_EQ(zol::DragSource(), nullptr);
}

TEST_F(DragDrop, AControlFreedDuringADragLeavesNoDanglingDrag) {
  ASSERT_TRUE(zol::PressToDrag(source, 5, 5));
  EXPECT_TRUE(zol::DragOverControl(target, 10, 5));
  delete target;
  target = nullptr;
  EXPECT_FALSE(zol::DropDrag());
  EXPECT_EQ(seen.back(), "end none 0,0");
  ASSERT_TRUE(zol::PressToDrag(source, 5, 5));
  delete source;
  source = nullptr;
  EXPECT_EQ(zol::DragSource(), nullptr);
  EXPECT_FALSE(zol::DropDrag());
}

} // namespace
