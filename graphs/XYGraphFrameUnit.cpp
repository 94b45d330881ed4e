// The output table's graph: field pickers into curve definitions, marker
// texts from the table's curve and group numbers.
#include "graphs/XYGraphFrameUnit.h"

#include <cmath>

#include "graphs/GrfSets.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/options/GraphTemplates.h"
#include "source/model/ModelForm.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumFlds.h"
#include "vcl/NumInp.h"

// Turns fields picked in combo boxes into the curve definitions of the plot control, with an
// optional settings dialog holding the same picks. SetGraph_from_GraphSettings carries the
// dialog's state into the boxes, the two mode actions and the plot; GetGraphSettings_from_Graph
// carries boxes and modes back to the dialog. Templates enter through SetItemIndices, as the
// dialog's picks do. While drawing, the plot calls back for its legend, display names and marker
// texts through handlers that the constructor installs. The dialog pointer can be null, so code
// that touches it tests it first.
ZOL_REGISTER_CLASS(TXYGraphFrame, TGraphFrame)

namespace {

// Both the entry shown in the boxes and the value the code tests for: a Y box with this text
// yields an empty curve definition and an empty display name.
constexpr const char* kNone = "None";
// A key code, not a character: as a character 46 is the full stop, so it may be compared only in
// the key-down handler.
constexpr uint16_t kDeleteKey = 46;
constexpr char32_t kBackspace = 8;

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Every occurrence of Pattern, in any letter case, replaced by Value.
std::string ReplaceAnyCase(const std::string& Text, const std::string& Pattern,
                           const std::string& Value) {
  // The upper-cased copies are only searched; unmatched text is taken from the original and keeps
  // its case. One index serves both strings, so UpperCase must keep the length. Pattern must not
  // be empty, or the index would never advance. Example: "$c$-$C$" with pattern "$c$" and value
  // "7" gives "7-7".
  const std::string upperText = UpperCase(Text), upperPattern = UpperCase(Pattern);
  std::string r;
  size_t i = 0;
  while (i < Text.size()) {
    if (upperText.compare(i, upperPattern.size(), upperPattern) == 0) {
      r += Value;
      i += Pattern.size();
    } else {
      r += Text[i++];
    }
  }
  return r;
}

std::string IntText(const TField& f) {
  return std::to_string(f.AsInteger());
}

} // namespace

