#include "CaptionFinder.h"

#include <algorithm>
#include <sstream>
#include <typeinfo>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Docking.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace zol::test {
namespace {

constexpr const char* Sep = " > ";

std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = Path.find(Sep, from);
    parts.push_back(Path.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 3;
  }
}

bool SamePart(const std::string& a, const std::string& b) {
  return a == b || StripHotkey(a) == StripHotkey(b);
}

// Whether the query's parts are the last parts of the path.
bool EndsWith(const std::string& Path, const std::string& Query) {
  const std::vector<std::string> p = SplitPath(Path), q = SplitPath(Query);
  if (q.size() > p.size()) return false;
  for (size_t i = 0; i < q.size(); ++i)
    if (!SamePart(p[p.size() - q.size() + i], q[i])) return false;
  return true;
}

// Whether the query's parts are all the parts of the path.
bool SamePath(const std::string& Path, const std::string& Query) {
  const std::vector<std::string> p = SplitPath(Path), q = SplitPath(Query);
  return p.size() == q.size() && EndsWith(Path, Query);
}

// What idle time does for a shown window: the item's action brings its
// state up to date.
void UpdateAction(TMenuItem* Item) {
  if (TBasicAction* a = Item->Action()) a->Update();
}

// Whether the item and every item above it (below the menu's root) is
// visible and enabled now.
bool ItemUsable(TMenuItem* Item) {
  for (TMenuItem* i = Item; i && i->Parent(); i = i->Parent()) {
    UpdateAction(i);
    if (!i->Visible() || !i->Enabled()) return false;
  }
  return true;
}

// What a user reads on a control: its caption; a glyph button (a speed
// button without one) is known by its hint (its short part), else by its
// action's caption.
std::string Label(const TControl* c) {
  if (!c->Caption().empty() || !dynamic_cast<const TSpeedButton*>(c)) return c->Caption();
  if (!c->Hint().empty()) return c->Hint().substr(0, c->Hint().find('|'));
  if (const auto* a = dynamic_cast<const TCustomAction*>(c->Action())) return a->Caption();
  return "";
}

bool Pressable(const TControl* c) {
  return dynamic_cast<const TButtonControl*>(c) || dynamic_cast<const TSpeedButton*>(c) ||
         static_cast<bool>(c->OnClick) || c->Action();
}

// An auto-check action toggles its own state, as an auto-check item does.
bool ActionConnected(const TBasicAction* a) {
  if (!a) return false;
  if (a->OnExecute) return true;
  const auto* ca = dynamic_cast<const TCustomAction*>(a);
  return ca && ca->AutoCheck;
}

// Whether pressing the entry runs anything: a handler of its own or of its
// action, a modal result, or a state the control or item toggles itself (a
// check box, a grouped speed button, an auto-check item, a control class
// whose click does its own work).
bool Connected(const TCaptionFinder::TEntry& e) {
  if (e.Item)
    return static_cast<bool>(e.Item->OnClick) || ActionConnected(e.Item->Action()) ||
           e.Item->AutoCheck;
  const TControl* c = e.Control;
  if (!c) return false;
  if (c->OnClick || ActionConnected(c->Action())) return true;
  if (typeid(*c) == typeid(TButton)) return static_cast<const TButton*>(c)->ModalResult != mrNone;
  if (typeid(*c) == typeid(TSpeedButton)) {
    const auto* b = static_cast<const TSpeedButton*>(c);
    return b->ModalResult != mrNone || b->GroupIndex != 0;
  }
  return true;
}

// The items of a menu below Root, leaves only (lines left out), with their
// paths after Prefix; Usable says whether the whole chain is visible and
// enabled as it stands.
struct TItemRow {
  std::string Path;
  TMenuItem* Item;
  bool Usable;
};
void CollectItems(TMenuItem* Root, const std::string& Prefix, std::vector<TItemRow>& Out) {
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* item = Root->Items(i);
    if (item->IsLine()) continue;
    const std::string path = Prefix + item->Caption();
    if (item->Count() > 0)
      CollectItems(item, path + Sep, Out);
    else
      Out.push_back({path, item, ItemUsable(item)});
  }
}

} // namespace

TCaptionFinder::TCaptionFinder(TCustomForm* Form) : FForm(Form) {}

TCaptionFinder& TCaptionFinder::WithPanes(const TDockingManager* Manager) {
  FPanes = Manager;
  return *this;
}

bool TCaptionFinder::PaneHidden(const TControl* c) const {
  if (!FPanes) return false;
  for (const auto& pane : FPanes->Panes())
    if (pane->Content == c) return !pane->Visible || !pane->InLayout;
  return false;
}

