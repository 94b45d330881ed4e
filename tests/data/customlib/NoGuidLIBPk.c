/* A custom library whose form has no docking key of its own, described
 * as the first version of the interface did (no palette blocks). */
#include "shell/CustomLibAbi.h"

__attribute__((visibility("default"))) const struct TZOLCustomLibInfo* ZOLCustomLibInfo(void) {
  static const struct TZOLCustomLibInfo info = {1,
                                                "TNoGuidLIBForm",
                                                "Keyless components",
                                                "{00000000-0000-0000-0000-000000000000}",
                                                "2.0",
                                                0,
                                                0,
                                                0,
                                                0,
                                                0};
  return &info;
}
