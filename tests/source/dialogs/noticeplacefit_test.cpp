// The School notice in the signed-in window, on the program's layouts, on the
// pages whose controls fill the window most (the institutional boards' four
// lists side by side under their buttons, the picking page's disposal list
// beside its chart), at the window sizes that matter and after the window's
// size changed under it: it rests over no control a person can press there.
// A list or button no larger than the notice both ways counts (a person who
// reaches for it hits the notice); one larger both ways still answers beside
// it. A scroll bar counts as well, along its whole track: a person drags its
// thumb there. On the boards it also hides none of the rows drawn.
#include "support/windowtexts.h"

#include "Vexo/ui/controlmanager.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/notepopupui.h"
#include "source/frame/ui_slidectrl.h"
#include "source/lists/choicestockframeui.h"
#include "source/overview/toplegalrow.h"
#include "source/overview/toplegalui.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kText = "1101 進入多方訊號池（10:31）";

std::string Where(const ShapeRect& r)
{
    return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " at " + std::to_string(r.left) + "," +
           std::to_string(r.top);
}

ShapeRect RectOf(const Control& c) { return ShapeRect(c.Left, c.Top, c.Left + c.Width, c.Top + c.Height); }

bool Overlap(const ShapeRect& a, const ShapeRect& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

// Shown: the screen and every screen it belongs to visible.
bool Shown(const UI* ui)
{
    for (; ui; ui = ui->GetParent())
        if (!ui->IsVisible())
            return false;
    return true;
}

class NoticePlaceTest : public WindowTextsTest {
protected:
    NotePopupUI* Notice()
    {
        for (UI* child : frame->GetChildren().Snapshot())
            if (auto* notice = dynamic_cast<NotePopupUI*>(child))
                return notice;
        return nullptr;
    }

    // Program time passes in steps of 50 ms, then a frame is drawn.
    void Advance(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.05f)
            context->GetUIManager()->Update(0.05f);
        Frames(1);
    }

    // The notice shows as a notification shows it, and comes to rest.
    void Arrive(NotePopupUI* notice)
    {
        notice->SetText(kText);
        notice->SetActive(true);
        for (int i = 0; i < 200 && notice->GetSlideCtrl()->GetRunningSpeed() != 0.0f; ++i)
            Advance(0.05f);
        EXPECT_EQ(notice->GetSlideCtrl()->GetRunningSpeed(), 0.0f) << "still sliding";
        Advance(0.5f);
    }

    // The controls a person can press on the shown screens under the notice
    // that it lies over, each named with where both are.
    std::vector<std::string> Covered(NotePopupUI* notice)
    {
        std::vector<std::string> out;
        const Control* panel = notice->GetWidget("BgPanel");
        if (!panel || !panel->Visible)
            return {"no notice shown"};
        const ShapeRect box = RectOf(*panel);
        UIManager* manager = context->GetUIManager();
        std::set<const Control*> seen;
        std::function<void(Control*)> visit = [&](Control* control) {
            if (!control->Visible || !seen.insert(control).second)
                return;
            const bool reached = control->handlers.onClick || control->handlers.onMouseUp ||
                                 dynamic_cast<const ScrollBar*>(control) != nullptr;
            const bool pressable =
                reached && control->Pickable && control->Enabled && control->Width > 0 && control->Height > 0;
            UI* owner = pressable ? manager->FindUIOfControl(control) : nullptr;
            if (owner && owner != notice && Shown(owner)) {
                const ShapeRect r = RectOf(*control);
                const bool larger = r.Width() > box.Width() && r.Height() > box.Height();
                if (!larger && Overlap(box, r)) {
                    const YRObject* object = owner->GetProject().FindObjectByControl(control);
                    out.push_back(std::string(owner->GetClassName()) + "." + (object ? object->GetName() : "?") +
                                  " " + Where(r) + " under the notice " + Where(box));
                }
            }
            for (const RefPtr<Control>& child : control->GetChildren())
                visit(child.Get());
        };
        for (Control* control : manager->GetControlManager().GetControls())
            visit(control);
        return out;
    }

    // The texts of one frame that the notice lies over, its own aside.
    std::vector<std::string> Hidden(NotePopupUI* notice)
    {
        std::vector<std::string> out;
        const Control* panel = notice->GetWidget("BgPanel");
        if (!panel)
            return out;
        const ShapeRect box = RectOf(*panel);
        const std::set<std::string> own = {kText, "查看", "關閉"};
        // A window at rest draws nothing new unless asked.
        context->RequestFrame();
        const std::vector<ShapeDisplay::DrawnText> texts = DrawnTexts();
        if (texts.empty())
            return {"no text drawn"};
        for (const ShapeDisplay::DrawnText& t : texts)
            if (!own.count(t.text) && t.text.find_first_not_of(" ") != std::string::npos && Overlap(box, t.box))
                out.push_back(t.text + " " + Where(t.box) + " under the notice " + Where(box));
        return out;
    }
};

