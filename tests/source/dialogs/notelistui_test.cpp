// The School notes page and its notification popup against the local
// services: the lists a showing and the tabs ask for and the columns they
// fill, the "more" link, links to the browser and to stocks, avatars, the
// pictures fetched one at a time and read from the cache at the next
// showing, late and failed replies; the popup's notifications with the main
// frame shown or hidden and with notifications switched off.
#include "accountfixture.h"

#include "Vexo/crypto/md5.h"

#include "Vexo/display/image.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewerhscrollbar.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/shellopen.h"
#include "source/dialogs/dialogpages.h"
#include "source/dialogs/notelistui.h"
#include "source/dialogs/notepopupui.h"
#include "source/frame/pagefactory.h"
#include "source/frame/ui_slidectrl.h"
#include "source/market/emojipreset.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httprequest.h"
#include "source/net/imagecache.h"
#include "source/net/schoolapi.h"
#include "source/net/schoolstomp.h"
#include "source/shell/mainframeui.h"
#include "source/shell/mainui.h"

#include "source/frame/stringids.h"
#include "support/envelopecall.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The School API that keeps the order its requests were sent in (the
// service sees them in whatever order the workers deliver them).
class RecordingSchoolApi : public SchoolApi {
public:
    using SchoolApi::SchoolApi;
    bool Send(HTTPRequest* request, bool showBusy) override
    {
        // The daily reports' type, before the mark of the list's fresh starts.
        sentTypes.push_back(request->userText.substr(0, request->userText.find('#')));
        return SchoolApi::Send(request, showBusy);
    }
    std::vector<std::string> sentTypes;
};

class NoteListTest : public AccountDialogsTest {
protected:
    void SetUp() override
    {
        AccountDialogsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadEmojiPresets());
        School("reset", "{}");
        School("", "{}", "POST", "schoolfiles/reset");
        api = std::make_unique<RecordingSchoolApi>(connection.get());
        imageFolder = userFolder / "images";
        mkdir(imageFolder.c_str(), 0700);
        ImageCache::Init(connection.get(), imageFolder);
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            return true;
        });
        RegisterDialogPages();
    }
    void TearDown() override
    {
        if (connection)
            connection->CancelAll();
        // A reply may be finishing on a worker: the workers stop before the
        // School client goes, as they do when the program shuts down.
        if (scheduler)
            scheduler->Stop();
        ShellOpen::SetLauncher(nullptr);
        ImageCache::Init(nullptr, std::string());
        for (const char* name : {"SearchUI", "AddStockUI", "AddStockBatchUI", "SettingPageframeUI", "NoteListUI",
                                 "NotePopupUI"})
            PageFactory::Register(name, nullptr);
        api.reset();
        AccountDialogsTest::TearDown();
    }

    std::string School(const std::string& name, const std::string& body, const char* method = "POST",
                       const std::string& control = std::string())
    {
        std::string reply;
        EXPECT_EQ(services->Control(method, control.empty() ? "school/" + name : control, body, reply), 200)
            << name << ": " << reply;
        return reply;
    }

    // The School calls the service answered, oldest first.
    std::vector<EnvelopeCall> Calls() { return ReadEnvelopeCalls(School("log", "", "GET")); }

    NoteListUI* ShowPage()
    {
        auto* page = dynamic_cast<NoteListUI*>(PageFactory::Create("NoteListUI"));
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(kWidth, kHeight);
        page->SetVisible(true);
        return page;
    }

    bool WaitFilled(NoteListUI* page, int column, size_t count)
    {
        return PumpUntil([&] { return page->GetItems(column).size() >= count; });
    }

    // Waits until no picture of the column is loading any more and every
    // download's event has been delivered (a download reads as finished a
    // moment before its file is written).
    bool WaitPictures(NoteListUI* page, int column)
    {
        return PumpUntil([&] {
            if (connection->LiveCount() != 0)
                return false;
            for (const auto& item : page->GetItems(column))
                for (const auto& picture : item->pictures)
                    if (picture->loading || (!picture->image && !picture->failed))
                        return false;
            return true;
        });
    }

    // Clicks the middle of the first link of the item whose target is
    // target, as a press and a release at one point of the item panel.
    bool ClickLink(NoteListUI* page, int column, size_t index, const std::string& target)
    {
        const NoteListUI::Item& item = *page->GetItems(column)[index];
        HTMLViewer* html = page->GetItemViewer();
        Control* panel = page->GetItemPanel(column);
        for (HTMLItem* run : item.document->GetItems()) {
            if (run->link != target)
                continue;
            const int x = html->Left - page->GetItemPanel(0)->Left + html->ClientMargin + run->x + run->width / 2;
            const int y = item.top - page->GetScrollBar(column)->Position + html->Top - page->GetItemPanel(0)->Top +
                          html->ClientMargin + run->y + run->height / 2;
            page->OnItemPress(panel, 1, x, y);
            page->OnItemRelease(panel, 1, x, y);
            return true;
        }
        return false;
    }

    std::unique_ptr<RecordingSchoolApi> api;
    std::string imageFolder;
    std::vector<std::string> launched;
};

TEST_F(NoteListTest, AShowingAsksTypesTwoOneAndThreeAndEachTabItsOwnList)
{
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFilled(page, 0, 1) && WaitFilled(page, 1, 1) && WaitFilled(page, 2, 1));
    EXPECT_EQ(api->sentTypes, (std::vector<std::string>{"2", "1", "3"}));
    std::vector<EnvelopeCall> calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    std::vector<std::string> types;
    for (const EnvelopeCall& call : calls) {
        EXPECT_EQ(call.txid, "SCHOOL_O_08");
        types.push_back(call.Value("type"));
        EXPECT_EQ(call.Value("page"), "1");
        EXPECT_EQ(call.Value("keywork"), "<absent>");
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"1", "2", "3"}));
    // Ten records of the first page and a "more" item for page 2.
    for (int column = 0; column < 3; ++column) {
        ASSERT_EQ(page->GetItems(column).size(), 11u) << column;
        EXPECT_EQ(page->GetItems(column).back()->text, StringPreset::GetString(StringId::kMoreLink, 2));
    }
    EXPECT_EQ(page->GetItems(0)[0]->text, "daily 2-120");
    EXPECT_EQ(page->GetItems(1)[0]->text, "daily 1-120");
    EXPECT_EQ(page->GetItems(2)[0]->text, "daily 3-120");
    // Items stack one below the other, each as high as its text and pictures.
    const auto& column1 = page->GetItems(1);
    for (size_t i = 1; i < column1.size(); ++i)
        EXPECT_EQ(column1[i]->top, column1[i - 1]->top + column1[i - 1]->height);
    EXPECT_GT(page->GetScrollBar(1)->Max, 0);

    const struct {
        int tab;
        const char* txid;
        const char* firstText;
    } tabs[] = {{1, "SCHOOL_O_08", "daily 4-120"}, {2, "SCHOOL_O_08", "daily 5-120"}, {3, "SCHOOL_O_56", "text 115"},
                {4, "SCHOOL_O_41", "Media 1"}, {0, "SCHOOL_O_08", "daily 3-120"}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        const size_t before = Calls().size();
        page->OnTabButton(page->GetTabButton(tab.tab), 1, 1, 1);
        for (int i = 0; i < NoteListUI::kTabs; ++i)
            EXPECT_EQ(dynamic_cast<Button*>(page->GetTabButton(i))->Down, i == tab.tab);
        ASSERT_TRUE(PumpUntil([&] {
            return !page->GetItems(2).empty() && StartsWith(page->GetItems(2)[0]->text, tab.firstText);
        }));
        calls = Calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().txid, tab.txid);
        if (tab.tab == 3) {
            EXPECT_EQ(calls.back().Value("category"), "0");
            EXPECT_EQ(calls.back().Value("stockNo"), "");
        }
        if (tab.tab == 4) {
            ASSERT_EQ(page->GetItems(2).size(), 4u);
            EXPECT_EQ(page->GetItems(2)[3]->videoAddress, "https://media.example.test/4.m3u8");
            EXPECT_EQ(page->GetItems(2)[1]->top, page->GetItems(2)[0]->height);
        }
    }
    // Every showing starts the third column on tab 0 again.
    page->OnTabButton(page->GetTabButton(3), 1, 1, 1);
    page->SetVisible(false);
    page->SetVisible(true);
    EXPECT_EQ(page->GetSelectedTab(), 0);
    page->Close();
}

