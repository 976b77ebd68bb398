#include "source/lists/stocksigninfoui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/wordwrap.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/lists/customviewstockui.h"
#include "source/market/presetdb.h"
#include "source/market/stocksignpreset.h"

#include <algorithm>
#include <cstdio>

namespace {


StockSignPreset* FindSign(int id) { return dynamic_cast<StockSignPreset*>(StockSignPreset::Table().FindById(id)); }

} // namespace

StockSignInfoUI::StockSignInfoUI() : CustomUI("StockSignInfoUI") {}

StockSignInfoUI::~StockSignInfoUI() = default;

std::unique_ptr<UI> StockSignInfoUI::CreateInstance() const { return std::make_unique<StockSignInfoUI>(); }

void StockSignInfoUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    boardPanel_ = Bind("BoardPanel");
    topPanel_ = Bind("TopPanel");
    bottomPanel_ = Bind("BottomPanel");
    titleLabel_ = Bind("TitleLabel");
    okButton_ = Bind("OkButton");
    if (okButton_)
        okButton_->handlers.onClick = ControlHandlers::Bind(this, &StockSignInfoUI::OnOkClick);
    listBox_ = Bind<ListBox>("ListBox");
    if (listBox_)
        listBox_->handlers.onDrawItem = ControlHandlers::Bind(this, &StockSignInfoUI::DrawLegendItem);
    if (context)
        context->Anchor = GetProject().FindObject("TopPanel");
}

void StockSignInfoUI::OnOkClick(Control*)
{
    SetResult(kResultOk);
    SetVisible(false);
}

void StockSignInfoUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == RTContext::kEventBack) {
        OnOkClick(nullptr);
        if (handled)
            *handled = true;
        return;
    }
    if (handled && *handled)
        return;
    CustomUI::OnEvent(event, handled);
}

void StockSignInfoUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible)
        SetAlign(3, 3);
}

void StockSignInfoUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    if (listBox_ && topPanel_)
        listGap_ = listBox_->Top - topPanel_->Top;
    Relayout();
}

void StockSignInfoUI::FillLegend()
{
    if (!listBox_)
        return;
    std::vector<std::string> items;
    const int savedWidth = listBox_->Width;
    // Wrap with the width and font the description cells draw with.
    const std::vector<int32_t>& widths = listBox_->ColumnWidths();
    listBox_->Width = widths.size() >= 2 ? widths[1] : 0;
    listBox_->GetCanvas().SetTextStyle(listBox_->Font);
    for (int id : kSignOrder) {
        const StockSignPreset* sign = FindSign(id);
        if (!sign || sign->Desc.empty())
            continue;
        char idText[16];
        std::snprintf(idText, sizeof idText, "%d", id);
        items.emplace_back(idText);
        StringList lines;
        lines.SetText(sign->Desc, true);
        // Without room to wrap into, each line stays whole rather than
        // being cut into one character per row.
        if (listBox_->Width > 0)
            WordWrap::WrapLines(lines, *listBox_);
        if (lines.Count() == 0) {
            items.emplace_back();
            continue;
        }
        for (int i = 0; i < lines.Count(); ++i) {
            if (i > 0)
                items.emplace_back();
            items.push_back(lines[static_cast<size_t>(i)]);
        }
    }
    listBox_->Width = savedWidth;
    const int rows = static_cast<int>(items.size() / 2);
    listBox_->SetItems(std::move(items));
    listBox_->Height = rows * listBox_->ItemHeight;
}

void StockSignInfoUI::Relayout()
{
    if (listBox_) {
        // The badge column is two rows high wide; the description takes the rest.
        std::vector<int32_t>& widths = listBox_->ColumnWidths();
        if (widths.size() >= 2) {
            widths[0] = std::min(listBox_->Width, listBox_->ItemHeight * 2);
            widths[1] = std::max(0, listBox_->Width - widths[0]);
        }
    }
    FillLegend();
    if (!topPanel_ || !bottomPanel_ || !listBox_)
        return;
    const int oldTop = topPanel_->Top;
    topPanel_->Top = bottomPanel_->Top - listBox_->Height - listGap_;
    if (boardPanel_) {
        boardPanel_->Top = topPanel_->Top + topPanel_->Height;
        boardPanel_->Height = std::max(0, bottomPanel_->Top - boardPanel_->Top);
    }
    listBox_->Top = topPanel_->Top + listGap_;
    if (titleLabel_)
        titleLabel_->Top += topPanel_->Top - oldTop;
    SetOrigin(topPanel_->Left, topPanel_->Top);
    SetClientSize(topPanel_->Width, bottomPanel_->Top + bottomPanel_->Height - topPanel_->Top);
    SetAlign(3, 3);
}

bool StockSignInfoUI::DrawLegendItem(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = ListBoxWithItem(sender, item);
    if (!list)
        return true;
    const int padding = list->TextPadding;
    const std::string& text = list->Items[static_cast<size_t>(item)];
    if (item % 2 == 0) {
        int id = 0;
        ParseValue(text, &id);
        if (const StockSignPreset* sign = text.empty() ? nullptr : FindSign(id))
            DrawStockSign(list, sign, static_cast<int>(rect.left) + 2 * padding, static_cast<int>(rect.top) + 2 * padding,
                          list->ItemHeight - 4 * padding);
        return true;
    }
    Canvas& canvas = list->GetCanvas();
    if (list->Items[static_cast<size_t>(item - 1)].empty())
        canvas.MoveTo(static_cast<int>(rect.left) + padding, static_cast<int>(rect.top));
    canvas.TextOut(text);
    return true;
}
