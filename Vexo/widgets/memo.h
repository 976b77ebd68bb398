#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/bitpanel.h"

class MemoHScrollBar;
class MemoVScrollBar;

// Text lines word-wrapped to the width, one per LineHeight (layout type 9),
// with an inner vertical bar (its Position is the vertical offset in
// pixels) and a horizontal bar (steps of the width of "W"). No editing of
// its own; the multi-line editor builds on it.
//
//     memo->Lines.SetText(news, false);   // lines keep their line feeds
//     memo->WrapAll();
//
// A line that ends with a line feed ends a paragraph. When the width
// changes, all lines are joined and wrapped again, so lines without line
// feeds flow together as one paragraph.
//
// onDrawItem (line, rectangle relative to the memo) takes over the drawing
// of a line; only the lines in view are visited.
class Memo : public BitPanel {
public:
    enum { SCROLL_NONE = 0, SCROLL_VERTICAL = 1, SCROLL_HORIZONTAL = 2, SCROLL_BOTH = 3 };

    Memo();

    // The first line in view: the vertical position / LineHeight (0 for a
    // LineHeight of 0 or less).
    int FirstVisibleLine() const;
    MemoVScrollBar* GetVScrollBar() const { return vbar_.Get(); }
    MemoHScrollBar* GetHScrollBar() const { return hbar_.Get(); }
    // The horizontal scroll step, the width of "W" in Font.
    int GetCharWidth() const { return charWidth_; }
    // Horizontal content offset in pixels, 0 or negative; the horizontal
    // bar sets it every frame.
    int GetTextOffsetX() const { return textOffsetX_; }
    void SetTextOffsetX(int x) { textOffsetX_ = x; }

    // The panel's properties, then "Lines", "Font", "LineHeight",
    // "AutoLineHeight", "AutoScroll", "ScrollType", and the bars' under
    // "VScrollBar." and "HScrollBar."; then an Update and WrapAll.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The line height from Font (AutoLineHeight), then the bars, which
    // take their range from it, and a rewrap after a change of width.
    void Update() override;
    // Background, lines, bevel, bars.
    void Paint() override;
    // Scrolls by delta pixels; the bar pulls it into range next frame. No
    // onScroll.
    void OnScroll(int delta) override;
    // Wraps every line to the width; answers the number of lines.
    virtual int WrapAll();
    // Wraps one line (and what flows from it); answers the lines it added.
    virtual int WrapLine(int index);
    virtual void DrawLines();
    // The onDrawItem handler's answer, or the line's text at the pen.
    virtual bool DrawLine(int index, const ShapeRect& rect);

    StringList Lines;
    TextStyle Font;
    int32_t LineHeight = 10;
    // LineHeight = height of "W" x 1.2, rounded, every frame.
    bool AutoLineHeight = true;
    // A bar shows itself when the content exceeds the memo.
    bool AutoScroll = true;
    // Bars shown whatever the content.
    int32_t ScrollType = SCROLL_NONE;

protected:
    ~Memo() override;
    // With Font as the canvas style: charWidth = the width of "W",
    // LineHeight = its height x 1.2, rounded. Without a display nothing is
    // measured and the old metrics stay.
    void MeasureFont();

private:
    RefPtr<MemoVScrollBar> vbar_;
    RefPtr<MemoHScrollBar> hbar_;
    int32_t charWidth_ = 8;
    int32_t textOffsetX_ = 0;
    int32_t lastWidth_ = 0;
};
