/*
 * Defines small component forms, a library of template blocks that name those forms by class, and
 * a fixture that opens a project in a model window. The class names given to the templates are
 * those registered at the end, so renaming a form means changing both. A test opens a document
 * first and then finds nodes, loads them and looks up the blocks and forms by name.
 */
#include "ProjDocTestComps.h"

#include "platform/DragDrop.h"
#include "platform/Exceptions.h"
#include "source/model/ProjectDoc.h"

namespace projdoc_test {

namespace {

TNumFld* Input(TZOLmodelcompform* Form, TWinControl* Parent, const char* Name, int32_t Top,
               Extended Value) {
  auto* f = new TNumFld(Form);
  f->SetName(Name);
  f->SetParent(Parent);
  f->SetBounds(120, Top, 80, 21);
  f->EditLabel()->SetCaption(Name);
  f->SetMax(1e9);
  f->SetMin(-1e9);
  f->SetValue(Value);
  return f;
}

// Owner owns the block and the block owns its links, so the caller frees neither. An empty Links
// gives a block without links.
TZOLcomp* Template(TComponent* Owner, const char* Name, const char* FormClass, TCompType Kind,
                   TCfgType Cfg, std::initializer_list<std::pair<TLinktype, double>> Links) {
  auto* b = new TZOLcomp(Owner);
  b->SetName(Name);
  b->SetFormclassname(FormClass);
  b->SetCompType(Kind);
  b->SetModelConfigType(Cfg);
  b->SetBounds(0, 0, 70, 70);
  // Dragged from its palette as the library's own palette blocks are.
  zol::DragEvents(b).DragMode = dmAutomatic;
  for (auto [type, station] : Links) {
    auto* l = new TZOLLink(b);
    l->SetParent(b);
    // An inlet sits at the left edge. Other links start at 60 and are 10 wide, so they end at the
    // block's right edge, 60 + 10 = 70.
    l->SetBounds(type == ltIn1 ? 0 : 60, 30, 10, 10);
    l->SetLtype(type);
    l->SetStation(station);
  }
  return b;
}

} // namespace

TPDGasCompForm::TPDGasCompForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  Wdes = Input(this, Design, "Wdes", 10, 20);
  Wdes->SetTag(11);
  Wdes->Font()->SetColor(clNavy);
  Eta = Input(this, General, "Eta", 130, 0.85);
  Eta->SetTag(22);
  DeteriorationTSheet->SetTabVisible(true);
}

void TPDGasCompForm::NumFldXmlWriteValueChanged(TObject* Sender, TXmlNode Node) {
  if (OwningModelForm) OwningModelForm->ComponentNumFldXmlWriteValueChanged(this, Sender, Node);
}

void TPDGasCompForm::BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                                bool& AllowDelete,
                                                                const std::string&) {
  // Eta hangs on Wdes alone; for another sender AllowDelete keeps the value it came with.
  if (Sender == Wdes && OwningModelForm)
    OwningModelForm->CheckDeleteDependentNumFld(this, Eta, Wdes, ACfgNode, AllowDelete);
}

void TPDGasCompForm::CustomReadFromXML(TXmlNode Node) {
  TZOLmodelcompform::CustomReadFromXML(Node);
  // The inherited part has been read by now, so the form may already hold stored values when this
  // throws.
  if (Node && Node.NodeByName("Unreadable")) throw Exception("Unreadable part of " + IDstr());
}

TPDSinkForm::TPDSinkForm(TComponent* AOwner) : TPDGasCompForm(AOwner) {}

TPDNoteForm::TPDNoteForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  Level = Input(this, General, "Level", 130, 1);
}

TPDCaseCompForm::TPDCaseCompForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}

TPDTestLibrary::TPDTestLibrary() : TComponent(nullptr) {
  SetName("PDTestLibrary");
  Template(this, "PDGasComp", "TPDGasCompForm", ctModelComp, ctCfgConfig, {{ltOut1, 3}});
  Template(this, "PDSink", "TPDSinkForm", ctModelComp, ctCfgConfig, {{ltIn1, 3}});
  Template(this, "PDNote", "TPDNoteForm", ctNoLink, ctCfgConfig, {});
  Template(this, "PDCaseComp", "TPDCaseCompForm", ctNoLink, ctCfgCase, {});
  RegisterComplibform(this);
}

TPDTestLibrary::~TPDTestLibrary() {
  // Must come before the base destructor frees the templates, so that no registered library is
  // left without them.
  UnregisterComplibform(this);
}

TProjectFixture::TProjectFixture() : Model(new TModelform(nullptr)) {}

TProjectFixture::~TProjectFixture() {
  // The body runs before the Library member is destroyed, so the model goes while its library is
  // still registered.
  delete Model;
}

void TProjectFixture::OpenFile(const std::string& FileName) {
  Model->ProjectXmlDoc.LoadFromFile(FileName);
  Model->RegenerateXmlTree();
}

void TProjectFixture::OpenText(const std::string& Xml) {
  Model->ProjectXmlDoc.ReadFromString(Xml);
  Model->RegenerateXmlTree();
}

TXmlTreeNode* TProjectFixture::Node(const std::string& ID) const {
  // The first match in tree order wins, and an unknown ID gives null.
  for (TXmlTreeNode* n : Model->XmlTree()->AllNodes())
    if (n->Element.AttributeByName("ID") == ID) return n;
  return nullptr;
}

bool TProjectFixture::Load(const std::string& ID) {
  bool aborted = false;
  // An unknown ID hands a null node to the load. The aborted flag is dropped, so a test sees only
  // the result.
  return Model->LoadModelDataFromTreeNode(Node(ID), aborted, nullptr, true, {}, "");
}

TZOLcomp* TProjectFixture::Block(const std::string& Name) const {
  // A block's own name goes before a form's name.
  if (TZOLcomp* b = Model->FindZOLcomp(Name)) return b;
  TZOLcompform* f = Model->FindZOLcompform(Name);
  return f ? f->Block() : nullptr;
}

TPDGasCompForm* TProjectFixture::Gas(const std::string& Name) const {
  // Sinks pass the cast because they derive from the source form; another form, or an unknown
  // name, gives null.
  return dynamic_cast<TPDGasCompForm*>(Model->FindZOLcompform(Name));
}

ZOL_REGISTER_CLASS(TPDGasCompForm, TZOLmodelcompform)
ZOL_REGISTER_CLASS(TPDSinkForm, TPDGasCompForm)
ZOL_REGISTER_CLASS(TPDNoteForm, TZOLmodelcompform)
ZOL_REGISTER_CLASS(TPDCaseCompForm, TZOLmodelcompform)

} // namespace projdoc_test