TXYGraphFrame::TXYGraphFrame(TComponent* AOwner) : TGraphFrame(AOwner) {
  auto box = [this](TWinControl* Parent, const char* Name, TComboBoxStyle Style, const char* Hint) {
    auto* b = new TComboBox(this);
    b->SetName(Name);
    b->SetParent(Parent);
    b->SetStyle(Style);
    // With sorted items "None" has no fixed position, so picks are looked up by text with IndexOf
    // and never by a constant index.
    b->SetSorted(true);
    b->SetWidth(100);
    b->SetHint(Hint);
    b->OnChange = [this](TObject* S) { NamesChanged(S); };
    return b;
  };
  auto label = [this](TWinControl* Parent, const char* Name, const char* Caption) {
    auto* l = new TLabel(this);
    l->SetName(Name);
    l->SetParent(Parent);
    l->SetCaption(Caption);
    return l;
  };
  ZselectTBToolbar = new TPanel(this);
  ZselectTBToolbar->SetName("ZselectTBToolbar");
  ZselectTBToolbar->SetParent(this);
  ZselectTBToolbar->SetCaption("");
  ZComboLabel = label(ZselectTBToolbar, "ZComboLabel", "Z ");
  ZComboLabel->SetHint("'Z' parameter for legend \r\nfor multiple curves or carpet plot");
  // The two Z boxes accept typed text, unlike the X and Y boxes, which allow only a choice from
  // the list. That is why Z picks are set and copied as text, even where no item matches.
  Zname = box(ZselectTBToolbar, "Zname", csDropDown,
              "Select 'Z' parameter for legend \r\nfor multiple curves or carpet plot");
  Z2ComboLabel = label(ZselectTBToolbar, "Z2ComboLabel", "  Z2 ");
  Z2ComboLabel->SetHint("'Z2' parameter for carpet plot");
  Z2name = box(ZselectTBToolbar, "Z2name", csDropDown, "Select 'Z2' parameter for carpet plot");

  TBToolbar1 = new TPanel(this);
  TBToolbar1->SetName("TBToolbar1");
  TBToolbar1->SetParent(this);
  TBToolbar1->SetCaption("");
  label(TBToolbar1, "XLabel", "X ");
  Xname = box(TBToolbar1, "Xname", csDropDownList, "Select X axis parameter");
  static const char* const yLabels[] = {"  Y1 ", " Y2 ", "  Y3 ", "  Y4 "};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    label(TBToolbar1, ("Y" + n + "Label").c_str(), yLabels[i]);
    Yname[i] = box(TBToolbar1, ("Yname" + n).c_str(), csDropDownList,
                   i == 0 ? "Select Y axis parameter \r\n" : "Select Y axis parameter");
  }
  // Xname is left out because its list has no "None" entry that the Delete and Backspace handlers
  // could select.
  for (TComboBox* b : {Yname[0], Yname[1], Yname[2], Yname[3], Zname, Z2name}) {
    b->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) { Yname1KeyDown(S, K, Sh); };
    b->OnKeyPress = [this](TObject* S, char32_t& K) { Yname1KeyPress(S, K); };
  }

  TBToolbar2 = new TPanel(this);
  TBToolbar2->SetName("TBToolbar2");
  TBToolbar2->SetParent(this);
  TBToolbar2->SetCaption("");
  label(TBToolbar2, "Label1", "Graph ")->SetHint("Pick template \r\nfor predefined graph");
  TemplateComboBox = new TComboBox(this);
  TemplateComboBox->SetName("TemplateComboBox");
  TemplateComboBox->SetParent(TBToolbar2);
  TemplateComboBox->SetStyle(csDropDownList);
  TemplateComboBox->SetSorted(true);
  TemplateComboBox->SetWidth(150);
  TemplateComboBox->SetHint("Load graph template");
  TemplateComboBox->OnSelect = [this](TObject* S) { TemplateComboBoxChange(S); };
  AddNewTemplTBItem = zolctl::AddButton(this, TBToolbar2, "AddNewTemplTBItem", "Add new...", 0, 0,
                                        75, [this](TObject* S) { AddNewTemplTBItemClick(S); });
  AddNewTemplTBItem->SetHint("Create template from current graph settings");

  auto action = [this](const char* Name, const char* Caption, void (TXYGraphFrame::*H)(TObject*)) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->Category = "Tools";
    // AutoCheck flips Checked before OnExecute runs, so the handlers read the new state and must
    // not toggle it themselves.
    a->AutoCheck = true;
    a->SetActionList(GraphFrameActionList);
    a->OnExecute = [this, H](TObject* S) { (this->*H)(S); };
    return a;
  };
  AllCurvesInSingleGraphAction =
      action("AllCurvesInSingleGraphAction", "&All curves in single graph",
             &TXYGraphFrame::AllCurvesInSingleGraphExecute);
  CarpetAction = action("CarpetAction", "&Carpet", &TXYGraphFrame::CarpetExecute);
  // The Tools submenu: the two modes and the template item, each group
  // after a separator.
  zolctl::AddMenuItem(this, ToolsSubmenu, "ToolsSeparator1", "-");
  // The caption is empty because the item takes its caption and check mark from the action
  // assigned to it.
  zolctl::AddMenuItem(this, ToolsSubmenu, "AllCurvesInSingleGraphItem", "")
      ->SetAction(AllCurvesInSingleGraphAction);
  zolctl::AddMenuItem(this, ToolsSubmenu, "CarpetItem", "")->SetAction(CarpetAction);
  zolctl::AddMenuItem(this, ToolsSubmenu, "ToolsSeparator2", "-");
  SaveTemplateTBItem =
      zolctl::AddMenuItem(this, ToolsSubmenu, "SaveTemplateTBItem", "&Store graph as template",
                          [this](TObject* S) { SaveTemplateTBItemClick(S); });
  // Needs TemplateComboBox, so it has to come after that box is created.
  LoadTemplateNames();

  Graph->SetLegOption(loBelow);
  Graph->SetLegColors(true);
  Graph->SetLegFrame(true);
  // The inverse of AllCurvesInSingleGraphAction, which starts unchecked; wherever the action's
  // state is passed to the plot it is negated.
  Graph->SetMultiGraph(true);
  Graph->SetZformat("#0.###");
  Graph->SetZ2format("#0.###");
  Graph->BeforePaint = [this](TObject* S) { GraphBeforePaint(S); };
  Graph->AfterSetDisplayNames = [this](TObject* S, int32_t i) { GraphAfterSetDisplayNames(S, i); };
  Graph->OnDrawSymbol = [this](TObject* S, TDataSet* D, std::string& T) {
    GraphDrawSymbol(S, D, T);
  };
  Graph->OnGetCurveID = [this](TObject* S, TDataSet* D, std::string& T) {
    GraphGetCurveID(S, D, T);
  };
  SetHelpContext(10320);
  GraphScreenCoordinateHelperPanel->SetCaption("Just a moment, preparing graph....");
}

