/*
 * Opens a component's form through a real double click on the middle of its block, then checks
 * that the form shown is that component's and is active before the test acts on it.
 */
#include "SampleModelWindow.h"

#include "platform/ListView.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"

namespace zol::test {

void TSampleModelWindow::OnComponentForm(const std::string& Name,
                                         const std::function<void(TZOLcompform*)>& Act,
                                         TModalResult Result) {
  TZOLcompform* f = m->FindZOLcompform(Name);
  ASSERT_NE(f, nullptr) << Name;
  TZOLcomp* b = f->Block();
  ASSERT_NE(b, nullptr) << Name;
  OnModal(
      [&] {
        // A failed assertion leaves only this lambda; OnModal then also reports that no dialog
        // came.
        ASSERT_TRUE(zol::DoubleClickControlAt(b, b->Width() / 2, b->Height() / 2))
            << Name << "'s block cannot be reached";
      },
      [&](TCustomForm* F) {
        ASSERT_EQ(F, f);
        ASSERT_EQ(Screen->ActiveForm(), F);
        Act(f);
      },
      Result);
}

} // namespace zol::test
