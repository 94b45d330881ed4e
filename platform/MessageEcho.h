// Messages as a host sees them, and the values the library refused.
#pragma once

#include <cstdint>
#include <string>

namespace zol {

// The line a message is printed as when messages are echoed
// (ZOL_ECHO_DIALOGS): "[Kind] " and the text, whose own line breaks (CR, LF
// and runs of them) are joined by one blank, so that every message is one
// line of stderr whatever host reads it.
std::string EchoLine(const std::string& Kind, const std::string& Text);
// Prints EchoLine and a line end on stderr when ZOL_ECHO_DIALOGS is set.
void EchoMessage(const std::string& Kind, const std::string& Text);

// Values refused while they were set: a field, grid cell or option form that
// showed why it kept its old value counts one. The count only grows. A host
// has no one to see the message, so its project load compares the count
// before and after reading, and a project whose reading refused a value does
// not load.
void NoteRefusedValue();
uint64_t RefusedValueCount();

} // namespace zol