// Clearing the boxes loses their selection, but the dialog still holds the picks. With no data
// source or dataset, X ends up empty and the other boxes offer only "None".
void TXYGraphFrame::ResetFieldComboBoxes(TDataSource* DS) {
  for (TComboBox* b : {Xname, Yname[0], Yname[1], Yname[2], Yname[3], Zname, Z2name})
    b->Items()->Clear();
  if (DS && DS->DataSet()) {
    TDataSet* d = DS->DataSet();
    for (int i = 0; i < d->FieldCount(); ++i) {
      const TField& f = d->Fields(i);
      // Large integers (the keys among them) and texts are never plotted, nor
      // the multi-case query's ordering key, which is no column of a table.
      if (f.FieldName == "IORDER") continue;
      if (f.DataType == ftSmallint || f.DataType == ftInteger || f.DataType == ftFloat ||
          f.DataType == ftSingle)
        Xname->Items()->Add(f.FieldName);
    }
  }
  // "None" goes into the Y and Z lists only: a graph can do without any of those fields, but it
  // needs an X.
  Yname[0]->Items()->Add(kNone);
  for (int i = 0; i < Xname->Items()->Count(); ++i)
    Yname[0]->Items()->Add(Xname->Items()->Strings(i));
  for (TComboBox* b : {Yname[1], Yname[2], Yname[3], Zname, Z2name})
    b->Items()->Assign(Yname[0]->Items());
  // The order matters: first the dialog's old picks are selected in the new lists, then the new
  // lists and the resulting picks go back to the dialog. The other way round, the emptied
  // selections would overwrite the picks that are to be restored.
  SetGraph_from_GraphSettings();
  GetGraphSettings_from_Graph();
}

void TXYGraphFrame::SetItemIndices(const std::string& Xs, const std::string& Ys1,
                                   const std::string& Ys2, const std::string& Ys3,
                                   const std::string& Ys4, const std::string& Zs,
                                   const std::string& Z2s) {
  TStrings* xs = Xname->Items();
  // Example: with the fields "N", "Time" and "W" and a stored X of "P", the lookups for "P" and
  // "Point" give -1 and "Time" gives 1. With an empty list the index stays -1, which selects
  // nothing.
  int ix = xs->IndexOf(Xs);
  if (ix < 0) ix = xs->IndexOf("Point");
  if (ix < 0) ix = xs->IndexOf("Time");
  if (ix < 0 && xs->Count() > 0) ix = 0;
  Xname->SetItemIndex(ix);
  const std::string* ys[] = {&Ys1, &Ys2, &Ys3, &Ys4};
  for (int i = 0; i < 4; ++i) {
    int iy = Yname[i]->Items()->IndexOf(*ys[i]);
    if (iy < 0) iy = Yname[i]->Items()->IndexOf(kNone);
    Yname[i]->SetItemIndex(iy);
  }
  Zname->SetText(Zs);
  Z2name->SetText(Z2s);
  if (GraphSetsForm) {
    GraphSetsForm->Zname->SetText(Zs);
    GraphSetsForm->Z2name->SetText(Z2s);
  }
}

