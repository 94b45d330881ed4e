// The scrolling canvas of a diagram: a scroll box that carries a canvas of
// its own, so that what is drawn on the box itself (rather than on its child
// controls) has somewhere to go. The model window's diagram is one.
#pragma once

#include "platform/Forms.h"

class TScrollingPaintBox : public TScrollBox {
public:
  ZOL_CLASS(TScrollingPaintBox)
  explicit TScrollingPaintBox(TComponent* AOwner);

  // Bound to the box while it paints: the scroll box's painting (its client
  // area filled with its colour, then its frame) goes through it.
  TCanvas* Canvas() { return &FCanvas; }

protected:
  TCanvas* OwnCanvas() override { return &FCanvas; }

private:
  TCanvas FCanvas;
};
