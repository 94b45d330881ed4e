#include "platform/MessageEcho.h"

#include <cstdio>
#include <cstdlib>

namespace zol {
namespace {
uint64_t RefusedValues = 0;
} // namespace

std::string EchoLine(const std::string& Kind, const std::string& Text) {
  std::string line = "[" + Kind + "] ";
  const size_t start = line.size();
  bool pendingBreak = false;
  for (char c : Text) {
    if (c == '\r' || c == '\n') {
      pendingBreak = true;
      continue;
    }
    // A break joins with one blank, none at the ends and none beside a
    // blank the text already has there.
    if (pendingBreak && line.size() > start && line.back() != ' ' && c != ' ') line += ' ';
    pendingBreak = false;
    line += c;
  }
  return line;
}

void EchoMessage(const std::string& Kind, const std::string& Text) {
  if (!std::getenv("ZOL_ECHO_DIALOGS")) return;
  const std::string line = EchoLine(Kind, Text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void NoteRefusedValue() {
  ++RefusedValues;
}

uint64_t RefusedValueCount() {
  return RefusedValues;
}

} // namespace zol
