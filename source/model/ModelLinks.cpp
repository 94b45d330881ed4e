// The diagram's linking kernel: re-linking all blocks after every change,
// overlap detection, unique component names, IDs and line-link names, and the
// lookups of blocks and forms by name, field value and position. The links
// are never stored: they follow from the block positions and station numbers
// at every re-link.
#include "source/model/ModelForm.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ProjectDoc.h"

namespace {

bool IsRed(const TZOLcomp* c) {
  return c->Color() == clRed;
}

// A line link lies horizontal when it is at least as wide as it is high.
bool IsHorizontalLineLink(const TZOLcomp* c) {
  return c->CompType() == ctLineLink && c->Width() >= c->Height();
}

// The IDs of the components stored in Node and every node below it.
void CollectComponentElementIDs(TXmlNode Node, std::unordered_set<std::string>& IDs) {
  std::vector<TXmlNode> pending;
  if (Node) pending.push_back(Node);
  while (!pending.empty()) {
    const TXmlNode n = pending.back();
    pending.pop_back();
    for (TXmlNode c : n.Children()) {
      if (c.Name() == "TZOLcomp" && c.HasAttribute("ID")) IDs.insert(c.AttributeByName("ID"));
      pending.push_back(c);
    }
  }
}

// The form's field of that name. The component name, looked up on every
// point, is the form's own field: no search among its components.
TControl* FormField(const TZOLcompform* Form, const std::string& FieldName) {
  if (FieldName == "CompName" && Form->CompName) return Form->CompName;
  return dynamic_cast<TControl*>(Form->FindComponent(FieldName));
}

// A block's rectangle on the diagram. A position read from a file may lie
// anywhere in the int32 range: its far edges are taken in 64 bits.
TRect64 BlockRect(const TZOLcomp* c) {
  return Bounds64(c->Left(), c->Top(), c->Width(), c->Height());
}

// The block's link points that are linked; a try with another block links
// points only, a check unlinks them only.
size_t LinkedPoints(const TZOLcomp* Block) {
  size_t n = 0;
  for (const TZOLLink* l : Block->KeptLinks())
    if (l->Linked) ++n;
  return n;
}

bool RectsOverlap(const TRect64& a, const TRect64& b) {
  // Edges that only touch do not overlap.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Block linked with each of the blocks; True when a station number was
// entered.
bool TryLinksWith(TZOLcomp* Block, const std::vector<TZOLcomp*>& blocks) {
  if (!Block || IsRed(Block)) return false;
  bool stationEntered = false;
  for (TZOLcomp* other : blocks) {
    if (other == Block || IsRed(other)) continue;
    bool modified = false;
    Block->TryLinkwithComp(other, modified);
    if (modified) stationEntered = true;
  }
  for (TZOLcomp* b : blocks)
    b->CheckLinks();
  return stationEntered;
}

// The blocks that own a link point near each block's. The diagram is cut
// into square cells as wide as the farthest two points link (11 px), so the
// points a point may link with lie in its own cell or the eight around it.
// Built once per re-link: linking moves no block.
class TNearBlocks {
public:
  // Red blocks link with nothing: they have no neighbours and are no one's.
  explicit TNearBlocks(const std::vector<TZOLcomp*>& Blocks) : FNear(Blocks.size()) {
    struct TPointCell {
      int64_t X, Y;
      uint32_t Block;
      bool operator<(const TPointCell& o) const {
        return X != o.X ? X < o.X : Y != o.Y ? Y < o.Y : Block < o.Block;
      }
      bool operator==(const TPointCell& o) const = default;
    };
    std::vector<TPointCell> cells;
    for (uint32_t i = 0; i < Blocks.size(); ++i) {
      if (IsRed(Blocks[i])) continue;
      for (const TZOLLink* l : Blocks[i]->KeptLinks()) {
        const TPoint64 p = l->DiagramPos();
        cells.push_back({CellOf(p.X), CellOf(p.Y), i});
      }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    for (const TPointCell& own : cells) {
      std::vector<uint32_t>& near = FNear[own.Block];
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy) {
          const TPointCell from{own.X + dx, own.Y + dy, 0};
          for (auto c = std::lower_bound(cells.begin(), cells.end(), from);
               c != cells.end() && c->X == from.X && c->Y == from.Y; ++c)
            if (c->Block != own.Block) near.push_back(c->Block);
        }
    }
    // In the blocks' order, as a re-link of every pair tries them.
    for (std::vector<uint32_t>& near : FNear) {
      std::sort(near.begin(), near.end());
      near.erase(std::unique(near.begin(), near.end()), near.end());
    }
  }
  const std::vector<uint32_t>& Near(size_t Block) const { return FNear[Block]; }

private:
  static int64_t CellOf(int64_t v) {
    // Rounded down, negative positions included.
    return v >= 0 ? v / CellSize : -((-v + CellSize - 1) / CellSize);
  }
  static constexpr int64_t CellSize = 11;
  std::vector<std::vector<uint32_t>> FNear;
};

// A re-link of the whole diagram through TNearBlocks: each block is tried
// with the blocks near it only, which are all that a try with every block
// could link, in the same order. What else a try with every block did is
// kept: each try clears the circular-chain flag, so the flag ends the step
// cleared unless the last block tried was the last one not red.
class TNearRelink {
public:
  explicit TNearRelink(const std::vector<TZOLcomp*>& Blocks) : FBlocks(Blocks), FNear(Blocks) {
    for (size_t i = 0; i < Blocks.size(); ++i) {
      if (IsRed(Blocks[i])) continue;
      FLastTwo[1] = FLastTwo[0];
      FLastTwo[0] = static_cast<int64_t>(i);
    }
    for (const TZOLcomp* b : Blocks)
      if (b->CompType() == ctLineLink) FLineLinks = true;
  }

  // The block's step: True when a station number was entered.
  bool Step(size_t Index) {
    TZOLcomp* block = FBlocks[Index];
    if (!block || IsRed(block)) return false;
    const size_t linkedBefore = LinkedPoints(block);
    const bool flagBefore = CircularLinkFound();
    bool stationEntered = false;
    FTouched.clear();
    int64_t lastTried = -1;
    for (const uint32_t j : FNear.Near(Index)) {
      TZOLcomp* other = FBlocks[j];
      if (IsRed(other)) continue;
      const size_t before = LinkedPoints(other);
      bool modified = false;
      block->TryLinkwithComp(other, modified);
      if (modified) stationEntered = true;
      if (LinkedPoints(other) != before) FTouched.push_back(j);
      lastTried = j;
    }
    const int64_t lastOther =
        FLastTwo[0] != static_cast<int64_t>(Index) ? FLastTwo[0] : FLastTwo[1];
    if (lastOther >= 0 && lastTried != lastOther) ClearCircularLinkFlag();
    CheckAfter(Index, LinkedPoints(block) != linkedBefore || CircularLinkFound() != flagBefore);
    return stationEntered;
  }

private:
  // Every block's links checked, as after each block's step of a re-link of
  // every pair, where that can change anything.
  void CheckAfter(size_t Index, bool StepChanged) {
    if (!FLineLinks) {
      // Without line-link blocks a link's check looks at its two ends only,
      // and every link was checked since it was made: only the links made
      // in this step can fail theirs (and the circular-chain flag, set by
      // a line-link chain only, stays as it is). They are checked in the
      // blocks' order.
      if (FTouched.empty()) return;
      FTouched.push_back(static_cast<uint32_t>(Index));
      std::sort(FTouched.begin(), FTouched.end());
      FTouched.erase(std::unique(FTouched.begin(), FTouched.end()), FTouched.end());
      for (const uint32_t j : FTouched)
        FBlocks[j]->CheckLinks();
      return;
    }
    // Through line links a check follows whole chains, and a circular chain
    // met stops the checks after it: all are checked, unless neither the
    // step nor the last check changed anything (checking again then finds
    // what it found).
    if (FCheckedClean && !StepChanged) return;
    size_t before = 0, after = 0;
    for (const TZOLcomp* b : FBlocks)
      before += LinkedPoints(b);
    for (TZOLcomp* b : FBlocks)
      b->CheckLinks();
    for (const TZOLcomp* b : FBlocks)
      after += LinkedPoints(b);
    FCheckedClean = after == before;
  }

  const std::vector<TZOLcomp*>& FBlocks;
  TNearBlocks FNear;
  // The last two blocks not red, the last first; -1 for none.
  int64_t FLastTwo[2] = {-1, -1};
  bool FLineLinks = false;
  bool FCheckedClean = false;
  std::vector<uint32_t> FTouched;
};

} // namespace

void TModelform::TryAlllinks() {
  if (LoadingCfgCase) return;
  // Run before every point: once a re-link found the diagram as it left it,
  // asking nothing and with no block red, another one in that state would
  // change nothing again. Any change to the diagram shows in its state.
  if (FLinksSettled && FLinkStateAfter.Matches(KeptDiagramBlocks())) return;
  FLinksSettled = false;
  const uint64_t questions = LinkQuestionCount();
  FLinkStateBefore.Record(KeptDiagramBlocks());
  {
    TCircularLinkReportScope once;
    UnlinkAll();
    // Linking adds or removes no block: the list serves every block's turn.
    const std::vector<TZOLcomp*> blocks = DiagramBlocks();
    TNearRelink relink(blocks);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < blocks.size(); ++i)
        if (relink.Step(i)) SetModelChanged();
    CheckModelLinks(false);
  }
  FLinkStateAfter.Record(KeptDiagramBlocks());
  FLinksSettled = LinkQuestionCount() == questions && !FLinkStateAfter.AnyRed() &&
                  FLinkStateAfter.SameAs(FLinkStateBefore);
}

