/* A custom component library for the tests: its form, with its own docking
 * key, a file version and palette blocks (one of a class the program does
 * not know, which is left out). */
#include "shell/CustomLibAbi.h"

__attribute__((visibility("default"))) const struct TZOLCustomLibInfo* ZOLCustomLibInfo(void) {
  static const struct TZOLCustomLibBlock blocks[] = {
      {"TComprForm", "Test compressor"}, {"TNoSuchForm", "Unknown"}, {"TDuctform", 0}};
  static const struct TZOLCustomLibInfo info = {ZOL_CUSTOM_LIB_ABI_VERSION,
                                                "TZOLTestLIBForm",
                                                "Test components",
                                                "{6B1F3C2A-4D5E-4F60-8A7B-9C0D1E2F3A4B}",
                                                "1.2.3.4",
                                                320,
                                                240,
                                                0,
                                                3,
                                                blocks};
  return &info;
}
