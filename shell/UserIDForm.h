// The user data dialog of the start-up confirmation: the user's name and ID
// for logging and auditing, both required.
#pragma once

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TUserIDForm : public TForm {
public:
  ZOL_CLASS(TUserIDForm)
  explicit TUserIDForm(TComponent* AOwner);

  TLabel* InfoLabel = nullptr;
  TEdit* UserNameEdit = nullptr;
  TEdit* UserIDEdit = nullptr;
  TButton *OKBtn = nullptr, *CancelBtn = nullptr;
};
