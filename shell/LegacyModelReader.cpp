// Reading of model files of the older binary format into a model window. The
// file is a run of values of the runtime's component stream, interleaved with
// four-byte section end codes:
//
//   "TPF0" version  left top width height  0F0F0F0F
//   N vaList { block record [form field stream] }* vaNull  5F5F5F5F
//   flight conditions 19191919  iteration options 23232323
//   series options 2D2D2D2D  general options 37373737
//   thermodynamic options 38383838  output options 41414141
//   [notes 42424242, versions 9.x and 10.x]  4B4B4B4B  46464646
//
// A block record is rebuilt on the palette's template of its form class (the
// look, the link points and the form come from the template, as for a block
// placed by hand); from the record it takes its name, position, size,
// rotation and, per link point, the position and station number.
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/ComponentReader.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/ModelNotesForm.h"
#include "source/controls/FlyCon.h"
#include "source/framework/BlockGeometry.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/Project.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "vcl/NumFlds.h"

namespace {

constexpr TStreamCode PositionEndCode{0x0F, 0x0F, 0x0F, 0x0F};
constexpr TStreamCode CompListEndCode{0x5F, 0x5F, 0x5F, 0x5F};
constexpr TStreamCode FlightCondEndCode{0x19, 0x19, 0x19, 0x19};
constexpr TStreamCode IterOptEndCode{0x23, 0x23, 0x23, 0x23};
constexpr TStreamCode TransOptEndCode{0x2D, 0x2D, 0x2D, 0x2D};
constexpr TStreamCode GenOptEndCode{0x37, 0x37, 0x37, 0x37};
constexpr TStreamCode ThermoOptEndCode{0x38, 0x38, 0x38, 0x38};
constexpr TStreamCode OutpOptEndCode{0x41, 0x41, 0x41, 0x41};
constexpr TStreamCode NotesEndCode{0x42, 0x42, 0x42, 0x42};
constexpr TStreamCode GraphOptEndCode{0x4B, 0x4B, 0x4B, 0x4B};
constexpr TStreamCode ModelEndCode{0x46, 0x46, 0x46, 0x46};

constexpr int32_t HelpVersion = 81303;
constexpr int32_t HelpIncomplete = 81304;
constexpr int32_t HelpSection = 81305;

bool WarnUpgradeOption() {
  if (!EnvOptionsForm || !EnvOptionsForm->WarnUpgrade) return true;
  return EnvOptionsForm->WarnUpgrade->Checked();
}

bool LinktypeFromName(const std::string& Name, TLinktype& t) {
  for (int i = ltNone; i <= ltCtrlout; ++i)
    if (SameText(Name, LinktypeName(static_cast<TLinktype>(i)))) {
      t = static_cast<TLinktype>(i);
      return true;
    }
  return false;
}

// An integer property of a block or link record as the diagram holds it. The
// stream may store any 64-bit integer: one beyond the int32 range is refused
// with a message (and the file with it) rather than wrapped to another place.
int32_t Int32Prop(const TComponentRecord& Rec, const std::string& Owner, const char* PropName,
                  int32_t Default) {
  const int64_t v = Rec.IntProp(PropName, Default);
  if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
  const std::string text = Owner + ": " + PropName + " " + std::to_string(v) +
                           " is out of range (-2147483648 to 2147483647)";
  MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
  throw EReadError(text);
}

// Takes over what the record says of the block and its link points. The
// k-th stored link point of a type goes to the block's k-th of that type.
void ApplyBlockRecord(TZOLcomp* b, const TComponentRecord& rec) {
  const std::string owner = "Component " + rec.Name;
  if (const TPropValue* v = rec.Find("RotAngle"); v && v->IsInteger())
    b->SetRotAngle(Int32Prop(rec, owner, "RotAngle", 0));
  b->SetBounds(Int32Prop(rec, owner, "Left", b->Left()), Int32Prop(rec, owner, "Top", b->Top()),
               Int32Prop(rec, owner, "Width", b->Width()),
               Int32Prop(rec, owner, "Height", b->Height()));
  if (const TPropValue* v = rec.Find("CalcOrderPriority"); v && v->Type == vaIdent) {
    if (v->Str == "copFirst") b->SetCalcOrderPriority(copFirst);
    if (v->Str == "copLast") b->SetCalcOrderPriority(copLast);
    if (v->Str == "copNone") b->SetCalcOrderPriority(copNone);
  }
  std::vector<TZOLLink*> links = b->Links();
  std::vector<bool> taken(links.size(), false);
  for (const TComponentRecord& child : rec.Children) {
    if (!SameText(child.ClassName, "TZOLLink")) continue;
    TLinktype t{};
    if (!LinktypeFromName(child.TextProp("Ltype", ""), t)) continue;
    for (size_t i = 0; i < links.size(); ++i) {
      if (taken[i] || links[i]->Ltype() != t) continue;
      taken[i] = true;
      TZOLLink* l = links[i];
      const std::string point = owner + " link " + LinktypeName(t);
      l->SetLeft(Int32Prop(child, point, "Left", l->Left()));
      l->SetTop(Int32Prop(child, point, "Top", l->Top()));
      l->SetStation(child.NumProp("Station", l->Station()));
      break;
    }
  }
}

} // namespace

