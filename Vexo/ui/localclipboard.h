#pragma once
#include "Vexo/ui/clipboard.h"

#include <cstdint>
#include <string>
#include <vector>

// The clipboard of a process that has no window system to share one with:
// the text or picture stays in this object.
class LocalClipboard : public Clipboard {
public:
    LocalClipboard() = default;

    bool GetText(std::string& text) override;
    bool SetText(const std::string& text) override;
    bool GetImage(std::string& path) override;
    bool SetImage(const std::string& path) override;

private:
    enum class Content { kNone, kText, kPicture };

    Content content_ = Content::kNone;
    std::string text_;
    std::vector<uint8_t> picture_;
};
