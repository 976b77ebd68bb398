#include "source/flow/flowtablefit.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/listbox.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// The smallest type a day table takes in a small window, as the other
// tables there; padding goes down to this before the type does.
constexpr int32_t kSmallestFont = 12;
constexpr int32_t kLeastPadding = 1;

// What each column needs with the list's current fonts and padding.
std::vector<int> NeededWidths(ListBox& list, const std::vector<std::string>& widest)
{
    const int columns = static_cast<int>(widest.size());
    Canvas& canvas = list.GetCanvas();
    const TextStyle saved = canvas.GetTextStyle();
    const int padding = 2 * std::max(0, list.TextPadding);
    std::vector<int> need(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        int w = 0;
        int h = 0;
        canvas.SetTextStyle(list.Font);
        canvas.TextExtent(widest[static_cast<size_t>(c)], w, h);
        // A header may stack its lines at a written "\\n".
        int header = 0;
        if (list.ShowHeader && static_cast<size_t>(c) < list.Headers.size()) {
            canvas.SetTextStyle(list.HeaderFont);
            const std::string& text = list.Headers[static_cast<size_t>(c)];
            size_t from = 0;
            while (from <= text.size()) {
                const size_t at = text.find("\\n", from);
                const size_t end = at == std::string::npos ? text.size() : at;
                int line = 0;
                canvas.TextExtent(text.substr(from, end - from), line, h);
                header = std::max(header, line);
                if (at == std::string::npos)
                    break;
                from = at + 2;
            }
        }
        need[static_cast<size_t>(c)] = std::max(w, header) + padding;
    }
    canvas.SetTextStyle(saved);
    return need;
}

int64_t Sum(const std::vector<int>& need)
{
    int64_t total = 0;
    for (int n : need)
        total += n;
    return total;
}

// The layout's look with its type at most fontSize; type that a small page
// area scaled below the smallest readable size may grow back to it.
void ApplyLook(ListBox& list, const FlowTableLook& look, int32_t fontSize, int32_t padding)
{
    list.Font = look.font;
    list.HeaderFont = look.headerFont;
    list.Font.size = std::min(std::max(look.font.size, kSmallestFont), fontSize);
    list.HeaderFont.size = std::min(std::max(look.headerFont.size, kSmallestFont), fontSize);
    list.TextPadding = padding;
}

// The type size a table starts from: the layout's, at least the smallest
// readable one.
int32_t ReadableSize(const FlowTableLook& look)
{
    return std::max(std::max(look.font.size, look.headerFont.size), kSmallestFont);
}

} // namespace

namespace {

void FitColumns(ListBox& list, const std::vector<std::string>& samples, FlowTableLook& look);

// Takes the list's look as the layout's when it is not the one the last fit
// left (the layout was fitted again), and puts the layout's look back.
void TakeLayoutLook(ListBox& list, FlowTableLook& look)
{
    if (!look.taken || list.Font != look.shownFont || list.HeaderFont != look.shownHeaderFont ||
        list.TextPadding != look.shownPadding) {
        look.taken = true;
        look.font = list.Font;
        look.headerFont = list.HeaderFont;
        look.padding = list.TextPadding;
    }
    ApplyLook(list, look, ReadableSize(look), look.padding);
}

// The longest text of each column: figures share one width per digit, so
// the longest is as wide as any.
std::vector<std::string> WidestTexts(const ListBox& list, const std::vector<std::string>& samples, int columns)
{
    std::vector<std::string> widest(static_cast<size_t>(columns));
    for (int c = 0; c < columns && static_cast<size_t>(c) < samples.size(); ++c)
        widest[static_cast<size_t>(c)] = samples[static_cast<size_t>(c)];
    for (size_t i = 0; i < list.Items.size(); ++i) {
        std::string& longest = widest[i % static_cast<size_t>(columns)];
        if (list.Items[i].size() > longest.size())
            longest = list.Items[i];
    }
    return widest;
}

} // namespace

