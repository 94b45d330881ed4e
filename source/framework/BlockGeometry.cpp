/*
 * Works out where a template's size and link points fall once turned to a block's angle, in 64-bit
 * numbers. One caller compares the block with that result; the other writes it back, narrowed by
 * ClampToInt32, and then refits the icons, which needs the new size already set.
 */
#include "source/framework/BlockGeometry.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ExtCtrls.h"
#include "source/framework/ZOLcomp.h"

void FitIconImages(TZOLcomp* Block) {
  for (int i = 0; i < Block->ControlCount(); ++i)
    if (auto* img = dynamic_cast<TImage*>(Block->Controls(i)))
      img->SetBounds(img->Left(), img->Top(), std::max(0, Block->Width() - 20),
                     std::max(0, Block->Height() - 20));
}

namespace {

// A template's size and link point places, turned by the quarter turns
// between it and Turned exactly as Rotate turns them.
struct TTurnedGeometry {
  struct TPlace {
    TLinktype Ltype;
    int64_t Left, Top, Width, Height;
  };
  int64_t Width, Height;
  std::vector<TPlace> Places;
};

TTurnedGeometry TurnedGeometry(const TZOLcomp& Template, int32_t RotAngle) {
  TTurnedGeometry g{Template.Width(), Template.Height(), {}};
  for (TZOLLink* l : Template.Links())
    g.Places.push_back({l->Ltype(), l->Left(), l->Top(), l->Width(), l->Height()});
  // The double remainder brings a negative difference into 0 to 3: from 90 back to 0 gives -1,
  // hence 3 turns.
  const int32_t turns = (((RotAngle - Template.RotAngle()) / 90) % 4 + 4) % 4;
  for (int32_t t = 0; t < turns; ++t) {
    // Places use the height from before the swap below. In a 70 x 70 block a 10 x 10 point at (60,
    // 30) goes to 70 - 30 - 10 = 30, top 60: from the right edge to the bottom.
    for (auto& p : g.Places)
      p = {p.Ltype, g.Height - p.Top - p.Height, p.Left, p.Width, p.Height};
    std::swap(g.Width, g.Height);
  }
  return g;
}

} // namespace

bool HasGeometryOf(const TZOLcomp& Block, const TZOLcomp& Template) {
  const TTurnedGeometry g = TurnedGeometry(Template, Block.RotAngle());
  if (Block.Width() != g.Width || Block.Height() != g.Height) return false;
  const std::vector<TZOLLink*> links = Block.Links();
  if (links.size() != g.Places.size()) return false;
  for (size_t i = 0; i < links.size(); ++i)
    if (links[i]->Ltype() != g.Places[i].Ltype || links[i]->Left() != g.Places[i].Left ||
        links[i]->Top() != g.Places[i].Top)
      return false;
  return true;
}

void TakeGeometryOf(TZOLcomp& Block, const TZOLcomp& Template) {
  const TTurnedGeometry g = TurnedGeometry(Template, Block.RotAngle());
  Block.SetWidth(ClampToInt32(g.Width));
  Block.SetHeight(ClampToInt32(g.Height));
  const std::vector<TZOLLink*> links = Block.Links();
  // Links are paired by position; one without a partner or of another type stays where it is.
  for (size_t i = 0; i < links.size() && i < g.Places.size(); ++i)
    if (links[i]->Ltype() == g.Places[i].Ltype) {
      links[i]->SetLeft(ClampToInt32(g.Places[i].Left));
      links[i]->SetTop(ClampToInt32(g.Places[i].Top));
    }
  FitIconImages(&Block);
}