void TCaptionFinder::AddControls(const TControl* Parent, const std::string& Prefix,
                                 std::vector<TEntry>& Out) const {
  const TWinControl* w = Parent->AsWinControl();
  if (!w) return;
  for (int i = 0; i < w->ControlCount(); ++i) {
    TControl* c = w->Controls(i);
    if (!c->Visible() || !c->Enabled() || PaneHidden(c)) continue;
    if (const std::string label = Label(c); Pressable(c) && !label.empty())
      Out.push_back({Prefix + label, c});
    if (TPopupMenu* pm = c->PopupMenu()) {
      std::vector<TItemRow> rows;
      CollectItems(pm->Items(), c->Name() + " popup" + Sep, rows);
      for (const TItemRow& r : rows)
        Out.push_back({r.Path, c, r.Item, pm});
    }
    AddControls(c, c->Name().empty() ? Prefix : Prefix + c->Name() + Sep, Out);
  }
}

std::vector<TCaptionFinder::TEntry> TCaptionFinder::Entries() const {
  std::vector<TEntry> out;
  if (!FForm || !FForm->Enabled()) return out;
  AddControls(FForm, "", out);
  if (FForm->Menu) {
    std::vector<TItemRow> rows;
    CollectItems(FForm->Menu->Items(), "", rows);
    for (const TItemRow& r : rows)
      if (r.Usable) out.push_back({r.Path, nullptr, r.Item});
  }
  return out;
}

std::vector<std::string> TCaptionFinder::Captions() const {
  std::vector<std::string> out;
  for (const TEntry& e : Entries())
    if (!e.Popup || ItemUsable(e.Item)) out.push_back(e.Path);
  return out;
}

namespace {

void FindPageControls(const TControl* Parent, std::vector<TPageControl*>& Out) {
  const TWinControl* w = Parent->AsWinControl();
  if (!w) return;
  for (int i = 0; i < w->ControlCount(); ++i) {
    TControl* c = w->Controls(i);
    if (auto* pc = dynamic_cast<TPageControl*>(c)) Out.push_back(pc);
    FindPageControls(c, Out);
  }
}

} // namespace

std::vector<std::string> TCaptionFinder::CaptionsOnEveryPage() const {
  return OnEveryPage(false);
}

std::vector<std::string> TCaptionFinder::ButtonsAndItemsOnEveryPage() const {
  return OnEveryPage(true);
}

std::vector<std::string> TCaptionFinder::OnEveryPage(bool CommandsOnly) const {
  std::vector<std::string> out;
  if (!FForm) return out;
  std::vector<TPageControl*> pcs;
  FindPageControls(FForm, pcs);
  auto visit = [&](auto&& self, size_t i) -> void {
    if (i == pcs.size()) {
      for (const TEntry& e : Entries()) {
        if (e.Popup && !ItemUsable(e.Item)) continue;
        if (CommandsOnly && !e.Item && !dynamic_cast<const TButton*>(e.Control) &&
            !dynamic_cast<const TSpeedButton*>(e.Control))
          continue;
        if (std::find(out.begin(), out.end(), e.Path) == out.end()) out.push_back(e.Path);
      }
      return;
    }
    TPageControl* pc = pcs[i];
    TTabSheet* keep = pc->ActivePage();
    bool any = false;
    for (int p = 0; p < pc->PageCount(); ++p)
      if (pc->Pages(p)->TabVisible()) {
        any = true;
        pc->SetActivePage(pc->Pages(p));
        self(self, i + 1);
      }
    pc->SetActivePage(keep);
    if (!any) self(self, i + 1);
  };
  visit(visit, 0);
  return out;
}

std::string TCaptionFinder::Seen() const {
  std::ostringstream s;
  s << "captions seen on " << (FForm ? "\"" + FForm->Caption() + "\"" : "no window") << ":";
  const std::vector<std::string> seen = Captions();
  if (seen.empty()) s << " none";
  for (const std::string& c : seen)
    s << "\n  " << c;
  return s.str();
}

std::vector<TCaptionFinder::TEntry> TCaptionFinder::Matches(const std::string& Query) const {
  std::vector<TEntry> all, out;
  for (const TEntry& e : Entries())
    if (EndsWith(e.Path, Query)) all.push_back(e);
  // A pop-up item is judged when its menu opens; as it stands it only
  // settles a tie with something usable now.
  for (const TEntry& e : all)
    if (all.size() == 1 || !e.Popup || ItemUsable(e.Item)) out.push_back(e);
  return out;
}

