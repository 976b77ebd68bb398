// The watch-list page and the group editor against the local services: a
// member with twenty groups signs in, the page asks for the member's or the
// default groups, the editor renames, reorders and adds a stock, the service
// records exactly what was saved, every window hears of it and the page
// shows the new order; a refused save keeps the editor open. The rows of the
// group on show keep their School figures when the page is shown again, the
// groups' reply comes and the window is resized.
#include "source/frame/appevents.h"
#include "support/memberservicefixture.h"
#include "support/pagejumpsstub.h"

#include "Vexo/base/textutil.h"
#include "Vexo/ui/messageboxui.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/customuimanager.h"
#include "source/lists/customstockframeui.h"
#include "source/lists/groupeditui.h"
#include "source/lists/listpages.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "support/fakeinternet.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

class WatchListServicesTest : public MemberServiceFixture {
protected:
    void SetUp() override
    {
        MemberServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterListPages();
    }

    void SignIn()
    {
        ASSERT_NO_FATAL_FAILURE(SignInAsGroupsMember());
        seen.clear();
    }
    static Control* Named(const UI* ui, const char* name)
    {
        const YRObject* object = ui->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }
    static std::string BoxText(const UI* ui)
    {
        if (!ui->GetMessageBoxQueue().empty())
            return ui->GetMessageBoxQueue().back().text;
        auto* box = dynamic_cast<MessageBoxUI*>(ui->GetMessageBoxUI());
        return box && box->IsVisible() ? box->GetRequest().text : std::string();
    }
    static std::vector<std::string> PageNames(const CustomStockFrameUI* page)
    {
        std::vector<std::string> names;
        for (const auto& group : page->GetGroups())
            names.push_back(group->name);
        return names;
    }

};

TEST_F(WatchListServicesTest, EachModeAsksForItsGroupsAndShowsThem)
{
    SignIn();
    struct Case {
        int mode;
        bool sendsMember;
        const char* firstGroup;
        size_t count;
    } cases[] = {{0, false, "Group01", 20}, {1, true, "Default", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(services->Clear());
        auto* page = new CustomStockFrameUI(c.mode);
        ASSERT_TRUE(page->Open(false));
        seen.clear();
        page->SetVisible(true);
        ASSERT_TRUE(WaitForEvent(GameCenter::kMsgStockGroups));
        ASSERT_TRUE(Pump([&] { return page->GetGroups().size() == c.count; }));
        EXPECT_EQ(dynamic_cast<Button*>(Named(page, "GroupButton"))->Caption, c.firstGroup);
        const std::vector<EnvelopeCall> reads = Calls("ZRT_O_25");
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back().Value("memberId") != "<absent>", c.sendsMember);
        if (c.sendsMember) {
            EXPECT_EQ(reads.back().Value("memberId"), GameCenter::kDefaultGroupsMemberId);
        }
        page->SetVisible(false);
    }
}

