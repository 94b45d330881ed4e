/*
 * Links the blocks of a model diagram through the link points on their borders and finds out which
 * model component lies at the far end of a connection. TryLinkwithComp joins points that lie close
 * together; a search then walks from a point through line-link blocks to the next model block, and
 * SetModelLinks stores the blocks found as neighbours. A flag shared by the whole file marks a
 * circular chain and blocks further searches until it is cleared. Joining points also settles
 * their station numbers, asking the user when two differ. The rest draws and rotates blocks,
 * places station labels and records the link state for later comparison.
 */
#include "source/framework/ZOLcomp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcompform.h"
#include "vcl/NumInpDlg.h"

ZOL_REGISTER_CLASS(TZOLLink, TShape)
ZOL_REGISTER_CLASS(TZOLcomp, TPanel)

namespace {

void ErrorOK(const std::string& Msg) {
  MessageDlg(Msg, mtError, TMsgDlgButtons{mbOK}, 0);
}

// A circular line-link chain was met: OtherModelComp answers nothing until
// the next TryLinkwithComp clears it.
bool CircularLinkFlag = false;
// Re-links that report a circular chain only once.
int CircularReportScopeDepth = 0;
bool CircularReportedInScope = false;
// Circular chains met and station numbers asked for.
uint64_t LinkQuestions = 0;

bool IsInlet(TLinktype t) {
  return t == ltIn1 || t == ltIn2;
}
bool IsOutlet(TLinktype t) {
  return t == ltOut1 || t == ltOut2;
}
bool IsLineOrNone(TLinktype t) {
  return t == ltLine || t == ltNone;
}

} // namespace

TCircularLinkReportScope::TCircularLinkReportScope() {
  // Scopes may nest: the counter makes the outermost one alone reset the report mark, so inner
  // scopes share its single message.
  if (CircularReportScopeDepth++ == 0) CircularReportedInScope = false;
}
TCircularLinkReportScope::~TCircularLinkReportScope() {
  if (--CircularReportScopeDepth == 0) CircularReportedInScope = false;
}

bool CircularLinkFound() {
  return CircularLinkFlag;
}
void ClearCircularLinkFlag() {
  CircularLinkFlag = false;
}

uint64_t LinkQuestionCount() {
  return LinkQuestions;
}

// The line-link blocks one search for the far model block passed; chains are
// short, so the first ones are kept without allocating.
struct TVisitedLineLinks {
  std::array<const TZOLcomp*, 16> First{};
  size_t Count = 0;
  std::vector<const TZOLcomp*> More;
  // False when Block was visited already.
  bool Insert(const TZOLcomp* Block) {
    // Count runs on past 16 once More is in use, so it is capped to the filled part of the array.
    // The 17th block is the first to go into More.
    const size_t kept = std::min(Count, First.size());
    if (std::find(First.begin(), First.begin() + static_cast<std::ptrdiff_t>(kept), Block) !=
            First.begin() + static_cast<std::ptrdiff_t>(kept) ||
        std::find(More.begin(), More.end(), Block) != More.end())
      return false;
    if (Count < First.size())
      First[Count] = Block;
    else
      More.push_back(Block);
    ++Count;
    return true;
  }
};

std::string StationNrToStr(double Station) {
  return FloatToStr(Station);
}

// ---- TZOLLink -------------------------------------------------------------------------

TZOLLink::TZOLLink(TComponent* AOwner) : TShape(AOwner) {
  SetBounds(0, 0, 10, 10);
  UpdateColors();
}

TZOLLink::~TZOLLink() {
  // A partner must not keep pointing at a freed point.
  if (Linked) Unlink();
  DeleteStationLab();
}

void TZOLLink::Notification(TComponent* AComponent, TOperation Operation) {
  TShape::Notification(AComponent, Operation);
  // The label's parent is the block's parent, so it can be freed from outside this point. Clearing
  // the pointer keeps DeleteStationLab from deleting it a second time.
  if (Operation == opRemove && AComponent == StationLab) StationLab = nullptr;
}

TZOLcomp* TZOLLink::Comp() const {
  return dynamic_cast<TZOLcomp*>(Parent());
}

bool TZOLLink::IsGasLink() const {
  return IsInlet(FLtype) || IsOutlet(FLtype);
}

void TZOLLink::SetLtype(TLinktype v) {
  FLtype = v;
  UpdateColors();
  Invalidate();
}

void TZOLLink::SetStation(double v) {
  FStation = v;
  // A station text, when there is one, wins over the number in the label, so the text is handed on
  // here even though the number changed.
  if (StationLab) SetStationLabCaption(FStationString);
  Invalidate();
}

void TZOLLink::SetStationString(const std::string& v) {
  FStationString = v;
  if (StationLab) SetStationLabCaption(FStationString);
}

void TZOLLink::UpdateColors() {
  TColor c = clWhite, pen = clBlack;
  if (Linked) {
    // A line point takes the control colour from its direct partner; the chain beyond that partner
    // is not followed.
    const bool ctrl = IsCtrlLink() || (FLtype == ltLine && Otherlink && Otherlink->IsCtrlLink());
    c = pen = ctrl ? clBlack : clBlue;
  }
  Brush()->SetColor(c);
  Pen()->SetColor(pen);
}

bool TZOLLink::CanLink(const TZOLLink* AnotherLink) const {
  if (!AnotherLink || AnotherLink == this) return false;
  if (!Visible() || !AnotherLink->Visible() || Linked || AnotherLink->Linked) return false;
  const TLinktype o = AnotherLink->Ltype();
  if (o == ltNone) return false; // a point without a type links with nothing
  // Both points are free, visible and typed here. Inlets go with outlets and control inputs with
  // control outputs, while a line point joins with whatever is left, another line point included.
  switch (FLtype) {
  case ltLine:
    return true;
  case ltIn1:
  case ltIn2:
    return o == ltLine || IsOutlet(o);
  case ltOut1:
  case ltOut2:
    return o == ltLine || IsInlet(o);
  case ltCtrlin:
    return o == ltLine || o == ltCtrlout;
  case ltCtrlout:
    return o == ltLine || o == ltCtrlin;
  case ltNone:
    return false;
  }
  return false;
}

