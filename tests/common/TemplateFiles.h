// Templates of the output database as a test spoils them.
#pragma once

#include <cstddef>
#include <string>

namespace zol::test {

// Bytes as the output database's template, with the record of their size
// and hash beside it that the check takes for the one written when the
// template was made: a template damaged where the check does not look.
void WriteTemplateWithItsRecord(const std::string& Template, const std::string& Bytes);
// Bytes with page Page (of 4096 bytes) turned to its complement.
std::string WithPageDamaged(std::string Bytes, size_t Page);

} // namespace zol::test
