#include "source/model/ModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/SysUtils.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelForm.h"
#include "vcl/NumFlds.h"

namespace {

// The first block's place; new blocks go to the right of everything, apart.
constexpr int32_t OriginLeft = 0, OriginTop = 100, Gap = 100, RowGap = 30;

// The diagram's rule: two points this close link (TZOLcomp::TryLinkwithComp).
bool Touching(const TPoint64& a, const TPoint64& b) {
  const int64_t dy = std::abs(a.Y - b.Y), dx = std::abs(a.X - b.X);
  return (dy < 11 && dx < 9) || (dy < 9 && dx < 11);
}

// Whether the two points' types may link, whatever they are linked to now.
bool Compatible(TLinktype a, TLinktype b) {
  if (a == ltNone || b == ltNone) return false;
  if (a == ltLine || b == ltLine) return true;
  auto gasIn = [](TLinktype t) { return t == ltIn1 || t == ltIn2; };
  auto gasOut = [](TLinktype t) { return t == ltOut1 || t == ltOut2; };
  return (gasIn(a) && gasOut(b)) || (gasOut(a) && gasIn(b)) || (a == ltCtrlin && b == ltCtrlout) ||
         (a == ltCtrlout && b == ltCtrlin);
}

TRect64 BlockRect(const TZOLcomp* b, int32_t dX = 0, int32_t dY = 0) {
  return Bounds64(int64_t{b->Left()} + dX, int64_t{b->Top()} + dY, b->Width(), b->Height());
}

bool Overlap(const TRect64& a, const TRect64& b) {
  // Edges that only touch do not overlap, as the diagram sees it.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Where the entry point goes so that it touches the exit point from the side
// it faces: a left-hand entry sits right of the exit, a top entry below it,
// and so on.
TPoint64 EntryPlace(const TZOLLink* Out, const TZOLLink* In) {
  const TPoint64 o = Out->DiagramPos();
  switch (In->BorderSide()) {
  case bsLeftSide:
    return {o.X + Out->Width(), o.Y};
  case bsRightSide:
    return {o.X - In->Width(), o.Y};
  case bsTopSide:
    return {o.X, o.Y + Out->Height()};
  case bsBottomSide:
    return {o.X, o.Y - In->Height()};
  }
  return o;
}

// The palette's layout of link points in a 70 x 70 block (TCompLib): one
// entry or exit at mid height, two at a quarter and three quarters.
void LayOut(TZOLcomp* Block, const std::vector<TModelBuilder::TLinkSpec>& Links) {
  auto count = [&](auto pred) {
    return std::count_if(Links.begin(), Links.end(),
                         [&](const TModelBuilder::TLinkSpec& l) { return pred(l.Type); });
  };
  const auto nIn = count([](TLinktype t) { return t == ltIn1 || t == ltIn2; });
  const auto nOut = count([](TLinktype t) { return t == ltOut1 || t == ltOut2; });
  int32_t iIn = 0, iOut = 0, iCtrlIn = 0, iCtrlOut = 0, iOther = 0;
  auto height = [](long n, int32_t i) { return n > 1 ? 15 + 30 * i : 30; };
  for (const TModelBuilder::TLinkSpec& s : Links) {
    auto* p = new TZOLLink(Block);
    p->SetParent(Block);
    int32_t x = 0, y = 0;
    switch (s.Type) {
    case ltIn1:
    case ltIn2:
      x = 0, y = height(nIn, iIn++);
      break;
    case ltOut1:
    case ltOut2:
      x = 60, y = height(nOut, iOut++);
      break;
    case ltCtrlin:
      x = 30 + 15 * iCtrlIn++, y = 0;
      break;
    case ltCtrlout:
      x = 30 + 15 * iCtrlOut++, y = 60;
      break;
    default:
      x = 20, y = 20 + 12 * iOther++;
      break;
    }
    p->SetLeft(x);
    p->SetTop(y);
    p->SetLtype(s.Type);
    p->SetStation(s.Station);
    p->SetCalcOrderPriority(s.Priority);
  }
}

} // namespace

TModelBuilder::TModelBuilder(TModelform* AModel) : FModel(AModel) {}

TZOLcomp* TModelBuilder::Place(TZOLcomp* Block, const std::string& Name) {
  int32_t left = OriginLeft;
  for (TZOLcomp* b : FModel->DiagramBlocks())
    if (b != Block) left = std::max(left, b->Left() + b->Width() + Gap);
  Block->SetName(Name);
  Block->SetParent(FModel->ModelBox);
  Block->SetLeft(left);
  Block->SetTop(OriginTop);
  FBlocks.push_back(Block);
  return Block;
}

TZOLcompform* TModelBuilder::Add(const std::string& FormClass, const std::string& Name) {
  TZOLcomp* tmpl = GetZOLcompFromCompLib(FormClass);
  TZOLcomp* b = tmpl ? CopyZOLcompForModel(tmpl, FModel) : nullptr;
  if (!b) return nullptr;
  if (!b->Compform) {
    delete b;
    return nullptr;
  }
  Place(b, Name);
  b->Compform->CompName->SetText(Name);
  b->Compform->AfterLoad();
  return b->Compform;
}

TZOLcomp* TModelBuilder::AddBlock(const std::string& Name, const std::string& FormClass,
                                  const std::vector<TLinkSpec>& Links, TCompType Type,
                                  const std::function<TZOLcompform*(TZOLcomp* Block)>& MakeForm) {
  auto* b = new TZOLcomp(FModel);
  Place(b, Name);
  b->SetCompType(Type);
  b->SetFormclassname(FormClass);
  LayOut(b, Links);
  TZOLcompform* f = MakeForm(b);
  b->Compform = f;
  b->Formclass = GetClass(f->ClassName());
  f->CompName->SetText(Name);
  f->AfterLoad();
  return b;
}

int32_t TModelBuilder::AddedIndex(TZOLcomp* Block) const {
  auto it = std::find(FBlocks.begin(), FBlocks.end(), Block);
  return it == FBlocks.end() ? -1 : static_cast<int32_t>(it - FBlocks.begin());
}

std::vector<TZOLcomp*> TModelBuilder::GroupOf(TZOLcomp* Block) const {
  std::vector<TZOLcomp*> group{Block};
  for (size_t i = 0; i < group.size(); ++i)
    for (const TConnection& c : FConnections) {
      TZOLcomp* a = c.Out->Comp();
      TZOLcomp* b = c.In->Comp();
      TZOLcomp* other = a == group[i] ? b : b == group[i] ? a : nullptr;
      if (other && std::find(group.begin(), group.end(), other) == group.end())
        group.push_back(other);
    }
  return group;
}

bool TModelBuilder::FitsAt(const std::vector<TZOLcomp*>& Moved, int32_t dX, int32_t dY,
                           TZOLLink* Out, TZOLLink* In) const {
  for (TZOLcomp* other : FModel->DiagramBlocks()) {
    if (std::find(Moved.begin(), Moved.end(), other) != Moved.end()) continue;
    for (TZOLcomp* m : Moved) {
      if (Overlap(BlockRect(m, dX, dY), BlockRect(other))) return false;
      // No point may touch another one than its partner.
      for (TZOLLink* p : m->Links()) {
        const TPoint64 pm = {p->DiagramPos().X + dX, p->DiagramPos().Y + dY};
        for (TZOLLink* q : other->Links()) {
          if ((p == Out && q == In) || (p == In && q == Out)) continue;
          if (Compatible(p->Ltype(), q->Ltype()) && Touching(pm, q->DiagramPos())) return false;
        }
      }
    }
  }
  return true;
}

bool TModelBuilder::Connect(TZOLcomp* From, TLinktype Out, TZOLcomp* To, TLinktype In) {
  TZOLLink* o = From ? From->GetLink(Out) : nullptr;
  TZOLLink* i = To ? To->GetLink(In) : nullptr;
  if (!o || !i) return false;
  // The entry takes the exit's number: two numbers at one link would be
  // questioned at every load.
  if (o->HasStation() && i->HasStation()) i->SetStation(o->Station());

  const std::vector<TZOLcomp*> toGroup = GroupOf(To);
  const bool sameGroup = std::find(toGroup.begin(), toGroup.end(), From) != toGroup.end();
  bool placed = false;
  if (!sameGroup) {
    // The group added later moves to the one added earlier, so that blocks
    // keep their places once connected.
    const std::vector<TZOLcomp*> fromGroup = GroupOf(From);
    auto first = [this](const std::vector<TZOLcomp*>& g) {
      int32_t n = INT32_MAX;
      for (TZOLcomp* b : g)
        if (int32_t k = AddedIndex(b); k >= 0) n = std::min(n, k);
      return n;
    };
    const bool moveTo = first(toGroup) >= first(fromGroup);
    const TPoint64 target = EntryPlace(o, i);
    const TPoint64 at = i->DiagramPos();
    // Moving the From side by the opposite offset puts the exit where the
    // entry wants it.
    const int32_t dX = ClampToInt32(moveTo ? target.X - at.X : at.X - target.X);
    const int32_t dY = ClampToInt32(moveTo ? target.Y - at.Y : at.Y - target.Y);
    const std::vector<TZOLcomp*>& moved = moveTo ? toGroup : fromGroup;
    if (FitsAt(moved, dX, dY, o, i)) {
      for (TZOLcomp* b : moved) {
        b->SetLeft(ClampToInt32(int64_t{b->Left()} + dX));
        b->SetTop(ClampToInt32(int64_t{b->Top()} + dY));
      }
      placed = true;
    }
  }
  if (!placed) {
    // The entry point itself goes onto the exit point.
    const TPoint64 target = EntryPlace(o, i);
    i->SetLeft(ClampToInt32(target.X - To->Left()));
    i->SetTop(ClampToInt32(target.Y - To->Top()));
  }
  FConnections.push_back({o, i});
  bool changed = false;
  if (o->Linked) o->Unlink();
  if (i->Linked) i->Unlink();
  i->SetLinked(o, changed);
  return true;
}

bool TModelBuilder::Connect(TZOLcompform* From, TLinktype Out, TZOLcompform* To, TLinktype In) {
  return From && To && Connect(From->Block(), Out, To->Block(), In);
}

void TModelBuilder::PlaceBelow(TZOLcompform* Form, TZOLcompform* Anchor) {
  TZOLcomp* b = Form ? Form->Block() : nullptr;
  TZOLcomp* a = Anchor ? Anchor->Block() : nullptr;
  if (!b || !a) return;
  const std::vector<TZOLcomp*> group = GroupOf(b);
  int32_t bottom = 0, groupTop = INT32_MAX;
  for (TZOLcomp* c : FModel->DiagramBlocks())
    if (std::find(group.begin(), group.end(), c) == group.end())
      bottom = std::max(bottom, c->Top() + c->Height());
  for (TZOLcomp* c : group)
    groupTop = std::min(groupTop, c->Top());
  const int32_t dX = a->Left() - b->Left(), dY = bottom + RowGap - groupTop;
  for (TZOLcomp* c : group) {
    c->SetLeft(c->Left() + dX);
    c->SetTop(c->Top() + dY);
  }
}

bool TModelBuilder::Set(TZOLcompform* Form, const std::string& Name, double Value) {
  if (!Form) return false;
  TComponent* c = Form->FindNumFld(Name);
  if (auto* f = dynamic_cast<TNumFld*>(c)) {
    f->SetValue(Value);
    return true;
  }
  if (auto* f = dynamic_cast<TCheckFld*>(c)) {
    f->SetChecked(Value != 0);
    return true;
  }
  if (auto* f = dynamic_cast<TRadioBtnFld*>(c)) {
    f->SetChecked(Value != 0);
    return true;
  }
  if (auto* f = dynamic_cast<TRadioGrpFld*>(c)) {
    f->SetItemIndex(static_cast<int32_t>(Value));
    return true;
  }
  if (auto* f = dynamic_cast<TComboBoxFld*>(c)) {
    // Selecting in code raises no event: a person's pick does (the
    // combustor's fuel type fills the fuel's properties on it).
    const int32_t i = static_cast<int32_t>(Value);
    if (i == f->ItemIndex()) return true;
    if (i >= 0 && i < f->Items()->Count())
      f->UserSelect(i);
    else
      f->SetItemIndex(i);
    return true;
  }
  // A property by its published name ("_RR", "__Wdes") or its name without
  // the key ("RR", "Wdes"): the form adds the key itself.
  return Form->SetPropertyValue(Name.substr(std::min(Name.find_first_not_of('_'), Name.size())),
                                Value);
}

bool TModelBuilder::SetText(TZOLcompform* Form, const std::string& Name, const std::string& Text) {
  if (!Form) return false;
  TComponent* c = Form->FindNumFld(Name);
  if (auto* f = dynamic_cast<TStringFld*>(c)) {
    f->SetText(Text);
    return true;
  }
  return false;
}

bool TModelBuilder::Link() {
  FModel->TryAlllinks();
  for (const TConnection& c : FConnections)
    if (!c.In->Linked || c.In->Otherlink != c.Out) return false;
  // Nothing else linked: every linked point is one of a connection.
  for (TZOLcomp* b : FModel->DiagramBlocks())
    for (TZOLLink* l : b->Links()) {
      if (!l->Linked) continue;
      const bool made = std::any_of(FConnections.begin(), FConnections.end(),
                                    [l](const TConnection& c) { return c.In == l || c.Out == l; });
      if (!made) return false;
    }
  return FModel->MakeCalculationCompList(false);
}
