/*
 * Links the bar's position to the memo's text offset and derives its range from the widest line.
 * The offset is set before FitToOwner and the base layout run, so a Position changed by either
 * reaches the text one frame later. Each line is measured again in every Update, so the cost grows
 * with the text.
 */
#include "Vexo/widgets/memohscrollbar.h"

#include "Vexo/display/pixelmath.h"
#include "Vexo/widgets/memo.h"

MemoHScrollBar::MemoHScrollBar(Memo* owner) : ChildScrollBar(owner, HORIZONTAL) {}

MemoHScrollBar::~MemoHScrollBar() = default;

void MemoHScrollBar::Update()
{
    if (auto* memo = static_cast<Memo*>(GetOwner())) {
        // The step may measure 0 without a font; it counts as one pixel.
        const int64_t step = memo->GetCharWidth() > 0 ? memo->GetCharWidth() : 1;
        // Last frame's position moves the text.
        memo->SetTextOffsetX(PixelMath::Clamp((static_cast<int64_t>(Min) - Position) * memo->GetCharWidth()));
        Canvas& canvas = memo->GetCanvas();
        canvas.SetTextStyle(memo->Font);
        int64_t widest = 0;
        for (const std::string& line : memo->Lines.Lines()) {
            int w = 0, h = 0;
            canvas.TextExtent(line, w, h);
            if (w > widest) widest = w;
        }
        // The division rounds down, so one step is added to reach the end of the line: widest 250,
        // Width 200 and step 8 give 50 / 8 + 1 = 7 steps, or 56 pixels.
        const int64_t excess = widest > Width ? (widest - Width) / step + 1 : 0;
        FitToOwner(excess, memo->AutoScroll,
                   memo->ScrollType == Memo::SCROLL_HORIZONTAL || memo->ScrollType == Memo::SCROLL_BOTH);
    }
    ChildScrollBar::Update();
}
