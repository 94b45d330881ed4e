// Building and reading the input fields of gas-path component forms: the
// small helpers the inlet, nozzle and combustor forms share.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "vcl/NumFlds.h"
#include "vcl/ControlHelpers.h"

namespace gasio {

using zolctl::Make;

// A numeric input in the units of Pt, 0 to 1.7e308. Tag 11 marks a design
// input, shown in navy.
inline TNumFld* Num(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Label,
                    TParType Pt, double Default, int32_t Tag) {
  auto* f = Make<TNumFld>(Owner, Parent, Name);
  f->EditLabel()->SetCaption(Label);
  f->SetNumericType(ntParType);
  f->SetParType(Pt);
  f->SetMin(0);
  f->SetMax(1.7e308);
  f->SetValue(Default);
  f->SetTag(Tag);
  if (Tag == 11) f->Font()->SetColor(clNavy);
  return f;
}

inline TCheckFld* Check(TComponent* Owner, TWinControl* Parent, const char* Name,
                        const char* Caption, int32_t Tag = 0) {
  auto* c = Make<TCheckFld>(Owner, Parent, Name);
  c->SetCaption(Caption);
  c->SetTag(Tag);
  return c;
}

} // namespace gasio