TEST_F(NoteListTest, TheMoreLinkAsksTheNextPageAndTheColumnGrows)
{
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    // Every column's first page is in before the test queues a reply of its
    // own: a column still asking for its first page would take that reply.
    for (int column = 0; column < 3; ++column)
        ASSERT_TRUE(WaitFilled(page, column, 11)) << column;
    ASSERT_TRUE(ClickLink(page, 1, 10, "p2"));
    ASSERT_TRUE(WaitFilled(page, 1, 21));
    bool asked = false;
    for (const EnvelopeCall& call : Calls())
        asked = asked || (call.Value("type") == "1" && call.Value("page") == "2");
    EXPECT_TRUE(asked) << "no request for the daily column's second page";
    EXPECT_EQ(page->GetItems(1)[10]->text, "daily 1-110");
    EXPECT_EQ(page->GetItems(1).back()->text, StringPreset::GetString(StringId::kMoreLink, 3));
    // The last page ends without a "more" item.
    School("queue", R"({"txid":"SCHOOL_O_08","reply":{"result":0,"page":"3","pageSize":"3","daily":[{"id":"1","content":"last"}]}})");
    ASSERT_TRUE(ClickLink(page, 1, 20, "p3"));
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(1).back()->text == "last"; }));
    page->Close();
}

// Each column scrolls on its own bar, and a click lands on the item drawn
// under the pointer in that column: with the three columns scrolled by
// different amounts, each column's "more" link still asks its next page.
TEST_F(NoteListTest, AClickOnAScrolledColumnTakesTheItemUnderThePointer)
{
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    for (int column = 0; column < 3; ++column)
        ASSERT_TRUE(WaitFilled(page, column, 11)) << column;
    const int scrolled[3] = {0, page->GetScrollBar(1)->Max, page->GetScrollBar(2)->Max / 2};
    ASSERT_GT(scrolled[1], 0);
    ASSERT_GT(scrolled[2], 0);
    for (int column = 0; column < 3; ++column)
        page->GetScrollBar(column)->Position = scrolled[column];
    for (const int column : {1, 2, 0}) {
        SCOPED_TRACE(column);
        ASSERT_EQ(page->GetScrollBar(column)->Position, scrolled[column]);
        ASSERT_TRUE(ClickLink(page, column, 10, "p2"));
        EXPECT_TRUE(WaitFilled(page, column, 21));
    }
    page->Close();
}

TEST_F(NoteListTest, LinksGoToTheBrowserOrTheStockAndTheServiceTextStaysText)
{
    MainUI::SetReadyCheck([] { return false; });
    auto* main = new MainFrameUI;
    ASSERT_TRUE(main->Open(false));
    School("state", R"({"daily":{"1":[
        {"id":"3","content":"see http://x.test/a?b=1&c=2. <b>now</b>","stock":"2330","rebot_type":"1"},
        {"id":"2","content":"quote","stock":"\"><img src=x>","rebot_type":"9999"}]}})");
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFilled(page, 1, 2));
    const auto& items = page->GetItems(1);
    EXPECT_EQ(items[0]->text, "see <a href=\"http://x.test/a?b=1&c=2.\">http://x.test/a?b=1&c=2.</a> &lt;b&gt;now&lt;/b&gt;" +
                                  StringPreset::GetString(StringId::kStockLink, "2330"));
    EXPECT_EQ(items[1]->text, "quote" + StringPreset::GetString(StringId::kStockLink, "&quot;&gt;&lt;img src=x&gt;"));
    // Avatars: the emoji row's name and picture, nothing for a missing row.
    EXPECT_EQ(items[0]->nameText, EmojiPreset::Find(1)->Name);
    EXPECT_NE(items[0]->avatar, nullptr);
    EXPECT_EQ(items[1]->nameText, "");
    EXPECT_EQ(items[1]->avatar, nullptr);

    ASSERT_TRUE(ClickLink(page, 1, 0, "http://x.test/a?b=1&c=2."));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], "http://x.test/a?b=1&c=2.");
    ASSERT_TRUE(ClickLink(page, 1, 0, "#2330"));
    EXPECT_EQ(main->GetSymbol(), "2330");
    // A drag past the threshold is no click.
    main->ClearSymbol();
    Control* panel = page->GetItemPanel(1);
    page->OnItemPress(panel, 1, 20, 20);
    page->OnItemDrag(panel, 20, 60);
    page->OnItemRelease(panel, 1, 20, 60);
    EXPECT_EQ(main->GetSymbol(), "");
    page->Close();
    main->Close();
    Run(0.1f);
    MainUI::SetReadyCheck(nullptr);
}

TEST_F(NoteListTest, PicturesComeOneAtATimeInOrderAndFromTheCacheNextTime)
{
    School("pictures", "{}");
    School("", R"({"delay":0.2})", "POST", "schoolfiles/config");
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFilled(page, 0, 1));
    ASSERT_TRUE(WaitPictures(page, 0));
    MarkupNode state;
    JsonDocument(&state).Parse(School("", "", "GET", "schoolfiles/state"));
    EXPECT_EQ(state.FindChild("max_concurrent")->Value(), "1");
    std::vector<std::string> served;
    for (MarkupNode* name = state.FindChild("served"); name; name = state.FindNextChild())
        served.push_back(name->Value());
    const std::vector<std::string> order = {"p600x300.png", "j64x32.jpg", "missing.png",
                                            "corrupt.png",  "n80x40",     "huge.png"};
    EXPECT_EQ(served, order);

    Run(0.1f);
    const NoteListUI::Item& item = *page->GetItems(0)[0];
    ASSERT_EQ(item.pictures.size(), 6u);
    const int w = page->GetItemViewer()->Width;
    const int gap = page->GetItemViewer()->ClientMargin;
    const struct {
        bool loaded;
        int height;
    } expected[] = {{true, w * 300 / 600}, {true, w * 32 / 64}, {false, 0},
                    {false, 0},             {true, w * 40 / 80}, {false, 0}};
    int sum = 0;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(order[i]);
        const NoteListUI::Picture& picture = *item.pictures[i];
        EXPECT_EQ(picture.image != nullptr, expected[i].loaded);
        EXPECT_EQ(picture.failed, !expected[i].loaded);
        EXPECT_EQ(picture.height, expected[i].height);
        EXPECT_EQ(picture.width, expected[i].loaded ? w : 0);
        if (expected[i].loaded) {
            EXPECT_EQ(picture.y, sum);
            sum += picture.height + gap;
        }
    }
    EXPECT_EQ(item.height, item.pictureTop + sum);
    EXPECT_EQ(page->GetItems(0)[1]->top, item.height);
    // The pictures are cached under the digest of the address before the
    // extension, or of the whole address with ".jpg".
    const auto md5 = [](const std::string& text) { return Md5Hex(text.data(), static_cast<uint32_t>(text.size())); };
    EXPECT_EQ(NoteListUI::Picture::CacheName("https://h/x.png"), md5("https://h/x") + ".png");
    EXPECT_EQ(NoteListUI::Picture::CacheName("https://h.y/x"), md5("https://h.y/x") + ".jpg");
    EXPECT_EQ(NoteListUI::Picture::CacheName("https://h/x.php"), md5("https://h/x.php") + ".jpg");

    // Another page reads the good pictures from the cache, with no request.
    page->Close();
    Run(0.1f);
    School("", "{}", "POST", "schoolfiles/reset");
    NoteListUI* again = ShowPage();
    ASSERT_TRUE(WaitFilled(again, 0, 1));
    ASSERT_TRUE(WaitPictures(again, 0));
    state = MarkupNode();
    JsonDocument(&state).Parse(School("", "", "GET", "schoolfiles/state"));
    served.clear();
    for (MarkupNode* name = state.FindChild("served"); name; name = state.FindNextChild())
        served.push_back(name->Value());
    for (const char* cached : {"p600x300.png", "j64x32.jpg", "n80x40"})
        EXPECT_EQ(std::count(served.begin(), served.end(), cached), 0) << cached;
    EXPECT_NE(again->GetItems(0)[0]->pictures[0]->image, nullptr);
    again->Close();
}

