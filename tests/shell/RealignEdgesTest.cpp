// Realigning the diagram top-left moves every block by one offset; a block
// whose right or bottom edge that offset would carry past the end of the
// coordinate range refuses the whole realignment, as a block whose corner
// would: nothing moves and the message names the block. A block whose edge
// lands exactly on the end of the range is moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "SampleModelWindow.h"
#include "platform/Dialogs.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "vcl/StretchHandle.h"

using namespace zol::test;

namespace {

class RealignEdges : public TSampleModelWindow {
protected:
  TOpening Opening() const override { return {.Node = "Base configuration"}; }
  std::map<std::string, std::pair<int32_t, int32_t>> Places() const {
    std::map<std::string, std::pair<int32_t, int32_t>> p;
    for (TZOLcomp* b : m->DiagramBlocks())
      p[b->ShortIDstr()] = {b->Left(), b->Top()};
    return p;
  }
};

} // namespace

TEST_F(RealignEdges, ABlockWhoseEdgeWouldLeaveTheRangeRefusesTheRealignment) {
  const int32_t gx = m->StretchHandle1->GridX(), gy = m->StretchHandle1->GridY();
  ASSERT_GT(gx, 0);
  ASSERT_GT(gy, 0);
  TZOLcomp* inlet = m->FindZOLcompform("Inlet")->Block();
  TZOLcomp* far = m->FindZOLcompform("Nozzle")->Block();
  const int32_t w = far->Width(), h = far->Height();
  ASSERT_GT(w, 1);
  ASSERT_GT(h, 1);
  // With the inlet at the origin, realigning moves everything by the grid.
  inlet->SetBounds(0, 0, inlet->Width(), inlet->Height());
  const struct {
    const char* Name;
    int32_t Left, Top;
    bool Refused;
  } rows[] = {
      // the right edge one past the end, the corner well inside
      {"right edge past", INT32_MAX - gx - w + 1, 10, true},
      {"bottom edge past", 10, INT32_MAX - gy - h + 1, true},
      {"right edge on the end", INT32_MAX - gx - w, 10, false},
      {"bottom edge on the end", 10, INT32_MAX - gy - h, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    far->SetBounds(r.Left, r.Top, w, h);
    inlet->SetBounds(0, 0, inlet->Width(), inlet->Height());
    const auto before = Places();
    m->Modified = false;
    zol::ClearDialogLog();
    ASSERT_TRUE(Finder().Fire("ModelBox popup > Realign all top-left"));
    if (r.Refused) {
      const std::string said = zol::DialogLog().empty() ? "" : zol::DialogLog().back().Text;
      EXPECT_EQ(
          said.rfind("Cannot realign the components: " + far->ShortIDstr() + " would move", 0), 0u)
          << said;
      EXPECT_EQ(Places(), before);
      EXPECT_FALSE(m->Modified);
    } else {
      EXPECT_TRUE(zol::DialogLog().empty()) << zol::DialogLog().back().Text;
      EXPECT_EQ(inlet->Left(), gx);
      EXPECT_EQ(inlet->Top(), gy);
      EXPECT_EQ(far->Left(), r.Left + gx);
      EXPECT_EQ(far->Top(), r.Top + gy);
      EXPECT_TRUE(m->Modified);
    }
  }
}
