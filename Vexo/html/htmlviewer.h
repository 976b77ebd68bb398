#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/color.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/files/stringlist.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/bitpanel.h"

class ChildScrollBar;
class HTMLDocument;
class HTMLViewerHScrollBar;
class HTMLViewerVScrollBar;
struct HTMLItem;

// A panel that shows a page of the HTML subset (layout type 17). Document
// holds the markup as lines (joined without separators); LoadDocument hands
// it, with the viewer's font, colours and inner width (Width - 2 x
// ClientMargin), to the viewer's HTMLDocument, parses and lays it out.
// Applying the properties and a change of Width do that too; a change of
// Height does not re-parse.
//
//     viewer->Document.Clear();
//     viewer->Document.Add("<b>Today</b> <a href=\"news:17\">news</a>");
//     viewer->LoadDocument();
//     viewer->handlers.listener = this;
//     viewer->handlers.onLink = ControlHandlers::Bind(this, &NewsUI::OnLink);
//
// Links are reported, never followed: onLink(viewer, href) when a link is
// pressed (left or right button), onHotLink(viewer, href or null) when the
// link under the pointer changes. The href is the page's text as it
// stands; whoever receives it decides what it means.
//
// Two child bars scroll the page; the vertical one counts lines while
// ScrollByLine is set. A screen may show a document of its own:
// BuildLayout(&doc, true) attaches it (the viewer never deletes a document
// it did not make), LoadDocument parses Document into it, and
// BuildLayout(previous, true) gives the viewer its own back.
class HTMLViewer : public BitPanel {
public:
    enum { SCROLL_NONE = 0, SCROLL_VERTICAL = 1, SCROLL_HORIZONTAL = 2, SCROLL_BOTH = 3 };

    // Makes the form control of a form item (submit, text input, text area,
    // check box); null when there is none.
    using FormControlFactory = RefPtr<Control> (*)(HTMLViewer* viewer, HTMLItem* item);

    HTMLViewer();

    // Parses Document into the current document and lays it out. keepState
    // keeps the scroll position (a re-parse after a width change does);
    // otherwise the page shows from its top-left corner. arg is reserved:
    // callers pass 0.
    void LoadDocument(bool keepState = false, int arg = 0);
    // Shows document (null: the viewer's own) and rebuilds what depends on
    // it: unless keepColours, the title, background, link colours and font
    // follow the document; then the content size, form controls and
    // scroll ranges.
    void BuildLayout(HTMLDocument* document, bool keepColours);
    void UpdateScrollRange();
    // Sum of the heights of the first n lines (n held to the line count), 0
    // for n below 0.
    int32_t LineOffset(int32_t n) const;
    // The line holding page offset y; the last line beyond the page.
    int32_t LineAtOffset(int32_t y) const;
    // The item under (x, y), viewer-relative, edges excluded; null outside
    // the viewer.
    HTMLItem* ItemAtPoint(int x, int y, bool linksOnly) const;
    // The page's visible items, inside the margin, scrolled.
    void DrawContent();

    HTMLDocument* GetDocument() const { return document_; }
    const std::string& GetTitle() const { return title_; }
    // The page size plus the margin on each side.
    int32_t GetContentWidth() const { return contentWidth_; }
    int32_t GetContentHeight() const { return contentHeight_; }
    const std::string& GetHotLink() const { return hotLink_; }
    // The scroll offsets in pixels.
    int32_t ScrollX() const;
    int32_t ScrollY() const;
    HTMLViewerVScrollBar* GetVScrollBar() const { return vbar_.Get(); }
    HTMLViewerHScrollBar* GetHScrollBar() const { return hbar_.Get(); }
    const std::vector<RefPtr<Control>>& GetFormControls() const { return formControls_; }
    // For the bars' Update: pulls the position into the range and shows the
    // bar when AutoScroll finds a range or ScrollType asks for it.
    void FitScrollBar(ChildScrollBar& bar, int direction) const;

    static void SetFormControlFactory(FormControlFactory factory);

    // The panel's properties, then "Document", "Font", "LinkColor",
    // "ALinkColor", "LinkUnderline", "HotSpotColor", "AutoScroll",
    // "ScrollByLine", "ScrollType", "ClientMargin", "LineSpacing", the bars'
    // under "VScrollBar." and "HScrollBar."; applying ends with
    // LoadDocument.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // A new Width re-parses the page; a new Height only refits the ranges.
    void Update() override;
    // Background, page, form controls, bevel, bars.
    void Paint() override;
    // Hover and onHotLink.
    void OnMouseMove(int x, int y) override;
    // onLink for a link pressed with the left or right button.
    void OnMouseDown(int button, int x, int y) override;
    // The wheel moves the vertical bar by delta (lines or pixels).
    void OnScroll(int delta) override;

    StringList Document;
    TextStyle Font;
    ::Color LinkColor{0.0f, 0.0f, 1.0f, 1.0f};
    ::Color ALinkColor{0.5f, 0.0f, 0.5f, 1.0f};
    ::Color HotSpotColor{1.0f, 1.0f, 0.5f, 0.5f};
    bool LinkUnderline = true;
    bool AutoScroll = true;
    bool ScrollByLine = true;
    int32_t ScrollType = SCROLL_NONE;
    int32_t ClientMargin = 4;
    int32_t LineSpacing = 0;

protected:
    ~HTMLViewer() override;

private:
    void RebuildFormControls();
    void DrawItem(HTMLItem& item, int x, int y);

    std::string title_;
    int32_t contentWidth_ = 0;
    int32_t contentHeight_ = 0;
    RefPtr<HTMLViewerVScrollBar> vbar_;
    RefPtr<HTMLViewerHScrollBar> hbar_;
    std::unique_ptr<HTMLDocument> ownDocument_;
    HTMLDocument* document_ = nullptr;
    std::vector<RefPtr<Control>> formControls_;
    int32_t laidOutWidth_ = 0;
    int32_t laidOutHeight_ = 0;
    std::string hotLink_;
};
