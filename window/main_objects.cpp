// The module-level objects of the window shell, in one translation unit so that their order is
// certain: mainContext is constructed before mainWindow and destroyed after it.
#include <iostream>  // the standard streams exist before mainWindow may write an error line

#include "window/gl_context.h"
#include "window/window.h"

dvGLContext mainContext;
dvWindow mainWindow;
