/*
 * Builds the player page's address from the configured media service and the video's url, then
 * opens it through a web view of its own, so the shared web view keeps its address and title.
 */
#include "source/frame/videoplaydialogimp.h"

#include "platform/winform.h"
#include "source/frame/appconfig.h"

VideoPlayDialogImp& VideoPlayDialogImp::Instance()
{
    static VideoPlayDialogImp instance;
    return instance;
}

VideoPlayDialogImp::VideoPlayDialogImp() : player_(std::make_unique<WebViewDialogImp>()) {}

VideoPlayDialogImp::~VideoPlayDialogImp() = default;

void VideoPlayDialogImp::Play(const std::string& title, const std::string& url, int /*mode*/)
{
    player_->OpenUrl(PlayerPageUrl(AppConfig::GetMediaServiceUrl(), url), true);
    if (!title.empty()) {
        player_->SetTitle(title);
        return;
    }
    // An empty title falls back to the main window's text, or stays empty without a main window.
    WinForm* main = WinForm::MainForm();
    player_->SetTitle(main ? main->GetText() : std::string());
}

std::string VideoPlayDialogImp::PlayerPageUrl(const std::string& host, const std::string& url)
{
    const char* page = url.find(".m3u8") != std::string::npos ? kHlsPlayerPage : kPlayerPage;
    return host + page + url;
}