// Writes both ends of the link, so that each point names the other and the other's block. Run
// CanLink first: a link that either point still has would be overwritten without being undone on
// its old partner.
void TZOLLink::SetLinked(TZOLLink* AnotherLink, bool& Changed) {
  Changed = false;
  if (!AnotherLink) return;
  Linked = true;
  OtherComp = AnotherLink->Comp();
  Otherlink = AnotherLink;
  AnotherLink->Linked = true;
  AnotherLink->OtherComp = Comp();
  AnotherLink->Otherlink = this;
  UpdateColors();
  AnotherLink->UpdateColors();
  Invalidate();
  AnotherLink->Invalidate();

  // Control links carry no station number, and two line points have no gas point to settle from.
  // In both cases Changed stays false.
  if (IsCtrlLink() || AnotherLink->IsCtrlLink()) return;
  if (IsLineOrNone(FLtype) && IsLineOrNone(AnotherLink->Ltype())) return;
  // The numbers are settled from the side of the gas point, so that the
  // result does not depend on which of the two blocks made the link.
  if (IsLineOrNone(FLtype))
    AnotherLink->SettleStation(this, Changed);
  else
    SettleStation(AnotherLink, Changed);
}

void TZOLLink::SettleStation(TZOLLink* Partner, bool& Changed) {
  // The number is compared with the model point at the far end of the chain. While the chain is
  // still open, the direct partner stands in for it.
  TZOLLink* far = nullptr;
  OtherModelComp(far);
  if (!far) far = Partner;
  if (IsLineOrNone(far->Ltype())) Partner->SetStation(FStation);

  if (!HasStation()) {
    if (far->HasStation()) SetStation(far->Station());
  } else if (!far->HasStation()) {
    // The point without a number takes this one's, whichever side the link
    // was made from.
    far->SetStation(FStation);
  } else if (far->Station() != FStation) {
    // Two different numbers, say 3 here and 4 at the far end, are put to the user at a point that
    // has a label, this one first. With no label on either gas point both numbers stay.
    if (IsGasLink() && StationLab) {
      Changed = GetStationNr();
    } else if (far->IsGasLink() && far->StationLab) {
      Changed = far->GetStationNr();
      // If the question was cancelled, the far point still has its old number and this point takes
      // it over. Changed is false then, although this number did change.
      SetStation(far->Station());
    }
  }
}

void TZOLLink::Unlink() {
  // The partner is read before the fields are cleared, or there would be no way to reach its side
  // of the link.
  TZOLLink* other = Otherlink;
  Linked = false;
  OtherComp = nullptr;
  Otherlink = nullptr;
  OtherCompLink = nullptr;
  UpdateColors();
  Invalidate();
  // The partner is released just when it still points back here, so a link it has made with
  // another point meanwhile survives.
  if (other && other->Otherlink == this) {
    other->Linked = false;
    other->OtherComp = nullptr;
    other->Otherlink = nullptr;
    other->OtherCompLink = nullptr;
    other->UpdateColors();
    other->Invalidate();
  }
}

bool TZOLLink::CheckLink() {
  // An open or hidden point passes the check. False comes back when the chain reaches no model
  // block, and that link is kept, or when the types do not fit, and that link is undone.
  if (!Linked || !Visible()) return true;
  TZOLLink* far = nullptr;
  if (!OtherModelComp(far) || !far) return false;
  bool fits = true;
  const TLinktype o = far->Ltype();
  // CanLink sees the two points that meet, so two inlets can both be joined to one line-link
  // block. The mismatch shows here, where the far end of the chain is known.
  switch (FLtype) {
  case ltIn1:
  case ltIn2:
    fits = IsOutlet(o);
    break;
  case ltOut1:
  case ltOut2:
    fits = IsInlet(o);
    break;
  case ltCtrlin:
    fits = o == ltCtrlout;
    break;
  case ltCtrlout:
    fits = o == ltCtrlin;
    break;
  default:
    break;
  }
  if (!fits) Unlink();
  return Linked;
}

TZOLcomp* TZOLLink::OtherModelComp(TZOLLink*& OtherMLink) {
  OtherMLink = nullptr;
  // This early return leaves OtherCompLink as it was. Once the flag is clear, the search below
  // stores its result there, null included.
  if (CircularLinkFlag) return nullptr;
  TVisitedLineLinks visited;
  TZOLcomp* result = OtherModelCompFrom(OtherMLink, this, visited);
  if (CircularLinkFlag) {
    OtherMLink = nullptr;
    result = nullptr;
  }
  OtherCompLink = OtherMLink;
  return result;
}