std::string TXYGraphFrame::OutputFormatOf(const std::string& Name) const {
  auto* model = dynamic_cast<TModelform*>(OwningModelForm);
  // Without a model the index is -1, so the next line takes the default format and never
  // dereferences the null pointer.
  const int32_t i = model ? model->OutputParameterArray.GetOutputParameterArrayIndex(Name) : -1;
  return i >= 0 ? model->OutputParameterArray[i].S_format : "#0.000E+00";
}

void TXYGraphFrame::SetGraph_from_GraphSettings() {
  TGraphFrame::SetGraph_from_GraphSettings();
  if (!GraphSetsForm) return;
  TGraphSetsForm* d = GraphSetsForm;
  // Holds back repainting while the many settings below change one by one; it is released at the
  // end, when they agree.
  Graph->SetNoInvalidate(true);
  // Must come before the formats and curve definitions, which read the picks back from the boxes
  // after any fallback has been applied.
  SetItemIndices(d->X.name->Text(), d->Y[0].name->Text(), d->Y[1].name->Text(),
                 d->Y[2].name->Text(), d->Y[3].name->Text(), d->Zname->Text(), d->Z2name->Text());
  CarpetAction->SetChecked(d->CarpetLinesCBox->Checked());
  AllCurvesInSingleGraphAction->SetChecked(d->AllCurvesInSingleGraphCheckFld->Checked());
  if (OwningModelForm) {
    Graph->SetZformat(OutputFormatOf(Zname->Text()));
    Graph->SetZ2format(OutputFormatOf(Z2name->Text()));
  }
  for (int i = 0; i < 4; ++i) {
    const std::string y = Yname[i]->Text();
    // The plot counts its curves from 1, the boxes from 0. Example: X "Time", Y "N" and both Z
    // texts empty give "Time" "N" "" "", so an empty Z still keeps its place. A Y of "None" clears
    // that definition.
    Graph->SetLinenames(i + 1, y == kNone
                                   ? std::string()
                                   : Quoted(Xname->Text()) + " " + Quoted(y) + " " +
                                         Quoted(Zname->Text()) + " " + Quoted(Z2name->Text()));
  }
  // The dialog's fields hold floating-point values while the plot takes whole numbers; llround
  // rounds to the nearest, halves away from zero, so 2.5 becomes 3.
  Graph->SetZlegpos(static_cast<int32_t>(std::llround(d->ZlegposFld->Value())));
  Graph->SetZlabpos(static_cast<int32_t>(std::llround(d->ZlabposFld->Value())));
  Graph->SetZ2legpos(static_cast<int32_t>(std::llround(d->Z2legposFld->Value())));
  Graph->SetZ2labpos(static_cast<int32_t>(std::llround(d->Z2labposFld->Value())));
  Graph->SetCarpetCrossLinesNextColor(d->CarpetLinesNextColorCheckFld->Checked());
  Graph->SetCarpet(CarpetAction->Checked());
  Graph->SetMultiGraph(!AllCurvesInSingleGraphAction->Checked());
  Graph->SetNoInvalidate(false);
}

void TXYGraphFrame::GetGraphSettings_from_Graph() {
  TGraphFrame::GetGraphSettings_from_Graph();
  if (!GraphSetsForm) return;
  TGraphSetsForm* d = GraphSetsForm;
  // The list is copied before the index, which has meaning only within it. An index of -1 can
  // still go with typed text in a Z box, so the text is then copied separately.
  auto copy = [](TComboBoxFld* To, TComboBox* From) {
    To->Items()->Assign(From->Items());
    To->SetItemIndex(From->ItemIndex());
    if (From->ItemIndex() < 0) To->SetText(From->Text());
  };
  copy(d->X.name, Xname);
  for (int i = 0; i < 4; ++i)
    copy(d->Y[i].name, Yname[i]);
  copy(d->Zname, Zname);
  copy(d->Z2name, Z2name);
  d->CarpetLinesCBox->SetChecked(CarpetAction->Checked());
  d->AllCurvesInSingleGraphCheckFld->SetChecked(AllCurvesInSingleGraphAction->Checked());
}

