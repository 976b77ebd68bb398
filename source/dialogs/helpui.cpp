/*
 * Runs a page where a painted list of titles chooses the HTML text shown beside it. Becoming
 * visible reads the topics afresh and selects the first; a press finds its row through the offsets
 * BuildItems stored and hands the index to SelectItem, which loads the page and sets selected_ for
 * PaintItems to mark. Layout, hit test and painting share the hidden name label's height as row
 * height, so they agree on where a row lies. OnCreate must run first to bind the controls, and a
 * control that is not bound is skipped by null checks.
 */
#include "source/dialogs/helpui.h"

#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/widgets/label.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/frame/palette.h"
#include "source/frame/stringids.h"

namespace {

const Color kSelectedTitle{1.0f, 1.0f, 0.5f, 1.0f};

void ReleaseImageTextures()
{
    if (TextureCache* cache = TextureCache::Current())
        cache->ReleaseTextures();
}

} // namespace

HelpUI::HelpUI() : CustomUI("HelpUI") {}

HelpUI::~HelpUI() = default;

std::unique_ptr<UI> HelpUI::CreateInstance() const { return std::make_unique<HelpUI>(); }

void HelpUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");
    viewer_ = Bind<HTMLViewer>("ViewHTML");
    itemPanel_ = Bind("ItemPanel");
    if (itemPanel_) {
        itemPanel_->handlers.onMouseDown = ControlHandlers::Bind(this, &HelpUI::OnItemPanelDown);
        itemPanel_->handlers.onPaint = ControlHandlers::Bind(this, &HelpUI::PaintItems);
    }
    linePanel_ = HiddenWidget("LinePanel");
    rightPanel_ = HiddenWidget("RightPanel");
    nameLabel_ = HiddenWidget<Label>("NameLabel");
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
    if (background_)
        SetDesignSize(background_->Width, background_->Height);
    if (viewer_)
        RegisterWheelPanel(viewer_, viewer_->GetVScrollBar());
}

int HelpUI::BuildItems(bool rebuild)
{
    if (rebuild) {
        items_.clear();
        for (int i = 0; i < kTopicCount; ++i) {
            // Title and content ids alternate, two per topic: i = 3 reads its title at
            // kHelpFirstTitle + 6 and its content at kHelpFirstTitle + 7.
            const int id = StringId::kHelpFirstTitle + 2 * i;
            items_.push_back(HelpItem{0, StringPreset::GetString(id), StringPreset::GetString(id + 1)});
        }
    }
    // Without the label the height is 0: each row then lies at 0 and no press can match one.
    const int rowHeight = nameLabel_ ? nameLabel_->Height : 0;
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i].top = static_cast<int>(i) * rowHeight;
    return static_cast<int>(items_.size());
}

void HelpUI::SelectItem(int index)
{
    // Only the mark is dropped here; the viewer keeps the page it already has.
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        selected_ = -1;
        return;
    }
    selected_ = index;
    if (viewer_) {
        viewer_->Document.SetText(StringPreset::GetString(StringId::kHelpPage, items_[index].content), true);
        viewer_->LoadDocument();
        if (ScrollBar* bar = viewer_->GetVScrollBar())
            bar->Position = 0;
    }
    // The page's pictures get their textures again when next drawn.
    ReleaseImageTextures();
}

void HelpUI::OnItemPanelDown(Control*, int, int, int y)
{
    const int rowHeight = nameLabel_ ? nameLabel_->Height : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        // The range is half open, so neighbours never share a pixel: with a height of 30, y = 30
        // belongs to row 1, not to row 0.
        if (items_[i].top <= y && y < items_[i].top + rowHeight) {
            SelectItem(static_cast<int>(i));
            return;
        }
    }
}

void HelpUI::PaintStamp(Control* stamp, int dy)
{
    if (!stamp)
        return;
    // The stamp's own Top is its place in row 0. It has to be put back after painting, or the
    // offsets of successive rows would add up.
    stamp->Top += dy;
    stamp->Paint();
    stamp->Top -= dy;
}

void HelpUI::PaintItems(Control*)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        const int dy = items_[i].top;
        const bool selected = static_cast<int>(i) == selected_;
        // A separator lies between two rows, so the first row gets none.
        if (i > 0)
            PaintStamp(linePanel_, dy);
        if (selected)
            PaintStamp(rightPanel_, dy);
        if (!nameLabel_)
            continue;
        nameLabel_->Caption = items_[i].title;
        // The label serves all rows, so the colour is set either way; otherwise the rows after the
        // selected one would keep its colour.
        nameLabel_->Font.textColor = selected ? kSelectedTitle : kWhite;
        PaintStamp(nameLabel_, dy);
    }
}

void HelpUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible) {
        ReleaseImageTextures();
        return;
    }
    // Gives the pane its height before SelectItem loads a page into it.
    Relayout();
    BuildItems(true);
    SelectItem(0);
}

void HelpUI::Relayout()
{
    // The gap above the pane is repeated below it: a background 600 high with the pane 40 below
    // its top gives 600 - 80 = 520.
    if (viewer_ && background_)
        viewer_->Height = background_->Height - 2 * (viewer_->Top - background_->Top);
    BuildItems(false);
}
