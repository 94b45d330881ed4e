#include "source/model/InvisibleCompsFrame.h"

#include "platform/SysUtils.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelForm.h"

void TInvisibleCompsFrame::ShowItems() {
  FillDeletedComponentsList();
}

void TInvisibleCompsFrame::FillDeletedComponentsList() {
  DeletedItems.clear();
  for (TZOLcomp* b : FModel->DiagramBlocks())
    if (b->Compform && b->Deleted)
      DeletedItems.push_back({Trim(b->ShortIDstr()), b->Compform->ClassName()});
}

void TInvisibleCompsFrame::ListView1DblClick(int32_t ItemIndex) {
  if (ItemIndex >= 0 && ItemIndex < static_cast<int32_t>(DeletedItems.size())) {
    const std::string name = DeletedItems[ItemIndex].Caption;
    for (TZOLcomp* b : FModel->DiagramBlocks()) {
      if (!b->Compform || !b->Deleted || Trim(b->ShortIDstr()) != name) continue;
      // Only the block to come back is weighed: the rule sees the others.
      if (FModel->CheckAllowOnlyOneComp(b)) {
        b->Deleted = false;
        b->SetBounds(0, 0, b->Width(), b->Height());
        b->SetVisible(true);
        FModel->SetChangeStatus(true, TModelform::ctModel);
        FModel->TryAlllinks();
      }
      break;
    }
  }
  FillDeletedComponentsList();
}
