// Web pages and videos in the desktop's browser: the exact address handed to
// the launcher, the player page choice and the generated YouTube page.
#include "platformdialogsfixture.h"

#include "source/frame/appconfig.h"
#include "source/frame/videoplaydialogimp.h"
#include "source/frame/webviewdialogimp.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

using WebViewTest = PlatformDialogsTest;

// The fixture collects each launched target in launched and launches nothing real, so comparing
// the whole vector proves both the exact text and that a single launch took place. Spaces, shell
// characters and non-ASCII text must come through byte for byte.
TEST_F(WebViewTest, OpenUrlAndOpenExternalHandOverTheExactAddress)
{
    // Nothing is escaped, quoted or split: the launcher gets one argument.
    const char* urls[] = {
        "https://news.example/article?id=42&lang=zh-TW#top",
        "http://127.0.0.1:8443/notice.html",
        "https://x.example/a b;$(touch /tmp/pwned)`id`|cat",
        "https://x.example/路徑/新聞?q=台積電",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        // Cleared before each call, because launched keeps growing and the comparisons below
        // expect one entry.
        launched.clear();
        WebViewDialogImp view;
        EXPECT_TRUE(view.OpenUrl(url, true));
        EXPECT_EQ(launched, std::vector<std::string>{url});
        EXPECT_EQ(view.GetUrl(), url);
        EXPECT_TRUE(view.GetHtml().empty());
        EXPECT_TRUE(view.IsShowing());
        // Passing true as the second argument opens the page as a non-child view; false, used
        // further down, gives a child view.
        EXPECT_FALSE(view.IsChild());

        launched.clear();
        EXPECT_TRUE(view.OpenExternal(url));
        EXPECT_EQ(launched, std::vector<std::string>{url});
    }
}

TEST_F(WebViewTest, AddressesOtherThanHttpAreRefusedAndNotLaunched)
{
    // These are std::string rather than char pointers so the embedded null survives. The last
    // entry is 18 characters of address, the null and four of tail, hence 23; without the length
    // it would end at the null and become an ordinary accepted address.
    const std::string refused[] = {
        "",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "/etc/passwd",
        "about:blank",
        "ftp://files.example/a",
        "-https://x.example",
        "--help",
        "https://x.example/\nline",
        std::string("https://x.example/\0tail", 23),
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        WebViewDialogImp view;
        EXPECT_FALSE(view.OpenUrl(url, false));
        EXPECT_FALSE(view.IsShowing());
        EXPECT_FALSE(view.OpenExternal(url));
    }
    // Checked once after the loop, since a launch from either method for any entry would still be
    // in the list.
    EXPECT_TRUE(launched.empty());
}

TEST_F(WebViewTest, ALauncherThatFailsIsReportedAsFailure)
{
    launchResult = false;
    WebViewDialogImp view;
    EXPECT_FALSE(view.OpenUrl("https://x.example/", true));
    EXPECT_FALSE(view.IsShowing());
    EXPECT_FALSE(view.OpenExternal("https://x.example/"));
    // Both calls reached the launcher, so the false results come from its answer and not from the
    // address check.
    EXPECT_EQ(launched.size(), 2u);
}

TEST_F(WebViewTest, KeepsWhatCallersSetAndCloseGoesBackToIdle)
{
    WebViewDialogImp view;
    view.Move(100, 50, 800, 600);
    EXPECT_TRUE(view.OpenUrl("https://a.example/", false));
    view.SetTitle("Morvanteska");
    EXPECT_TRUE(view.IsChild());
    WebViewDialogImp::Bounds b = view.GetBounds();
    // Move takes a position and a size, while the bounds are edges: right is 100 + 800 = 900 and
    // bottom is 50 + 600 = 650.
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}), (std::vector<int>{100, 50, 900, 650}));
    EXPECT_EQ(view.GetTitle(), "Morvanteska");

    // A second page replaces the first.
    EXPECT_TRUE(view.OpenUrl("https://b.example/", true));
    EXPECT_EQ(view.GetUrl(), "https://b.example/");
    EXPECT_FALSE(view.IsChild());

    EXPECT_TRUE(view.Close());
    EXPECT_FALSE(view.IsShowing());
    EXPECT_TRUE(view.Close());    // closing twice is harmless
    EXPECT_TRUE(view.OpenUrl("https://c.example/", true));
    EXPECT_TRUE(view.IsShowing());
    // One launch per opened page, in order; neither Close nor SetTitle starts anything.
    EXPECT_EQ(launched, (std::vector<std::string>{"https://a.example/", "https://b.example/", "https://c.example/"}));
}