TEST_F(WatchListServicesTest, TheEditorSavesExactlyWhatItShowsAndThePageFollows)
{
    SignIn();
    auto* page = new CustomStockFrameUI(0);
    ASSERT_TRUE(page->Open(false));
    page->SetVisible(true);
    ASSERT_TRUE(Pump([&] { return page->GetGroups().size() == 20u; }));
    page->OnEditClick(nullptr);
    GroupEditUI* editor = page->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsVisible());
    ASSERT_EQ(editor->GetRows().size(), 20u);
    Control* groupPanel = Named(editor, "GroupListPanel");
    const int rowHeight = editor->GetGroupRowHeight();

    // Rename the first group through the rename dialog.
    editor->OnGroupDoubleClick(groupPanel, 0, groupPanel->Width / 2, rowHeight / 2);
    EditGroupUI* rename = editor->GetRenameDialog();
    ASSERT_TRUE(rename && rename->IsVisible());
    rename->GetEdit()->SetText("自選A");
    rename->OnOk();
    EXPECT_EQ(editor->GetRows()[0]->name, "自選A");

    // Delete the last group, drag the second one below the others.
    Control* del = Named(editor, "GroupDelPanel");
    Control* handle = Named(editor, "GroupMovePanel");
    GroupEditUI::GroupRow* last = editor->GetRows()[19].get();
    auto* scroll = dynamic_cast<ScrollBar*>(Named(editor, "ScrollBar"));
    scroll->Position = scroll->Max;
    const int delX = del->Left - groupPanel->Left + del->Width / 2;
    const int delY = del->Top - groupPanel->Top + last->top - scroll->Position + del->Height / 2;
    editor->OnGroupPress(groupPanel, 0, delX, delY);
    editor->OnGroupRelease(groupPanel, 0, delX, delY);
    ASSERT_TRUE(last->deleted);
    scroll->Position = 0;
    const int hx = handle->Left - groupPanel->Left + handle->Width / 2;
    const int hy = handle->Top - groupPanel->Top + rowHeight + handle->Height / 2;
    editor->OnGroupPress(groupPanel, 0, hx, hy);
    ASSERT_NE(editor->GetDraggedRow(), nullptr);
    // Dropped at the bottom edge with the list scrolled to its end: last.
    scroll->Position = scroll->Max;
    editor->OnGroupRelease(groupPanel, 0, hx, groupPanel->Height);
    EXPECT_EQ(editor->GetRows()[0]->name, "自選A");
    EXPECT_EQ(editor->GetRows()[1]->name, "Group03");

    // Pick the renamed group and add a stock: it goes first.
    scroll->Position = 0;
    editor->OnGroupPress(groupPanel, 0, groupPanel->Width / 2, rowHeight / 2);
    editor->OnGroupRelease(groupPanel, 0, groupPanel->Width / 2, rowHeight / 2);
    ASSERT_EQ(editor->GetSelectedRow(), editor->GetRows()[0].get());
    std::string added;
    StockPreset::Table().ForEach([&](BasePreset* record) {
        auto* stock = static_cast<StockPreset*>(record);
        if (stock->IsTradable() && !GameCenter::StockGroups().Get(0)->stockList.FindByKey(stock->StockNo))
            added = stock->StockNo;
        return added.empty();
    });
    dynamic_cast<Edit*>(Named(editor, "StockEdit"))->SetText(added);
    editor->AddStock(nullptr);
    EXPECT_EQ(editor->GetShownStocks().front()->code, added);

    // A refused save shows its text and keeps the editor and its work.
    Management("queue", R"({"txid": "ZRT_O_27", "reply": {"result": 1008, "message": "refused"}})");
    editor->Save(nullptr);
    ASSERT_TRUE(Pump([editor] { return !BoxText(editor).empty(); }));
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(editor->GetRows()[0]->name, "自選A");

    seen.clear();
    editor->Save(nullptr);
    ASSERT_TRUE(WaitForEvent(kEventGroupsChanged));
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_EQ(editor->GetResult(), UI::kResultOk);
    const std::vector<EnvelopeCall> saves = Calls("ZRT_O_27");
    ASSERT_EQ(saves.size(), 2u);
    const std::string json = saves[1].Value("jsonData");
    const std::string head = "[{\"id\":\"g01\",\"name\":\"自選A\",\"sort\":\"1\",\"stockList\":[{\"stock_no\":\"" +
                             added + "\",\"sort\":\"0\"}";
    EXPECT_EQ(json.rfind(head, 0), 0u) << json;
    EXPECT_NE(json.find("{\"id\":\"g03\",\"name\":\"Group03\",\"sort\":\"2\""), std::string::npos);
    EXPECT_NE(json.find("{\"id\":\"g02\",\"name\":\"Group02\",\"sort\":\"19\""), std::string::npos);
    EXPECT_EQ(json.find("\"g20\""), std::string::npos);
    // The page heard of it and lists the new order.
    ASSERT_TRUE(Pump([&] { return page->GetGroups().size() == 19u; }));
    const std::vector<std::string> names = PageNames(page);
    EXPECT_EQ(names.front(), "自選A");
    EXPECT_EQ(names.back(), "Group02");
    EXPECT_EQ(page->GetCurrentGroup()->GetSymbols().front(), added);
}

// The window's main frame as far as the watch-list page needs it: the content
// area it fits into, and the restart of the feeds a list asks for when it
// drops its rows, made as the program makes it (every feed client drops its
// connection and its topics; the screens of this window hear nothing of it).
class RestartingFrame : public PageJumpsStub {
public:
    void RestartFeeds() override
    {
        PageJumpsStub::RestartFeeds();
        if (school)
            school->Disconnect();
    }

    SchoolStomp* school = nullptr;
};

