// An empty model window with its flight conditions on a sample project, for
// the tests that read a sample back and run its cases.
#pragma once

#include <string>

#include "NozzleTestComps.h"
#include "source/model/CfgTree.h"

namespace zol::test {

struct TSampleWindow : TNozzleTestModel {
  explicit TSampleWindow(const std::string& File) {
    Model->ProjectXmlDoc.LoadFromFile(File);
    Model->RegenerateXmlTree();
  }
  TXmlTreeNode* Node(const std::string& ID) const {
    for (TXmlTreeNode* n : Model->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == ID) return n;
    return nullptr;
  }
  // Focuses the case and loads it as a person picking it would.
  bool Load(const std::string& ID) {
    TXmlTreeNode* n = Node(ID);
    if (!n) return false;
    bool aborted = false;
    if (!Model->LoadModelDataFromTreeNode(n, aborted, nullptr, true, {}, "")) return false;
    Model->XmlTree()->FocusedNode = n;
    for (TZOLcomp* b : Model->DiagramBlocks())
      if (b->Compform) b->Compform->InitializeControlStates();
    return Prepare();
  }
  template <class T> T* Form(const std::string& Name) const {
    return dynamic_cast<T*>(Model->FindZOLcompform(Name));
  }
};

} // namespace zol::test