bool TModelform::TryLinks(TZOLcomp* Block) {
  // A re-link itself changes nothing that is stored; a station number that
  // the user typed does.
  FLinksSettled = false;
  const bool stationEntered = TryLinksWith(Block, DiagramBlocks());
  if (stationEntered) SetModelChanged();
  return stationEntered;
}

void TModelform::UnlinkAll() {
  FLinksSettled = false;
  for (TZOLcomp* b : DiagramBlocks()) {
    b->Unlink();
    b->SetColor(clBtnFace);
  }
  ComponentsOverlapCheck(false);
}

bool TModelform::ComponentsOverlapCheck(bool ShowWarningDlg) {
  const std::vector<TZOLcomp*> blocks = DiagramBlocks();
  // Every pair is compared: each block's rectangle and kind are taken once,
  // not once per pair (a project of a thousand blocks has half a million
  // pairs, and marking a block red moves none).
  struct TPlaced {
    TRect64 Rect;
    bool Deleted;
    bool LineLink;
    bool Horizontal;
  };
  std::vector<TPlaced> placed;
  placed.reserve(blocks.size());
  for (TZOLcomp* c : blocks) {
    const bool lineLink = c->CompType() == ctLineLink;
    placed.push_back({BlockRect(c), c->Deleted, lineLink, lineLink && IsHorizontalLineLink(c)});
  }
  bool any = false;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TPlaced& a = placed[i];
    if (a.Deleted) continue;
    for (size_t j = i + 1; j < blocks.size(); ++j) {
      const TPlaced& b = placed[j];
      if (b.Deleted) continue;
      // A horizontal and a vertical line link may cross.
      if (a.LineLink && b.LineLink && a.Horizontal != b.Horizontal) continue;
      if (!RectsOverlap(a.Rect, b.Rect)) continue;
      blocks[i]->SetColor(clRed);
      blocks[j]->SetColor(clRed);
      if (!any && ShowWarningDlg)
        MessageDlg("Components\r\n\r\n" + blocks[i]->CompIDstr() + "\r\nand\r\n" +
                       blocks[j]->CompIDstr() + "\r\n\r\nare overlapping in model panel.",
                   mtError, TMsgDlgButtons{mbOK}, 0);
      any = true;
    }
  }
  return !any;
}

