/*
 * Hands each request to one process-wide handler, or refuses it.
 */
#include "shell/ShellOpen.h"

TShellOpenHandler ShellOpenHandler;

bool ShellOpen(const TShellOpenRequest& Request) {
  return ShellOpenHandler && ShellOpenHandler(Request);
}
