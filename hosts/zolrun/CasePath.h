// zolrun's scan of a project document for the index path of a case, as the
// project's own tree view stores it: ".1" for the document element, then the
// position of each element among its parent's elements, from 0. A plain
// scan of the text, so that zolrun needs no XML library; it keeps only the
// open elements' positions, so its memory grows with the depth alone.
#pragma once

#include <string>
#include <vector>

namespace zolrun {

inline bool FindCasePath(const std::string& Xml, const std::string& CaseID, std::string& Path) {
  std::string id;
  for (char c : CaseID) {
    switch (c) {
    case '&':
      id += "&amp;";
      break;
    case '<':
      id += "&lt;";
      break;
    case '>':
      id += "&gt;";
      break;
    case '"':
      id += "&quot;";
      break;
    default:
      id += c;
    }
  }
  const std::string idAttr = " ID=\"" + id + "\"";
  std::vector<int> index;  // of each open element among its parent's (the root's is 1)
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
      if (!counts.empty()) {
        counts.pop_back();
        index.pop_back();
      }
      pos = tagEnd + 1;
      continue;
    }
    const size_t nameEnd = Xml.find_first_of(" />\t\r\n", pos + 1);
    const int at = counts.empty() ? 1 : counts.back()++;
    if (Xml.compare(pos + 1, nameEnd - pos - 1, "Case") == 0 &&
        Xml.substr(pos, tagEnd - pos).find(idAttr) != std::string::npos) {
      Path.clear();
      for (int i : index)
        Path += "." + std::to_string(i);
      Path += "." + std::to_string(at);
      return true;
    }
    if (Xml[tagEnd - 1] != '/') {
      counts.push_back(0);
      index.push_back(at);
    }
    pos = tagEnd + 1;
  }
  return false;
}

} // namespace zolrun
