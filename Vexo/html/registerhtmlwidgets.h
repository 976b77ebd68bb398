#pragma once

// Registers the HTML viewer with the widget factory (WidgetFactory) and makes
// the form fields of its pages real widgets (HTMLFormField). Idempotent.
void RegisterHtmlWidgets();