bool TModelform::AssignUniqueStrFldValue(TZOLcompform* AForm, TStringFld* AField,
                                         const std::string& DisplayName, bool Confirm) {
  if (!AForm || !AField) return true;
  const std::string base = AField->Text();
  // Taken on the canvas (any letter case, the text trimmed), or as the ID of
  // a component stored in the focused node or any node below it. Gathered
  // once: a model of many blocks named alike would otherwise be searched
  // whole for every suffix tried.
  std::unordered_set<std::string> onCanvas, stored;
  for (TZOLcomp* b : KeptDiagramBlocks()) {
    const TZOLcompform* f = b->Compform;
    if (!f || f == AForm) continue;
    if (TControl* fld = FormField(f, AField->Name()))
      onCanvas.insert(UpperCase(TrimmedView(fld->Text())));
  }
  CollectComponentElementIDs(GetFocusedXmlNode(), stored);
  auto taken = [&](const std::string& value) {
    return onCanvas.count(UpperCase(value)) > 0 || stored.count(value) > 0;
  };
  std::string value = base;
  bool suffixed = false;
  if (taken(value)) {
    suffixed = true;
    bool found = false;
    for (int i = 1; i <= 9999 && !found; ++i) {
      value = base + IntToStr(i);
      found = !taken(value);
    }
    if (!found) {
      MessageDlg("Cannot generate unique value for " + DisplayName +
                     "\r\nThis error should not occur,\r\nplease contact MRQ: "
                     "the ZOL maintainers",
                 mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  }
  if (suffixed && Confirm) {
    // Headless: OK, the default, renames; nothing is lost either way.
    if (MessageDlg(DisplayName + " '" + base + "' not unique!\r\n\r\nChange to '" + value + "'?",
                   mtConfirmation, mbOKCancel, 0) != mrOk)
      return false;
  }
  AField->SetText(value);
  return true;
}

void TModelform::AssignUniqueLineLinkName(TZOLcomp* ALineLink) {
  if (!ALineLink) return;
  // The names of the other line links and the IDs stored in the focused
  // node or below it, gathered once.
  std::unordered_set<std::string> taken;
  for (TZOLcomp* b : DiagramBlocks())
    if (b != ALineLink && b->CompType() == ctLineLink) taken.insert(b->Name());
  CollectComponentElementIDs(GetFocusedXmlNode(), taken);
  for (int i = 1; i <= 10000; ++i) {
    const std::string name = "LineLink" + IntToStr(i);
    if (taken.count(name)) continue;
    // Another component of the owner may carry the name already.
    if (TComponent* owner = ALineLink->Owner()) {
      TComponent* other = owner->FindComponent(name);
      if (other && other != ALineLink) continue;
    }
    ALineLink->SetName(name);
    ALineLink->SetCaption("");
    return;
  }
}

TZOLcomp* TModelform::FindZOLcomp(const std::string& ACompname, const TZOLcomp* ExcludeComp) const {
  for (TZOLcomp* b : DiagramBlocks())
    if (b != ExcludeComp && Trim(b->ShortIDstr()) == ACompname) return b;
  return nullptr;
}

TZOLcompform* TModelform::FindZOLcompform(const std::string& ACompName,
                                          const TZOLcompform* ExcludeComp) const {
  return FindZOLcompform_by_Fld_Value("CompName", ACompName, ExcludeComp);
}

TZOLcompform* TModelform::FindZOLcompform_by_Fld_Value(const std::string& AStringFldName,
                                                       const std::string& ATextValue,
                                                       const TZOLcompform* ExcludeComp) const {
  for (TZOLcomp* b : KeptDiagramBlocks()) {
    TZOLcompform* f = b->Compform;
    if (!f || f == ExcludeComp) continue;
    TControl* fld = FormField(f, AStringFldName);
    if (!fld) continue;
    const std::string_view text = TrimmedView(fld->Text());
    if (text.size() == ATextValue.size() && SameText(text, ATextValue)) return f;
  }
  return nullptr;
}

TZOLcomp* TModelform::FindLineLink(const std::string& ACompname) const {
  for (TZOLcomp* b : DiagramBlocks())
    if (b->CompType() == ctLineLink && b->Name() == ACompname) return b;
  return nullptr;
}

bool TModelform::AllLinked() const {
  for (TZOLcomp* b : DiagramBlocks())
    if (!b->Deleted && !b->AllLinked()) return false;
  return true;
}

TZOLcomp* TModelform::ZOLcompAtPoint(int32_t X, int32_t Y) const {
  TZOLcomp* found = nullptr;
  for (TZOLcomp* b : DiagramBlocks()) {
    const TRect r = b->BoundsRect();
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) found = b;
  }
  return found;
}

int32_t TModelform::Nr_of_TZOLcomps() const {
  int32_t n = 0;
  for (int i = 0; i < ComponentCount(); ++i)
    if (dynamic_cast<TZOLcomp*>(Components(i))) ++n;
  return n;
}
