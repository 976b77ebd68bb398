#pragma once
#include <functional>
#include <string>

// A web page shown for a screen: an article, a notice, a link of the user
// agreement, a School note. Screens reach it through
// WebViewDialogImp::Instance.
class WebViewDialog {
public:
    // Consulted with the address before every navigation; clearing allow
    // cancels it.
    using NavigationFilter = std::function<void(const std::string& url, bool& allow)>;

    virtual ~WebViewDialog() = default;

    // asWindow: a window of its own rather than a frameless panel over the
    // main window.
    virtual bool OpenUrl(const std::string& url, bool asWindow) = 0;
    virtual bool OpenHtml(const std::string& html) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual bool Close() = 0;
    virtual void Move(int x, int y, int width, int height) = 0;
    // A link that leaves the application, handed to the desktop's browser.
    virtual bool OpenExternal(const std::string& url) = 0;
    virtual bool PlayYouTube(const std::string& videoId) = 0;

    NavigationFilter navigationFilter;
};
