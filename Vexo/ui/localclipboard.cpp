/*
 * Holds a text or a picture, not both: storing one drops the other, and asking for the kind not
 * held answers false.
 */
#include "Vexo/ui/localclipboard.h"

bool LocalClipboard::GetText(std::string& text)
{
    if (content_ != Content::kText)
        return false;
    text = text_;
    return true;
}

bool LocalClipboard::SetText(const std::string& text)
{
    content_ = Content::kText;
    text_ = CleanText(text);
    picture_.clear();
    return true;
}

bool LocalClipboard::GetImage(std::string& path)
{
    if (content_ != Content::kPicture)
        return false;
    return WritePictureFile(picture_, path);
}

bool LocalClipboard::SetImage(const std::string& path)
{
    std::vector<uint8_t> bmp;
    // Encoded into a local first, so a failure leaves the old content.
    if (!EncodePictureFile(path, bmp))
        return false;
    content_ = Content::kPicture;
    picture_ = std::move(bmp);
    text_.clear();
    return true;
}
