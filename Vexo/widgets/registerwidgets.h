#pragma once

// Registers the widget types with the factory (WidgetFactory): one creator
// per layout type, and the bit panel as the control manager's desktop and
// cursor. Idempotent; the HTML viewer registers apart (RegisterHtmlWidgets).
void RegisterWidgets();
