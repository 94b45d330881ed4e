// zolrun's scan of a project document for the index path of a case, as the
// project's own tree view stores it: ".1" for the document element, then the
// position of each element among its parent's elements, from 0; and back,
// the element at such a path (the node that opening the project focuses),
// with its name and attributes. A plain scan of the text, so that zolrun
// needs no XML library; it keeps only the open elements' positions, so its
// memory grows with the depth alone.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zolrun {

// Walks the elements of Xml in document order, keeping one position per open
// element: Visit(Depth, At, TagBegin, TagEnd) sees each start tag, where
// Depth counts the open elements above it, At is its position among its
// parent's elements (the root's is 1) and [TagBegin, TagEnd) is the tag's
// text without its closing '>'. Visit returns True to stop the walk; the
// result says whether it did.
template <typename Visit> bool ForEachElement(const std::string& Xml, Visit&& Visitor) {
  std::vector<int> counts; // elements seen so far under each open element
  size_t pos = 0;
  while ((pos = Xml.find('<', pos)) != std::string::npos) {
    if (Xml.compare(pos, 4, "<!--") == 0) {
      pos = Xml.find("-->", pos);
      if (pos == std::string::npos) break;
      continue;
    }
    if (Xml.compare(pos, 9, "<![CDATA[") == 0) {
      pos = Xml.find("]]>", pos);
      if (pos == std::string::npos) break;
      continue;
    }
    const size_t tagEnd = Xml.find('>', pos);
    if (tagEnd == std::string::npos) break;
    const char next = pos + 1 < Xml.size() ? Xml[pos + 1] : '\0';
    if (next == '?' || next == '!') {
      pos = tagEnd + 1;
      continue;
    }
    if (next == '/') {
      if (!counts.empty()) counts.pop_back();
      pos = tagEnd + 1;
      continue;
    }
    const int at = counts.empty() ? 1 : counts.back()++;
    if (Visitor(counts.size(), at, pos, tagEnd)) return true;
    if (Xml[tagEnd - 1] != '/') counts.push_back(0);
    pos = tagEnd + 1;
  }
  return false;
}

// The element name of the start tag at TagBegin.
inline std::string TagName(const std::string& Xml, size_t TagBegin) {
  const size_t end = Xml.find_first_of(" />\t\r\n", TagBegin + 1);
  return Xml.substr(TagBegin + 1,
                    end == std::string::npos ? std::string::npos : end - TagBegin - 1);
}

// The value of attribute Name in the start tag [TagBegin, TagEnd), with the
// five predefined entities replaced; empty when the tag has none.
inline std::string TagAttribute(const std::string& Xml, size_t TagBegin, size_t TagEnd,
                                const std::string& Name) {
  const std::string tag = Xml.substr(TagBegin, TagEnd - TagBegin);
  size_t at = 0;
  for (;;) {
    at = tag.find(Name + "=", at);
    if (at == std::string::npos) return std::string();
    if (at > 0 &&
        (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\r' || tag[at - 1] == '\n'))
      break;
    at += Name.size();
  }
  const size_t open = at + Name.size() + 1;
  if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) return std::string();
  const size_t close = tag.find(tag[open], open + 1);
  if (close == std::string::npos) return std::string();
  const std::string raw = tag.substr(open + 1, close - open - 1);
  std::string value;
  static const char* const entities[][2] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  for (size_t i = 0; i < raw.size();) {
    bool replaced = false;
    if (raw[i] == '&')
      for (const auto& e : entities)
        if (raw.compare(i, std::strlen(e[0]), e[0]) == 0) {
          value += e[1];
          i += std::strlen(e[0]);
          replaced = true;
          break;
        }
    if (!replaced) value += raw[i++];
  }
  return value;
}

inline bool FindCasePath(const std::string& Xml, const std::string& CaseID, std::string& Path) {
  std::vector<int> index; // the positions of the open elements
  return ForEachElement(Xml, [&](size_t Depth, int At, size_t Begin, size_t End) {
    index.resize(Depth);
    if (TagName(Xml, Begin) == "Case" && TagAttribute(Xml, Begin, End, "ID") == CaseID) {
      Path.clear();
      for (int i : index)
        Path += "." + std::to_string(i);
      Path += "." + std::to_string(At);
      return true;
    }
    index.push_back(At);
    return false;
  });
}

// The start tag [TagBegin, TagEnd) of the element at index path Path (as
// FindCasePath gives it); False when no element is there.
inline bool FindElementAtPath(const std::string& Xml, const std::string& Path, size_t& TagBegin,
                              size_t& TagEnd) {
  std::vector<int> want;
  for (size_t pos = 0; pos < Path.size();) {
    if (Path[pos] != '.') return false;
    const size_t end = std::min(Path.find('.', pos + 1), Path.size());
    const std::string digits = Path.substr(pos + 1, end - pos - 1);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    want.push_back(std::stoi(digits));
    pos = end;
  }
  if (want.empty()) return false;
  // How many leading levels of the open elements lie on the path.
  size_t matched = 0;
  return ForEachElement(Xml, [&](size_t Depth, int At, size_t Begin, size_t End) {
    matched = std::min(matched, Depth);
    if (matched != Depth || Depth >= want.size() || want[Depth] != At) return false;
    if (Depth + 1 == want.size()) {
      TagBegin = Begin;
      TagEnd = End;
      return true;
    }
    matched = Depth + 1;
    return false;
  });
}

// The project's cases in document order: ID and type ("Mode").
struct TCaseEntry {
  std::string ID, Mode;
};
inline std::vector<TCaseEntry> ProjectCases(const std::string& Xml) {
  std::vector<TCaseEntry> cases;
  ForEachElement(Xml, [&](size_t, int, size_t Begin, size_t End) {
    if (TagName(Xml, Begin) == "Case")
      cases.push_back({TagAttribute(Xml, Begin, End, "ID"), TagAttribute(Xml, Begin, End, "Mode")});
    return false;
  });
  return cases;
}

} // namespace zolrun
