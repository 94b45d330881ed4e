#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Puts "<Intro><Steps> steps;  <Broyden> Broyden;  <Jacobians> Jac.Inv." into
// Into, whose storage is kept: the solver's counts are written at every
// iteration step, and a string put together piece by piece costs more than
// the step's bookkeeping around it.
inline void PutCountsText(std::string& Into, std::string_view Intro, int32_t Steps, int32_t Broyden,
                          int32_t Jacobians) {
  char tail[96]; // three numbers of at most 11 characters and 29 of text
  char* p = tail;
  auto add = [&p](int32_t v, std::string_view After) {
    p = std::to_chars(p, p + 12, v).ptr;
    std::memcpy(p, After.data(), After.size());
    p += After.size();
  };
  add(Steps, " steps;  ");
  add(Broyden, " Broyden;  ");
  add(Jacobians, " Jac.Inv.");
  Into.assign(Intro);
  Into.append(tail, p);
}
