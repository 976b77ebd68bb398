#include "Vexo/html/registerhtmlwidgets.h"
#include "Vexo/widgets/registerwidgets.h"

// The widget types and the HTML viewer, registered with the factory while the
// program starts. A static library member that nothing refers to is left out
// of a program, so the UI library's link option -Wl,--undefined=VexoWidgetSet
// (Vexo/ui/CMakeLists.txt) makes every program that links it keep this one.
extern "C" const int VexoWidgetSet = (RegisterWidgets(), RegisterHtmlWidgets(), 1);
