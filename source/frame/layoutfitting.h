#pragma once
#include "Vexo/display/shaperect.h"

#include <functional>

class Control;
class HTMLViewer;
class YRObject;
class YRProject;

// Fitting layouts designed at 1920 x 1024 into a window: content boxes of a
// given aspect, and the per-object scaling every screen's OnSize applies.

// The design size of every layout.
constexpr int kLayoutDesignWidth = 1920;
constexpr int kLayoutDesignHeight = 1024;
constexpr float kLayoutAspect = 1.875f;

// A box of the aspect fitted to the width (or, with fitWidth false and room
// to spare, to the height) and centred; with the window wider than the
// aspect the box overflows above and below. Null size: the current UI
// manager's screen size.
void ComputeLetterbox(ShapeRect* out, const ShapeRect* size, float aspect, bool fitWidth);
// A box of the aspect that covers the whole area, centred. Null size: the
// current display's size.
void ComputeCoverBox(ShapeRect* out, const ShapeRect* size, float aspect);
// Scales the control, keeping its aspect, to cover a 1.875 box that covers
// the display, centred in that box.
void CoverDisplay(Control* control);
// Drops every stored property of the object except the integer ones whose
// name says they are geometry ("Left", "Top", "Width", "Height",
// "Padding", "ClientMargin", "Spacing") and, when keepFonts, the fonts: what
// is kept is what each later fit restores before scaling again. The list
// keeps no room beyond what is kept.
void KeepLayoutProperties(YRObject* object, bool keepFonts = true);

// The scale of one fit.
struct LayoutScale {
    float sx = 1.0f;
    float sy = 1.0f;
    // Box offset (left, top) of the fit.
    int dx = 0;
    int dy = 0;
    // Font sizes scale by sx over the window's own text scale.
    float fontScale = 1.0f;
};

// Scales one object's control: position (rounded half away from zero),
// size and metrics (+0.6), the anchors of its GroupId and the metrics of its
// widget type. indexPadding, when given, is the BitLabel's design
// IndexTextPadding to scale from.
void FitLayoutObject(YRObject& object, const LayoutScale& scale, const float* indexPadding);

// Fits every object of a project that has kept its design geometry again,
// from that design geometry, at the scale (no BitLabel index padding).
void RefitProject(YRProject& project, const LayoutScale& scale);

// Layout rounding: positions round half away from zero (by the design
// value's sign), sizes and metrics add 0.6 and truncate, the screen size adds
// 0.5. Results are held to +-2^24.
int ScalePosition(int value, float scale);
int ScaleMetric(int value, float scale);
int ScaleExtent(int value, float scale);
int ClampToInt(double value);
// Held to +-2^24, where layouts stay whatever their design values.
int ClampToLayout(double value);

// A viewer's type size as the layout's fit gave it, and as last shrunk to
// make its document fit: a size other than the shrunk one is a new fit.
struct ShrunkTypeSize {
    int fitted = 0;
    int shrunk = 0;
};
// Loads the viewer's document at its fitted type size, then a size smaller
// at a time, down to three quarters of it, while overflows() says the
// document does not fit.
void LoadShrunkToFit(HTMLViewer& viewer, ShrunkTypeSize& size, const std::function<bool()>& overflows);