TEST_F(NoteListTest, AScrolledNotesPicturesAreDrawnWithItsTextWhereTheNoteStands)
{
    // What the column draws goes to a display that records it: each loaded
    // picture's texture, where it is stretched to.
    RecordingDisplay display(kWidth, kHeight);
    display.AddListener(std::make_unique<FixedMetricsFont>());
    ShapeDisplay* const before = ShapeDisplay::Current();
    ShapeDisplay::SetCurrent(&display);
    School("pictures", "{}");
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFilled(page, 0, 1));
    ASSERT_TRUE(WaitPictures(page, 0));
    Run(0.1f);
    const NoteListUI::Item& item = *page->GetItems(0)[0];
    Control* panel = page->GetItemPanel(0);
    ScrollBar* bar = page->GetScrollBar(0);
    // The notes are taller than the column.
    ASSERT_GT(bar->Max, 0);
    // Where each loaded picture's texture is drawn, its top and its height.
    auto drawnTops = [&] {
        display.ClearCalls();
        page->PaintColumn(panel);
        std::vector<std::pair<int, int>> tops;
        for (const auto& picture : item.pictures) {
            if (!picture->image)
                continue;
            const ShapeTexture* texture = picture->image->GetTexture();
            int found = 0;
            for (const RecordingDisplay::Call& call : display.CallsOf("DrawTexture")) {
                if (call.texture != texture || call.ints.size() < 8)
                    continue;
                ++found;
                tops.emplace_back(call.ints[5], call.ints[7] - call.ints[5]);
            }
            EXPECT_EQ(found, 1) << picture->address;
        }
        return tops;
    };
    bar->Position = 0;
    const std::vector<std::pair<int, int>> unscrolled = drawnTops();
    ASSERT_EQ(unscrolled.size(), 3u);
    // Scrolls that keep the note in view, up to the column's end.
    const int reach = std::min(bar->Max, item.height - 1);
    ASSERT_GT(reach, 100);
    for (const int position : {1, reach / 3, 2 * reach / 3, reach}) {
        SCOPED_TRACE(position);
        bar->Position = position;
        const std::vector<std::pair<int, int>> scrolled = drawnTops();
        ASSERT_EQ(scrolled.size(), unscrolled.size());
        for (size_t i = 0; i < scrolled.size(); ++i) {
            EXPECT_EQ(scrolled[i].first, unscrolled[i].first - position) << i;
            EXPECT_EQ(scrolled[i].second, unscrolled[i].second) << i;
        }
    }
    page->Close();
    ShapeDisplay::SetCurrent(before);
}

TEST_F(NoteListTest, LateFailedAndHiddenRepliesLeaveTheColumnsAlone)
{
    NoteListUI* page = ShowPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFilled(page, 2, 11) && WaitFilled(page, 0, 11));
    page->OnTabButton(page->GetTabButton(3), 1, 1, 1);
    ASSERT_TRUE(PumpUntil([&] { return StartsWith(page->GetItems(2)[0]->text, "text 115"); }));
    const struct {
        int id;
        int value;
        intptr_t data;
        bool visible;
        bool handled;
    } events[] = {
        {SchoolApi::kMsgDailyReports, 0, 3, true, true},     // a late answer of tab 0
        {SchoolApi::kMsgDailyReports, 9038, 2, true, true},  // a failure
        {SchoolApi::kMsgMedia, 0, 0, true, true},            // videos while notes are chosen
        {SchoolApi::kMsgDailyReports, 0, 2, false, false},   // hidden
    };
    const NoteListUI::Item* first0 = page->GetItems(0)[0].get();
    for (const auto& e : events) {
        SCOPED_TRACE(e.id);
        page->SetVisible(e.visible);
        bool handled = false;
        page->OnEvent(UIEvent(e.id, e.value, e.data, nullptr), &handled);
        EXPECT_EQ(handled, e.handled);
        EXPECT_TRUE(StartsWith(page->GetItems(2)[0]->text, "text 115"));
        EXPECT_EQ(page->GetItems(0)[0].get(), first0);
    }
    // Event 7 marks a layout pass and goes on; the next frame lays out.
    page->SetVisible(true);
    Run(0.1f);
    bool handled = false;
    page->OnEvent(UIEvent(ImageCache::kMsgImageReady, 0, 0, nullptr), &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(page->GetRelayoutFlag());
    Frame();
    EXPECT_FALSE(page->GetRelayoutFlag());
    page->Close();
}

// ---- searching ----

// Lists of our own for the searched columns (daily types 1 to 3 and the
// notes), newest first: twelve CJK reports with a space in the phrase, three
// with "TSMC" in either case, five plain ones; twenty in all, two pages.
std::string SearchRecords(bool notes)
{
    std::vector<std::string> contents;
    for (int n = 12; n >= 1; --n)
        contents.push_back("台積電 法說會 紀要 " + std::to_string(n));
    for (const char* text : {"Weekly TSMC outlook", "tsmc ADR", "TsMc supply"})
        contents.push_back(text);
    for (int n = 5; n >= 1; --n)
        contents.push_back("plain " + std::to_string(n));
    std::string rows;
    for (size_t i = 0; i < contents.size(); ++i) {
        const std::string id = std::to_string(299 - i);
        rows += (i ? "," : "") + std::string("{\"id\":\"") + id + "\",\"content\":\"" + contents[i] + "\"" +
                (notes ? ",\"title\":\"note " + id + "\",\"stockNo\":\"\"" : "") + "}";
    }
    return "[" + rows + "]";
}

class NoteSearchTest : public NoteListTest {
protected:
    void SetUp() override
    {
        NoteListTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string daily = SearchRecords(false);
        School("state", R"({"daily":{"1":)" + daily + R"(,"2":)" + daily + R"(,"3":)" + daily + R"(},"notes":)" +
                            SearchRecords(true) + "}");
    }

    static std::string More(int page) { return StringPreset::GetString(StringId::kMoreLink, page); }

    // The texts of the column's items in order.
    static std::vector<std::string> Texts(NoteListUI* page, int column)
    {
        std::vector<std::string> texts;
        for (const auto& item : page->GetItems(column))
            texts.push_back(item->text);
        return texts;
    }

    // The latest call for the column's list (the selected tab's in column 2).
    EnvelopeCall LastCallOf(NoteListUI* page, int column)
    {
        const bool notes = column == 2 && page->GetSelectedTab() == 3;
        const std::string type = column == 0 ? "2" : column == 1 ? "1" : std::to_string(3 + page->GetSelectedTab());
        std::vector<EnvelopeCall> calls = Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (notes && it->txid == "SCHOOL_O_56")
                return *it;
            if (!notes && it->txid == "SCHOOL_O_08" && it->Value("type") == type)
                return *it;
        }
        return EnvelopeCall();
    }

    // Every column's first page is in: no request of the showing is still
    // on its way.
    NoteListUI* ShowFilled()
    {
        NoteListUI* page = ShowPage();
        for (int column = 0; column < 3 && page; ++column)
            EXPECT_TRUE(WaitFilled(page, column, 11)) << column;
        return page;
    }
};

