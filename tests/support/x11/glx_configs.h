// What the display's own GLX configs say a window's pixel format must be, for tests that check
// the chosen config against the configs a driver offers rather than one driver's numbers.
#pragma once

namespace x11 {

// The depth bits of the closest match to a request for `requested` depth bits among the
// double-buffered RGBA window configs of the default screen, read on a connection of the
// caller's own, preferring TrueColor visuals of the screen's depth: the fewest bits of at least
// the request, else the most below it. -1 if there is none.
int closestDepthBits(int requested);

}  // namespace x11
