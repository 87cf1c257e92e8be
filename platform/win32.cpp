// Win32 + WGL backend of platform/platform.h.
