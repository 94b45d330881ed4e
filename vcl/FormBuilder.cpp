// The form builder: widgets, report lines and output-check groups from a
// form's declared inputs (see FormBuilder.h).
#include "vcl/FormBuilder.h"
#include "platform/KindCast.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "vcl/ControlHelpers.h"

TInputKind InputKindOf(const TInputDecl& D) {
  if (D.Slot.Num) return ikNum;
  if (D.Slot.Check) return ikCheck;
  if (D.Slot.Str) return ikString;
  if (D.Slot.Group) return ikGroup;
  if (D.Slot.Button) return ikButton;
  if (D.Slot.Radio) return ikRadio;
  if (D.Slot.Label) return ikLabel;
  if (D.Slot.RadioBtn) return ikRadioBtn;
  if (D.Slot.Tab) return ikTab;
  if (D.Slot.Panel) return ikPanel;
  if (D.Slot.Combo) return ikCombo;
  if (D.Slot.Store) return D.Slot.NestedKind;
  return D.Kind;
}

namespace {

// The containers ParentOf found while the inputs of one form are built:
// looking a name up walks every component of the form, and a form puts its
// inputs into a few dozen containers.
struct TFoundParents {
  TFieldForm* Form = nullptr;
  std::vector<std::pair<const char*, TWinControl*>> Found;
};

// Those of the BuildDeclaredInputs running now (nullptr outside it).
TFoundParents* gFoundParents = nullptr;

TWinControl* ParentOf(TFieldForm* Form, const TInputDecl& D) {
  if (!D.Parent || !*D.Parent) return Form;
  TFoundParents* found = gFoundParents && gFoundParents->Form == Form ? gFoundParents : nullptr;
  if (found) {
    // The declarations of one container mostly share its name's literal:
    // the names are compared as texts only when no literal is the same.
    for (const auto& [name, parent] : found->Found)
      if (name == D.Parent) return parent;
    for (const auto& [name, parent] : found->Found)
      if (std::strcmp(name, D.Parent) == 0) return parent;
  }
  if (auto* p = KindCast<TWinControl>(Form->FindComponent(D.Parent))) {
    if (found) found->Found.emplace_back(D.Parent, p);
    return p;
  }
  throw Exception(std::string("No container ") + D.Parent + " for the input " + D.ID + " of " +
                  Form->ClassName());
}

// Names and places a control made for D.
void Place(TControl* c, TFieldForm* Form, const TInputDecl& D) {
  c->SetName(D.ID);
  c->SetParent(ParentOf(Form, D));
  if (D.Bounds.Width > 0)
    c->SetBounds(D.Bounds.Left, D.Bounds.Top, D.Bounds.Width, D.Bounds.Height);
  if (D.Hint) c->SetHint(D.Hint);
}

template <typename T> T* Make(TFieldForm* Form, const TInputDecl& D) {
  auto* c = new T(Form);
  Place(c, Form, D);
  return c;
}

TNumFld* MakeNum(TFieldForm* Form, const TInputDecl& D) {
  // Nothing reads the new field's text before it is complete: it is
  // formatted once, not after every setting (nor for the value it is made
  // with).
  TNumFld* f;
  {
    TCustomNumEdit::TMakeHeld madeHeld;
    f = new TNumFld(Form);
  }
  struct THeld {
    TNumFld* F;
    ~THeld() { F->ReleaseText(); }
  } held{f};
  Place(f, Form, D);
  f->EditLabel()->SetCaption(D.Label);
  if (D.IDText) f->SetCustomIDstring(D.IDText);
  if (D.Integer) f->SetDataType(dtInteger);
  f->SetNumericType(D.NumericType);
  if (D.NumericType == ntParType) f->SetParType(D.ParType);
  // Both bounds at once: a new field's are both 0 and each setter keeps
  // Min <= Max, so a range above 0 set minimum first would keep a minimum
  // of 0 (a heating value's 1e6 would refuse nothing).
  SetNumFldRange(f, D.Min, D.Max);
  f->SetValue(D.Default);
  if (D.Decimals >= 0) f->SetDecimals(D.Decimals);
  f->SetTag(D.Tag);
  if (D.Tag == 11) f->Font()->SetColor(clNavy);
  return f;
}

TCheckFld* MakeCheck(TFieldForm* Form, const TInputDecl& D) {
  auto* c = Make<TCheckFld>(Form, D);
  c->SetCaption(D.Label);
  c->SetChecked(D.Checked);
  c->SetTag(D.Tag);
  if (D.IDText) c->SetCustomIDstring(D.IDText);
  return c;
}

// The lines of a row's Items, one item each.
void AddItems(TStrings* To, const char* Items) {
  for (const char* p = Items; p && *p;) {
    const char* e = std::strchr(p, '\n');
    To->Add(e ? std::string(p, e) : std::string(p));
    p = e ? e + 1 : nullptr;
  }
}

TStringFld* MakeString(TFieldForm* Form, const TInputDecl& D) {
  auto* s = Make<TStringFld>(Form, D);
  if (D.Text) s->SetText(D.Text);
  s->SetTag(D.Tag);
  if (D.IDText) s->SetCustomIDstring(D.IDText);
  return s;
}

} // namespace

