// The state of a diagram's links, kept to tell whether a re-link of the whole
// diagram would change anything (implemented with the blocks, ZOLcomp.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TZOLcomp;

// Everything a re-link of the whole diagram reads and leaves behind: the
// blocks in their order with their place, size, colour and model neighbours,
// and each link point's type, place, visibility, station, label and partners.
// A re-link that starts from the state it leaves behind leaves it as it was,
// so it need not run again while the diagram is in that state.
class TDiagramLinkState {
public:
  void Record(const std::vector<TZOLcomp*>& Blocks);
  // The blocks are in the recorded state (never after Clear).
  bool Matches(const std::vector<TZOLcomp*>& Blocks) const;
  bool SameAs(const TDiagramLinkState& Other) const;
  void Clear();
  // A block of the recorded state is red (it overlaps another).
  bool AnyRed() const { return FAnyRed; }

private:
  std::vector<uint64_t> FWords;
  std::vector<std::string> FTexts;
  bool FRecorded = false;
  bool FAnyRed = false;
};
