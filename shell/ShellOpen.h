// Requests to start another program: a document opened with the program the
// desktop associates with it, a page shown in the browser, the help file at
// a topic or at its finder. The library starts no program of its own: each
// request goes to ShellOpenHandler, which a desktop host (or a test) sets;
// without one the request is refused and nothing starts, so a host process
// never sees a program appear beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum TShellOpenKind { skDocument, skWebPage, skHelpContext, skHelpFinder };

struct TShellOpenRequest {
  TShellOpenKind Kind = skDocument;
  // The document, the address or the help file.
  std::string Target;
  // The help topic of skHelpContext.
  int32_t HelpContext = 0;
};

// True when the program was started.
using TShellOpenHandler = std::function<bool(const TShellOpenRequest& Request)>;
extern TShellOpenHandler ShellOpenHandler;

// Passes the request on; False without a handler or when it refused.
bool ShellOpen(const TShellOpenRequest& Request);