struct PageCase {
    const char* what;
    int menu;
    const char* className;
    // Brings the page to what a person meets there; false when it cannot.
    bool (*prepare)(CustomUI* page, WindowTextsTest* test);
    // Whether the notice must also leave every text the page drew in view.
    bool rowsInView;
};

// A row of a board.
TopLegalRow BoardRow(int i)
{
    TopLegalRow row;
    row.symbol = std::to_string(2300 + i);
    row.name = "晶元電";
    row.value = 1200 - i;
    row.priceText = "1085.00 ";
    row.changeText = "+45.00(+4.33%)▲";
    row.colour = "#ff3e27";
    row.limitState = TopLegalRow::kUnchanged;
    row.quoteLoaded = true;
    return row;
}

// That many rows on each of the four boards.
bool FillBoardsWith(CustomUI* page, int count)
{
    auto* boards = dynamic_cast<TopLegalUI*>(page);
    const Control* name = boards ? boards->GetWidget("NameLabel") : nullptr;
    if (!name)
        return false;
    for (int b = 0; b < 4; ++b) {
        std::vector<TopLegalRow>& rows = boards->GetRows(b);
        rows.clear();
        for (int i = 0; i < count; ++i) {
            rows.push_back(BoardRow(i));
            rows.back().height = name->Height;
        }
    }
    return true;
}

// Nine rows on each of the four boards, as the services' market shows them:
// an empty foot under each list, beside the foot of its scroll bar.
bool FillBoards(CustomUI* page, WindowTextsTest*) { return FillBoardsWith(page, 9); }

// More rows than the boards show: every scroll bar has a thumb to drag.
bool FillBoardsPastTheirFoot(CustomUI* page, WindowTextsTest*) { return FillBoardsWith(page, 60); }

// The stock frame under the picking page on its disposal page (處置).
bool ShowDisposal(CustomUI* page, WindowTextsTest*)
{
    auto* picking = dynamic_cast<ChoiceStockFrameUI*>(page);
    CustomUI* stockFrame = picking ? picking->GetPageFrame() : nullptr;
    if (!stockFrame)
        return false;
    YRProject& project = stockFrame->GetProject();
    for (int i = 0; i < project.ObjectCount(); ++i) {
        auto* button = dynamic_cast<Button*>(project.GetObject(i)->GetControl());
        if (button && button->Visible && button->Caption == "處置") {
            if (button->handlers.onClick)
                button->handlers.onClick(button);
            else if (button->handlers.onMouseUp)
                button->handlers.onMouseUp(button, 0, 1, 1);
            else
                return false;
            return true;
        }
    }
    return false;
}

bool AsItIs(CustomUI*, WindowTextsTest*) { return true; }

