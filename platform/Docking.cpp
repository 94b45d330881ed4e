/*
 * Keeps the state of a set of docking panes and carries it to and from XML. Where a method changes
 * a pane it does so before calling the handler, so the handler sees the new state. Visible and
 * InLayout together decide whether a pane is shown, and hiding or removing the active pane leaves
 * no pane active. SaveLayout and LoadLayout work on a document; the file versions wrap them.
 */
#include "platform/Docking.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/XmlDoc.h"

namespace {
constexpr const char* RootName = "Docking";
// Indexed by TWindowState when saving and cast back to it when loading, so the order must match
// that enum.
const char* const WindowStateNames[] = {"Normal", "Minimized", "Maximized"};
} // namespace

// State keeps its docked or floating value while a pane is hidden, so visibility is tested first.
std::string TDockPane::StateName() const {
  if (!Visible || !InLayout) return "Hidden";
  return Floating() ? "Floating" : "Docked";
}

TDockingManager::TDockingManager(TCustomForm* Form) : FForm(Form) {}

TDockingManager::~TDockingManager() = default;

// Each pane is allocated on its own, so the returned pointer stays valid as FPanes grows. The
// manager owns it. Layouts find panes by name and FindPane returns the earliest match, so names
// need to be distinct.
TDockPane* TDockingManager::AddPane(const std::string& Name, const std::string& Caption,
                                    bool Visible) {
  auto p = std::make_unique<TDockPane>();
  p->Name = Name;
  p->Caption = Caption;
  p->Visible = Visible;
  FPanes.push_back(std::move(p));
  return FPanes.back().get();
}

TDockPane* TDockingManager::FindPane(const std::string& Name) const {
  for (const auto& p : FPanes)
    if (SameText(p->Name, Name)) return p.get();
  return nullptr;
}

void TDockingManager::SetActivePane(TDockPane* Pane) {
  // A hidden pane is shown first, so OnPaneShow comes before OnActivePaneChanged. A null Pane
  // skips this and clears the active pane, with a notice if there was one.
  if (Pane && !Pane->Visible) ShowPane(Pane, true);
  if (Pane == FActive) return;
  FActive = Pane;
  if (Enabled && OnActivePaneChanged) OnActivePaneChanged(Pane);
}

void TDockingManager::ShowPane(TDockPane* Pane, bool Show) {
  if (!Pane) return;
  // Read before the flags change, so that showing a pane already on view sends no second notice.
  const bool wasShown = Pane->Visible && Pane->InLayout;
  Pane->Visible = Show;
  if (Show) Pane->InLayout = true;
  // FActive is cleared directly, so hiding the active pane does not call OnActivePaneChanged.
  if (!Show && FActive == Pane) FActive = nullptr;
  if (Show && !wasShown && Enabled && OnPaneShow) OnPaneShow(Pane);
}

void TDockingManager::RemoveFromLayout(TDockPane* Pane) {
  if (!Pane) return;
  Pane->Visible = false;
  Pane->InLayout = false;
  if (FActive == Pane) FActive = nullptr;
}

void TDockingManager::StartDrag(TDockPane* Pane) {
  if (Pane && Enabled && OnStartDrag) OnStartDrag(Pane);
}

void TDockingManager::EndDrag(TDockPane* Pane, TDockPaneState NewState) {
  if (!Pane) return;
  Pane->State = NewState;
  if (Enabled && OnEndDrag) OnEndDrag(Pane);
}

void TDockingManager::ResizePane(TDockPane* Pane, int32_t Width, int32_t Height) {
  if (!Pane) return;
  // Negative sizes become zero: -20 by 300 is stored as 0 by 300.
  Pane->Width = std::max(0, Width);
  Pane->Height = std::max(0, Height);
  if (Enabled && OnPaneResize) OnPaneResize(Pane);
}

void TDockingManager::ExitSizeMove() {
  if (Enabled && OnExitSizeMove) OnExitSizeMove();
}

