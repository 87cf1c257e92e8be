// Prints "WIDTH HEIGHT": the client area that the system's frame and caption metrics leave of an
// overlapped 800 x 600 window, as the viewer makes it. The Wine end-to-end tests ask it rather
// than assume one Wine version's metrics.
#include <windows.h>

#include <cstdio>

int main() {
    RECT frame = {0, 0, 0, 0};
    if (!AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0)) return 1;
    std::printf("%ld %ld\n", 800 - (frame.right - frame.left), 600 - (frame.bottom - frame.top));
    return 0;
}
