// An empty model window with its flight conditions on a sample project, for
// the tests that read a sample back and run its cases.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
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
  // The sample turbojet's case ID as a host meets it: loaded, its two maps
  // read, its design point calculated; Host is its host interface "Host".
  void OpenDesignedTurbojet(const std::string& ID, TAPIInterfaceCompForm*& Host) {
    ASSERT_TRUE(Load(ID)) << AllMessages();
    ASSERT_TRUE(
        LoadTurbMap(Form<TTurbcompform>("Compressor"), ExampleMapFile("turbojet_compressor.map")));
    ASSERT_TRUE(
        LoadTurbMap(Form<TTurbcompform>("Turbine"), ExampleMapFile("turbojet_turbine.map")));
    Host = Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(Host);
    ASSERT_TRUE(Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
  }
  // The values of the named outputs, in order; false when one is missing.
  bool OutputValues(const std::vector<std::string>& Names, std::vector<double>& Out) const {
    const TOutputParameterArray& o = Model->OutputParameterArray;
    Out.clear();
    for (const std::string& n : Names) {
      const int32_t i = o.GetOutputParameterArrayIndex(n);
      if (i < 0) return false;
      Out.push_back(o[i].Value);
    }
    return true;
  }
  // The loaded case's host interface "Host" lists Outputs, in order and
  // enabled, and the point last calculated produced every one of them.
  void ExpectHostOutputs(const std::vector<std::string>& Outputs) const {
    auto* host = Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(host);
    TNumGrid* out = host->OutputControlGrid;
    ASSERT_EQ(out->RowCount() - out->FixedRows(), static_cast<int32_t>(Outputs.size()));
    const TOutputParameterArray& o = Model->OutputParameterArray;
    for (size_t i = 0; i < Outputs.size(); ++i) {
      const int32_t r = out->FixedRows() + static_cast<int32_t>(i);
      EXPECT_EQ(out->Cells(ogcParameter, r), Outputs[i]);
      EXPECT_TRUE(TNumGrid::StringCheckedStatus(out->Cells(ogcEnabled, r))) << r;
      EXPECT_GE(o.GetOutputParameterArrayIndex(Outputs[i]), 0) << Outputs[i];
    }
  }
};

// A sample's case as a host runs it: Host is its host interface "Host", Base
// the design value of the host's first input, which SetInput scales.
struct THostedSample {
  TSampleWindow W;
  TAPIInterfaceCompForm* Host = nullptr;
  double Base = 0;
  explicit THostedSample(const std::string& File) : W(File) {}
  // Loads the case and the sample's maps, lets AddReader add what the test
  // reads with (true when it added anything, which is then prepared) and
  // calculates the design point.
  template <class F> void OpenDesigned(const std::string& Case, F&& AddReader) {
    ASSERT_TRUE(W.Load(Case)) << AllMessages();
    ASSERT_TRUE(LoadSampleMaps(W.Model));
    Host = W.Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(Host);
    if (AddReader()) {
      ASSERT_TRUE(W.Prepare()) << AllMessages();
    }
    ASSERT_TRUE(W.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
    Base = Host->InputControlGrid->DValues(igcValue, 1);
  }
  void SetInput(double Fraction) {
    Host->InputControlGrid->SetDValues(igcValue, 1, Fraction * Base);
  }
  // What the host reads of the point: its output rows' value cells.
  std::vector<std::string> HostCells() const {
    std::vector<std::string> cells;
    TNumGrid* g = Host->OutputControlGrid;
    for (int32_t r = g->FixedRows(); r < g->RowCount(); ++r)
      cells.push_back(g->Cells(ogcValue, r));
    return cells;
  }
  // The values of the output array, in order.
  std::vector<double> Values() const {
    std::vector<double> v;
    for (const TOutputParameter& p : W.Model->OutputParameterArray)
      v.push_back(p.Value);
    return v;
  }
};

// Reads the named outputs from the array, as a component does in its pass,
// keeping each figure read (NaN for a name the array lacks).
inline void ReadOutputs(TOutputParameterArray& A, const std::vector<std::string>& Names,
                        std::vector<double>& Seen) {
  for (const std::string& n : Names) {
    const int32_t i = A.GetOutputParameterArrayIndex(n);
    Seen.push_back(i < 0 ? NAN : A.Value(i));
  }
}

// Bit for bit, NaN as NaN: the same passes posted the same figures.
inline bool SameFigure(double A, double B) {
  return A == B || (std::isnan(A) && std::isnan(B));
}
inline void ExpectSameFigures(const std::vector<double>& A, const std::vector<double>& B,
                              const std::string& Where) {
  ASSERT_EQ(A.size(), B.size()) << Where;
  for (size_t i = 0; i < A.size(); ++i)
    EXPECT_TRUE(SameFigure(A[i], B[i])) << Where << " [" << i << "] " << A[i] << " vs " << B[i];
}

} // namespace zol::test