TZOLcomp* TZOLLink::OtherModelCompFrom(TZOLLink*& OtherMLink, TZOLLink* Start,
                                       TVisitedLineLinks& Visited) {
  OtherMLink = nullptr;
  // A recursive search from point to point. An open point ends its branch with null, and the
  // caller then tries the next point of its line-link block.
  if (!Linked || !Otherlink || !OtherComp) return nullptr;
  TZOLcomp* other = OtherComp;
  if (other->CompType() == ctLineLink) {
    // A line-link block met again by another way ends that way.
    if (!Visited.Insert(other)) return nullptr;
    for (TZOLLink* l : other->KeptLinks()) {
      // The walk came in through Otherlink; leaving by it would lead straight back.
      if (l == Otherlink) continue;
      // The points listed here belong to a line-link block, so this can be met just by a search
      // that started on one. A search from a model block's point that runs into a loop ends at the
      // visited check instead.
      if (l == Start) {
        CircularLinkFlag = true;
        ++LinkQuestions;
        if (!(CircularReportScopeDepth > 0 && CircularReportedInScope))
          ErrorOK("Circular reference with " + l->LinkIDstr());
        CircularReportedInScope = CircularReportScopeDepth > 0;
        return nullptr;
      }
      TZOLLink* found = nullptr;
      if (TZOLcomp* c = l->OtherModelCompFrom(found, Start, Visited)) {
        OtherMLink = found;
        return c;
      }
      // The flag ends the search on the outer levels too; without this test they would go on
      // trying their remaining points.
      if (CircularLinkFlag) return nullptr;
    }
    return nullptr;
  }
  // The walk ends at these two block types and reports the point by which it entered. A block of
  // another type gives no answer.
  if (other->CompType() == ctModelComp || other->CompType() == ctNoGpLink) {
    OtherMLink = Otherlink;
    return other;
  }
  return nullptr;
}

bool TZOLLink::GetStationNr() {
  // The question is counted before it is asked, so a cancelled one counts as well.
  ++LinkQuestions;
  TZOLcomp* c = Comp();
  const std::string title = Application ? Application->Title : std::string();
  std::string typeName = LinktypeName(FLtype);
  if (typeName.rfind("lt", 0) == 0) typeName.erase(0, 2);
  Extended value = HasStation() ? FStation : 0;
  // Headless answer Cancel: OK would give the far point this point's number
  // over the one it is labelled with.
  if (!InputNumber(title + "  " + (c ? c->CompIDstr() : std::string()),
                   "Enter  " + typeName + "  station number:", 27060, ntFixed, 0, 0, 10000, value,
                   FormatSettings, mrCancel))
    return false;
  const double nr = static_cast<double>(value);
  SetStation(nr);
  TZOLLink* far = nullptr;
  OtherModelComp(far);
  // With an open chain there is no far model point yet, so the direct partner takes the number. It
  // can pass it on when the chain is completed.
  if (!far && Linked) far = Otherlink;
  if (far) far->SetStation(nr);
  return true;
}

std::string TZOLLink::LinkIDstr() const {
  return std::string("Link: ") + LinktypeName(FLtype);
}

void TZOLLink::SetStationLabCaption(const std::string& AStationString) {
  if (!StationLab) return;
  if (!AStationString.empty()) {
    StationLab->SetCaption(AStationString);
    return;
  }
  // The number's text follows from the number and the decimal separator.
  const uint64_t bits = std::bit_cast<uint64_t>(FStation);
  const char separator = FormatSettings.DecimalSeparator;
  // Comparing bit patterns lets a NaN station match its own stored text, which a comparison of
  // doubles would refuse. The separator is part of the key because the same number reads
  // differently after it changes.
  if (!FNrText.Valid || FNrText.StationBits != bits || FNrText.Separator != separator) {
    // Marked invalid while the text is rebuilt, so an exception in the conversion cannot leave a
    // new text under an old key.
    FNrText.Valid = false;
    FNrText.Text = StationNrToStr(FStation);
    FNrText.StationBits = bits;
    FNrText.Separator = separator;
    FNrText.Valid = true;
  }
  StationLab->SetCaption(FNrText.Text);
}

TPoint64 TZOLLink::DiagramPos() const {
  TZOLcomp* c = Comp();
  if (!c) return {Left(), Top()};
  // The sums are made in 64 bits, since a block near the end of the 32-bit range plus the offset
  // of its point could overflow.
  return {int64_t{c->Left()} + Left(), int64_t{c->Top()} + Top()};
}

void TZOLLink::CreateStationLab() {
  TZOLcomp* c = Comp();
  // The block must already have a parent, because the label is placed beside the block there and
  // not inside it. A second call does nothing.
  if (StationLab || !c || !c->Parent()) return;
  StationLab = new TPanel(this);
  StationLab->SetName("");
  StationLab->SetBevelOuter(bvNone);
  StationLab->SetBevelInner(bvNone);
  StationLab->ParentBackground = false;
  StationLab->SetColor(clWhite);
  StationLab->Font()->SetSize(7);
  StationLab->SetVisible(false);
  StationLab->SetParent(c->Parent());
  StationLab->FreeNotification(this);
  UpdateStationLab();
}

void TZOLLink::DeleteStationLab() {
  if (!StationLab) return;
  TPanel* lab = StationLab;
  // The pointer is cleared before the delete, so code that runs during it, such as Notification,
  // finds no label here.
  StationLab = nullptr;
  delete lab;
}

void TZOLLink::UpdateStationLab() {
  if (!StationLab) return;
  TZOLcomp* c = Comp();
  SetStationLabCaption(FStationString);
  // Line and control points show no label, nor does a gas point that has neither a number nor a
  // text.
  const bool show =
      c && c->Visible() && Visible() && IsGasLink() && (HasStation() || !FStationString.empty());
  const int32_t w = 24, h = 14;
  if (c) {
    const TPoint64 p = DiagramPos();
    int64_t x = p.X, y = p.Y;
    // The label goes outside the block's border. A 10 by 10 point at (100, 50) on the left side
    // gets its 24 by 14 label at (76, 36); on the right side it starts at (110, 36).
    switch (BorderSide()) {
    case bsTopSide:
      x = p.X + Width() + 1, y = p.Y - h;
      break;
    case bsBottomSide:
      x = p.X + Width() + 1, y = p.Y + Height();
      break;
    case bsLeftSide:
      x = p.X - w, y = p.Y - h;
      break;
    case bsRightSide:
      x = p.X + Width(), y = p.Y - h;
      break;
    }
    // A label of a block far away is kept at the end of the range.
    StationLab->SetBounds(ClampToInt32(std::max<int64_t>(0, x)),
                          ClampToInt32(std::max<int64_t>(0, y)), w, h);
  }
  StationLab->SetVisible(show);
}

