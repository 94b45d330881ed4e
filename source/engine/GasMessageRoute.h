// The gas model's messages shown as message dialogs: errors and warnings with
// OK (and Help where the message has a help context), plain messages with OK.
// The library sets this route when its units start.
#pragma once

struct TGasMessage;

// Shows one gas-model message as the dialog service shows messages.
void ShowGasMessage(const TGasMessage& Message);
// Makes ShowGasMessage the gas model's error sink.
void RouteGasMessagesToDialogs();