void TDockingManager::SaveLayout(TXmlDocument& Doc) const {
  TXmlNode root = Doc.New(RootName);
  root.SetAttribute("Version", "1");
  root.SetAttribute("Style", StyleName);
  root.SetAttribute("TabsAtBottom", TabsAtBottom ? "1" : "0");
  root.SetAttribute("ActivePane", FActive ? FActive->Name : "");
  if (FForm) {
    TXmlNode w = root.NodeNew("Window");
    w.SetAttribute("Left", IntToStr(FForm->Left()));
    w.SetAttribute("Top", IntToStr(FForm->Top()));
    w.SetAttribute("Width", IntToStr(FForm->Width()));
    w.SetAttribute("Height", IntToStr(FForm->Height()));
    w.SetAttribute("State", WindowStateNames[FForm->WindowState]);
  }
  for (const auto& p : FPanes) {
    // A removed pane is left out, and its absence is what makes LoadLayout remove it again. A pane
    // that is merely hidden is written with Visible "0".
    if (!p->InLayout) continue;
    TXmlNode n = root.NodeNew("Pane");
    n.SetAttribute("Name", p->Name);
    n.SetAttribute("Visible", p->Visible ? "1" : "0");
    n.SetAttribute("State", p->Floating() ? "Floating" : "Docked");
    n.SetAttribute("Width", IntToStr(p->Width));
    n.SetAttribute("Height", IntToStr(p->Height));
  }
}

void TDockingManager::LoadLayout(const TXmlDocument& Doc) {
  const TXmlNode root = Doc.Root();
  // Checked before any member is changed, so a wrong document leaves the current layout alone.
  if (!root || root.Name() != RootName) throw EDockingError("Not a docking layout");
  StyleName = root.AttributeByName("Style", StyleName);
  TabsAtBottom = root.AttributeByName("TabsAtBottom", TabsAtBottom ? "1" : "0") != "0";
  if (const TXmlNode w = root.NodeByName("Window"); w && FForm) {
    // A missing or unreadable number keeps the form's present value. Only the sizes are clamped at
    // zero; Left and Top may be negative.
    FForm->SetBounds(StrToIntDef(w.AttributeByName("Left"), FForm->Left()),
                     StrToIntDef(w.AttributeByName("Top"), FForm->Top()),
                     std::max(0, StrToIntDef(w.AttributeByName("Width"), FForm->Width())),
                     std::max(0, StrToIntDef(w.AttributeByName("Height"), FForm->Height())));
    const std::string st = w.AttributeByName("State", "Normal");
    // A state name that matches none of the three leaves the window state as it is.
    for (int i = 0; i < 3; ++i)
      if (SameText(st, WindowStateNames[i])) FForm->WindowState = static_cast<TWindowState>(i);
  }
  std::vector<TDockPane*> listed;
  for (const TXmlNode& n : root.ChildrenByName("Pane")) {
    TDockPane* p = FindPane(n.AttributeByName("Name"));
    if (!p) continue;
    listed.push_back(p);
    // The fields are set directly, not through ShowPane, so loading sends no OnPaneShow for these
    // panes.
    p->InLayout = true;
    p->Visible = n.AttributeByName("Visible", "1") != "0";
    p->State = SameText(n.AttributeByName("State"), "Floating") ? dsFloating : dsDocked;
    p->Width = std::max(0, StrToIntDef(n.AttributeByName("Width"), p->Width));
    p->Height = std::max(0, StrToIntDef(n.AttributeByName("Height"), p->Height));
  }
  for (const auto& p : FPanes)
    if (std::find(listed.begin(), listed.end(), p.get()) == listed.end()) RemoveFromLayout(p.get());
  TDockPane* active = FindPane(root.AttributeByName("ActivePane"));
  // Passing a hidden pane to SetActivePane would show it, against the Visible value just loaded.
  if (active && !(active->Visible && active->InLayout)) active = nullptr;
  // The loop above may have hidden the active pane without clearing FActive, so that is settled
  // here.
  if (FActive && !(FActive->Visible && FActive->InLayout)) FActive = nullptr;
  if (active) SetActivePane(active);
}

void TDockingManager::SaveLayoutToFile(const std::string& FileName) const {
  TXmlDocument doc;
  SaveLayout(doc);
  doc.SaveToFile(FileName, true);
}

void TDockingManager::LoadLayoutFromFile(const std::string& FileName) {
  if (!FileExists(FileName)) throw EDockingError("Layout file \"" + FileName + "\" not found");
  TXmlDocument doc;
  try {
    doc.LoadFromFile(FileName);
  } catch (const EXmlError& e) {
    // Turned into EDockingError with the file name in front, so callers can catch one type for a
    // missing, malformed or foreign file.
    throw EDockingError(FileName + ": " + e.Message);
  }
  LoadLayout(doc);
}
