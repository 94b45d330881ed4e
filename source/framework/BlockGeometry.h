// The shape of a diagram block: its size and the places of its link points,
// compared with and taken from its template on the palette, and the icon
// fitted to the size. A block read from an older model file, or resized by
// its handles, may differ from its template; what it shows must follow.
#pragma once

class TZOLcomp;

// The icon fills the block less ten pixels on every side, whatever size the
// block was given: a block smaller than its template would otherwise show
// the template's icon running over its edges.
void FitIconImages(TZOLcomp* Block);
// True when Block has the size and link point places of Template turned as
// Block is turned (what a copy of the template has).
bool HasGeometryOf(const TZOLcomp& Block, const TZOLcomp& Template);
// Gives Block that size and those link point places, and fits its icon.
void TakeGeometryOf(TZOLcomp& Block, const TZOLcomp& Template);