int FlowTableNeededWidth(ListBox& list, const std::vector<std::string>& samples, FlowTableLook& look)
{
    const int columns = list.GetColumnCount();
    if (columns <= 0)
        return 0;
    TakeLayoutLook(list, look);
    // The look stays the layout's: mark it as the one shown, so that the
    // next fit does not take it for a new layout look.
    look.shownFont = list.Font;
    look.shownHeaderFont = list.HeaderFont;
    look.shownPadding = list.TextPadding;
    const int64_t total = Sum(NeededWidths(list, WidestTexts(list, samples, columns)));
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

void FitFlowTableColumns(ListBox& list, const std::vector<std::string>& samples, FlowTableLook& look)
{
    FitColumns(list, samples, look);
    look.shownFont = list.Font;
    look.shownHeaderFont = list.HeaderFont;
    look.shownPadding = list.TextPadding;
}

namespace {

void FitColumns(ListBox& list, const std::vector<std::string>& samples, FlowTableLook& look)
{
    const int columns = list.GetColumnCount();
    if (columns <= 0 || list.Width <= 0)
        return;
    // Back to the layout's widths and look: a wider window may have room again.
    TakeLayoutLook(list, look);
    list.ResetColumns();
    list.FreezeColumns = 0;
    const int32_t layoutSize = std::max(look.font.size, look.headerFont.size);
    const int32_t readableSize = ReadableSize(look);
    std::vector<int32_t>& widths = list.ColumnWidths();
    widths.resize(static_cast<size_t>(columns), list.ItemWidth);

    const std::vector<std::string> widest = WidestTexts(list, samples, columns);
    std::vector<int> need = NeededWidths(list, widest);
    bool fits = true;
    for (int c = 0; c < columns; ++c)
        fits = fits && widths[static_cast<size_t>(c)] >= need[static_cast<size_t>(c)];
    if (fits)
        return;

    const int room = list.Width;
    // Too narrow for the layout's look: less padding, then smaller type,
    // before any column has to scroll out of view.
    if (Sum(need) > room) {
        bool fitted = false;
        for (int32_t size = readableSize; !fitted && size >= std::min(layoutSize, kSmallestFont); --size) {
            for (int32_t padding = std::min(look.padding, kLeastPadding + 1); padding >= kLeastPadding; --padding) {
                ApplyLook(list, look, size, padding);
                std::vector<int> smaller = NeededWidths(list, widest);
                if (Sum(smaller) <= room) {
                    need = std::move(smaller);
                    fitted = true;
                    break;
                }
            }
        }
        if (!fitted) {
            ApplyLook(list, look, readableSize, look.padding);
            need = NeededWidths(list, widest);
        }
    }

    const int64_t total = Sum(need);
    if (total <= room) {
        // All fit: the spare width shared out in proportion.
        const int64_t spare = room - total;
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            const int64_t n = need[static_cast<size_t>(c)];
            widths[static_cast<size_t>(c)] =
                c + 1 < columns ? static_cast<int32_t>(n + spare * n / total) : room - used;
            used += widths[static_cast<size_t>(c)];
        }
        return;
    }
    // The date stays; the figures scroll, as many whole ones in view as fit.
    list.FreezeColumns = 1;
    widths[0] = need[0];
    int widestFigure = 1;
    for (int c = 1; c < columns; ++c)
        widestFigure = std::max(widestFigure, need[static_cast<size_t>(c)]);
    const int rest = std::max(0, room - need[0]);
    const int inView = std::max(1, rest / widestFigure);
    const int each = std::max(widestFigure, rest / inView);
    // The columns in view fill the rest to the pixel, so that the next one
    // starts at the list's edge rather than showing a sliver.
    const int extra = std::max(0, rest - each * inView);
    for (int c = 1; c < columns; ++c)
        widths[static_cast<size_t>(c)] = each + (c <= extra ? 1 : 0);
}

} // namespace
