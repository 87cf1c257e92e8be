// The page's entry: the program's main runs as it is, renamed isoviewMain in this build, and its
// status leaves through emscripten_force_exit, as a main suspended by the loop's waits returns
// its value to nobody.
#include <emscripten.h>

int isoviewMain();

int main() { emscripten_force_exit(isoviewMain()); }