TEST_F(WebViewTest, TheSharedFilterIsAskedBeforeEveryNavigation)
{
    std::vector<std::string> asked;
    // The filter answers through allow: an address containing "blocked" is turned down, anything
    // else goes ahead. It also records each question, so asked and launched can be compared at the
    // end.
    WebViewDialogImp::Instance().navigationFilter = [&](const std::string& url, bool& allow) {
        asked.push_back(url);
        allow = url.find("blocked") == std::string::npos;
    };
    WebViewDialogImp own;    // a private view (the player's) asks the shared filter too
    EXPECT_TRUE(own.OpenUrl("https://ok.example/", true));
    EXPECT_FALSE(own.OpenUrl("https://blocked.example/", true));
    EXPECT_FALSE(own.IsShowing());
    EXPECT_FALSE(WebViewDialogImp::Instance().OpenUrl("https://blocked.example/2", true));
    // The shared instance outlives this test and the filter refers to the local asked, so it must
    // be removed before the vector goes away or a later navigation would use a dead reference.
    WebViewDialogImp::Instance().navigationFilter = nullptr;
    WebViewDialogImp::Instance().Close();

    // Three questions but one launch: a refused address is asked about and then goes no further.
    EXPECT_EQ(asked, (std::vector<std::string>{"https://ok.example/", "https://blocked.example/",
                                               "https://blocked.example/2"}));
    EXPECT_EQ(launched, std::vector<std::string>{"https://ok.example/"});
}

TEST_F(WebViewTest, TheYouTubePageEmbedsThePlayerWithTheOverlayAndPlayerVariables)
{
    const std::string page = WebViewDialogImp::YouTubePage("dQw4w9WgXcQ");
    const char* parts[] = {
        "body{margin:0;padding:0;background:black;}",
        ".overlay{position:absolute;width:100%;height:58px;background:transparent;top:0px;right:0px;}",
        "<div id=\"player\"></div>",
        "<div class=\"overlay\"></div>",
        "insertBefore(tag,firstScriptTag)",
        "function onYouTubePlayerAPIReady()",
        "new YT.Player('player'",
        "width:'100%',height:'100%'",
        "videoId:'dQw4w9WgXcQ'",
        "{'modestbranding':1, 'fs':0, 'autohide':1, 'rel':0}",
    };
    size_t at = 0;
    for (const char* part : parts) {
        SCOPED_TRACE(part);
        // Each search starts where the previous part was found, so a part that exists only earlier
        // in the page fails too. This fixes the order, for example the player's div ahead of the
        // script that fills it.
        size_t found = page.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order";
        at = found;
    }
    // The first and last occurrence are the same position, so the id is inserted exactly once.
    EXPECT_EQ(page.find("dQw4w9WgXcQ"), page.rfind("dQw4w9WgXcQ"));
    EXPECT_EQ(page.find("%s"), std::string::npos);
}