TBorderSide TZOLLink::BorderSide() const {
  TZOLcomp* c = Comp();
  // The order decides corners: top wins over left, and left over bottom. Two pixels of play are
  // allowed, so in a block 70 high a point 10 high counts as bottom from Top 58 on. A point that
  // meets none of the tests counts as right.
  if (Top() <= 2) return bsTopSide;
  if (Left() <= 2) return bsLeftSide;
  if (c && int64_t{Top()} + Height() >= int64_t{c->Height()} - 2) return bsBottomSide;
  return bsRightSide;
}

TLinkOrientation TZOLLink::Orientation() const {
  // Inlets point into the block, outlets out of it.
  const bool out = IsOutlet(FLtype) || FLtype == ltCtrlout;
  switch (BorderSide()) {
  case bsTopSide:
    return out ? loUp : loDown;
  case bsLeftSide:
    return out ? loLeft : loRight;
  case bsBottomSide:
    return out ? loDown : loUp;
  case bsRightSide:
    return out ? loRight : loLeft;
  }
  return loRight;
}

void TZOLLink::Paint() {
  TCanvas* cv = Canvas();
  cv->Pen()->SetColor(Pen()->Color());
  cv->Brush()->SetColor(Brush()->Color());
  cv->Brush()->SetStyle(bsSolid);
  cv->Rectangle(0, 0, Width(), Height());
  // Line points and points without a type have no direction and stay plain squares.
  if (!IsLineOrNone(FLtype)) {
    const TColor arrow = Linked ? clYellow : clBlack;
    cv->Pen()->SetColor(arrow);
    cv->Brush()->SetColor(arrow);
    const int32_t w = Width(), h = Height();
    std::vector<TPoint> pts;
    switch (Orientation()) {
    case loRight:
      pts = {{2, 2}, {w - 3, h / 2}, {2, h - 3}};
      break;
    case loLeft:
      pts = {{w - 3, 2}, {2, h / 2}, {w - 3, h - 3}};
      break;
    case loDown:
      pts = {{2, 2}, {w / 2, h - 3}, {w - 3, 2}};
      break;
    case loUp:
      pts = {{2, h - 3}, {w / 2, 2}, {w - 3, h - 3}};
      break;
    }
    cv->Polygon(pts);
  }
  // Painting also refreshes the label, which brings its place, text and visibility in step after
  // the point or its block has moved.
  UpdateStationLab();
}

void TZOLLink::CopyProperties(const TControl* Source) {
  TShape::CopyProperties(Source);
  // The link itself is not copied: Linked and the partner pointers stay as they are. A copied link
  // would name a partner that points back to the source.
  if (auto* s = dynamic_cast<const TZOLLink*>(Source)) {
    FLtype = s->FLtype;
    FStation = s->FStation;
    FStationString = s->FStationString;
    FCalcOrderPriority = s->FCalcOrderPriority;
    UpdateColors();
  }
}

// ---- TZOLcomp -------------------------------------------------------------------------

TZOLcomp::TZOLcomp(TComponent* AOwner) : TPanel(AOwner) {
  SetBounds(0, 0, 70, 70);
  SetBevelOuter(bvNone);
  SetCaption("");
  ShowCaption = false;
  Wold = Width();
  Hold = Height();
}

TZOLcomp::~TZOLcomp() {
  TZOLcompform* f = Compform;
  // Cleared before the form is deleted, so code reached during its destruction sees a block
  // without a form.
  Compform = nullptr;
  delete f;
  // The labels lie in the block's parent, so they are removed here along with the block. Unlinking
  // next keeps partner points from naming a block that is gone.
  DeleteStationLabs();
  for (TZOLLink* l : Links())
    if (l->Linked) l->Unlink();
}

void TZOLcomp::CreateCompLab() {
  if (FNoComponentLabelCreate || CompLab) return;
  CompLab = new TLabel(this);
  CompLab->SetName("CompLab");
  CompLab->SetParent(this);
  // Placed before its size stops following its text, so that no text is
  // measured for a size that is then replaced.
  CompLab->SetBounds(Width() - 30 - 10, 0, 30, 24);
  CompLab->SetTransparent(true);
  CompLab->SetAutoSize(false);
  CompLab->SetAlignment(taRightJustify);
  CompLab->Font()->SetName("Arial");
  CompLab->Font()->SetSize(12);
  CompLab->Font()->SetStyle(TFontStyles{fsBold});
  CompLab->SetCaption("");
}

void TZOLcomp::DeleteCompLab() {
  TLabel* l = CompLab;
  CompLab = nullptr;
  delete l;
}

bool TZOLcomp::CompformCreate() {
  Compform = nullptr;
  if (FCompType == ctLineLink) {
    ErrorOK("Cannot create a form for LineLink component.\r\nThis error should not occur, "
            "please report to MRQ ZOL team.");
    return false;
  }
  const TClassInfo* info = GetClass(FFormclassname);
  // The class is tested by name before an object is made, so an unrelated class is not constructed
  // just to be thrown away. Line-link blocks have been turned down above.
  if (info && ClassInheritsFrom(info->Name, "TZOLcompform")) {
    TComponent* obj = info->Create(this);
    Compform = dynamic_cast<TZOLcompform*>(obj);
    if (Compform) {
      Formclass = info;
      return true;
    }
    delete obj;
  }
  ErrorOK("Component data form could not be Created!\rComponent Formclassname \"" + FFormclassname +
          "\" invalid/unknown.\rCheck if any Custom component libraries (*.BPL files) used for "
          "Model\rare present in ZOL directory.");
  return false;
}