// What a search sends and what the column then shows, column by column: a
// keyword that finds some records (letters of either case alike), one that
// finds none, a CJK phrase with a space whose "more" item asks the next page
// of the same phrase, and the empty keyword that brings the whole list back.
TEST_F(NoteSearchTest, ASearchAsksTheColumnsListForTheKeywordAndShowsWhatCameBack)
{
    NoteListUI* page = ShowFilled();
    ASSERT_NE(page, nullptr);
    std::vector<std::string> phrase;
    for (int n = 12; n >= 1; --n)
        phrase.push_back("台積電 法說會 紀要 " + std::to_string(n));
    const std::vector<std::string> tsmc = {"Weekly TSMC outlook", "tsmc ADR", "TsMc supply"};
    const std::string none = "<center>" + StringPreset::GetString(StringId::kNoData) + "</center>";
    const struct {
        int column;
        int tab;
        const char* keywordField;
    } columns[] = {{0, 0, "keywork"}, {1, 0, "keywork"}, {2, 0, "keywork"}, {2, 3, "keyword"}};
    for (const auto& c : columns) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " tab " + std::to_string(c.tab));
        if (c.tab != page->GetSelectedTab()) {
            page->OnTabButton(page->GetTabButton(c.tab), 1, 1, 1);
            ASSERT_TRUE(PumpUntil([&] {
                return LastCallOf(page, 2).txid == (c.tab == 3 ? "SCHOOL_O_56" : "SCHOOL_O_08") &&
                       page->GetItems(2).size() == 11 && page->GetItems(2)[0]->text == phrase[0];
            }));
        }
        const struct {
            const char* typed;
            std::string sent;  // the keyword field, "<absent>" when none goes
            int morePage;      // the "more" item's page, 0 for none
            std::vector<std::string> shown;
        } searches[] = {
            {"tsmc", "tsmc", 2, tsmc},
            {"  no such words ", "no such words", 0, {none}},
            {" 法說會 紀要", "法說會 紀要", 2, {phrase.begin(), phrase.begin() + 10}},
            {"", "<absent>", 2, {phrase.begin(), phrase.begin() + 10}},
        };
        for (const auto& search : searches) {
            SCOPED_TRACE(search.typed);
            page->GetScrollBar(c.column)->Position = page->GetScrollBar(c.column)->Max;
            page->Search(c.column, search.typed);
            EXPECT_EQ(page->GetScrollBar(c.column)->Position, 0);
            ASSERT_TRUE(PumpUntil([&] { return !page->GetItems(c.column).empty(); }));
            std::vector<std::string> expected = search.shown;
            if (search.morePage)
                expected.push_back(More(search.morePage));
            EXPECT_EQ(Texts(page, c.column), expected);
            const EnvelopeCall call = LastCallOf(page, c.column);
            EXPECT_EQ(call.Value(c.keywordField), search.sent);
            EXPECT_EQ(call.Value("page"), "1");
            EXPECT_EQ(page->GetKeyword(c.column), search.sent == "<absent>" ? "" : search.sent);
            EXPECT_EQ(dynamic_cast<Button*>(page->GetSearchButton(c.column))->Down, search.sent != "<absent>");
        }
        // The phrase again, then its "more" item: page 2 of the phrase.
        page->Search(c.column, "法說會 紀要");
        ASSERT_TRUE(PumpUntil([&] { return page->GetItems(c.column).size() == 11; }));
        ASSERT_TRUE(ClickLink(page, c.column, 10, "p2"));
        ASSERT_TRUE(PumpUntil([&] { return page->GetItems(c.column).size() >= 13; }));
        EnvelopeCall call = LastCallOf(page, c.column);
        EXPECT_EQ(call.Value(c.keywordField), "法說會 紀要");
        EXPECT_EQ(call.Value("page"), "2");
        std::vector<std::string> expected = phrase;
        expected.push_back(More(3));
        EXPECT_EQ(Texts(page, c.column), expected);
        // The whole list again, for the next column's start.
        page->Search(c.column, "");
        ASSERT_TRUE(PumpUntil([&] { return page->GetItems(c.column).size() == 11; }));
    }
    // The other columns kept what they showed.
    EXPECT_EQ(page->GetItems(0)[0]->text, phrase[0]);
    page->Close();
}

// Each tab of the third column keeps its own keyword; the videos, which the
// service cannot search, are filtered by title on the page; hiding the page
// closes an open edit, and a showing asks the lists for the kept keywords.
TEST_F(NoteSearchTest, EachTabKeepsItsKeywordAndTheVideosAreFilteredByTitle)
{
    NoteListUI* page = ShowFilled();
    ASSERT_NE(page, nullptr);
    const std::string none = "<center>" + StringPreset::GetString(StringId::kNoData) + "</center>";
    page->Search(2, "TSMC");
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(2).size() == 4; }));
    const struct {
        int tab;
        const char* keyword;  // the tab's own keyword
        const char* sent;     // what its list is asked for
        const char* first;    // its first item once it is in
    } tabs[] = {{3, "", "<absent>", "台積電 法說會 紀要 12"},
                {4, "", "", "Media 1"},
                {0, "TSMC", "TSMC", "Weekly TSMC outlook"},
                {3, "", "<absent>", "台積電 法說會 紀要 12"}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        page->OnTabButton(page->GetTabButton(tab.tab), 1, 1, 1);
        EXPECT_EQ(page->GetKeyword(2), tab.keyword);
        EXPECT_EQ(dynamic_cast<Button*>(page->GetSearchButton(2))->Down, *tab.keyword != 0);
        ASSERT_TRUE(PumpUntil([&] { return !page->GetItems(2).empty() && page->GetItems(2)[0]->text == tab.first; }));
        if (tab.tab != 4)
            EXPECT_EQ(LastCallOf(page, 2).Value(tab.tab == 3 ? "keyword" : "keywork"), tab.sent);
    }
    // The videos "Media 1" .. "Media 4": a title search on the loaded list.
    page->OnTabButton(page->GetTabButton(4), 1, 1, 1);
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(2).size() == 4; }));
    // Every list asked so far is logged before the count is taken.
    ASSERT_TRUE(Settle());
    const size_t calls = Calls().size();
    const struct {
        const char* keyword;
        std::vector<std::string> shown;
    } videos[] = {{"media 3", {"Media 3"}}, {"MEDIA", {"Media 1", "Media 2", "Media 3", "Media 4"}},
                  {"電影", {none}}, {"", {"Media 1", "Media 2", "Media 3", "Media 4"}}, {"edia 4", {"Media 4"}}};
    for (const auto& v : videos) {
        SCOPED_TRACE(v.keyword);
        page->Search(2, v.keyword);
        EXPECT_EQ(Texts(page, 2), v.shown);
        // The note that nothing matched is no video: a click on it plays nothing.
        for (const auto& item : page->GetItems(2))
            EXPECT_EQ(item->videoAddress.empty(), v.shown[0] == none);
    }
    // A search that asked would still be on its way: it is logged once answered.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Calls().size(), calls) << "a video search asked the service";
    // Relaid out, the videos stay filtered; back on the tab, too.
    page->Relayout();
    EXPECT_EQ(Texts(page, 2), std::vector<std::string>{"Media 4"});
    page->OnTabButton(page->GetTabButton(3), 1, 1, 1);
    page->OnTabButton(page->GetTabButton(4), 1, 1, 1);
    EXPECT_EQ(page->GetKeyword(2), "edia 4");
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(2).size() == 1 && page->GetItems(2)[0]->text == "Media 4"; }));

    // A showing starts on tab 0 and asks each list for its kept keyword.
    // An answer to the list's earlier query, delivered after the search has
    // begun, finds the list emptied by it: the column does not take it for
    // an answer that found nothing, it waits for the search's own.
    const std::string before0 = api->DailyReportsMark(2);
    page->Search(0, "tsmc");
    ASSERT_TRUE(page->GetItems(0).empty());
    UIEvent late(SchoolApi::kMsgDailyReports, 0, 2, nullptr);
    late.text = before0;
    bool handled = false;
    page->OnEvent(late, &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(page->GetItems(0).empty());
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(0).size() == 4; }));
    page->OpenSearch(1);
    ASSERT_TRUE(page->GetSearchEdit()->Visible);
    page->SetVisible(false);
    EXPECT_FALSE(page->GetSearchEdit()->Visible);
    EXPECT_EQ(page->GetSearchColumn(), -1);
    // The videos' list asked again on the tab's return may still be on its
    // way: the service logs it only when it reads it.
    ASSERT_TRUE(PumpUntil([&] { return connection->LiveCount() == 0; }));
    const size_t before = Calls().size();
    page->SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return Calls().size() >= before + 3; }));
    std::vector<EnvelopeCall> all = Calls();
    std::vector<std::pair<std::string, std::string>> asked;
    for (size_t i = before; i < all.size(); ++i)
        asked.emplace_back(all[i].Value("type"), all[i].Value("keywork"));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                         {"1", "<absent>"}, {"2", "tsmc"}, {"3", "TSMC"}}));
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(2).size() == 4 && page->GetItems(0).size() == 4; }));
    EXPECT_EQ(page->GetItems(2)[0]->text, "Weekly TSMC outlook");
    page->Close();
}

