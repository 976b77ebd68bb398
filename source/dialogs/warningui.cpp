/*
 * Shows lines of text as centred HTML in a box whose height follows the text. SetHtml fills the
 * viewer's document, and Relayout measures it, moves the top strip up from the bottom bar and fits
 * board, viewer and title in between. OnSize records how far viewer and title sit below the top
 * strip, which Relayout needs to place them.
 */
#include "source/dialogs/warningui.h"

#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"

#include <algorithm>

WarningUI::WarningUI() : CustomUI("WarningUI") {}

WarningUI::~WarningUI() = default;

std::unique_ptr<UI> WarningUI::CreateInstance() const { return std::make_unique<WarningUI>(); }

void WarningUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    top_ = Bind("TopPanel");
    title_ = Bind("TitleLabel");
    board_ = Bind("BoardPanel");
    bottom_ = Bind("BottomPanel");
    viewer_ = Bind<HTMLViewer>("HTMLViewer");
    ok_ = Bind("OkButton");
    if (ok_)
        ok_->handlers.onClick = ControlHandlers::Bind(this, &WarningUI::OnOkButton);
    if (context)
        context->Anchor = GetProject().FindObject("TopPanel");
    if (viewer_)
        RegisterWheelPanel(viewer_, viewer_->GetVScrollBar());
}

void WarningUI::SetHtml(const std::vector<std::string>& lines)
{
    if (viewer_) {
        viewer_->Document.Clear();
        viewer_->Document.Add("<center>");
        for (const std::string& line : lines)
            viewer_->Document.Add(line + "<br>");
        viewer_->Document.Add("</center>");
    }
    Relayout();
    if (TextureCache* cache = TextureCache::Current())
        cache->ReleaseTextures();
}

void WarningUI::Relayout()
{
    if (!viewer_ || !top_ || !bottom_)
        return;
    viewer_->LoadDocument();
    HTMLDocument* document = viewer_->GetDocument();
    int textHeight = document ? document->contentHeight : 0;
    viewer_->Height = textHeight + 2 * viewer_->ClientMargin;
    Control* base = GetBackgroundControl();
    if (base) {
        int cap = base->Height - top_->Height - bottom_->Height;
        // On a base 600 high with bars of 40 and 60 the cap is 500, so a text 700 high gets 500
        // and scrolls. The max with 0 keeps a very low base from giving a negative height.
        viewer_->Height = std::min(viewer_->Height, std::max(cap, 0));
    }
    viewer_->UpdateScrollRange();
    int area = std::max(viewer_->Height, top_->Width / 4);
    top_->Top = bottom_->Top - (area + viewerOffset_);
    if (board_) {
        board_->Top = top_->Top + top_->Height;
        board_->Height = bottom_->Top - board_->Top;
    }
    // With a top strip 400 wide the area is at least 100 high, so a viewer 60 high gets (100 - 60)
    // / 2 = 20 of extra space above it.
    viewer_->Top = top_->Top + viewerOffset_ + (area - viewer_->Height) / 2;
    if (title_)
        title_->Top = top_->Top + titleOffset_;
    SetOrigin(top_->Left, top_->Top);
    SetClientSize(top_->Width, bottom_->Top + bottom_->Height - top_->Top);
    SetAlign(kAlignCenter, kAlignCenter);
}

void WarningUI::OnSize(int width, int height)
{
    CustomUI::OnSize(width, height);
    // Both offsets are measured before Relayout, which adds the centring gap to the viewer's top;
    // measured afterwards, that gap would be counted into the offset.
    if (viewer_ && top_)
        viewerOffset_ = viewer_->Top - top_->Top;
    if (title_ && top_)
        titleOffset_ = title_->Top - top_->Top;
    Relayout();
}

void WarningUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (visible)
        SetAlign(kAlignCenter, kAlignCenter);
}

void WarningUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    if (event.id == 1) {
        OnOkButton(nullptr);
        if (handled)
            *handled = true;
        return;
    }
    CustomUI::OnEvent(event, handled);
}

void WarningUI::OnOkButton(Control*)
{
    SetResult(kResultOk);
    SetVisible(false);
}