int TZOLcomp::EditForm(const std::string& FocusCompName) {
  if (!Compform) {
    ErrorOK("Component has no form !");
    return 0;
  }
  return Compform->ShowModalFocused(FocusCompName);
}

std::vector<TZOLLink*> TZOLcomp::Links() const {
  // Returns a copy, which suits loops during which the children may change. KeptLinks hands out
  // the list itself, and that is refilled when it is asked for after such a change.
  return KeptLinks();
}

const std::vector<TZOLLink*>& TZOLcomp::KeptLinks() const {
  // Relinking asks for them for every pair of blocks: listed again only
  // when the children changed.
  if (!FLinksKept || FLinksStamp != ControlsStamp()) {
    FLinks.clear();
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* l = dynamic_cast<TZOLLink*>(Controls(i))) FLinks.push_back(l);
    FLinksStamp = ControlsStamp();
    FLinksKept = true;
  }
  return FLinks;
}

TZOLLink* TZOLcomp::GetLink(TLinktype ALtype) const {
  // Looked up in every pass: the kept list, from its end (the last of that
  // type counts).
  const std::vector<TZOLLink*>& links = KeptLinks();
  for (auto l = links.rbegin(); l != links.rend(); ++l)
    if ((*l)->Ltype() == ALtype) return *l;
  return nullptr;
}

TZOLcomp* TZOLcomp::GetLinkedZOLcomp(TLinktype ALinkType) const {
  switch (ALinkType) {
  case ltIn1:
    return Cin1;
  case ltIn2:
    return Cin2;
  case ltOut1:
    return Cout1;
  case ltOut2:
    return Cout2;
  case ltCtrlin:
  // Both control types share one neighbour, so the answer does not tell which of the two points
  // leads to it.
  case ltCtrlout:
    return Cctrl;
  default:
    return nullptr;
  }
}

void TZOLcomp::ClearNeighbours() {
  Cin1 = Cin2 = Cout1 = Cout2 = Cctrl = Cctrl2 = nullptr;
  In1othersidelinktype = In2othersidelinktype = ltNone;
  Out1othersidelinktype = Out2othersidelinktype = ltNone;
}

void TZOLcomp::Unlink() {
  // The direct partners are released with this block's points. The neighbour pointers other blocks
  // hold to this one stay until those blocks resolve theirs anew.
  for (TZOLLink* l : KeptLinks())
    l->Unlink();
  ClearNeighbours();
}

bool TZOLcomp::AllLinked() const {
  // Hidden points do not count, so a block without visible points passes as fully linked.
  for (TZOLLink* l : KeptLinks())
    if (l->Visible() && !l->Linked) return false;
  return true;
}

bool TZOLcomp::CheckLinks() {
  // Checking unlinks at most: the link points stay as they are.
  bool ok = true;
  for (TZOLLink* l : KeptLinks())
    if (!l->CheckLink()) ok = false;
  return ok;
}

void TZOLcomp::TryLinkwithComp(TZOLcomp* C2, bool& Modified) {
  Modified = false;
  // Cleared ahead of the early returns, so even a call that links nothing allows searches again.
  CircularLinkFlag = false;
  if (!C2 || C2 == this) return;
  // Re-linking tries every pair of blocks, most of them far apart: a pair
  // whose link points lie 11 px or more apart on either axis has no two
  // points close enough to link. (A link point is a child of its block, so
  // its diagram position is the block's plus its own.)
  const std::vector<TZOLLink*>& links1 = KeptLinks();
  const std::vector<TZOLLink*>& links2 = C2->KeptLinks();
  if (links1.empty() || links2.empty()) return;
  auto span = [](const TZOLcomp* b, const std::vector<TZOLLink*>& links, TRect64& r) {
    // Starts as an inverted rectangle, so the first point sets all four sides. The lists were
    // checked for being empty before, as an empty one would leave these extremes in the
    // subtraction below.
    r = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    const int64_t bx = b->Left(), by = b->Top();
    for (const TZOLLink* l : links) {
      const int64_t x = bx + l->Left(), y = by + l->Top();
      r.Left = std::min(r.Left, x);
      r.Top = std::min(r.Top, y);
      r.Right = std::max(r.Right, x);
      r.Bottom = std::max(r.Bottom, y);
    }
  };
  TRect64 r1, r2;
  span(this, links1, r1);
  span(C2, links2, r2);
  // A gap is negative where the spans overlap, because one of the two differences is always the
  // true distance. Spans ending at 60 and starting at 71 give 11, and the pair is dropped.
  const int64_t gapX = std::max(r1.Left - r2.Right, r2.Left - r1.Right);
  const int64_t gapY = std::max(r1.Top - r2.Bottom, r2.Top - r1.Bottom);
  if (gapX >= 11 || gapY >= 11) return;
  for (TZOLLink* l1 : links1) {
    const TPoint64 p1 = l1->DiagramPos();
    for (TZOLLink* l2 : links2) {
      const TPoint64 p2 = l2->DiagramPos();
      const int64_t dy = std::abs(p1.Y - p2.Y), dx = std::abs(p1.X - p2.X);
      // Points may be up to 10 px apart on one axis if they are at most 8 apart on the other:
      // offsets of 10 and 8 link, 9 and 9 do not. CanLink refuses points that are already linked,
      // so the first match in list order wins.
      if (((dy < 11 && dx < 9) || (dy < 9 && dx < 11)) && l1->CanLink(l2)) {
        bool changed = false;
        l1->SetLinked(l2, changed);
        // Modified is set and not assigned, so a later pair without a change cannot erase an
        // earlier one.
        if (changed) Modified = true;
      }
    }
  }
}

