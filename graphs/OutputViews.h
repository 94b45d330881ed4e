// The model window's output views: the output table over the case query and
// the graph that plots it, docked in the panes "Output table" and "Output
// graph". The model sits below the graphs, so the window is given them from
// here: the frames are made owned by the window and its pointers set.
#pragma once

class TModelform;

inline constexpr const char* OutputTablePaneCaption = "Output table";
inline constexpr const char* OutputGraphPaneCaption = "Output graph";

// Makes both frames (once; a second call does nothing), binds the table to
// the case query of the window's output store, takes the band categories
// from the window's output array and rebuilds the columns and the graph's
// pickers whenever the window defines the case query anew; when the window
// closes, the graph keeps its settings and frees its settings dialog.
void AttachOutputViews(TModelform& M);
