/*
 * Places an arrow at one end of its bar and, on a press, moves the bar's Position by a page and
 * notifies it. The owner pointer holds no reference and is cleared by the bar's destructor, so
 * both paths test it first.
 */
#include "Vexo/widgets/scrollbutton.h"

#include <algorithm>

#include "Vexo/display/pixelmath.h"
#include "Vexo/widgets/scrollbar.h"

ScrollButton::ScrollButton(ScrollBar* owner, bool plus) : owner_(owner), plus_(plus)
{
    Width = 16;
    Height = 15;
}

ScrollButton::~ScrollButton() = default;

void ScrollButton::Update()
{
    // The caption is never laid out: an arrow shows its face only.
    if (!owner_) return;
    const ScrollBar& bar = *owner_;
    if (bar.IsHorizontal()) {
        Top = bar.Top;
        Height = bar.Height;
        Left = plus_ ? PixelMath::Clamp(static_cast<int64_t>(bar.Left) + bar.Width - Width) : bar.Left;
    } else {
        Left = bar.Left;
        Width = bar.Width;
        Top = plus_ ? PixelMath::Clamp(static_cast<int64_t>(bar.Top) + bar.Height - Height) : bar.Top;
    }
}

void ScrollButton::OnMouseDown(int button, int x, int y)
{
    // Button and bar are both held, since the onChange handler may release either.
    RefPtr<Control> keep(this);
    if (RefPtr<ScrollBar> bar = owner_) {
        // At the end of the range nothing moves and nothing is reported.
        const bool room = plus_ ? bar->Position < bar->Max : bar->Position > bar->Min;
        if (room) {
            // Worked in 64 bits so that neither the negation nor the sum can overflow. Position 8
            // with PageSize 5 and Max 10 reaches 13 and stops at 10.
            const int64_t page = plus_ ? int64_t{bar->PageSize} : -int64_t{bar->PageSize};
            const int64_t step = static_cast<int64_t>(bar->Position) + page;
            bar->Position = plus_ ? PixelMath::Clamp(std::min<int64_t>(step, bar->Max))
                                  : PixelMath::Clamp(std::max<int64_t>(step, bar->Min));
            bar->OnPositionChanged();
        }
    }
    BitButton::OnMouseDown(button, x, y);
}