// A person's way: a click on a column's 搜尋 opens the edit over that
// column, typed text and Return run the search; Escape closes it unsearched;
// a second click on 搜尋 runs what was typed; everything through the
// window's input.
TEST_F(NoteSearchTest, PressingSearchThenTypingAndReturnRunsTheSearch)
{
    NoteListUI* page = ShowFilled();
    ASSERT_NE(page, nullptr);
    UIManager* manager = context->GetUIManager();
    const auto click = [&](Control* control) {
        const Point p(control->Left + control->Width / 2, control->Top + control->Height / 2);
        manager->OnInput(UIManager::kLeftDown, &p, nullptr);
        manager->OnInput(UIManager::kLeftUp, &p, nullptr);
        Frame();
    };
    const auto type = [&](const std::string& text) {
        for (int p = 0, n; (n = Edit::CharStep(text, p)) > 0; p += n) {
            const std::string one = text.substr(static_cast<size_t>(p), static_cast<size_t>(n));
            manager->OnInput(UIManager::kText, nullptr, one.c_str());
        }
        Frame();
    };
    const auto key = [&](int code) {
        manager->OnInput(UIManager::kKeyDown, nullptr, &code);
        manager->OnInput(UIManager::kKeyUp, nullptr, &code);
        Frame();
    };
    Edit* edit = page->GetSearchEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->Visible);

    click(page->GetSearchButton(1));
    ASSERT_EQ(page->GetSearchColumn(), 1);
    EXPECT_TRUE(edit->Visible);
    EXPECT_TRUE(edit->IsFocused());
    // Within its column and over none of the page's buttons: beside the
    // button in the header row where the row has room (the first two
    // columns), over the top of the column where the tabs fill it.
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        page->OpenSearch(column);
        const Control* panel = page->GetItemPanel(column);
        const Control* button = page->GetSearchButton(column);
        EXPECT_GE(edit->Left, panel->Left);
        EXPECT_LE(edit->Left + edit->Width, panel->Left + panel->Width);
        EXPECT_GE(edit->Width, 160);
        const auto overlaps = [&](const Control* c) {
            return c && c->Visible && c->Left < edit->Left + edit->Width && edit->Left < c->Left + c->Width &&
                   c->Top < edit->Top + edit->Height && edit->Top < c->Top + c->Height;
        };
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(overlaps(page->GetSearchButton(k))) << k;
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_FALSE(overlaps(page->GetTabButton(tab))) << tab;
        EXPECT_EQ(edit->Top, column < 2 ? button->Top : panel->Top);
    }
    page->OpenSearch(1);
    type("法說會 紀要");
    EXPECT_EQ(edit->GetText(), "法說會 紀要");
    key(kKeyReturn);
    EXPECT_FALSE(edit->Visible);
    EXPECT_EQ(page->GetSearchColumn(), -1);
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(1).size() == 11 && page->GetKeyword(1) == "法說會 紀要"; }));
    EXPECT_EQ(LastCallOf(page, 1).Value("keywork"), "法說會 紀要");
    EXPECT_EQ(page->GetItems(1)[0]->text, "台積電 法說會 紀要 12");

    // Escape: nothing asked, the keyword stays.
    ASSERT_TRUE(Settle());
    const size_t calls = Calls().size();
    click(page->GetSearchButton(1));
    EXPECT_EQ(edit->GetText(), "法說會 紀要") << "the edit opens with the column's keyword";
    type("x");
    key(kKeyEscape);
    EXPECT_FALSE(edit->Visible);
    Run(0.2f);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Calls().size(), calls);
    EXPECT_EQ(page->GetKeyword(1), "法說會 紀要");

    // The button again runs what was typed; an emptied edit brings the whole
    // list back.
    click(page->GetSearchButton(0));
    ASSERT_EQ(page->GetSearchColumn(), 0);
    type("TSMC");
    click(page->GetSearchButton(0));
    EXPECT_FALSE(edit->Visible);
    ASSERT_TRUE(PumpUntil([&] { return page->GetItems(0).size() == 4; }));
    EXPECT_EQ(page->GetItems(0)[1]->text, "tsmc ADR");
    click(page->GetSearchButton(1));
    for (int i = 0; i < 20; ++i)
        key(8);  // backspace
    EXPECT_EQ(edit->GetText(), "");
    key(kKeyReturn);
    ASSERT_TRUE(PumpUntil([&] { return page->GetKeyword(1).empty() && page->GetItems(1).size() == 11; }));
    EXPECT_EQ(LastCallOf(page, 1).Value("keywork"), "<absent>");
    page->Close();
}

