/* A custom library whose form has no docking key of its own. */
#include "shell/CustomLibAbi.h"

__attribute__((visibility("default"))) const struct TZOLCustomLibInfo* ZOLCustomLibInfo(void) {
  static const struct TZOLCustomLibInfo info = {ZOL_CUSTOM_LIB_ABI_VERSION,
                                                "TNoGuidLIBForm",
                                                "Keyless components",
                                                "{00000000-0000-0000-0000-000000000000}",
                                                "2.0",
                                                0,
                                                0,
                                                0};
  return &info;
}
