// A project a test writes beside a copy of the samples' maps, which the
// sample projects name relative to themselves.
#pragma once

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/Files.h"

namespace zol::test {

// Xml written to Name in Dir, beside the maps; its path.
inline std::string ProjectBesideMaps(const TempDir& Dir, const std::string& Name,
                                     const std::string& Xml) {
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", Dir.File("maps"),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_existing);
  WriteFileBytes(Dir.File(Name), Xml);
  return Dir.File(Name);
}

} // namespace zol::test