TEST_F(NoteListTest, TheLayoutsHoldEveryBoundWidgetWithItsType)
{
    enum class Kind { Any, Label, Button, Html, ScrollBar, BitPanel, Edit };
    const auto is = [](Control* control, Kind kind) {
        switch (kind) {
        case Kind::Any: return control != nullptr;
        case Kind::Label: return dynamic_cast<Label*>(control) != nullptr;
        case Kind::Button: return dynamic_cast<Button*>(control) != nullptr;
        case Kind::Html: return dynamic_cast<HTMLViewer*>(control) != nullptr;
        case Kind::ScrollBar: return dynamic_cast<ScrollBar*>(control) != nullptr;
        case Kind::BitPanel: return dynamic_cast<BitPanel*>(control) != nullptr;
        case Kind::Edit: return dynamic_cast<Edit*>(control) != nullptr;
        }
        return false;
    };
    std::vector<std::pair<std::string, Kind>> list = {
        {"BasePanel", Kind::Any},        {"BgPanel", Kind::Any},         {"ItemHTML", Kind::Html},
        {"NameLabel", Kind::Label},      {"TimeLabel", Kind::Label},     {"AvatarPanel", Kind::BitPanel},
        {"VideoPanel", Kind::Any},       {"VideoTimeLabel", Kind::Label}, {"VideoHTML", Kind::Html},
        {"SearchEdit", Kind::Edit}};
    for (int k = 0; k < 3; ++k) {
        list.emplace_back("ItemPanel" + std::to_string(k), Kind::Any);
        list.emplace_back("ScrollBar" + std::to_string(k), Kind::ScrollBar);
        list.emplace_back("SearchButton" + std::to_string(k), Kind::Button);
    }
    for (int i = 0; i < NoteListUI::kTabs; ++i)
        list.emplace_back("PageButton" + std::to_string(i), Kind::Button);
    const std::vector<std::pair<std::string, Kind>> popup = {{"BasePanel", Kind::Any},
                                                             {"BgPanel", Kind::Any},
                                                             {"TitleLabel", Kind::Label},
                                                             {"OkButton", Kind::Button},
                                                             {"CancelButton", Kind::Button}};
    const struct {
        CustomUI* screen;
        const char* layout;
        const std::vector<std::pair<std::string, Kind>>& names;
    } cases[] = {{new NoteListUI, "notelistui.xml", list}, {new NotePopupUI, "notepopupui.xml", popup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(c.screen->GetLayoutFile(), c.layout);
        ASSERT_TRUE(c.screen->Open(false));
        for (const auto& name : c.names)
            EXPECT_TRUE(is(Named(c.screen, name.first.c_str()), name.second)) << name.first;
    }
    // The item templates stand inside the first item of column 0, the video
    // ones inside column 2; all are hidden stamps.
    CustomUI* notes = cases[0].screen;
    Control* first = Named(notes, "ItemPanel0");
    for (const char* stamp : {"ItemHTML", "NameLabel", "TimeLabel", "AvatarPanel"}) {
        Control* control = Named(notes, stamp);
        EXPECT_GE(control->Top, first->Top) << stamp;
        EXPECT_GE(control->Left, first->Left) << stamp;
        EXPECT_LE(control->Left + control->Width, first->Left + first->Width) << stamp;
        EXPECT_FALSE(control->Visible) << stamp;
    }
    // The search edit waits hidden until a 搜尋 button opens it.
    EXPECT_FALSE(Named(notes, "SearchEdit")->Visible);
    Control* third = Named(notes, "ItemPanel2");
    for (const char* stamp : {"VideoPanel", "VideoTimeLabel", "VideoHTML"}) {
        Control* control = Named(notes, stamp);
        EXPECT_GE(control->Top, third->Top) << stamp;
        EXPECT_GE(control->Left, third->Left) << stamp;
        EXPECT_FALSE(control->Visible) << stamp;
    }
    // The stamps are painted once per item: a text wider or longer than the
    // stamp must not bring up the viewer's own scroll bars over the item.
    for (const char* stamp : {"ItemHTML", "VideoHTML"}) {
        SCOPED_TRACE(stamp);
        auto* viewer = dynamic_cast<HTMLViewer*>(Named(notes, stamp));
        ASSERT_NE(viewer, nullptr);
        std::string html;
        for (int line = 0; line < 40; ++line)
            html += "<p><img src=\"a.png\" width=\"2000\" height=\"40\">" + std::string(40, 'x') + "</p>";
        viewer->Document.SetText(html, false);
        viewer->LoadDocument();
        ASSERT_GT(viewer->GetContentWidth(), viewer->Width);
        ASSERT_GT(viewer->GetContentHeight(), viewer->Height);
        viewer->GetHScrollBar()->Update();
        viewer->GetVScrollBar()->Update();
        EXPECT_FALSE(viewer->GetHScrollBar()->Visible);
        EXPECT_FALSE(viewer->GetVScrollBar()->Visible);
    }
    for (const auto& c : cases)
        c.screen->Close();
    Run(0.1f);
}

// ---- the popup ----

class NotePopupTest : public NoteListTest {
protected:
    void SetUp() override
    {
        NoteListTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SchoolStomp::Notifications().Clear();
        feed = std::make_unique<SchoolStomp>(connection.get());
        FeedBroadcast::SetSink([this](const UIEvent& event) { context->GetUIManager()->PostMessage(event); });
        MainUI::SetReadyCheck([] { return false; });
        main = new MainFrameUI;
        ASSERT_TRUE(main->Open(true));
        main->SetVisible(true);
        Run(0.1f);
        for (UI* child : main->GetChildren().Snapshot())
            if (auto* found = dynamic_cast<NotePopupUI*>(child))
                popup = found;
        ASSERT_NE(popup, nullptr);
    }
    void TearDown() override
    {
        if (main)
            main->Close();
        if (context)
            Run(0.1f);
        FeedBroadcast::SetSink(nullptr);
        MainUI::SetReadyCheck(nullptr);
        feed.reset();
        SchoolStomp::Notifications().Clear();
        NoteListTest::TearDown();
    }

    void Push(const std::string& id, const std::string& content)
    {
        feed->OnMessage("/topic/PCPusher.M1", "/topic/PCPusher.M1",
                        R"([{"id":")" + id + R"(","type":"1","content":")" + content + R"("}])");
        Run(0.05f);
    }
    bool Shown(const std::string& id) { return SchoolStomp::Notifications().FindByKey(id)->shown; }
    std::string Caption() { return popup->GetTitleLabel()->Caption; }

    std::unique_ptr<SchoolStomp> feed;
    MainFrameUI* main = nullptr;
    NotePopupUI* popup = nullptr;
};

TEST_F(NotePopupTest, NotificationsShowInTurnUnlessSwitchedOffOrTheFrameIsHidden)
{
    EXPECT_FALSE(popup->IsVisible());
    Push("a", "first");
    Push("b", "second");
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(Caption(), "second");
    EXPECT_TRUE(Shown("a") && Shown("b"));

    // Switched off: marked shown, never shown.
    popup->OnCancelButton(nullptr);
    EXPECT_FALSE(popup->IsVisible());
    profile->ShowNotif = false;
    Push("c", "quiet");
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(Shown("c"));
    profile->ShowNotif = true;

    // The frame hidden: kept for the first event after it shows again,
    // which takes everything unread at once and shows the newest, so the
    // notice does not come back once for every one that queued.
    main->SetVisible(false);
    Push("d", "kept");
    EXPECT_FALSE(Shown("d"));
    main->SetVisible(true);
    Push("e", "later");
    EXPECT_EQ(Caption(), "later");
    EXPECT_TRUE(Shown("d") && Shown("e"));
    popup->OnCancelButton(nullptr);
    main->SetVisible(false);
    Push("f", "waiting");
    main->SetVisible(true);

    // An unknown subscription changes nothing and is still taken.
    bool handled = false;
    popup->OnEvent([] {
        UIEvent event(SchoolStomp::kNotificationEvent, 0, 0, nullptr);
        event.text = "/topic/none";
        return event;
    }(), &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(Shown("f"));

    // OK hides it and shows the notes list.
    popup->OnOkButton(nullptr);
    EXPECT_FALSE(popup->IsVisible());
    ASSERT_NE(main->GetActivePage(), nullptr);
    EXPECT_STREQ(main->GetActivePage()->GetClassName(), "NoteListUI");
}

// The notice comes to rest inside the window and lies over none of the
// frame's buttons (the menu, the tool buttons at the top right), at the
// window's sizes; the clicks meant for them reach them.
TEST_F(NotePopupTest, TheNoticeRestsInsideTheWindowClearOfTheFramesButtons)
{
    const std::pair<int, int> sizes[] = {{kWidth, kHeight}, {1280, 800}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        context->Resize(size.first, size.second, true);
        Run(0.1f);
        popup->OnCancelButton(nullptr);
        Push("rest" + std::to_string(size.first), "1101 進入多方訊號池");
        ASSERT_TRUE(popup->IsVisible());
        // It slides in over a second or two of the program's time.
        for (int i = 0; i < 80; ++i)
            Run(0.05f);
        EXPECT_EQ(popup->GetSlideCtrl()->GetRunningSpeed(), 0.0f) << "still sliding";
        const Control* box = Named(popup, "BgPanel");
        ASSERT_NE(box, nullptr);
        EXPECT_GE(box->Left, 0);
        EXPECT_GE(box->Top, 0);
        EXPECT_LE(box->Left + box->Width, size.first);
        EXPECT_LE(box->Top + box->Height, size.second);
        for (const char* name : {"MenuButton0", "MenuButton9", "MenuButton10", "BrowseButton", "SearchButton",
                                 "EyeButton", "LogoutButton"}) {
            const Control* button = Named(main, name);
            ASSERT_NE(button, nullptr) << name;
            const bool apart = box->Left >= button->Left + button->Width || button->Left >= box->Left + box->Width ||
                               box->Top >= button->Top + button->Height || button->Top >= box->Top + box->Height;
            EXPECT_TRUE(apart) << "the notice lies over " << name;
        }
    }
}

// A control's rectangle on the screen.
ShapeRect RectOf(const Control* c) { return ShapeRect(c->Left, c->Top, c->Left + c->Width, c->Top + c->Height); }

// Two rectangles that share no pixel.
bool Apart(const ShapeRect& a, const ShapeRect& b)
{
    return a.left >= b.right || b.left >= a.right || a.top >= b.bottom || b.top >= a.bottom;
}

// A button moved into the bottom right corner, where the notice rested
// before: the notice now rests clear of it as of every frame button, also
// after the window's size changes; a button of a hidden screen does not
// move it.
TEST_F(NotePopupTest, TheNoticeRestsClearOfTheControlsShownWhenItArrives)
{
    Control* moved = Named(main, "MenuButton0");
    ASSERT_NE(moved, nullptr);
    const std::pair<int, int> sizes[] = {{kWidth, kHeight}, {1280, 800}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        context->Resize(size.first, size.second, true);
        Run(0.1f);
        popup->OnCancelButton(nullptr);
        moved->Left = size.first - moved->Width - 10;
        moved->Top = size.second - moved->Height - 10;
        Push("clear" + std::to_string(size.first), "1101 進入多方訊號池");
        ASSERT_TRUE(popup->IsVisible());
        for (int i = 0; i < 80; ++i)
            Run(0.05f);
        const Control* box = Named(popup, "BgPanel");
        ASSERT_NE(box, nullptr);
        EXPECT_LE(box->Left + box->Width, size.first);
        EXPECT_GE(box->Left + box->Width, size.first - 2) << "not at the right edge";
        EXPECT_TRUE(Apart(RectOf(box), RectOf(moved))) << "the notice lies over the moved button";
        // Right above the moved button: as low as it can rest clear of it.
        EXPECT_EQ(box->Top + box->Height, moved->Top);
        for (const char* name : {"MenuButton9", "MenuButton10", "BrowseButton", "SearchButton", "EyeButton",
                                 "LogoutButton"}) {
            const Control* button = Named(main, name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_TRUE(Apart(RectOf(box), RectOf(button))) << "the notice lies over " << name;
        }
    }
    // The same button on a hidden frame is no control in use.
    popup->OnCancelButton(nullptr);
    main->SetVisible(false);
    const std::vector<ShapeRect> hidden = popup->ControlsInUse();
    EXPECT_TRUE(std::none_of(hidden.begin(), hidden.end(), [&](const ShapeRect& r) {
        return r.left == moved->Left && r.top == moved->Top;
    }));
    main->SetVisible(true);
}

// On its way in the notice lies over no control shown beside the place it
// comes to rest (a button right under it, the frame's buttons), so that a
// click meant for one of them while it slides still reaches it: at every
// step of its slide, at the window's sizes.
TEST_F(NotePopupTest, OnItsWayInTheNoticeLiesOverNoControlBesideItsPlace)
{
    Control* moved = Named(main, "MenuButton0");
    ASSERT_NE(moved, nullptr);
    const std::pair<int, int> sizes[] = {{kWidth, kHeight}, {1280, 800}, {1920, 1080}};
    // The button right under the notice's place, and one right above it.
    for (const bool below : {true, false}) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(below ? "a button under it at " : "a button over it at ") +
                         std::to_string(size.first) + "x" + std::to_string(size.second));
            context->Resize(size.first, size.second, true);
            Run(0.1f);
            popup->OnCancelButton(nullptr);
            moved->Left = size.first - moved->Width - 10;
            moved->Top = below ? size.second - moved->Height - 10 : size.second / 3;
            Push(std::string("way") + (below ? "u" : "o") + std::to_string(size.first), "1101 進入多方訊號池");
            ASSERT_TRUE(popup->IsVisible());
            const Control* box = Named(popup, "BgPanel");
            ASSERT_NE(box, nullptr);
            int steps = 0;
            for (; steps < 400 && popup->GetSlideCtrl()->GetRunningSpeed() != 0.0f; ++steps) {
                for (const char* name : {"MenuButton9", "MenuButton10", "BrowseButton", "SearchButton", "EyeButton",
                                         "LogoutButton"}) {
                    const Control* button = Named(main, name);
                    ASSERT_NE(button, nullptr) << name;
                    EXPECT_TRUE(Apart(RectOf(box), RectOf(button))) << "on its way over " << name << ", step " << steps;
                }
                EXPECT_TRUE(Apart(RectOf(box), RectOf(moved))) << "on its way over the moved button, step " << steps;
                Run(0.01f);
            }
            EXPECT_EQ(popup->GetSlideCtrl()->GetRunningSpeed(), 0.0f) << "still sliding";
            EXPECT_GT(steps, 1) << "it came to rest at once: no way in was seen";
            EXPECT_LE(box->Left + box->Width, size.first);
            EXPECT_GE(box->Left + box->Width, size.first - 2) << "not at the right edge";
        }
    }
    popup->OnCancelButton(nullptr);
}

