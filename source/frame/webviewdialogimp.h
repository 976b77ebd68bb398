#pragma once
#include "source/frame/webviewdialog.h"

#include <string>

// The web view of this platform. There is no embedded browser here, so pages
// open in the desktop's browser through ShellOpen (http and https only); a
// generated page (OpenHtml, PlayYouTube) is first written to a file of our
// own in the per-user folder. The dialog keeps what its callers set (address,
// page text, title, rectangle) so that the interface behaves as the screens
// expect. Main thread only.
class WebViewDialogImp : public WebViewDialog {
public:
    struct Bounds {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // The web view every screen uses.
    static WebViewDialogImp& Instance();

    WebViewDialogImp() = default;
    ~WebViewDialogImp() override = default;
    WebViewDialogImp(const WebViewDialogImp&) = delete;
    WebViewDialogImp& operator=(const WebViewDialogImp&) = delete;

    // Answers whether the page was handed to the browser.
    bool OpenUrl(const std::string& url, bool asWindow) override;
    bool OpenHtml(const std::string& html) override;
    void SetTitle(const std::string& title) override;
    // The browser's page stays; the dialog goes back to idle.
    bool Close() override;
    void Move(int x, int y, int width, int height) override;
    bool OpenExternal(const std::string& url) override;
    // False for an empty id or one that is not a YouTube video id.
    bool PlayYouTube(const std::string& videoId) override;

    const std::string& GetUrl() const { return url_; }
    const std::string& GetHtml() const { return html_; }
    const std::string& GetTitle() const { return title_; }
    Bounds GetBounds() const { return bounds_; }
    // Whether a page was handed over since the last Close.
    bool IsShowing() const { return showing_; }
    bool IsChild() const { return asChild_; }

    // The page that embeds the YouTube player for the id, with the overlay
    // over the player's top 58 pixels; empty when the id is not a video id.
    static std::string YouTubePage(const std::string& videoId);
    // Letters, digits, '-' and '_', at most 64: the id goes into a script.
    static bool IsYouTubeVideoId(const std::string& videoId);
    // Where generated pages are written: "WebView2" in the per-user folder
    // (created on demand); empty when there is no per-user folder.
    static std::string PageFolder();

private:
    bool Create(bool asChild);
    void Release();
    // Asks the filter, then hands the address to the browser.
    bool Navigate(const std::string& address);
    // The page text written to the next page file; its path, or empty.
    static std::string WritePage(const std::string& html);

    std::string url_;
    std::string html_;
    std::string title_;
    Bounds bounds_;
    bool showing_ = false;
    bool asChild_ = false;
};