bool TZOLcomp::SetModelLinks(bool WarnIfNotLinked) {
  // Other block types, such as line links, have no neighbours of their own and pass at once.
  if (FCompType != ctModelComp && FCompType != ctNoGpLink) return true;
  // Neighbours are resolved anew: none may outlive a block that went away.
  ClearNeighbours();
  for (TZOLLink* l : KeptLinks()) {
    if (!l->Visible()) continue;
    if (!l->Linked) {
      // With ConfirmUnLinked false the message is held back for one time: the flag is set again
      // right after. The result is false either way when warnings are on; without them the open
      // point is skipped.
      if (WarnIfNotLinked && ConfirmUnLinked)
        ErrorOK(CompIDstr() + "\r" + l->LinkIDstr() + " not linked");
      ConfirmUnLinked = true;
      if (WarnIfNotLinked) return false;
      continue;
    }
    TZOLLink* far = nullptr;
    TZOLcomp* c = l->OtherModelComp(far);
    if (!c || !far) {
      if (WarnIfNotLinked) {
        // A circular chain has already been reported by the search itself, so a second message is
        // left out.
        if (!CircularLinkFlag)
          ErrorOK("Could not establish model link for \r" + CompIDstr() + l->LinkIDstr());
        return false;
      }
      continue;
    }
    switch (l->Ltype()) {
    case ltIn1:
      Cin1 = c;
      In1othersidelinktype = far->Ltype();
      break;
    case ltIn2:
      Cin2 = c;
      In2othersidelinktype = far->Ltype();
      break;
    case ltOut1:
      Cout1 = c;
      Out1othersidelinktype = far->Ltype();
      break;
    case ltOut2:
      Cout2 = c;
      Out2othersidelinktype = far->Ltype();
      break;
    case ltCtrlin:
    case ltCtrlout:
      // A block with both control points visible keeps the neighbour of the one listed later.
      Cctrl = c;
      break;
    default:
      break;
    }
  }
  if (!WarnIfNotLinked) return true;
  // The counts are taken from the visible points now, so the tests below match the current state
  // of the block. They are refreshed in warning passes alone.
  CountLinks();
  const char* missing = nullptr;
  // Counts and not types are tested: one visible inlet must be ltIn1, and ltIn2 is expected from
  // two inlets on. The outlets follow the same rule, and the first gap found is the one reported.
  if (FNrinlinks >= 1 && !Cin1)
    missing = "In1 Link pointer is Nil";
  else if (FNrinlinks >= 2 && !Cin2)
    missing = "In2 Link pointer is Nil";
  else if (FNroutlinks >= 1 && !Cout1)
    missing = "Out1 Link pointer is Nil";
  else if (FNroutlinks >= 2 && !Cout2)
    missing = "Out2 Link pointer is Nil";
  else if (FNrctrllinks >= 1 && !Cctrl)
    missing = "Control Link pointer is Nil";
  if (missing) {
    ErrorOK(CompIDstr() + "\r" + missing);
    return false;
  }
  return true;
}

void TZOLcomp::CountLinks() {
  FNrinlinks = FNroutlinks = FNrctrllinks = 0;
  for (TZOLLink* l : KeptLinks()) {
    if (!l->Visible()) continue;
    if (IsInlet(l->Ltype())) ++FNrinlinks;
    if (IsOutlet(l->Ltype())) ++FNroutlinks;
    if (l->IsCtrlLink()) ++FNrctrllinks;
  }
}

void TZOLcomp::CreateStationLabs() {
  for (TZOLLink* l : Links())
    l->CreateStationLab();
}

void TZOLcomp::DeleteStationLabs() {
  for (TZOLLink* l : Links())
    l->DeleteStationLab();
}

double TZOLcomp::LinkStationNr(TLinktype Ltyp) const {
  TZOLLink* l = GetLink(Ltyp);
  return l ? l->Station() : NoLinkStation;
}

std::string TZOLcomp::LinkStationStr(TLinktype Ltyp) const {
  const double s = LinkStationNr(Ltyp);
  // A missing point gives NoLinkStation, and numbers up to NoStationLimit read as no station,
  // which turns into an empty text.
  return s <= NoStationLimit ? std::string() : StationNrToStr(s);
}

std::string TZOLcomp::CompIDstr() const {
  return Compform ? Compform->IDstr() : Name();
}

std::string TZOLcomp::ShortIDstr() const {
  if (FCompType == ctLineLink || !Compform) return Name();
  return Compform->CompName->Text();
}

std::string TZOLcomp::MessageIDstr() const {
  std::string s;
  // With a label reading 3 and a form naming the component Fan, the result is: Nr. 3 Component
  // "Fan".
  if (CompLab) s = "Nr. " + CompLab->Caption() + " ";
  return s + "Component \"" + ShortIDstr() + "\"";
}

std::string TZOLcomp::AllStationNrsStr() const {
  std::string s;
  for (TLinktype t : {ltIn1, ltIn2, ltOut1, ltOut2})
    if (TZOLLink* l = GetLink(t))
      s += std::string(LinktypeName(t)) + ": " + StationNrToStr(l->Station()) + "  ";
  return s.empty() ? s : "Station nrs.: " + s;
}

int32_t TZOLcomp::CalcNr() const {
  // -1 stands for a block without a calculation number, and 0 for a number field that holds no
  // finite value. Rounding NaN or infinity to an integer would have no defined result. Halves go
  // away from zero, so 2.5 gives 3.
  if (!Compform || FCompType == ctLineLink) return -1;
  const Extended v = Compform->Nr->GetFValue();
  if (!std::isfinite(static_cast<double>(v))) return 0;
  return static_cast<int32_t>(std::llround(static_cast<double>(v)));
}

