/* A custom library whose form class is not the one its file name asks for. */
#include "shell/CustomLibAbi.h"

__attribute__((visibility("default"))) const struct TZOLCustomLibInfo* ZOLCustomLibInfo(void) {
  static const struct TZOLCustomLibInfo info = {ZOL_CUSTOM_LIB_ABI_VERSION,
                                                "TSomethingElseForm",
                                                "Other components",
                                                "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}",
                                                "",
                                                0,
                                                0,
                                                0,
                                                0,
                                                0};
  return &info;
}
