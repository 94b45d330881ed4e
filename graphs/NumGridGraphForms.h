// The windows of the table graphs: a window around each schedule graph frame,
// the three that live from the library's start-up to its shut-down (the
// series table's graph and the two governor graphs), and the procedures
// through which components and controls open them.
#pragma once

#include "graphs/NumGridGraphFrame.h"
#include "platform/Forms.h"

class TNumGridGraphForm : public TForm {
public:
  ZOL_CLASS(TNumGridGraphForm)
  explicit TNumGridGraphForm(TComponent* AOwner);
  TNumGridGraphFrame* NumGridGraphFrame = nullptr;
};

// A control's 1-D schedule table; one window per showing.
class TScheduleGraphForm : public TNumGridGraphForm {
public:
  ZOL_CLASS(TScheduleGraphForm)
  explicit TScheduleGraphForm(TComponent* AOwner);
};

// A control's series (transient input) table.
class TTransInputGraphForm : public TNumGridGraphForm {
public:
  ZOL_CLASS(TTransInputGraphForm)
  explicit TTransInputGraphForm(TComponent* AOwner);
};

class TGovScheduleGraphForm : public TForm {
public:
  ZOL_CLASS(TGovScheduleGraphForm)
  explicit TGovScheduleGraphForm(TComponent* AOwner);
  TGovScheduleGraphFrame* GovScheduleGraphFrame = nullptr;
};

class TPTGovScheduleGraphForm : public TForm {
public:
  ZOL_CLASS(TPTGovScheduleGraphForm)
  explicit TPTGovScheduleGraphForm(TComponent* AOwner);
  TPTGovScheduleGraphFrame* PTGovScheduleGraphFrame = nullptr;
};

// The start-up windows of the table graphs; nullptr before start-up and
// after shut-down.
extern TTransInputGraphForm* TransInputGraphForm;
extern TGovScheduleGraphForm* GovScheduleGraphForm;
extern TPTGovScheduleGraphForm* PTGovScheduleGraphForm;

// Creates the missing ones, owned by AOwner, in their order: the series
// table's graph, the governor graph, the power turbine governor graph.
void CreateGridGraphWindows(TComponent* AOwner);
// Frees them in the reverse order.
void FreeGridGraphWindows();