::testing::AssertionResult TCaptionFinder::One(const std::string& Query, TEntry& Found) const {
  const std::vector<TEntry> m = Matches(Query);
  if (m.empty())
    return ::testing::AssertionFailure()
           << "nothing reachable, visible and enabled is called \"" << Query << "\"; " << Seen();
  if (m.size() > 1) {
    auto f = ::testing::AssertionFailure();
    f << "\"" << Query << "\" names " << m.size() << " items:";
    for (const TEntry& e : m)
      f << "\n  " << e.Path;
    return f << "\ngive more of the path; " << Seen();
  }
  Found = m.front();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TCaptionFinder::CanFire(const std::string& Query) const {
  TEntry e;
  ::testing::AssertionResult r = One(Query, e);
  if (!r) return r;
  if (e.Popup && !ItemUsable(e.Item))
    return ::testing::AssertionFailure()
           << "\"" << e.Path << "\" is hidden or disabled; " << Seen();
  return ::testing::AssertionSuccess() << e.Path;
}

::testing::AssertionResult TCaptionFinder::LeftOut(const std::string& Query) const {
  TEntry e;
  ::testing::AssertionResult r = One(Query, e);
  if (!r) return r;
  if (Connected(e))
    return ::testing::AssertionFailure()
           << "\"" << e.Path << "\" is connected to a handler: it needs a row with its effect";
  return ::testing::AssertionSuccess() << e.Path;
}

::testing::AssertionResult TCaptionFinder::FireOn(const TControl* Owner, const std::string& Query) {
  // Controls that share one pop-up menu (the diagram's blocks) and have no
  // names of their own give the same paths: the owner tells them apart.
  std::vector<TEntry> owned;
  for (const TEntry& e : Entries())
    if (e.Control == Owner && (e.Popup || !e.Item) && EndsWith(e.Path, Query)) owned.push_back(e);
  if (owned.size() == 1) return Press(owned.front());
  TEntry e;
  ::testing::AssertionResult r = One(Query, e);
  if (!r) return r;
  return ::testing::AssertionFailure()
         << "\"" << Query << "\" is \"" << e.Path << "\", not "
         << (Owner ? Owner->Name() : std::string("nothing")) << " or its pop-up menu";
}

::testing::AssertionResult TCaptionFinder::Fire(const std::string& Query) {
  TEntry e;
  ::testing::AssertionResult r = One(Query, e);
  if (!r) return r;
  return Press(e);
}

::testing::AssertionResult TCaptionFinder::Press(const TEntry& e) {
  const auto unconnected = [&e] {
    return ::testing::AssertionFailure()
           << "\"" << e.Path << "\" is connected to nothing: pressing it does nothing";
  };
  if (!e.Item) {
    if (!Connected(e)) return unconnected();
    if (!zol::ClickControl(e.Control))
      return ::testing::AssertionFailure() << "the click on \"" << e.Path << "\" was refused";
    return ::testing::AssertionSuccess() << e.Path;
  }
  if (e.Popup) {
    // A right click on the owner opens its menu (which sets its items).
    if (!zol::ClickControlAt(e.Control, mbRight, e.Control->Width() / 2, e.Control->Height() / 2) ||
        e.Control->PopupMenu() != e.Popup || !e.Popup->IsOpen())
      return ::testing::AssertionFailure() << "the pop-up menu of " << e.Control->Name()
                                           << " did not open for \"" << e.Path << "\"";
  } else {
    // The parent items open their sub-menus.
    std::vector<TMenuItem*> chain;
    for (TMenuItem* i = e.Item->Parent(); i && i->Parent(); i = i->Parent())
      chain.insert(chain.begin(), i);
    for (TMenuItem* i : chain)
      if (i->OnClick) i->OnClick(i);
  }
  if (!ItemUsable(e.Item)) {
    if (e.Popup) e.Popup->CloseMenu();
    return ::testing::AssertionFailure()
           << "\"" << e.Path << "\" is hidden or disabled when its menu is open; " << Seen();
  }
  // Judged as the menu stands open (a pop-up may set its items as it opens).
  if (!Connected(e)) {
    if (e.Popup) e.Popup->CloseMenu();
    return unconnected();
  }
  e.Item->Click();
  if (e.Popup) e.Popup->CloseMenu();
  return ::testing::AssertionSuccess() << e.Path;
}

::testing::AssertionResult EveryPathNamed(const std::vector<std::string>& Seen,
                                          const std::vector<std::string>& Queries) {
  std::vector<std::string> missing;
  for (const std::string& p : Seen)
    if (std::none_of(Queries.begin(), Queries.end(),
                     [&](const std::string& q) { return SamePath(p, q); }))
      missing.push_back(p);
  if (missing.empty()) return ::testing::AssertionSuccess();
  auto f = ::testing::AssertionFailure();
  f << missing.size() << " of what the window offers has no row:";
  for (const std::string& p : missing)
    f << "\n  " << p;
  return f;
}

void ShowPagesOf(const TControl* Control) {
  for (const TControl* c = Control; c; c = c->Parent())
    if (auto* t = dynamic_cast<const TTabSheet*>(c))
      if (TPageControl* pc = t->PageControl()) pc->SetActivePage(const_cast<TTabSheet*>(t));
}

} // namespace zol::test
