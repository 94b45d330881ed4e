/*
 * Turns gas-model messages into dialogs through a sink that is installed when the unit starts and
 * removed when it stops.
 */
#include "source/engine/GasMessageRoute.h"

#include "platform/Dialogs.h"
#include "platform/Startup.h"
#include "source/gas/GasErrors.h"

void ShowGasMessage(const TGasMessage& Message) {
  // Plain messages leave early, so their HelpButton and HelpCtx have no effect.
  if (Message.Kind == gmPlain) {
    ShowMessage(Message.Text);
    return;
  }
  const TMsgDlgButtons buttons =
      Message.HelpButton ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK};
  MessageDlg(Message.Text, Message.Kind == gmWarning ? mtWarning : mtError, buttons,
             Message.HelpCtx);
}

void RouteGasMessagesToDialogs() {
  SetGasErrorSink(ShowGasMessage);
}

namespace {
void StopGasMessages() {
  SetGasErrorSink(nullptr);
}
} // namespace
// Right after the gas model's own units.
ZOL_UNIT_INIT("GasMessages", zol::uoGas + 20, RouteGasMessagesToDialogs, StopGasMessages)