TEST_F(WebViewTest, PlayYouTubeWritesThePageToOurOwnFolderAndOpensIt)
{
    std::string seen;
    // Reads the file at the moment of the launch, so the page has to be completely written before
    // its path is handed over.
    onLaunch = [&](const std::string& target) { seen = TempFolder::Read(target); };
    WebViewDialogImp view;
    ASSERT_TRUE(view.PlayYouTube("a-b_C9"));
    ASSERT_EQ(launched.size(), 1u);
    const std::string& file = launched[0];
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // next check places the page folder inside the fixture's temporary folder.
    EXPECT_EQ(file.rfind(WebViewDialogImp::PageFolder() + "/", 0), 0u) << file;
    EXPECT_EQ(file.rfind(folder.Path() + "/", 0), 0u) << file;
    EXPECT_EQ(seen, WebViewDialogImp::YouTubePage("a-b_C9"));
    // The launcher receives a file path, but the view reports about:blank and keeps the page text
    // in GetHtml.
    EXPECT_EQ(view.GetUrl(), "about:blank");
    EXPECT_EQ(view.GetHtml(), seen);
    EXPECT_TRUE(view.IsChild());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The id is placed inside a quoted script string, so quotes, markup, spaces and non-ASCII letters
// are refused, as are empty ids. YouTubePage returns an empty page for the same ids that
// PlayYouTube rejects.
TEST_F(WebViewTest, VideoIdsThatCouldBreakThePageAreRefused)
{
    const std::string refused[] = {
        "",
        "abc'});alert(1);//",
        "</script><script>alert(1)</script>",
        "a b",
        "id\"x",
        "ü",
        std::string(65, 'a'),
    };
    WebViewDialogImp view;
    for (const std::string& id : refused) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(view.PlayYouTube(id));
        EXPECT_TRUE(WebViewDialogImp::YouTubePage(id).empty());
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(view.IsShowing());
    // The length limit is inclusive: 64 characters pass, while the 65 in the list above do not.
    EXPECT_TRUE(view.PlayYouTube(std::string(64, 'a')));
}

TEST_F(WebViewTest, GeneratedPagesRotateSoAnUnreadPageIsNotOverwritten)
{
    std::vector<std::string> contents;
    // The contents are captured at each launch because the fifth page reuses the first file;
    // reading afterwards would find page 4 where page 0 had been.
    onLaunch = [&](const std::string& target) { contents.push_back(TempFolder::Read(target)); };
    WebViewDialogImp view;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(view.OpenHtml("<p>page " + std::to_string(i) + "</p>"));
    ASSERT_EQ(launched.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(contents[i], "<p>page " + std::to_string(i) + "</p>");
    // Four files in turn: the first four differ, the fifth is the first's.
    std::vector<std::string> firstFour(launched.begin(), launched.begin() + 4);
    // unique drops only neighbouring duplicates, so the paths are sorted first; it returns the end
    // when all four differ. Sorting a copy keeps launched in launch order for the check below.
    std::sort(firstFour.begin(), firstFour.end());
    EXPECT_EQ(std::unique(firstFour.begin(), firstFour.end()), firstFour.end());
    EXPECT_EQ(launched[4], launched[0]);
    // Nothing half-written is left beside them.
    for (const auto& entry : std::filesystem::directory_iterator(WebViewDialogImp::PageFolder()))
        EXPECT_EQ(entry.path().extension(), ".html") << entry.path();
}

TEST(VideoPlayerPageTest, ChoosesTheHlsPageForAnyM3u8AndAppendsTheUrlUnchanged)
{
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"https://cdn.example/v/a.mp4", "H/ZandoApi/resources/videoplay.html?https://cdn.example/v/a.mp4"},
        {"https://cdn.example/live.m3u8", "H/ZandoApi/resources/hlsplay.html?https://cdn.example/live.m3u8"},
        {"https://cdn.example/live.m3u8?token=a&b=c",
         "H/ZandoApi/resources/hlsplay.html?https://cdn.example/live.m3u8?token=a&b=c"},
        {"https://cdn.example/x.m3u8/chunk.ts", "H/ZandoApi/resources/hlsplay.html?https://cdn.example/x.m3u8/chunk.ts"},
        {"https://cdn.example/LIVE.M3U8", "H/ZandoApi/resources/videoplay.html?https://cdn.example/LIVE.M3U8"},
        {"https://cdn.example/a b.mp4#t=1", "H/ZandoApi/resources/videoplay.html?https://cdn.example/a b.mp4#t=1"},
        {"", "H/ZandoApi/resources/videoplay.html?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(VideoPlayDialogImp::PlayerPageUrl("H", c.url), c.expected);
    }
}

using VideoPlayerTest = PlatformDialogsTest;

TEST_F(VideoPlayerTest, PlayOpensThePlayerPageOnTheMediaServiceInItsOwnView)
{
    const std::string host = AppConfig::GetMediaServiceUrl();
    ASSERT_EQ(host.rfind("https://", 0), 0u) << host;
    // Gives the shared view a known address, so the check near the end can tell whether the player
    // touched it; clearing launched then leaves the player's own launches only.
    WebViewDialogImp::Instance().OpenUrl("https://shared.example/", true);
    launched.clear();

    VideoPlayDialogImp& player = VideoPlayDialogImp::Instance();
    player.PlayDefault("第一課", "https://cdn.example/lesson1.m3u8");
    player.Play("", "https://cdn.example/lesson2.mp4", 3);
    EXPECT_EQ(launched, (std::vector<std::string>{host + "/ZandoApi/resources/hlsplay.html?https://cdn.example/lesson1.m3u8",
                                                  host + "/ZandoApi/resources/videoplay.html?https://cdn.example/lesson2.mp4"}));
    // The second Play replaced the first page in the player's view, so its address is the latest
    // launch.
    EXPECT_EQ(player.Player().GetUrl(), launched.back());
    EXPECT_FALSE(player.Player().IsChild());
    // No main window here: an empty title stays empty.
    EXPECT_EQ(player.Player().GetTitle(), "");
    player.Play("第二課", "https://cdn.example/lesson3.mp4", 0);
    EXPECT_EQ(player.Player().GetTitle(), "第二課");
    // The shared web view is left alone.
    EXPECT_EQ(WebViewDialogImp::Instance().GetUrl(), "https://shared.example/");
    WebViewDialogImp::Instance().Close();

    // No window of its own to hide, move or show.
    player.Hide();
    player.Move(1, 2, 3, 4);
    EXPECT_FALSE(player.IsVisible());
    // Neither playing nor Hide and Move posted a UI event.
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(VideoPlayerTest, OpenedAndClosedArePostedAsEvent34)
{
    VideoPlayDialogImp player;
    player.NotifyOpened();
    player.NotifyClosed();
    std::vector<UIEvent> events = Delivered();
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].id, VideoPlayDialog::kPlayerEvent);
        // The value tells the two apart: 1 for opened, which was posted first, and 0 for closed.
        EXPECT_EQ(events[i].value, i == 0 ? 1 : 0);
        EXPECT_EQ(events[i].data, 0);
    }
    // Without a screen manager there is no one to tell.
    manager.reset();
    // The manager is destroyed just above, so the current pointer is cleared before notifying
    // again; the last call passes by simply returning.
    UIManager::SetCurrent(nullptr);
    player.NotifyOpened();
}

} // namespace
