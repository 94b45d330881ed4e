/*
 * Creates the controls of the option dialogs and finds the model window behind a dialog. The
 * builder keeps one running top position per parent in FNextTop; nearly all its methods go through
 * Place, which puts a control at that position and moves it down. Build drives the same methods
 * from a table of declared inputs and stores each control in the form member its row names. The
 * form owns the controls, so the builder is needed only while the form is being set up.
 */
#include "source/options/OptionForms.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/KindCast.h"

// The cast goes sideways from the owning component to the interface. It gives nullptr for a null
// form, a form without owner and an owner that lacks the services, so callers must test the
// result.
IModelOptionServices* OptionServicesOf(const TComponent* Form) {
  return Form ? dynamic_cast<IModelOptionServices*>(Form->Owner()) : nullptr;
}

namespace {
// Pixels kept free at the left, right and top of a parent; RowGap is the space below each control.
constexpr int32_t Margin = 8;
constexpr int32_t RowGap = 4;
} // namespace

// Puts Control on the next free row of Parent and reserves that row. The first row is at 8, or at
// 20 in a group box to clear its caption: a field 21 high goes to 20 and the next control to 45.
template <typename T>
T* TOptionFormBuilder::Place(T* Control, TWinControl* Parent, const char* Name, int32_t Height) {
  Control->SetName(Name);
  Control->SetParent(Parent);
  // An existing entry is left alone, so the starting offset counts only for a parent's first
  // control. The entry is held by reference and advanced below.
  auto [it, added] =
      FNextTop.try_emplace(Parent, Margin + (dynamic_cast<TGroupBox*>(Parent) ? 12 : 0));
  // The minimum of 120 keeps a control usable when its parent is still narrow or has no size yet.
  const int32_t width = std::max<int32_t>(Parent->ClientWidth() - 2 * Margin, 120);
  Control->SetBounds(Margin, it->second, width, Height);
  it->second += Height + RowGap;
  return Control;
}

// Fills the form instead of taking a row, so it bypasses Place and reserves no space in FNextTop.
TPageControl* TOptionFormBuilder::Pages(const char* Name) {
  auto* p = new TPageControl(FForm);
  p->SetName(Name);
  p->SetParent(FForm);
  p->SetAlign(alClient);
  return p;
}

TTabSheet* TOptionFormBuilder::Tab(TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(FForm);
  t->SetName(Name);
  t->SetPageControl(Pages);
  t->SetCaption(Caption);
  return t;
}

TGroupBox* TOptionFormBuilder::Group(TWinControl* Parent, const char* Name, const char* Caption,
                                     int32_t Height) {
  auto* g = Place(new TGroupBox(FForm), Parent, Name, Height);
  g->SetCaption(Caption);
  return g;
}

TPanel* TOptionFormBuilder::Panel(TWinControl* Parent, const char* Name, int32_t Height) {
  auto* p = Place(new TPanel(FForm), Parent, Name, Height);
  // A new VCL panel takes its name as its caption, which would show on the form.
  p->SetCaption("");
  p->SetBevelOuter(bvNone);
  return p;
}

TLabel* TOptionFormBuilder::Label(TWinControl* Parent, const char* Name, const char* Caption) {
  auto* l = Place(new TLabel(FForm), Parent, Name, 17);
  l->SetCaption(Caption);
  return l;
}

TButton* TOptionFormBuilder::Button(TWinControl* Parent, const char* Name, const char* Caption,
                                    const char* Hint) {
  auto* b = Place(new TButton(FForm), Parent, Name, 25);
  b->SetCaption(Caption);
  b->SetHint(Hint);
  // Hint is dereferenced here, so it must not be null; pass an empty string for no hint.
  b->SetShowHint(*Hint != '\0');
  return b;
}

TCheckBox* TOptionFormBuilder::CheckBox(TWinControl* Parent, const char* Name,
                                        const char* Caption) {
  auto* c = Place(new TCheckBox(FForm), Parent, Name, 17);
  c->SetCaption(Caption);
  return c;
}

