// A whole-diagram re-link tries each block only with the blocks whose link
// points lie near its own. It must leave what trying every pair of blocks
// leaves: the same partner for every link point, made in the same order where
// three points meet (so the same station numbers, questions and messages),
// the same neighbours and the same red marks. Compared on the samples and on
// a generated project of 300 components whose link points meet three at a
// time, each opened twice: one copy re-linked by trying every pair, the other
// by the product.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ManyComponents.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// The re-link that tries every pair of blocks, after each block's turn
// checking the links of every block: the reference.
void RelinkEveryPair(TModelform& M) {
  TCircularLinkReportScope once;
  M.UnlinkAll();
  const std::vector<TZOLcomp*> blocks = M.DiagramBlocks();
  for (int pass = 0; pass < 2; ++pass)
    for (TZOLcomp* b : blocks) {
      if (b->Color() == clRed) continue;
      for (TZOLcomp* other : blocks) {
        if (other == b || other->Color() == clRed) continue;
        bool modified = false;
        b->TryLinkwithComp(other, modified);
      }
      for (TZOLcomp* c : blocks)
        c->CheckLinks();
    }
  M.CheckModelLinks(false);
}

// What a re-link leaves, every block and link point named by its place in
// the diagram's order, so that two copies of a project compare.
std::string Outcome(const TModelform& M) {
  const std::vector<TZOLcomp*> blocks = M.DiagramBlocks();
  std::map<const void*, std::string> place{{nullptr, "-"}};
  for (size_t i = 0; i < blocks.size(); ++i) {
    place[blocks[i]] = "b" + std::to_string(i);
    const std::vector<TZOLLink*>& links = blocks[i]->KeptLinks();
    for (size_t j = 0; j < links.size(); ++j)
      place[links[j]] = "b" + std::to_string(i) + "." + std::to_string(j);
  }
  auto at = [&](const void* p) {
    const auto f = place.find(p);
    return f == place.end() ? std::string("?") : f->second;
  };
  std::string s = CircularLinkFound() ? "circular\n" : "\n";
  for (TZOLcomp* b : blocks) {
    s += b->Name() + " colour " + std::to_string(b->Color()) + " in " + at(b->Cin1) + " " +
         at(b->Cin2) + " out " + at(b->Cout1) + " " + at(b->Cout2) + " ctrl " + at(b->Cctrl) + " " +
         at(b->Cctrl2) + " sides " + std::to_string(b->In1othersidelinktype) +
         std::to_string(b->In2othersidelinktype) + std::to_string(b->Out1othersidelinktype) +
         std::to_string(b->Out2othersidelinktype) + " |";
    for (TZOLLink* l : b->KeptLinks())
      s += " " + std::string(LinktypeName(l->Ltype())) + (l->Linked ? "+" : "-") +
           at(l->Otherlink) + "/" + at(l->OtherComp) + "/" + at(l->OtherCompLink) + "@" +
           StationNrToStr(l->Station()) + "'" + l->StationString() + "'" +
           (l->StationLab ? l->StationLab->Caption() : std::string("~")) + "#" +
           std::to_string(l->Brush()->Color());
    s += "\n";
  }
  return s;
}

// The first line where two outcomes differ (an outcome runs to hundreds of
// lines); empty when they agree.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t a = 0, b = 0;
  while (a < A.size() || b < B.size()) {
    const size_t ea = std::min(A.find('\n', a), A.size()), eb = std::min(B.find('\n', b), B.size());
    if (A.compare(a, ea - a, B, b, eb - b) != 0)
      return A.substr(a, ea - a) + "\n  against\n" + B.substr(b, eb - b);
    a = ea + 1;
    b = eb + 1;
  }
  return std::string();
}

struct TRelinked {
  std::string Outcome;
  std::vector<std::string> Messages;
  bool Asked = false;
};

template <class TRelink> TRelinked Relinked(TModelform& M, TRelink&& Relink) {
  zol::ClearDialogLog();
  const uint64_t questions = LinkQuestionCount();
  Relink(M);
  return {Outcome(M), MessageTexts(), LinkQuestionCount() != questions};
}

class RelinkNearBlocks : public ::testing::Test {
protected:
  zol::test::TempDir dir;
  DialogScope dialogs;
  std::unique_ptr<TMainFrm> reference{new TMainFrm(nullptr)};
  std::unique_ptr<TMainFrm> product{new TMainFrm(nullptr)};

  static std::string Examples() { return DataFile("../../examples"); }

  void SetUp() override {
    std::filesystem::copy(Examples() + "/maps", dir.File("maps"),
                          std::filesystem::copy_options::recursive);
  }
};

TEST_F(RelinkNearBlocks, LinksAsTryingEveryPairDoes) {
  std::vector<std::pair<std::string, std::string>> projects;
  for (const char* sample : {"turbojet", "turbofan", "turboprop", "turbojet_governed"})
    projects.emplace_back(sample, ReadFileBytes(Examples() + "/" + sample + ".mxl"));
  projects.emplace_back(
      "placed", WithPlacedDucts(ReadFileBytes(Examples() + "/turbojet.mxl"), ComponentsBound));
  for (const auto& [name, xml] : projects) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(xml.empty());
    const std::string file = dir.File(name + ".mxl");
    WriteFileBytes(file, xml);
    TModelform* a = reference->OpenProject(file, false, false);
    TModelform* b = product->OpenProject(file, false, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(FirstDifference(Outcome(*a), Outcome(*b)), "") << "the two copies opened differently";
    // Twice: the second re-link starts from the station numbers the first
    // settled.
    for (int round = 0; round < 2; ++round) {
      const TRelinked every = Relinked(*a, RelinkEveryPair);
      const TRelinked near = Relinked(*b, [](TModelform& M) {
        M.UnlinkAll(); // a re-link from scratch
        M.TryAlllinks();
      });
      EXPECT_EQ(FirstDifference(near.Outcome, every.Outcome), "") << round;
      EXPECT_EQ(near.Messages, every.Messages) << round;
      EXPECT_EQ(near.Asked, every.Asked) << round;
    }
    if (name == "placed") {
      // Where a chain's last outlet meets both line links, the one tried
      // first (the horizontal one, earlier in the diagram) takes it, and
      // the vertical one's upper end is left with nothing.
      // The first group: ducts from x 0 to 350 at y 400, the line links at
      // x 350 below their outlet height.
      TZOLcomp* duct = b->ZOLcompAtPoint(285, 405);
      TZOLcomp* horizontal = b->ZOLcompAtPoint(400, 435);
      ASSERT_NE(duct, nullptr);
      ASSERT_NE(horizontal, nullptr);
      TZOLLink* out = duct->GetLink(ltOut1);
      ASSERT_NE(out, nullptr);
      ASSERT_TRUE(out->Linked);
      EXPECT_EQ(out->OtherComp, horizontal);
      int vertical = 0;
      for (TZOLcomp* c : b->DiagramBlocks())
        if (c->CompType() == ctLineLink && c->Height() > c->Width()) {
          ++vertical;
          const TZOLLink* upper = nullptr;
          for (const TZOLLink* l : c->KeptLinks())
            if (!upper || l->Top() < upper->Top()) upper = l;
          ASSERT_NE(upper, nullptr);
          EXPECT_FALSE(upper->Linked) << c->Name();
        }
      EXPECT_GT(vertical, 40);
    }
  }
}

} // namespace