TNumGrid* MakeTitledGrid(TComponent* Owner, TWinControl* Parent, const char* Name,
                         std::initializer_list<const char*> Titles) {
  auto* g = new TNumGrid(Owner);
  g->SetName(Name);
  g->SetParent(Parent);
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(static_cast<int32_t>(Titles.size()));
  g->SetRowCount(2);
  int32_t c = 0;
  for (const char* title : Titles)
    g->Columns()->Items(c++)->Title()->SetCaption(title);
  g->EndUpdate();
  g->ResetTitles();
  return g;
}

void SetClamped(TNumFld* f, double v) {
  const double lo = static_cast<double>(f->Min()), hi = static_cast<double>(f->Max());
  f->SetValue(std::clamp(v, lo, std::max(lo, hi)));
}

void BuildDeclaredInputs(TFieldForm* Form, const TInputDecls& Decls) {
  // Code of a form's own (custom widgets, stores) may add or free
  // containers: the containers found are forgotten after it runs.
  TFoundParents found{Form, {}};
  struct TKeep {
    TFoundParents* Outer = gFoundParents;
    ~TKeep() { gFoundParents = Outer; }
  } keep;
  gFoundParents = &found;
  bool ranOwnCode = false;
  for (const TInputDecl& d : Decls) {
    if (ranOwnCode) found.Found.clear();
    ranOwnCode = d.Make || d.Slot.Store;
    TControl* made = nullptr;
    switch (InputKindOf(d)) {
    case ikNum: {
      TNumFld* f = MakeNum(Form, d);
      if (d.Slot.Num) Form->*d.Slot.Num = f;
      made = f;
      break;
    }
    case ikCheck: {
      TCheckFld* c = MakeCheck(Form, d);
      if (d.Slot.Check) Form->*d.Slot.Check = c;
      made = c;
      break;
    }
    case ikString: {
      TStringFld* s = MakeString(Form, d);
      if (d.Slot.Str) Form->*d.Slot.Str = s;
      made = s;
      break;
    }
    case ikGroup: {
      auto* g = Make<TGroupBox>(Form, d);
      g->SetCaption(d.Label);
      if (d.Slot.Group) Form->*d.Slot.Group = g;
      made = g;
      break;
    }
    case ikButton: {
      auto* b = Make<TButton>(Form, d);
      b->SetCaption(d.Label);
      if (d.Slot.Button) Form->*d.Slot.Button = b;
      made = b;
      break;
    }
    case ikRadio: {
      auto* r = Make<TRadioGrpFld>(Form, d);
      r->SetCaption(d.Label);
      AddItems(r->Items(), d.Items);
      r->SetItemIndex(static_cast<int32_t>(d.Default));
      r->SetTag(d.Tag);
      if (d.Slot.Radio) Form->*d.Slot.Radio = r;
      made = r;
      break;
    }
    case ikLabel: {
      auto* l = Make<TLabel>(Form, d);
      l->SetCaption(d.Label);
      if (d.Slot.Label) Form->*d.Slot.Label = l;
      made = l;
      break;
    }
    case ikRadioBtn: {
      auto* r = Make<TRadioBtnFld>(Form, d);
      r->SetCaption(d.Label);
      r->SetChecked(d.Checked);
      if (d.Slot.RadioBtn) Form->*d.Slot.RadioBtn = r;
      made = r;
      break;
    }
    case ikPanel: {
      auto* p = Make<TPanel>(Form, d);
      if (d.Slot.Panel) Form->*d.Slot.Panel = p;
      made = p;
      break;
    }
    case ikCustom:
      if (d.Make) d.Make(*Form);
      made = AsControl(Form->FindComponent(d.ID));
      break;
    case ikCombo: {
      auto* c = Make<TComboBoxFld>(Form, d);
      AddItems(c->Items(), d.Items);
      if (c->Items()->Count() > 0) {
        c->SetStyle(csDropDownList);
        c->SetItemIndex(static_cast<int32_t>(d.Default));
      }
      c->SetTag(d.Tag);
      if (d.Slot.Combo) Form->*d.Slot.Combo = c;
      made = c;
      break;
    }
    case ikTab: {
      auto* pages = KindCast<TPageControl>(ParentOf(Form, d));
      if (!pages)
        throw Exception(std::string("No page control ") + d.Parent + " for the page " + d.ID +
                        " of " + Form->ClassName());
      auto* t = new TTabSheet(Form);
      t->SetName(d.ID);
      t->SetPageControl(pages);
      t->SetCaption(d.Label);
      t->SetTag(d.Tag);
      if (d.Hidden) t->SetTabVisible(false);
      if (d.Slot.Tab) Form->*d.Slot.Tab = t;
      if (d.Slot.Store) d.Slot.Store(*Form, t);
      continue;
    }
    }
    if (!made) continue;
    if (d.Slot.Store && InputKindOf(d) != ikCustom) d.Slot.Store(*Form, made);
    if (d.InfoOnly) made->SetEnabled(false);
    if (d.Hidden) made->SetVisible(false);
  }
}

