// The model window's plain-text reports, 80 characters wide: the common
// header with the project's security marking, value cells
// ("%-14s=%15s %-9s", packed left to right), composition lines, the model
// data report (every component's input data) and the states and errors
// report; and the comment text written with each operating point.
//
// The report methods themselves are TModelform members (ModelForm.h, block
// "output list"); this header holds what they share with callers.
#pragma once

#include <cstdint>
#include <string>

class TModelform;

inline constexpr const char* SortComponentsErrorMsg =
    "Could not sort Components, Component label format error";
inline constexpr int32_t SortComponentsHelpCtx = 81314;
inline constexpr const char* ModelDataLinesErrorMsg = "Error writing Model data lines";
inline constexpr int32_t ModelDataLinesHelpCtx = 81309;
inline constexpr const char* StatesErrorsNotInitializedMsg =
    "Must Initialize model for States and Errors Report!";
inline constexpr int32_t StatesErrorsNotInitializedHelpCtx = 81323;

// The comment of an operating point: CustomString (or, when empty, the
// model's OPointComment), with the user text and the case node's number or
// ID joined by " - " as the output options ask.
std::string OPointCommentString(TModelform& Model, const std::string& CustomString);