bool TMainFrm::ReadModelFromFileStream(const std::string& Filename, bool& Aborted,
                                       TModelform*& AModelForm, bool DoShow) {
  Aborted = false;
  LastLegacyReadIncomplete = false;
  TModelform* m = AModelForm;
  if (!m) return false;
  const bool warn = WarnUpgradeOption();
  // The forms' messages name each component by the number the calculation
  // order gives it, set once the model is read and linked. (What they hold
  // is told before a model given up is freed.)
  TFormMessageHold held;
  bool changed = false;
  std::string formName; // the form being read, for the failure message

  auto discard = [&] {
    held.Release();
    delete AModelForm;
    AModelForm = nullptr;
    m = nullptr;
  };
  auto cancelled = [&](double Step) {
    if (!ProgressBox->AddProgress_or_Exit(Step)) return false;
    Aborted = true;
    discard();
    return true;
  };
  auto sectionError = [&](const std::string& Text) {
    MessageDlg(Text + " end code of\rModelform " + m->Caption(), mtError,
               TMsgDlgButtons{mbOK, mbHelp}, HelpSection);
  };
  auto endCode = [&](TReader& R, const TStreamCode& Code, const std::string& Section) {
    if (!ReadEndCode(&R, Code)) sectionError("Error reading " + Section);
  };
  auto readForm = [&](TReader& R, TFieldForm* F) {
    if (!F) throw EReadError("Invalid stream format");
    formName = F->Name();
    F->ReadfromStream(&R, warn);
    if (F->ReadResultCode > rrcOk) changed = true;
    // A form whose stream broke off keeps what it had for the rest: told as
    // it was read; a host's load fails on it, as for a project document.
    if (!F->StreamReadError.empty())
      F->WhenNamed([m = m, what = F->StreamReadError](const std::string& ID) {
        m->NoteUnreadFormPart(ID, what);
      });
    formName.clear();
  };

  std::unique_ptr<TStream> file;
  try {
    file = std::make_unique<TFileStream>(Filename, fmOpenRead);
  } catch (const Exception&) {
    file.reset();
  }
  try {
    if (!file) throw EReadError("Stream read error");
    TReader R(file.get());
    if (cancelled(5)) return false;

    // Signature and version.
    R.ReadSignature();
    m->ProjectFileZOLversion = R.ReadString();
    if (VersionCompare(m->ProjectFileZOLversion, "ZOL 7.0") < 0) {
      MessageDlg("ZOL Model version ID: " + m->ProjectFileZOLversion + "\r" +
                     "not valid or invalid file " + Filename,
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpVersion);
      discard();
      return false;
    }

    // Window position and size: kept on the screen.
    try {
      const int32_t left = R.ReadInteger(), top = R.ReadInteger();
      const int32_t width = R.ReadInteger(), height = R.ReadInteger();
      m->SetWidth(width);
      m->SetHeight(height);
      if (left <= Screen->Width() - m->Width()) m->SetLeft(left);
      if (top <= Screen->Height() - m->Height()) m->SetTop(top);
      if (m->Left() < 0) m->SetLeft(0);
      if (m->Top() < 0) m->SetTop(0);
      if (DoShow) m->Show();
      endCode(R, PositionEndCode, "Position and Size");
    } catch (const EReadError&) {
      MessageDlg("Error reading Position and Size properties of\rModelform " + m->Caption(),
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpSection);
      if (!SkipToEndCode(&R, PositionEndCode, "Model form " + m->Caption()))
        throw EReadError("Stream read error");
    }
    if (cancelled(5)) return false;

    // The component list. The count serves the progress bar only; a count
    // of none (or a damaged one) moves it by nothing per block.
    const int32_t count = R.ReadInteger();
    const double perBlock = count > 0 ? 80.0 / count : 0.0;
    R.ReadListBegin();
    // Every block builds its whole form: a file of more blocks than any
    // engine model holds is refused before it takes the memory.
    std::size_t blocks = 0;
    while (!R.EndOfList()) {
      if (++blocks > MaxComponentsPerCfg) {
        MessageDlg(ModelComponentsRefusal(Filename), mtError, TMsgDlgButtons{mbOK}, 0);
        discard();
        return false;
      }
      const int64_t recordStart = file->Position();
      std::optional<TComponentRecord> rec;
      try {
        rec = ReadComponentRecord(R);
      } catch (const EReadError&) {
        // A record that cannot be followed: on to the end of its form.
        file->SetPosition(recordStart);
        if (!SkipToEndCode(&R, FieldFormEndCode, "ZOL Comp.Form"))
          throw EReadError("Stream read error");
        MessageDlg("Could not read a component or all component data", mtWarning,
                   TMsgDlgButtons{mbOK}, 0);
        continue;
      }
      const std::string ctypeName = rec->TextProp("CompType", "ctModelComp");
      const bool lineLink = SameText(ctypeName, "ctLineLink");
      const std::string cls = rec->TextProp("Formclassname", "");
      TZOLcomp* tmpl = GetZOLcompFromCompLib(lineLink ? "Linkbar" : cls);
      if (tmpl && !lineLink && !GetClass(tmpl->Formclassname())) tmpl = nullptr;
      TZOLcomp* b = tmpl ? CopyZOLcompForModel(tmpl, m) : nullptr;
      if (!b || (!lineLink && !b->Compform)) {
        delete b;
        if (!tmpl && !lineLink) {
          // The block's own message names the class it cannot create.
          TZOLcomp probe(nullptr);
          probe.SetFormclassname(cls);
          probe.CompformCreate();
        }
        if (!lineLink && !SkipToEndCode(&R, FieldFormEndCode, "ZOL Comp.Form"))
          throw EReadError("Stream read error");
        continue;
      }
      b->SetCaption("");
      b->SetParent(m->ModelBox);
      ApplyBlockRecord(b, *rec);
      FitIconImages(b);
      b->Wold = b->Width();
      b->Hold = b->Height();
      if (lineLink) {
        const std::string name = Trim(rec->Name);
        bool named = false;
        if (!name.empty() && !m->FindComponent(name)) try {
            b->SetName(name);
            named = true;
          } catch (const Exception&) {
          }
        if (!named) m->AssignUniqueLineLinkName(b);
      } else {
        readForm(R, b->Compform);
      }
      if (cancelled(perBlock)) return false;
      b->Modelcopy = true;
      b->SetTag(1);
      m->AttachZOLcompEvents(b);
      if (b->CompType() == ctLineLink) {
        // A line link has no form to edit.
        if (TPopupMenu* p = b->PopupMenu(); p && p->Items()->Count() > 0)
          p->Items()->Items(0)->SetEnabled(false);
        continue;
      }
      if (!b->CompLab) b->CreateCompLab();
      b->CreateStationLabs();
      TZOLcompform* f = b->Compform;
      f->AfterLoad();
      m->AssignUniqueStrFldValue(f, f->CompName, "Comp.Name", false);
      if (f->ID && !Trim(f->ID->Text()).empty())
        m->AssignUniqueStrFldValue(f, f->ID, "Comp.ID", false);
    }
    R.ReadListEnd();
    endCode(R, CompListEndCode, "Component list");

    // The option forms, in file order.
    readForm(R, m->FlightConditionsForm());
    endCode(R, FlightCondEndCode, "Flight conditions");
    readForm(R, m->IterOptions);
    endCode(R, IterOptEndCode, "Iteration options");
    if (cancelled(5)) return false;
    readForm(R, m->TransOptions);
    endCode(R, TransOptEndCode, "Transient calc. opt.");
    readForm(R, m->GenOptions);
    m->GenOptions->UpdateControlStates();
    endCode(R, GenOptEndCode, "General options");
    readForm(R, m->ThermoDynOptionsForm());
    endCode(R, ThermoOptEndCode, "Model options");
    readForm(R, m->OutpOptions);
    endCode(R, OutpOptEndCode, "Output options");
    if (VersionCompare(m->ProjectFileZOLversion, "ZOL 9.0.0.0") >= 0 &&
        VersionCompare(m->ProjectFileZOLversion, "ZOL 11.0.0.0") < 0) {
      TModelNotesForm notes(nullptr);
      readForm(R, &notes);
      m->NotesMemo.SetText(notes.ModelNotesMemoFld->Text());
      endCode(R, NotesEndCode, "Model Notes");
    }
    endCode(R, GraphOptEndCode, "St.St. graph opt.");
    if (!ReadEndCode(&R, ModelEndCode)) sectionError("Error Model");
    if (cancelled(5)) return false;
  } catch (const Exception&) {
    held.Release(); // what the forms said comes before the end of the reading
    std::string msg = "Cannot complete reading ZOL model\r\nfrom file " + Filename;
    if (!formName.empty()) msg += "\r\nError reading component: " + formName;
    MessageDlg(msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpIncomplete);
    LastLegacyReadIncomplete = true;
    return false;
  }

  // Finish: linked, and every component told the model is complete.
  m->TryAlllinks();
  m->NumberInCalcOrder();
  held.Release();
  m->SetEnabled(true);
  if (auto* fc = dynamic_cast<TFormFlyCon*>(m->FlightConditions)) fc->AfterModelLoad();
  for (TZOLcomp* b : m->DiagramBlocks())
    if (b->CompType() != ctLineLink && b->Compform) b->Compform->AfterModelLoad();
  // The forms were made before the flight conditions were read: what they
  // show of those (the inlet's design ambient) is refreshed now.
  for (TZOLcomp* b : m->DiagramBlocks())
    if (b->CompType() != ctLineLink && b->Compform) b->Compform->InitializeControlStates();
  // The read model becomes the base configuration of a new project
  // document, so that the tree, the cases, saving and the host work on it.
  // The window keeps the blocks as read: reloaded from that document they
  // would take their templates' sizes (a document keeps sizes of line links
  // only), overlap and lose their links.
  const std::string version = m->ProjectFileZOLversion;
  m->SaveProjectToNewXML();
  if (TXmlTreeNode* base = m->BaseCfgXmlTreeNode()) {
    const bool inhibit = m->InhibitModelReload;
    m->InhibitModelReload = true;
    m->FocusXmlTreeNode(base);
    m->InhibitModelReload = inhibit;
    if (base->HasCheckBox) base->Checked = true;
    m->LastLoadedXmlNode = base->Element;
    m->InitializeControlStates();
  }
  m->ProjectFileZOLversion = version;
  m->CheckCaseComponentsInConfig();
  // A new document is unsaved whatever the forms reported.
  (void)changed;
  m->SetChangeStatus(true, TModelform::ctModel);
  return true;
}