void TXYGraphFrame::FrameActivate(bool DoRefreshGraph) {
  // Both modes are set before the base call, which may refresh the graph and would otherwise draw
  // it with the earlier modes.
  Graph->SetCarpet(CarpetAction->Checked());
  Graph->SetMultiGraph(!AllCurvesInSingleGraphAction->Checked());
  TGraphFrame::FrameActivate(DoRefreshGraph);
}

void TXYGraphFrame::NamesChanged(TObject* Sender) {
  // A pick changed by hand no longer matches the chosen template, so its name is cleared from the
  // template box.
  TemplateComboBox->SetText("");
  TGraphFrame::NamesChanged(Sender);
}

void TXYGraphFrame::LoadTemplateNames() {
  TStrings* items = TemplateComboBox->Items();
  items->Clear();
  for (const TGraphTemplate& t : ReadGraphTemplates())
    items->Add(t.ID);
}

void TXYGraphFrame::StoreTemplate() {
  std::string name = "Graph Template";
  if (!InputQuery("Save graph settings", "Input template name ", name)) return;
  TGraphTemplate t;
  // The trimmed name is the template's key: " Map A " is stored as "Map A", and the box must be
  // searched for that form afterwards.
  t.ID = Trim(name);
  t.X_FLDNAME = Xname->Text();
  for (size_t i = 0; i < 4; ++i)
    t.Y_FLDNAME[i] = Yname[i]->Text();
  t.Z1_FLDNAME = Zname->Text();
  t.Z2_FLDNAME = Z2name->Text();
  t.ONEGRAPH = AllCurvesInSingleGraphAction->Checked();
  t.CARPETPLOT = CarpetAction->Checked();
  if (!StoreGraphTemplate(t)) {
    MessageDlg("Cannot store graph template \"" + name + "\"", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  // Reloading clears the list and with it the selection, so the new template is selected again by
  // name.
  LoadTemplateNames();
  TemplateComboBox->SetItemIndex(TemplateComboBox->Items()->IndexOf(t.ID));
}

void TXYGraphFrame::AddNewTemplTBItemClick(TObject*) {
  StoreTemplate();
}

void TXYGraphFrame::SaveTemplateTBItemClick(TObject*) {
  StoreTemplate();
}

void TXYGraphFrame::TemplateComboBoxChange(TObject*) {
  TGraphTemplate t;
  // A name that is not found leaves the picks and modes as they are. Fields of a found template
  // that the current table lacks go through the fallbacks of SetItemIndices.
  if (!FindGraphTemplate(TemplateComboBox->Text(), t)) return;
  SetItemIndices(t.X_FLDNAME, t.Y_FLDNAME[0], t.Y_FLDNAME[1], t.Y_FLDNAME[2], t.Y_FLDNAME[3],
                 t.Z1_FLDNAME, t.Z2_FLDNAME);
  AllCurvesInSingleGraphAction->SetChecked(t.ONEGRAPH);
  CarpetAction->SetChecked(t.CARPETPLOT);
  // The base: the dialog and the plot follow, the box keeps the name.
  TGraphFrame::NamesChanged(this);
}

void TXYGraphFrame::SelectNone(TObject* Sender) {
  auto* b = dynamic_cast<TComboBox*>(Sender);
  if (!b) return;
  b->SetItemIndex(b->Items()->IndexOf(kNone));
  // Setting the index from code raises no change event, so the change has to be reported here.
  NamesChanged(Sender);
}

// Delete is caught on key down because it produces no character; Backspace does produce one and is
// caught in the key-press handler.
void TXYGraphFrame::Yname1KeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
  if (Key == kDeleteKey) SelectNone(Sender);
}

void TXYGraphFrame::Yname1KeyPress(TObject* Sender, char32_t& Key) {
  if (Key == kBackspace) SelectNone(Sender);
}

void TXYGraphFrame::CarpetExecute(TObject*) {
  // The plot takes the mode even without a dialog. With one, its check box follows, and a repaint
  // is requested here only if automatic refresh is on.
  Graph->SetCarpet(CarpetAction->Checked());
  if (!GraphSetsForm) return;
  GraphSetsForm->CarpetLinesCBox->SetChecked(CarpetAction->Checked());
  if (GraphSetsForm->Autorefresh->Checked()) Graph->Invalidate();
}

void TXYGraphFrame::AllCurvesInSingleGraphExecute(TObject*) {
  Graph->SetMultiGraph(!AllCurvesInSingleGraphAction->Checked());
  if (!GraphSetsForm) return;
  GraphSetsForm->AllCurvesInSingleGraphCheckFld->SetChecked(
      AllCurvesInSingleGraphAction->Checked());
  if (GraphSetsForm->Autorefresh->Checked()) Graph->Invalidate();
}

void TXYGraphFrame::GraphBeforePaint(TObject*) {
  // Runs as part of painting, so changing the legend must not request another paint. The earlier
  // state is restored rather than reset to false, since a caller may already be holding repaints
  // back.
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  if (Graph->MultiGraph())
    Graph->SetLegOption(loNone);
  else
    Graph->SetLegOption(Graph->Nr_of_Curves() >= 2 ? loBelow : loNone);
  Graph->SetNoInvalidate(saved);
}

void TXYGraphFrame::GraphAfterSetDisplayNames(TObject*, int32_t) {
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  if (GraphSetsForm && !GraphSetsForm->X.lbl->Text().empty())
    Graph->Xdisplayname = GraphSetsForm->X.lbl->Text();
  // A label typed in the dialog replaces the display name, while an empty one leaves the name the
  // plot already has. The legend text is set last so that it takes the final name.
  for (int i = 1; i <= 4; ++i) {
    if (Yname[i - 1]->Text() == kNone)
      Graph->Ydisplayname[i].clear();
    else if (GraphSetsForm && !GraphSetsForm->Y[i - 1].lbl->Text().empty())
      Graph->Ydisplayname[i] = GraphSetsForm->Y[i - 1].lbl->Text();
    Graph->SetLeg(i, Graph->Ydisplayname[i]);
  }
  Graph->SetNoInvalidate(saved);
}

void TXYGraphFrame::GraphDrawSymbol(TObject*, TDataSet* ADataSet, std::string& SymbolString) {
  if (!ADataSet) return;
  // "$" and "#" are placeholders, and other texts pass through unchanged. With curve 3 and group
  // 2, "$" becomes "3 (2)". "#" becomes the point's time in the model's unit system, or in SI
  // units without a model.
  if (SymbolString == "$") {
    if (TField* c = ADataSet->FindField("IDCURVE")) SymbolString = IntText(*c);
    if (TField* g = ADataSet->FindField("IDGROUP")) SymbolString += " (" + IntText(*g) + ")";
  } else if (SymbolString == "#") {
    if (TField* t = ADataSet->FindField("POINTTIME")) {
      auto* model = dynamic_cast<TModelform*>(OwningModelForm);
      SymbolString =
          FormatParValue(ptTime, model ? model->ModelUnitSystem() : usSI, "", true, t->AsFloat());
    }
  }
}

void TXYGraphFrame::GraphGetCurveID(TObject*, TDataSet* ADataSet, std::string& SymbolString) {
  if (!GraphSetsForm || !ADataSet || !GraphSetsForm->DataSetRadioBtnFld->Checked()) return;
  TField* c = ADataSet->FindField("IDCURVE");
  TField* g = ADataSet->FindField("IDGROUP");
  // For curve 3 and group 2, choice 1 gives "3", choice 2 gives "3 (2)", and choice 3 turns the
  // custom text "C$c$ G$g$" into "C3 G2". Other choices keep the text the plot passed in.
  switch (GraphSetsForm->DataSetOPtionsRadioGrpFld->ItemIndex()) {
  case 1:
    if (c) SymbolString = IntText(*c);
    break;
  case 2:
    if (c) SymbolString = IntText(*c);
    if (g) SymbolString += " (" + IntText(*g) + ")";
    break;
  case 3: {
    std::string s = GraphSetsForm->CustomMarkerStringFld->Text();
    // A placeholder is replaced only if the dataset has its field; otherwise it stays in the text
    // as typed.
    if (s.find("$c$") != std::string::npos && c) s = ReplaceAnyCase(s, "$c$", IntText(*c));
    if (s.find("$g$") != std::string::npos && g) s = ReplaceAnyCase(s, "$g$", IntText(*g));
    SymbolString = s;
    break;
  }
  default:
    break;
  }
}
