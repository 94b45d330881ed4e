// A yes/no question with a box for not asking it again. The answer given
// with the box checked is kept in an environment option (a radio group whose
// item 0 means "ask", 1 "always Yes" and 2 "always No"), so that the caller
// can take it without asking next time. "No" is the default answer.
#pragma once

#include <string>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TConfirmOptionAndSetForm : public TForm {
public:
  ZOL_CLASS(TConfirmOptionAndSetForm)
  explicit TConfirmOptionAndSetForm(TComponent* AOwner);
  TLabel* QuestionLabel = nullptr;
  TCheckBox* SetOptionCheckBox = nullptr;
  TButton* YesBtn = nullptr;
  TButton* NoBtn = nullptr;
};

// Shows the question modally; True for Yes. OptionGroup (may be nullptr)
// receives 0 when the box is not checked, else 1 for Yes and 2 for No.
bool ShowConfirmOptionAndSet(const std::string& Caption, const std::string& Question,
                             const std::string& CheckText, TCustomRadioGroup* OptionGroup);