const PageCase kPages[] = {
    {"the institutional boards (法人)", 10, "TopLegalUI", FillBoards, true},
    {"the picking page's disposal page (選股)", 3, "ChoiceStockFrameUI", ShowDisposal, false},
    {"the picking page as it opens", 3, "ChoiceStockFrameUI", AsItIs, false},
    {"the watch list (自選股)", 0, "CustomStockFrameUI", AsItIs, false},
    // No place clear of every row: it hides rows, yet no control and no
    // scroll bar.
    {"the institutional boards (法人) with more rows than they show", 10, "TopLegalUI", FillBoardsPastTheirFoot, false},
};

TEST_F(NoticePlaceTest, TheNoticeRestsOverNoControlOfThePageAtEachSizeAndAfterAResize)
{
    for (const PageCase& page : kPages) {
        for (WindowTextsSize size : kWindowTextsSizes) {
            // Shown in a window of this size, then again after the window
            // took the next size with the notice on show.
            const WindowTextsSize next = size.width == 1920 ? kWindowTextsSizes[0] : WindowTextsSize{1920, 1080};
            SCOPED_TRACE(std::string(page.what) + " at " + WindowTextsName(size));
            OpenWindow(size);
            if (HasFatalFailure())
                return;
            Click(frame->GetMenuButton(page.menu));
            Frames(2);
            MainFrameUI::PageEntry* entry = frame->FindPage(page.className);
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(page.prepare(entry->page, this));
            Advance(0.5f);
            NotePopupUI* notice = Notice();
            ASSERT_NE(notice, nullptr);
            Arrive(notice);
            for (const std::string& fault : Covered(notice))
                ADD_FAILURE() << fault;
            if (page.rowsInView)
                for (const std::string& fault : Hidden(notice))
                    ADD_FAILURE() << fault;
            Picture("noticeplace-" + std::to_string(page.menu) + "-" + WindowTextsName(size));

            SCOPED_TRACE("resized to " + WindowTextsName(next));
            context->Resize(next.width, next.height, true);
            Frames(2);
            ASSERT_TRUE(page.prepare(entry->page, this));
            Advance(1.0f);
            ASSERT_TRUE(notice->IsVisible());
            for (const std::string& fault : Covered(notice))
                ADD_FAILURE() << fault;
            if (page.rowsInView)
                for (const std::string& fault : Hidden(notice))
                    ADD_FAILURE() << fault;
            CloseWindow();
        }
    }
}

// The page under a notice at rest changes (a menu button pressed while it
// shows): it moves on to rest clear of the new page's controls too.
TEST_F(NoticePlaceTest, TheNoticeMovesOnWhenThePageUnderItChanges)
{
    const struct {
        const char* what;
        const PageCase& from;
        const PageCase& to;
        // The share of its full size it has on the new page.
        float share;
    } changes[] = {
        {"the picking page, then the boards", kPages[2], kPages[0], 0.8f},
        {"the watch list, then the picking page's disposal page", kPages[3], kPages[1], 1.0f},
        {"the boards, then the watch list: its full size again", kPages[0], kPages[3], 1.0f},
    };
    for (const auto& change : changes) {
        for (WindowTextsSize size : kWindowTextsSizes) {
            SCOPED_TRACE(std::string(change.what) + " at " + WindowTextsName(size));
            OpenWindow(size);
            if (HasFatalFailure())
                return;
            NotePopupUI* notice = Notice();
            ASSERT_NE(notice, nullptr);
            for (const PageCase* page : {&change.from, &change.to}) {
                Click(frame->GetMenuButton(page->menu));
                Frames(2);
                MainFrameUI::PageEntry* entry = frame->FindPage(page->className);
                ASSERT_NE(entry, nullptr);
                ASSERT_TRUE(page->prepare(entry->page, this));
                Advance(1.0f);
                if (page == &change.from)
                    Arrive(notice);
                ASSERT_TRUE(notice->IsVisible());
            }
            for (const std::string& fault : Covered(notice))
                ADD_FAILURE() << fault;
            EXPECT_EQ(notice->GetShare(), change.share);
            if (change.to.rowsInView)
                for (const std::string& fault : Hidden(notice))
                    ADD_FAILURE() << fault;
            CloseWindow();
        }
    }
}

}  // namespace
