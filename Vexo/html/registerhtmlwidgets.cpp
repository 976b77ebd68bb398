/*
 * Installs the form fields, then registers a creator that returns a new HTMLViewer and ignores its
 * bool argument.
 */
#include "Vexo/html/registerhtmlwidgets.h"

#include "Vexo/html/htmlformfield.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/widgetfactory.h"
#include "Vexo/ui/yrtypename.h"

void RegisterHtmlWidgets()
{
    HTMLFormField::Install();
    WidgetFactory::Register(YRTypeName::kHTMLViewer,
                            [](bool) { return RefPtr<Control>::Adopt(new HTMLViewer); });
}
