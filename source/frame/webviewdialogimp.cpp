/*
 * Hands pages to the desktop's browser and remembers what was last asked for. OpenUrl and OpenHtml
 * store the address and the page text and then meet in Create, which goes by html_: when it is
 * empty the address goes to Navigate, otherwise the text is first written to a file and that
 * file's path is navigated to. PlayYouTube wraps the id in a page and joins at OpenHtml. Instances
 * share the page counter and the navigation filter of Instance().
 */
#include "source/frame/webviewdialogimp.h"

#include "platform/privatefolder.h"
#include "platform/shellopen.h"
#include "platform/userdirs.h"

#include <atomic>
#include <cstdio>

namespace {

// The player page around a video id. The id is put in as a script string,
// so only ids of YouTube's own alphabet are accepted (see IsYouTubeVideoId).
const char kYouTubeTemplate[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
    "html,body{height:100%;}"
    "body{margin:0;padding:0;background:black;}"
    ".overlay{position:absolute;width:100%;height:58px;background:transparent;top:0px;right:0px;}"
    "</style></head><body>"
    "<div id=\"player\"></div><div class=\"overlay\"></div>"
    "<script>"
    "var tag=document.createElement('script');"
    "tag.src='https://www.youtube.com/player_api';"
    "var firstScriptTag=document.getElementsByTagName('script')[0];"
    "firstScriptTag.parentNode.insertBefore(tag,firstScriptTag);"
    "var player;"
    "function onYouTubePlayerAPIReady(){"
    "player=new YT.Player('player',{width:'100%',height:'100%',videoId:'%s',"
    "playerVars:{'modestbranding':1, 'fs':0, 'autohide':1, 'rel':0}});}"
    "</script></body></html>";

// Generated pages rotate through a few files, so that a page the browser has
// not read yet is not overwritten by the next one.
constexpr unsigned kPageFiles = 4;
std::atomic<unsigned> g_pageCounter{0};

} // namespace

WebViewDialogImp& WebViewDialogImp::Instance()
{
    static WebViewDialogImp instance;
    return instance;
}

bool WebViewDialogImp::OpenUrl(const std::string& url, bool asWindow)
{
    url_ = url;
    // Text left from an earlier OpenHtml would make Create show that page instead of url.
    html_.clear();
    return Create(!asWindow);
}

bool WebViewDialogImp::OpenHtml(const std::string& html)
{
    url_ = "about:blank";
    html_ = html;
    return Create(true);
}

void WebViewDialogImp::SetTitle(const std::string& title) { title_ = title; }

bool WebViewDialogImp::Close()
{
    Release();
    return true;
}

void WebViewDialogImp::Move(int x, int y, int width, int height)
{
    // Kept as edges, not as a size: Move(10, 20, 300, 200) stores left 10, top 20, right 310,
    // bottom 220.
    bounds_ = Bounds{x, y, x + width, y + height};
}

bool WebViewDialogImp::OpenExternal(const std::string& url) { return ShellOpen::Open(url); }

bool WebViewDialogImp::PlayYouTube(const std::string& videoId)
{
    std::string page = YouTubePage(videoId);
    if (page.empty())
        return false;
    return OpenHtml(page);
}

std::string WebViewDialogImp::YouTubePage(const std::string& videoId)
{
    if (!IsYouTubeVideoId(videoId))
        return std::string();
    std::string page = kYouTubeTemplate;
    // A plain replace, because the template's other percent signs (height:100%) are literal text
    // that a printf-style call would try to read as formats.
    page.replace(page.find("%s"), 2, videoId);
    return page;
}

bool WebViewDialogImp::IsYouTubeVideoId(const std::string& videoId)
{
    if (videoId.empty() || videoId.size() > 64)
        return false;
    for (unsigned char c : videoId) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string WebViewDialogImp::PageFolder()
{
    std::string base = UserDirs::PerUserFolder();
    if (base.empty())
        return std::string();
    std::string folder = UserDirs::Join(base, "WebView2");
    return UserDirs::MakePrivateFolder(folder) ? folder : std::string();
}

bool WebViewDialogImp::Create(bool asChild)
{
    Release();
    asChild_ = asChild;
    if (html_.empty()) {
        showing_ = Navigate(url_);
        return showing_;
    }
    std::string page = WritePage(html_);
    // A page that could not be written counts as not shown, and the filter is not asked about it.
    showing_ = !page.empty() && Navigate(page);
    return showing_;
}

void WebViewDialogImp::Release() { showing_ = false; }

bool WebViewDialogImp::Navigate(const std::string& address)
{
    // The filter set on the shared instance governs every web view, the video player's private one
    // included; one set on another instance is not consulted.
    const NavigationFilter& filter = Instance().navigationFilter;
    if (filter) {
        bool allow = true;
        filter(address, allow);
        if (!allow)
            return false;
    }
    return ShellOpen::Open(address);
}

std::string WebViewDialogImp::WritePage(const std::string& html)
{
    std::string folder = PageFolder();
    if (folder.empty())
        return std::string();
    char name[32];
    // fetch_add answers the count before adding, so the names run page0 to page3 and start over:
    // count 5 gives page1.html.
    std::snprintf(name, sizeof name, "page%u.html", g_pageCounter.fetch_add(1) % kPageFiles);
    std::string path = UserDirs::Join(folder, name);
    // Written aside (never through a link) and renamed, so the browser never reads half a page.
    if (!PrivateFolder::WriteFileAt(path, html.data(), html.size(), 0600))
        return std::string();
    return path;
}
