#pragma once
#include "source/frame/videoplaydialog.h"
#include "source/frame/webviewdialogimp.h"

#include <memory>
#include <string>

// The video player of this platform: the media service's player page (HLS
// streams get their own) opened in the desktop's browser through a private
// web view. There is no player window of our own, so Hide, Move and
// IsVisible have nothing to act on. Main thread only.
class VideoPlayDialogImp : public VideoPlayDialog {
public:
    static constexpr const char* kPlayerPage = "/ZandoApi/resources/videoplay.html?";
    static constexpr const char* kHlsPlayerPage = "/ZandoApi/resources/hlsplay.html?";

    // The player every screen uses.
    static VideoPlayDialogImp& Instance();

    VideoPlayDialogImp();
    ~VideoPlayDialogImp() override;
    VideoPlayDialogImp(const VideoPlayDialogImp&) = delete;
    VideoPlayDialogImp& operator=(const VideoPlayDialogImp&) = delete;

    void Play(const std::string& title, const std::string& url, int mode) override;
    void Hide() override {}
    void Move(int, int, int, int) override {}
    bool IsVisible() override { return false; }

    // host, the player page for url (the HLS page when ".m3u8" appears
    // anywhere in it) and url itself, unescaped: the page reads its query
    // as it stands.
    static std::string PlayerPageUrl(const std::string& host, const std::string& url);

    WebViewDialogImp& Player() { return *player_; }

private:
    std::unique_ptr<WebViewDialogImp> player_;
};