void TZOLcomp::Rotate() {
  Rotating = true;
  // The old size is needed for the points, which turn clockwise within it. In a block 70 high, a
  // 10 by 10 point at (0, 30) on the left side moves to (70 - 30 - 10, 0) = (30, 0) on the top
  // side.
  const int32_t oldW = Width(), oldH = Height();
  for (TZOLLink* l : Links())
    l->SetBounds(ClampToInt32(int64_t{oldH} - l->Top() - l->Height()), l->Left(), l->Width(),
                 l->Height());
  SetBounds(Left(), Top(), oldH, oldW);
  for (int i = 0; i < ControlCount(); ++i) {
    auto* img = dynamic_cast<TImage*>(Controls(i));
    if (!img) continue;
    TBitmap* src = img->Picture()->Graphic() ? img->Picture()->Bitmap() : nullptr;
    if (src && !src->Empty()) {
      const int32_t sw = src->Width(), sh = src->Height();
      // Width and height change places, and pixel (x, y) goes to (sh - 1 - y, x), the same
      // clockwise turn as the link points. The top left pixel thus ends up at the top right.
      TBitmap turned(sh, sw);
      TCanvas* cv = turned.Canvas();
      for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
          cv->SetPixel(sh - 1 - y, x, src->Pixel(x, y));
      img->Picture()->SetGraphic(&turned);
    }
    img->SetBounds(img->Left(), img->Top(), std::max(0, Width() - 20), std::max(0, Height() - 20));
  }
  if (CompLab) {
    const int64_t lw = CompLab->Width(), lh = CompLab->Height();
    const int64_t oldLeft = CompLab->Left(), oldTop = CompLab->Top();
    const int32_t w = static_cast<int32_t>(lw), h = static_cast<int32_t>(lh);
    // The text stays upright, so one corner is turned and the label is hung on it.
    // Right-justified, its top right corner becomes the bottom right one: a 30 by 24 label at (30,
    // 0) in a 70 by 70 block goes to (40, 36).
    if (CompLab->Alignment() == taRightJustify)
      CompLab->SetBounds(ClampToInt32(Width() - oldTop - lw), ClampToInt32(oldLeft + lw - lh), w,
                         h);
    else
      CompLab->SetBounds(ClampToInt32(oldH - oldTop - lh), static_cast<int32_t>(oldLeft), w, h);
  }
  Wold = Width();
  Hold = Height();
  FRotAngle += 90;
  if (FRotAngle >= 360) FRotAngle = 0;
  Rotating = false;
  Invalidate();
}

void TZOLcomp::SetRotAngle(int32_t Value) {
  // Any value is taken to a quarter turn first: only those are ever reached.
  int32_t v = ((Value % 360) + 360) % 360;
  // Rounds down to a quarter turn: 100 becomes 90, and -90, already taken to 270, stays there. The
  // loop turns one way, so going from 270 to 90 takes two turns by way of 0. It ends because
  // FRotAngle moves in steps of 90.
  v -= v % 90;
  while (FRotAngle != v)
    Rotate();
}

void TZOLcomp::AssignLabel(TLabel* Targetlabel, TLabel* SourceLabel) {
  if (!Targetlabel || !SourceLabel) return;
  Targetlabel->CopyProperties(SourceLabel);
  Targetlabel->SetName(SourceLabel->Name());
  Targetlabel->SetTag(SourceLabel->Tag());
}

void TZOLcomp::CopyProperties(const TControl* Source) {
  TPanel::CopyProperties(Source);
  // Neighbours, the form and the number label are not taken over. The angle is copied as a plain
  // number, with no call of Rotate.
  if (auto* s = dynamic_cast<const TZOLcomp*>(Source)) {
    FCompType = s->FCompType;
    FFormclassname = s->FFormclassname;
    FCalcOrderPriority = s->FCalcOrderPriority;
    FAllowOnlyOneComp = s->FAllowOnlyOneComp;
    FModelConfigType = s->FModelConfigType;
    FModelCompGroup = s->FModelCompGroup;
    FNoSaveLE = s->FNoSaveLE;
    FDeprecatedComp = s->FDeprecatedComp;
    FNoComponentLabelCreate = s->FNoComponentLabelCreate;
    FRotAngle = s->FRotAngle;
  }
}

void TZOLcomp::Paint() {
  Wold = Width();
  Hold = Height();
  TCanvas* cv = Canvas();
  TColor fill = Color();
  // A red line-link block keeps its colour. Otherwise it is filled black or blue once its visible
  // points are linked, black if a direct partner is a control point, and stays in the button
  // colour while one is open.
  if (FCompType == ctLineLink && Color() != clRed) {
    fill = clBtnFace;
    if (AllLinked()) {
      bool ctrl = false;
      for (TZOLLink* l : Links())
        if (l->Otherlink && l->Otherlink->IsCtrlLink()) ctrl = true;
      fill = ctrl ? clBlack : clBlue;
    }
  }
  cv->Brush()->SetStyle(bsSolid);
  cv->Brush()->SetColor(fill);
  cv->FillRect(Rect(0, 0, Width(), Height()));
  if (FCompType != ctLineLink) {
    // Without an icon the block shows a frame and its name.
    bool hasIcon = false;
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* img = dynamic_cast<TImage*>(Controls(i)); img && img->Picture()->Graphic())
        hasIcon = true;
    if (!hasIcon) {
      cv->Pen()->SetColor(clGray);
      cv->Brush()->SetStyle(bsClear);
      cv->Rectangle(5, 5, Width() - 5, Height() - 5);
      cv->Font()->SetSize(7);
      cv->Font()->SetColor(clBlack);
      const std::string text = ShortIDstr();
      const int32_t tw = cv->TextWidth(text);
      cv->TextOut(std::max(6, (Width() - tw) / 2), Height() / 2 - 5, text);
    }
  }
  // The number is read from the form on each paint, so the label follows an edit at the next
  // repaint.
  if (CompLab && Compform) CompLab->SetCaption(IntToStr(CalcNr()));
}