TEdit* TOptionFormBuilder::Edit(TWinControl* Parent, const char* Name) {
  auto* e = Place(new TEdit(FForm), Parent, Name, 21);
  e->SetText("");
  return e;
}

TCheckFld* TOptionFormBuilder::CheckFld(TWinControl* Parent, const char* Name, const char* Caption,
                                        bool Checked) {
  auto* c = Place(new TCheckFld(FForm), Parent, Name, 17);
  c->SetCaption(Caption);
  c->SetChecked(Checked);
  return c;
}

TStringFld* TOptionFormBuilder::StringFld(TWinControl* Parent, const char* Name,
                                          const std::string& Text) {
  auto* s = Place(new TStringFld(FForm), Parent, Name, 21);
  s->SetText(Text);
  return s;
}

TRadioGrpFld* TOptionFormBuilder::RadioGrpFld(TWinControl* Parent, const char* Name,
                                              const char* Caption,
                                              std::initializer_list<const char*> Items,
                                              int ItemIndex) {
  auto* r =
      Place(new TRadioGrpFld(FForm), Parent, Name, 24 + 20 * static_cast<int32_t>(Items.size()));
  r->SetCaption(Caption);
  for (const char* item : Items)
    r->Items()->Add(item);
  r->SetItemIndex(ItemIndex);
  return r;
}

TComboBoxFld* TOptionFormBuilder::ComboBoxFld(TWinControl* Parent, const char* Name,
                                              std::initializer_list<const char*> Items,
                                              int ItemIndex) {
  auto* c = Place(new TComboBoxFld(FForm), Parent, Name, 21);
  c->SetStyle(csDropDownList);
  for (const char* item : Items)
    c->Items()->Add(item);
  c->SetItemIndex(ItemIndex);
  return c;
}

void TOptionFormBuilder::SecurityMarkingFlds(TWinControl* Parent, TComboBoxFld*& Classif,
                                             TComboBoxFld*& Caveat, TComboBoxFld*& Codeword) {
  // Makes a label and the box below it. The label is named after the box with "Label" appended,
  // which keeps component names unique within the form.
  auto marking = [&](const char* Name, const char* Caption) {
    Label(Parent, (std::string(Name) + "Label").c_str(), Caption);
    TComboBoxFld* c = ComboBoxFld(Parent, Name, {}, -1);
    // Replaces the pick-only style set by ComboBoxFld, which would not let the user type.
    c->SetStyle(csDropDown); // free text
    c->SetText("");
    return c;
  };
  Classif = marking("SecClassifComboBoxFld", "Classification");
  Classif->Items()->Add("<None>");
  Caveat = marking("SecCaveatComboBoxFld", "Caveat");
  Codeword = marking("SecCodewordComboBoxFld", "Codeword");
}

// The caption is the field's own edit label, not a separate row. Moving the field 200 to the right
// keeps its top and height, so the row reserved by Place still fits.
TNumFld* TOptionFormBuilder::NumFld(TWinControl* Parent, const char* Name, const char* Caption,
                                    Extended Min, Extended Max, Extended Value) {
  auto* n = Place(new TNumFld(FForm), Parent, Name, 21);
  n->EditLabel()->SetCaption(Caption);
  // Leave room for the caption on the left and the unit on the right.
  n->SetBounds(n->Left() + 200, n->Top(), 100, n->Height());
  SetNumFldRange(n, Min, Max);
  n->SetValue(Value);
  return n;
}