// Buttons down the whole right edge: the notice rests left of them and,
// since its way in from the edge would cross them, shows at its place at
// once; no step of its showing lies over one of them.
TEST_F(NotePopupTest, WithTheRightEdgeTakenTheNoticeShowsAtItsPlaceWithoutCrossingIt)
{
    const std::pair<int, int> sizes[] = {{1280, 800}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        context->Resize(size.first, size.second, true);
        Run(0.1f);
        popup->OnCancelButton(nullptr);
        // Nine menu buttons a ninth of the height apart: no gap the notice
        // fits in at any of its sizes.
        std::vector<Control*> column;
        for (int i = 0; i < 9; ++i) {
            Control* button = Named(main, ("MenuButton" + std::to_string(i)).c_str());
            ASSERT_NE(button, nullptr);
            button->Left = size.first - button->Width - 10;
            button->Top = i * size.second / 9;
            column.push_back(button);
        }
        Push("edge" + std::to_string(size.first), "1101 進入多方訊號池");
        ASSERT_TRUE(popup->IsVisible());
        const Control* box = Named(popup, "BgPanel");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(popup->GetSlideCtrl()->GetRunningSpeed(), 0.0f) << "it slides in across the buttons";
        for (int step = 0; step < 20; ++step) {
            for (const Control* button : column)
                EXPECT_TRUE(Apart(RectOf(box), RectOf(button))) << "over a button of the edge, step " << step;
            Run(0.05f);
        }
        EXPECT_LT(box->Left + box->Width, size.first - 10) << "at the right edge";
    }
    popup->OnCancelButton(nullptr);
}