// ---- TDiagramLinkState ----------------------------------------------------------------

namespace {

uint64_t Word(const void* p) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

uint64_t Word(double v) {
  uint64_t w = 0;
  // Copies the exact bits, so a NaN station equals itself in a later comparison, while 0 and -0
  // count as different.
  std::memcpy(&w, &v, sizeof w);
  return w;
}

uint64_t Word(int64_t v) {
  return static_cast<uint64_t>(v);
}

// Two 32-bit values in one word.
uint64_t Pair(int64_t High, int64_t Low) {
  // Both halves go through 32 bits unsigned first; a negative Low would otherwise spread its sign
  // over the high half. Pair(1, -1) gives 0x00000001FFFFFFFF.
  return static_cast<uint64_t>(static_cast<uint32_t>(High)) << 32 | static_cast<uint32_t>(Low);
}

// Hands every part of the state to AWord (integers, pointers, bit patterns)
// and AText (texts), in one fixed order.
template <class TWordSink, class TTextSink>
void VisitLinkState(const std::vector<TZOLcomp*>& Blocks, TWordSink&& AWord, TTextSink&& AText) {
  AWord(Word(int64_t{CircularLinkFlag}));
  // The number of blocks, and further down that of links, goes ahead of its list, so that
  // differently divided lists do not pass as the same sequence. Record and Matches both read
  // through this function, so a field added here reaches both in the same order.
  AWord(Word(static_cast<int64_t>(Blocks.size())));
  for (TZOLcomp* b : Blocks) {
    AWord(Word(b));
    // The flags take bits 0 to 2 and the block type starts at bit 8, so they cannot run into each
    // other. Only ConfirmUnLinked and ParentColor set gives 2 + 4 = 6 in the low byte.
    AWord(Word(int64_t{b->Deleted} | int64_t{b->ConfirmUnLinked} << 1 |
               int64_t{b->ParentColor()} << 2 | int64_t{b->CompType()} << 8));
    AWord(Pair(b->Left(), b->Top()));
    AWord(Pair(b->Width(), b->Height()));
    AWord(Word(static_cast<int64_t>(b->Color())));
    AWord(Word(b->Cin1));
    AWord(Word(b->Cin2));
    AWord(Word(b->Cout1));
    AWord(Word(b->Cout2));
    AWord(Word(b->Cctrl));
    AWord(Word(b->Cctrl2));
    AWord(Word(int64_t{b->In1othersidelinktype} | int64_t{b->In2othersidelinktype} << 8 |
               int64_t{b->Out1othersidelinktype} << 16 | int64_t{b->Out2othersidelinktype} << 24));
    const std::vector<TZOLLink*>& links = b->KeptLinks();
    AWord(Word(static_cast<int64_t>(links.size())));
    for (TZOLLink* l : links) {
      AWord(Word(l));
      AWord(Word(int64_t{l->Visible()} | int64_t{l->Linked} << 1 | int64_t{l->Ltype()} << 8));
      AWord(Pair(l->Left(), l->Top()));
      AWord(Word(l->Station()));
      AWord(Word(l->StationLab));
      AWord(Word(l->OtherComp));
      AWord(Word(l->Otherlink));
      AWord(Word(l->OtherCompLink));
      AWord(
          Pair(static_cast<int64_t>(l->Brush()->Color()), static_cast<int64_t>(l->Pen()->Color())));
      AText(l->StationString());
      // The caption is passed on just when there is a label; the label pointer among the words
      // above tells the two cases apart.
      if (l->StationLab) AText(l->StationLab->Caption());
    }
  }
}

} // namespace

void TDiagramLinkState::Record(const std::vector<TZOLcomp*>& Blocks) {
  // The old contents go first, as the sinks append. Blocks and points are stored as plain numbers
  // for comparing, so the record does not keep them alive.
  FWords.clear();
  FTexts.clear();
  VisitLinkState(
      Blocks, [this](uint64_t w) { FWords.push_back(w); },
      [this](const std::string& t) { FTexts.push_back(t); });
  FAnyRed = false;
  for (const TZOLcomp* b : Blocks)
    if (b->Color() == clRed) FAnyRed = true;
  FRecorded = true;
}

bool TDiagramLinkState::Matches(const std::vector<TZOLcomp*>& Blocks) const {
  if (!FRecorded) return false;
  size_t w = 0, t = 0;
  bool same = true;
  // Compares while walking the current blocks, without building a second record. The blocks passed
  // in must still exist, whereas the recorded pointers are not followed.
  VisitLinkState(
      Blocks,
      [&](uint64_t v) {
        // The index is tested before the access, because the current state can be longer than the
        // record. The counter goes on after a mismatch.
        same = same && w < FWords.size() && FWords[w] == v;
        ++w;
      },
      [&](const std::string& s) {
        same = same && t < FTexts.size() && FTexts[t] == s;
        ++t;
      });
  // The counts catch a current state that is shorter: 38 equal words against 40 recorded ones is
  // no match.
  return same && w == FWords.size() && t == FTexts.size();
}

bool TDiagramLinkState::SameAs(const TDiagramLinkState& Other) const {
  // Two states that were never recorded do not count as the same, although their lists are equally
  // empty. FAnyRed needs no test, since the block colours are among the words.
  return FRecorded && Other.FRecorded && FWords == Other.FWords && FTexts == Other.FTexts;
}

void TDiagramLinkState::Clear() {
  FWords.clear();
  FTexts.clear();
  // From here on Matches and SameAs answer False until the next Record.
  FRecorded = false;
  FAnyRed = false;
}
