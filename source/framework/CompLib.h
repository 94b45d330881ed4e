// The component palette: the template block of every component class, with
// its link points and default station numbers, grouped in the panes of the
// main window's component library. Model windows never create blocks from
// nothing: placing, pasting and loading a component copies the template of
// its form class (CopyZOLcompForModel).
//
// Blocks are 70 x 70 with inlets on the left, outlets on the right and the
// control input on top (a control component's output at the bottom, so that
// a control placed above the block it drives touches it). The line link
// "Linkbar" is a 70 x 10 bar with a line point at each end.
#pragma once

#include <string>
#include <vector>

#include "platform/Classes.h"
#include "source/framework/ZOLcomp.h"

struct TCompLibPane {
  std::string Caption;
  std::vector<TZOLcomp*> Blocks;
};

// The palette: owns its template blocks.
class TCompLib : public TComponent {
public:
  ZOL_CLASS(TCompLib)
  explicit TCompLib(TComponent* AOwner);

  const std::vector<TCompLibPane>& Panes() const { return FPanes; }
  // Every template, pane by pane.
  std::vector<TZOLcomp*> Templates() const;
  // The template of a form class (the line link by "Linkbar" or its class
  // name), case ignored; nullptr when none.
  TZOLcomp* FindTemplate(const std::string& AFormclassname) const;
  // Whether the template is hidden on the palette (it stays a template).
  static bool IsHidden(const TZOLcomp* Template);

private:
  std::vector<TCompLibPane> FPanes;
};

// The palette of the library, created on first use and freed at shut-down.
TCompLib* ComponentLibrary();
// The template block of a form class from the palette (independent of its
// visibility), or nullptr.
TZOLcomp* GetZOLcompFromCompLib(const std::string& AFormclassname);

// A new, unplaced diagram copy of a block (a template or a diagram block),
// owned by AOwner: link points, icons, number label and the block's
// properties; every block but a line link gets its component form (after an
// error message for an unknown class it has none) and its number label;
// copied from a diagram block, the form takes over the source form's values.
TZOLcomp* CopyZOLcompForModel(TZOLcomp* Source, TComponent* AOwner);