// Needs a TFieldForm because the slots are pointers to its members. Rows are made strictly in
// order, so a container must be declared earlier or exist before the call. An exception leaves the
// controls made so far on the form.
void TOptionFormBuilder::Build(const TInputDecls& Decls) {
  auto* form = KindCast<TFieldForm>(FForm);
  if (!form) throw Exception("Declared rows need a field form");
  for (const TInputDecl& d : Decls) {
    TWinControl* parent = FForm;
    if (d.Parent && *d.Parent) {
      // Gives null both for an unknown name and for a component that cannot hold controls.
      parent = KindCast<TWinControl>(FForm->FindComponent(d.Parent));
      if (!parent)
        throw Exception(std::string("No container ") + d.Parent + " for the input " + d.ID +
                        " of " + FForm->ClassName());
    }
    TControl* made = nullptr;
    switch (InputKindOf(d)) {
    case ikGroup: {
      TGroupBox* g = Group(parent, d.ID, d.Label, d.Bounds.Height);
      // Without a slot the control can still be found by its ID, which is its component name.
      if (d.Slot.Group) form->*d.Slot.Group = g;
      made = g;
      break;
    }
    case ikNum: {
      // Units and number format are the form's to set.
      TNumFld* n = NumFld(parent, d.ID, d.Label, d.Min, d.Max, d.Default);
      if (d.Hint) {
        n->SetHint(d.Hint);
        n->SetShowHint(true);
      }
      if (d.Slot.Num) form->*d.Slot.Num = n;
      made = n;
      break;
    }
    case ikCheck: {
      TCheckFld* c = CheckFld(parent, d.ID, d.Label, d.Checked);
      if (d.Hint) {
        c->SetHint(d.Hint);
        c->SetShowHint(true);
      }
      if (d.Slot.Check) form->*d.Slot.Check = c;
      made = c;
      break;
    }
    case ikString: {
      TStringFld* s = StringFld(parent, d.ID, d.Text ? d.Text : "");
      if (d.Slot.Str) form->*d.Slot.Str = s;
      made = s;
      break;
    }
    case ikRadio: {
      TRadioGrpFld* r = RadioGrpFld(parent, d.ID, d.Label, {}, -1);
      // The height follows the items, as for a list of them.
      int32_t n = 0;
      // Items are separated by line breaks: "SI\nImperial" adds two. A trailing break adds
      // nothing, but an empty line in the middle adds an empty item.
      for (const char* p = d.Items; p && *p; ++n) {
        const char* e = std::strchr(p, '\n');
        r->Items()->Add(e ? std::string(p, e) : std::string(p));
        p = e ? e + 1 : nullptr;
      }
      r->SetHeight(24 + 20 * n);
      // RadioGrpFld was called without items and reserved only 24 plus the gap. With two items the
      // group grows to 64, so the next control must move down by 40 or it would overlap.
      FNextTop[parent] += 20 * n;
      // Default serves as the item index here, and is set only now because the items have to exist
      // first.
      r->SetItemIndex(static_cast<int>(d.Default));
      if (d.Slot.Radio) form->*d.Slot.Radio = r;
      made = r;
      break;
    }
    case ikLabel: {
      TLabel* l = Label(parent, d.ID, d.Label);
      if (d.Slot.Label) form->*d.Slot.Label = l;
      made = l;
      break;
    }
    case ikButton: {
      TButton* b = Button(parent, d.ID, d.Label, d.Hint ? d.Hint : "");
      if (d.Slot.Button) form->*d.Slot.Button = b;
      made = b;
      break;
    }
    case ikCustom:
      if (d.Make) d.Make(*form);
      // Make returns no control to this code, so it is looked up by the row's ID. If Make gave it
      // another name, InfoOnly and Hidden have no effect on it.
      made = dynamic_cast<TControl*>(FForm->FindComponent(d.ID));
      break;
    default:
      throw Exception(std::string("The input ") + d.ID + " of " + FForm->ClassName() +
                      " is of a kind the option forms do not stack");
    }
    if (!made) continue;
    if (d.InfoOnly) made->SetEnabled(false);
    // A hidden control keeps the row it was given, so it leaves a gap unless it is the last in its
    // parent.
    if (d.Hidden) made->SetVisible(false);
  }
}
