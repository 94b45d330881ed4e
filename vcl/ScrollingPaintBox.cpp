#include "vcl/ScrollingPaintBox.h"

ZOL_REGISTER_CLASS(TScrollingPaintBox, TScrollBox)

TScrollingPaintBox::TScrollingPaintBox(TComponent* AOwner) : TScrollBox(AOwner) {}
