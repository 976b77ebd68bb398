#pragma once
#include <string>

// Names of the widget types a layout project stores by index. The long name
// is what a design object publishes as its "ClassType" property.
class YRTypeName {
public:
    YRTypeName() = delete;

    enum {
        kButton = 0, kBitButton = 1, kPanel = 2, kBitPanel = 3, kCheckBox = 4, kBitCheckBox = 5,
        kScrollBar = 6, kTrackBar = 7, kListBox = 8, kMemo = 9, kLabel = 10, kEdit = 11,
        kPicture = 12, kRichEdit = 13, kPopupMenu = 14, kBitLabel = 15, kMarquee = 16,
        kHTMLViewer = 17, kAnimation = 18,
    };
    static constexpr int kCount = 19;

    static bool IsValid(int type) { return type >= 0 && type < kCount; }
    // "Button" ... "Animation"; the empty text for an index outside 0..18.
    static std::string Short(int type);
    // "YR_Button" ... "YR_Animation"; the empty text outside 0..18.
    static std::string Long(int type);
};
