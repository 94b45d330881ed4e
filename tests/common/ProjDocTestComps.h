// Component classes and a component library for the project document tests:
// real component forms (registered by class name, so that a project can
// make them from its "FormClassName") with a design and an off-design input,
// a free-standing note without links and a case-level component.
#pragma once

#include <string>

#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/framework/ZOLmodelcompform.h"
#include "vcl/NumFlds.h"

namespace projdoc_test {

// A gas-path source: outlet 1; "Wdes" (navy, design input) on
// the Design tab and "Eta" (off-design input) on the General tab.
class TPDGasCompForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TPDGasCompForm)
  explicit TPDGasCompForm(TComponent* AOwner);
  TNumFld* Wdes = nullptr;
  TNumFld* Eta = nullptr;
  // Changed inputs go to the model's propagation; "Eta" depends on "Wdes"
  // as a combustor's inputs depend on its mode.
  void NumFldXmlWriteValueChanged(TObject* Sender, TXmlNode Node) override;
  void BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                  bool& AllowDelete,
                                                  const std::string& ANodeCfgIDPath) override;
  // A stored form holding an "Unreadable" element fails its custom part,
  // as a form whose own data (a map, a grid) cannot be read would.
  void CustomReadFromXML(TXmlNode Node) override;
};

// A gas-path sink with the same inputs: inlet 1.
class TPDSinkForm : public TPDGasCompForm {
public:
  ZOL_CLASS(TPDSinkForm)
  explicit TPDSinkForm(TComponent* AOwner);
};

// A block without links that keeps its own place in every case.
class TPDNoteForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TPDNoteForm)
  explicit TPDNoteForm(TComponent* AOwner);
  TNumFld* Level = nullptr;
};

// A case-level component (its blocks' ModelConfigType is ctCfgCase).
class TPDCaseCompForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TPDCaseCompForm)
  explicit TPDCaseCompForm(TComponent* AOwner);
};

// An open component library holding the templates of the three classes;
// registered while it exists.
class TPDTestLibrary : public TComponent {
public:
  ZOL_CLASS(TPDTestLibrary)
  TPDTestLibrary();
  ~TPDTestLibrary() override;
};

// A model window, with the test library open, on a project document.
struct TProjectFixture {
  TPDTestLibrary Library;
  TModelform* Model = nullptr;
  TProjectFixture();
  ~TProjectFixture();
  TProjectFixture(const TProjectFixture&) = delete;
  TProjectFixture& operator=(const TProjectFixture&) = delete;
  // Reads the document and rebuilds the tree (nothing is loaded).
  void OpenFile(const std::string& FileName);
  void OpenText(const std::string& Xml);
  // The tree node whose element has that "ID".
  TXmlTreeNode* Node(const std::string& ID) const;
  // Focuses the node and loads it fully; the load's result.
  bool Load(const std::string& ID);
  TZOLcomp* Block(const std::string& Name) const;
  // The form of a source or sink.
  TPDGasCompForm* Gas(const std::string& Name) const;
};

} // namespace projdoc_test
