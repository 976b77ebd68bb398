#pragma once
#include <cstdint>
#include <string>

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"

// A caption laid out in lines (layout type 10): optionally wrapped to the
// width, truncated (with or without "..."), shrunk to fit, or the label
// sized to its text; it can place a follower object of its layout project to
// its right.
//
// Layout is lazy: Update (every frame, and again before painting) lays the
// caption out when Caption, the Font face or size changed, or after
// ApplyProperties, OnScreenResize or Relayout. Changing Width, Height or the
// layout flags in code takes effect at the next such layout.
class Label : public Control {
public:
    enum { TRUNCATE_NONE = 0, TRUNCATE_BLANK = 1, TRUNCATE_ELLIPSIS = 2 };

    Label();

    // The caption's lines after the last layout.
    const StringList& GetLines() const { return lines_; }
    int GetLineHeight() const { return lineHeight_; }
    // The font size the caption is drawn with: Font.size, or smaller after
    // auto scaling (0 when even size 1 did not fit).
    int GetDrawingSize() const { return drawingSize_; }
    // Forces a layout at the next Update.
    void Relayout() { relayout_ = true; }
    // The design object whose properties were applied last; not owned.
    YRObject* GetDesignObject() const { return designObject_; }
    // Called by a design object that goes away while the label lives on.
    void ForgetDesignObject(const YRObject* object) override
    {
        if (designObject_ == object)
            designObject_ = nullptr;
    }

    // The base's properties, then "Caption", "Font", "AutoSize",
    // "CaptionAutoWrap", "CaptionAutoScale", "FitCaptionPadding",
    // "FollowLabelName", "FollowPadding", "TruncateType"; then a layout is
    // due and the label fits itself to its text (when AutoSize).
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The layout (when due), then the children's Update.
    void Update() override;
    // Lays out and draws the caption; children are not painted.
    void Paint() override;
    void OnScreenResize() override { relayout_ = true; }
    // With AutoSize: Width and Height become the text's extent plus twice
    // FitCaptionPadding.
    virtual void FitToText();
    // Draws the lines at the Font's alignment with the drawing size.
    virtual void DrawCaption();

    std::string Caption;
    TextStyle Font;
    bool AutoSize = false;
    bool CaptionAutoWrap = false;
    bool CaptionAutoScale = false;
    // Inner margin in pixels.
    int32_t FitCaptionPadding = 0;
    // An object of the same layout project placed to the right of this label
    // after an auto-size layout.
    std::string FollowLabelName;
    int32_t FollowPadding = 1;
    int32_t TruncateType = TRUNCATE_NONE;

protected:
    ~Label() override;

private:
    void LayOutLines();
    void PlaceFollower();
    void TruncateLines();
    void ScaleToFit();

    std::string laidCaption_;
    std::string laidFace_;
    int32_t laidSize_ = 0;
    int32_t drawingSize_ = 12;
    StringList lines_;
    int32_t lineHeight_ = 0;
    bool relayout_ = true;
    YRObject* designObject_ = nullptr;
};