TComponent* DeclaredWidget(TFieldForm* Form, const TInputDecl& D) {
  if (D.Slot.Num) return Form->*D.Slot.Num;
  if (D.Slot.Check) return Form->*D.Slot.Check;
  if (D.Slot.Str) return Form->*D.Slot.Str;
  if (D.Slot.Group) return Form->*D.Slot.Group;
  if (D.Slot.Button) return Form->*D.Slot.Button;
  if (D.Slot.Radio) return Form->*D.Slot.Radio;
  if (D.Slot.Label) return Form->*D.Slot.Label;
  if (D.Slot.RadioBtn) return Form->*D.Slot.RadioBtn;
  if (D.Slot.Tab) return Form->*D.Slot.Tab;
  if (D.Slot.Panel) return Form->*D.Slot.Panel;
  if (D.Slot.Combo) return Form->*D.Slot.Combo;
  if (D.Slot.Load) return D.Slot.Load(*Form);
  return Form->FindComponent(D.ID);
}

TNumFld* DeclaredNum(TFieldForm* Form, const TInputDecl& D) {
  return dynamic_cast<TNumFld*>(DeclaredWidget(Form, D));
}

void DeclaredInputsToLines(TFieldForm* Form, const TInputDecls& Decls, TReportSection Section,
                           TStrings* Lines) {
  for (const TInputDecl& d : Decls)
    if (d.Report == Section && d.ReportText)
      TFieldForm::TEditToLines(Lines, d.ReportText, d.ReportKey ? d.ReportKey : d.ID,
                               dynamic_cast<TCustomEdit*>(DeclaredWidget(Form, d)));
}

std::vector<std::string> OutputCheckGroup(const TInputDecls& Decls, const std::string& Group) {
  std::vector<std::string> ids;
  for (const TInputDecl& d : Decls)
    if (d.OutputGroup && Group == d.OutputGroup) ids.push_back(d.ID);
  return ids;
}

double DeclaredValue(TFieldForm* Form, const TInputDecl& D) {
  TNumFld* f = DeclaredNum(Form, D);
  return f ? static_cast<double>(f->Value()) : 0.0;
}

void SetDeclaredValue(TFieldForm* Form, const TInputDecl& D, double V) {
  TNumFld* f = DeclaredNum(Form, D);
  if (!f) return;
  switch (D.Write) {
  case pwPlain:
    f->SetValue(V);
    break;
  case pwClamp: {
    const double lo = static_cast<double>(f->Min()), hi = static_cast<double>(f->Max());
    f->SetValue(std::clamp(V, lo, std::max(lo, hi)));
    break;
  }
  case pwInsideRange:
    f->SetValue_inside_MinMax(V);
    break;
  }
}
