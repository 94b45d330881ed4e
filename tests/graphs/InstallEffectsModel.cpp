// A model with the installation effects and embedded coefficient maps (see
// InstallEffectsModel.h).
#include "InstallEffectsModel.h"

#include <gtest/gtest.h>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/components/InstallEffects.h"
#include "source/maps/MapControlFrame.h"

struct TInstallEffectsModel::TImpl {
  zol::test::TNozzleTestModel Model;
};

TInstallEffectsModel::TInstallEffectsModel() : F(std::make_unique<TImpl>()) {
  IE = dynamic_cast<TInstallEffectsForm*>(F->Model.Add("TInstallEffectsForm", "IE"));
  Ok = IE && F->Model.Prepare();
  Messages = ::testing::PrintToString(zol::test::MessageTexts());
  if (!Ok) return;
  for (TMapControlFrame* f : {IE->SpillCoeffMapControlFrame, IE->AftBodyCoeffMapControlFrame}) {
    f->MapFileRadioBtnFld->SetChecked(false);
    f->MapLocalRadioBtnFld->SetChecked(true);
  }
  // Spill: capture ratio 0.5 .. 1 by Mach 0 .. 1; afterbody: Mach 0 .. 2 by
  // NPR 1 .. 20.
  TXmlDocument doc;
  doc.ReadFromString(
      "<CompForm>" +
      zol::test::MapNode("SpillCoeffMap", "Spillcoeffs", "0.5;1", "0;1", "0.01;0.02;0.03;0.04") +
      zol::test::MapNode("AftBodyCoeffMap", "Aftbodycoeffs", "0;2", "1;20", "0.01;0.03;0.02;0.04") +
      "</CompForm>");
  IE->CustomReadFromXML(doc.Root());
  // Both drags active: their map controls can be used.
  IE->SpillDragActiveCheckFld->SetChecked(true);
  IE->AftBodyActiveCheckFld->SetChecked(true);
  IE->InitializeMapControls();
}

TInstallEffectsModel::~TInstallEffectsModel() = default;
