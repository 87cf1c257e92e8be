// X11 + GLX backend of platform/platform.h.