TEST_F(NotePopupTest, WithoutAMainFrameTheEventIsLeftAlone)
{
    auto* lone = new NotePopupUI;
    ASSERT_TRUE(lone->Open(false));
    main->Close();
    main = nullptr;
    Run(0.1f);
    ASSERT_EQ(MainFrameUI::Current(), nullptr);
    feed->OnMessage("/topic/PCPusher.M1", "/topic/PCPusher.M1", R"([{"id":"z","content":"alone"}])");
    UIEvent event(SchoolStomp::kNotificationEvent, 0, 0, nullptr);
    event.text = "/topic/PCPusher.M1";
    bool handled = false;
    lone->OnEvent(event, &handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(Shown("z"));
    EXPECT_FALSE(lone->IsVisible());
    lone->Close();
}

TEST_F(NotePopupTest, ALongTextIsCutToThreeLinesAndBrokenAgainOnResize)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "note" + std::to_string(i) + " ";
    Push("long", text);
    ASSERT_TRUE(popup->IsVisible());
    Label* label = popup->GetTitleLabel();
    EXPECT_LE(label->GetLines().Count(), NotePopupUI::kMaxLines);
    EXPECT_LT(Caption().size(), text.size());
    EXPECT_EQ(text.compare(0, Caption().size(), Caption()), 0);
    EXPECT_FALSE(label->CaptionAutoScale);
    popup->OnSize(kWidth * 2, kHeight * 2);
    EXPECT_LE(label->GetLines().Count(), NotePopupUI::kMaxLines);
    // A text of three lines or fewer stays as it is.
    popup->SetText("short");
    EXPECT_EQ(Caption(), "short");
}

// Where a box of 300 x 100 rests on a 1000 x 600 screen among the controls in
// use: at the right edge (x 700) when a place there is clear of the small ones.
TEST(NoticeRestingPlace, TheRightEdgeClearOfSmallControlsElseTheFewestCoveredThenTheLeastThenTheLowest)
{
    const struct {
        const char* what;
        std::vector<ShapeRect> inUse;
        Point place;
    } cases[] = {
        {"nothing in use: the bottom right corner", {}, {700, 500}},
        {"a button in the bottom right corner: just above it", {{900, 560, 980, 590}}, {700, 460}},
        {"the top bar and a button at the bottom", {{0, 0, 1000, 50}, {900, 560, 980, 590}}, {700, 460}},
        {"a short list at the bottom: above it", {{720, 300, 1000, 600}}, {700, 200}},
        {"buttons down the edge but a gap of 100", {{700, 0, 1000, 150}, {700, 250, 1000, 600}}, {700, 150}},
        {"no gap: over as little of a large chart as it can rather than over a button",
         {{700, 0, 1000, 150}, {650, 200, 1000, 600}, {800, 170, 900, 190}}, {700, 190}},
        {"buttons left of the box do not count", {{0, 400, 690, 600}}, {700, 500}},
        {"a list down the whole right edge: beside it", {{900, 0, 1000, 600}}, {600, 500}},
        {"the edge covered anyway: a clear place further left",
         {{700, 0, 1000, 280}, {900, 300, 950, 340}, {900, 400, 950, 440}, {900, 480, 950, 520}, {720, 560, 760, 600}},
         {420, 500}},
        {"rows of buttons everywhere: over one rather than two, the least of it, the lowest",
         {{0, 0, 1000, 80}, {0, 100, 1000, 140}, {0, 200, 1000, 240}, {0, 300, 1000, 340}, {0, 400, 1000, 440},
          {0, 480, 1000, 520}, {0, 560, 1000, 600}},
         {700, 460}},
    };
    for (const auto& c : cases) {
        const Point place = NotePopupUI::RestingPlace(300, 100, 1000, 600, c.inUse);
        EXPECT_EQ(place.x, c.place.x) << c.what;
        EXPECT_EQ(place.y, c.place.y) << c.what;
    }
    // A box larger than the screen rests at its top left.
    const Point large = NotePopupUI::RestingPlace(1200, 800, 1000, 600, {});
    EXPECT_EQ(large.x, 0);
    EXPECT_EQ(large.y, 0);
}

// The share of its full 300 x 100 the notice takes on a 1000 x 600 screen:
// the full size when it finds a clear place, else the largest share that
// does (a control larger than the smaller box both ways no longer counts),
// else the full size over the fewest.
TEST(NoticeRestingPlace, SmallerOnlyWhenOnlyASmallerBoxRestsClear)
{
    const ShapeRect bar(0, 0, 1000, 90);
    const struct {
        const char* what;
        std::vector<ShapeRect> inUse;
        float share;
        bool clear;
    } cases[] = {
        {"nothing in use", {}, 1.0f, true},
        {"a button in the bottom right corner: above it at full size", {{900, 560, 980, 590}}, 1.0f, true},
        {"a short list at the bottom: above it at full size", {{720, 300, 1000, 600}}, 1.0f, true},
        {"four lists of 250 under a bar of buttons: inside one at 240 x 80",
         {bar, {0, 90, 250, 600}, {250, 90, 500, 600}, {500, 90, 750, 600}, {750, 90, 1000, 600}}, 0.8f, true},
        {"lists of 280 and a narrow one at the edge: inside a wide one at 270 x 90",
         {bar, {0, 90, 280, 600}, {280, 90, 560, 600}, {560, 90, 840, 600}, {840, 90, 1000, 600}}, 0.9f, true},
        {"rows of buttons everywhere: no share clears them, the full size",
         {{0, 0, 1000, 40}, {0, 100, 1000, 140}, {0, 200, 1000, 240}, {0, 300, 1000, 340}, {0, 400, 1000, 440},
          {0, 480, 1000, 520}, {0, 560, 1000, 600}},
         1.0f, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotePopupUI::RestingShare(300, 100, 1000, 600, c.inUse), c.share) << c.what;
        // The place at that share is clear, unless no share is.
        const int w = static_cast<int>(300 * c.share + 0.5f), h = static_cast<int>(100 * c.share + 0.5f);
        NotePopupUI::Cost cost;
        const Point place = NotePopupUI::RestingPlace(w, h, 1000, 600, c.inUse, {}, &cost);
        EXPECT_EQ(NotePopupUI::CostOf(ShapeRect(place.x, place.y, place.x + w, place.y + h), c.inUse), cost) << c.what;
        EXPECT_EQ(cost.Clear(), c.clear) << c.what;
    }
}

// The rows a board draws itself count as controls do, whatever their size:
// the notice rests beside them, smaller when it must, and over a row only
// where no place is clear of every control and row.
TEST(NoticeRestingPlace, ClearOfTheRowsShownWhereItCanBe)
{
    const ShapeRect list(700, 50, 1000, 600);  // a list larger than a 200 x 80 box
    auto rows = [&](int count) {
        std::vector<ShapeRect> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(list.left, list.top + 40 * i, list.right, list.top + 40 * (i + 1));
        return out;
    };
    const struct {
        const char* what;
        std::vector<ShapeRect> rows;
        Point place;
        int rowsCovered;
    } cases[] = {
        {"no rows: over as little of the list as it can, at the top", {}, {800, 0}, 0},
        {"three rows at the top: below them, at the foot", rows(3), {800, 520}, 0},
        {"rows down to 530: left of the list", rows(12), {500, 520}, 0},
    };
    for (const auto& c : cases) {
        NotePopupUI::Cost cost;
        const Point place = NotePopupUI::RestingPlace(200, 80, 1000, 600, {list}, c.rows, &cost);
        EXPECT_EQ(place.x, c.place.x) << c.what;
        EXPECT_EQ(place.y, c.place.y) << c.what;
        EXPECT_EQ(cost.rows, c.rowsCovered) << c.what;
    }
    // Lists across the whole screen full of rows, under a bar of buttons:
    // no share is clear, but a smaller box lies over rows rather than over
    // a list narrower than itself.
    std::vector<ShapeRect> lists, full;
    for (int x = 0; x < 1000; x += 250) {
        lists.emplace_back(x, 90, x + 250, 600);
        for (int y = 90; y < 600; y += 40)
            full.emplace_back(x, y, x + 250, std::min(600, y + 40));
    }
    lists.emplace_back(0, 0, 1000, 90);
    EXPECT_EQ(NotePopupUI::RestingShare(300, 100, 1000, 600, lists, full), 0.8f);
    EXPECT_EQ(NotePopupUI::RestingShare(300, 100, 1000, 600, lists, {}), 0.8f);
}

} // namespace