// The page with the School feed of the stand-in running: the client ticks
// with the screens, the market serves its topics and its clock stands still,
// so a topic's figure is the same at every look.
class WatchListSchoolTest : public WatchListServicesTest {
protected:
    void SetUp() override
    {
        WatchListServicesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ViewStockUI::CurrentMode = 0;
        SchoolStomp::SetInternetState(&internet);
        school = std::make_unique<SchoolStomp>(connection.get());
        frame.school = school.get();
        frame.content = ShapeRect(0, 40, 1280, 760);
        MainFrameHost::SetCurrent(&frame);
        std::string reply;
        ASSERT_EQ(services->Control("POST", "market/clock", R"({"now": "2026/12/16 10:30:00", "held": true})", reply),
                  200)
            << reply;
        ASSERT_EQ(services->Control("POST", "feed/market", R"({"enabled": true, "rate": 1})", reply), 200) << reply;
    }
    void TearDown() override
    {
        std::string reply;
        if (services) {
            services->Control("POST", "feed/market", R"({"enabled": false})", reply);
            services->Control("POST", "market/clock", R"({"now": null})", reply);
        }
        if (context)
            context->Shutdown();
        MainFrameHost::Leave(&frame);
        WatchListServicesTest::TearDown();
        SchoolStomp::SetInternetState(nullptr);
    }
    // Once no worker runs a connection of it any more.
    void TearDownClients() override
    {
        frame.school = nullptr;
        school.reset();
    }
    void Frame(float dt) override
    {
        WatchListServicesTest::Frame(dt);
        if (school)
            school->Tick(dt);
    }

    // What a row shows of its School topics: the watch and battery digits,
    // the fork and the robot; empty parts are figures it lacks.
    static std::string Figures(const StockInfo& info)
    {
        const auto& row = static_cast<const ViewStockUI::MyStockInfo&>(info);
        using Row = ViewStockUI::MyStockInfo;
        return row.watchText + " " + row.batteryText + " " + row.signalCells[Row::kFork].text + " " +
               row.signalCells[Row::kRobot].text;
    }
    static bool Complete(const StockInfo& info)
    {
        const auto& row = static_cast<const ViewStockUI::MyStockInfo&>(info);
        return !row.watchText.empty() && !row.batteryText.empty() && SchoolStomp::Instance() &&
               SchoolStomp::Instance()->GetDeathCross(row.code);
    }
    static std::map<std::string, std::string> Shown(const ViewStockUI& list)
    {
        std::map<std::string, std::string> shown;
        for (const auto& row : list.GetRows())
            shown[row->code] = Figures(*row);
        return shown;
    }

    RestartingFrame frame;
    std::unique_ptr<SchoolStomp> school;
};

TEST_F(WatchListSchoolTest, TheRowsKeepTheirSchoolFiguresWhenThePageIsShownAgainAndResized)
{
    SignIn();
    auto* page = new CustomStockFrameUI(0);
    ASSERT_TRUE(page->Open(false));
    page->SetVisible(true);
    page->Relayout();
    ASSERT_TRUE(Pump([&] { return page->GetGroups().size() == 20u; }));
    ViewStockUI* list = dynamic_cast<ViewStockUI*>(page->GetPageFrame()->GetListView());
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->GetRows().empty());
    // Every row's topics have answered, and the rows have shown it for a
    // while (a topic's message is drawn at the list's next refresh).
    std::map<std::string, std::string> first;
    int still = 0;
    ASSERT_TRUE(Pump([&] {
        const bool complete = std::all_of(list->GetRows().begin(), list->GetRows().end(),
                                          [](const auto& row) { return Complete(*row); });
        const std::map<std::string, std::string> now = Shown(*list);
        still = complete && now == first ? still + 1 : 0;
        first = now;
        return still >= 60;
    }));
    const int restarts = frame.restarts;

    // Every frame from the moment the page shows again shows the same rows
    // with the same figures: through the groups' reply, which refreshes the
    // page once more, and through a resize of the window.
    struct Step {
        const char* name;
        std::function<void()> make;
    } steps[] = {
        {"shown again after another page",
         [&] {
             page->SetVisible(false);
             for (int i = 0; i < 10; ++i)
                 Frame(0.016f);
             seen.clear();
             page->SetVisible(true);
             page->Relayout();
         }},
        {"resized to 1920x1080",
         [&] {
             seen.clear();
             frame.content = ShapeRect(0, 50, 1920, 1040);
             page->Relayout();
             context->GetUIManager()->PostMessage(UIEvent(GameCenter::kMsgStockGroups, 0, 0, nullptr));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.make();
        int frames = 0;
        std::string differs;
        // Until the groups' reply (or the message standing for it) has been
        // handled, and a while after.
        ASSERT_TRUE(Pump([&] {
            if (differs.empty() && Shown(*list) != first) {
                differs = "frame " + std::to_string(frames) + ":";
                for (const auto& [code, figures] : Shown(*list))
                    if (first.count(code) && first.at(code) != figures)
                        differs += " " + code + " [" + first.at(code) + "] -> [" + figures + "]";
            }
            ++frames;
            return Last(GameCenter::kMsgStockGroups) != nullptr && frames > 60;
        }));
        EXPECT_EQ(differs, "");
        EXPECT_EQ(Shown(*list), first);
        EXPECT_EQ(frame.restarts, restarts);
    }
    page->SetVisible(false);
}

} // namespace
