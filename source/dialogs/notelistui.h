#pragma once
#include "Vexo/base/refcountable.h"
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class BitPanel;
class Control;
class Edit;
class HTMLDocument;
class HTMLViewer;
class HTTPRequest;
class Image;
class Label;
class ScrollBar;

// The main frame's page of the School's written material in three scrolling
// columns: daily reports of type 2, of type 1, and a third column with five
// tabs (daily reports of types 3, 4 and 5, the notes, the videos). An item
// shows its author's avatar and name, its release time, its text as HTML with
// the web addresses made links, and its pictures below the text; a paged list
// ends with a "more" item whose link asks for the next page.
//
// Items are not controls: the layout's hidden templates ("ItemHTML",
// "NameLabel", ...) are placed for an item at the top of column 0 and are
// moved over each visible item, painted and put back. Each item keeps its
// own parsed document; pictures load one at a time per column, in order,
// through the image cache.
//
// Each column's 搜尋 button opens one line of text over the top of the
// column; Return (or the button again) asks the column's list afresh for the
// typed keyword from page 1, Escape closes it unsearched. A keyword holds
// until it is changed, and each tab of the third column keeps its own; the
// "more" item asks the next page of the same keyword, an empty keyword
// brings the whole list back, and a search that finds nothing says so in the
// column. The video list has no keyword on the service: its search keeps the
// loaded videos whose title holds the keyword. Main thread only.
class NoteListUI : public CustomUI {
public:
    static constexpr int kColumns = 3;
    static constexpr int kTabs = 5;
    static constexpr int kVideoTab = 4;
    // Keywords: one for each of the first two columns, one per tab of the third.
    static constexpr int kKeywordSlots = kColumns - 1 + kTabs;

    // One picture of an item, fetched into the image cache.
    struct Picture {
        explicit Picture(std::string address_);
        ~Picture();
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;

        // Starts or follows the download; answers whether it is under way.
        bool Fetch();
        // The file name the picture is cached under: the digest of the
        // address before its extension plus the extension, or the digest of
        // the whole address plus ".jpg" when there is no usable extension.
        static std::string CacheName(const std::string& address);

        std::string address;
        // Owned by the texture cache.
        Image* image = nullptr;
        RefPtr<HTTPRequest> request;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool failed = false;
        bool loading = false;
    };

    // One entry of a column.
    struct Item {
        Item();
        ~Item();
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        // Places the pictures below the text at width w with the gap between
        // them; with mayFetch the first unsettled picture is fetched (none
        // after one that is loading). Answers whether a picture is loading.
        bool LayoutPictures(int w, int gap, bool mayFetch);

        int top = 0;
        int height = 0;
        int pictureTop = 0;
        std::string timeText;
        std::string nameText;
        std::string text;
        std::string videoAddress;
        // Owned by the texture cache.
        Image* avatar = nullptr;
        std::unique_ptr<HTMLDocument> document;
        std::vector<std::unique_ptr<Picture>> pictures;
    };

    NoteListUI();
    ~NoteListUI() override;

    const char* GetClassName() const override { return "NoteListUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "notelistui.xml"; }

    // Rebuild a column from the School API's lists.
    void FillDailyReports(int type);
    void FillNotes();
    void FillMedia();
    void ParseDocuments(int column);
    void LayoutColumn(int column);
    void UpdateScrollRange(int column);
    void ClearColumn(int column);

    // The item of the panel's column under a point relative to the panel.
    Item* ItemAt(Control* panel, int x, int y) const;
    // The column an item panel shows, -1 for any other control.
    int ColumnOf(const Control* panel) const;

    const std::vector<std::unique_ptr<Item>>& GetItems(int column) const { return columns_[column]; }
    int GetSelectedTab() const { return selectedTab_; }
    bool GetRelayoutFlag() const { return relayout_; }
    const Item* GetPressedItem() const { return pressed_; }
    Control* GetItemPanel(int column) const { return itemPanels_[column]; }
    ScrollBar* GetScrollBar(int column) const { return scrollBars_[column]; }
    Control* GetTabButton(int tab) const { return tabButtons_[tab]; }
    HTMLViewer* GetItemViewer() const { return itemHtml_; }
    Control* GetSearchButton(int column) const { return searchButtons_[column]; }
    Edit* GetSearchEdit() const { return searchEdit_; }
    // The column whose keyword the edit is open for, -1 while it is closed.
    int GetSearchColumn() const { return searchColumn_; }
    // The keyword the column's list is asked for now (the selected tab's in
    // the third column).
    const std::string& GetKeyword(int column) const { return keywords_[KeywordSlot(column)]; }

    // Opens the edit over the column with the column's keyword.
    void OpenSearch(int column);
    void CloseSearch();
    // Asks the column's list afresh for the keyword (spaces at its ends
    // dropped), from page 1.
    void Search(int column, const std::string& keyword);
    // Whether a video title (HTML) holds the keyword, letters of either case
    // alike, tags not counted.
    static bool TitleHolds(const std::string& html, const std::string& keyword);

    void OnItemPress(Control* panel, int button, int x, int y);
    void OnItemDrag(Control* panel, int x, int y);
    void OnItemRelease(Control* panel, int button, int x, int y);
    void PaintColumn(Control* panel);
    void OnTabButton(Control* button, int mouseButton, int x, int y);
    void OnSearchButton(Control* sender);
    void OnSearchKeyDown(Control* sender, int key);

    void OnCreate(CreateContext* context) override;
    void OnUnload() override;
    void Update(float dt) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;
    void Relayout() override;

private:
    void SelectTab(int tab);
    // Whether a list's completion event (type 0: the notes) answers the
    // list's current query.
    bool IsCurrentAnswer(const UIEvent& event, int type) const;
    void PaintVideos(Control* panel);
    // Paints a text item of the column (a report, a note, "more", "no data").
    void PaintTextItem(Control* panel, int column, const Item& item);
    int KeywordSlot(int column) const { return column < 2 ? column : 2 + selectedTab_; }
    // The item that says a search found nothing, for a column with a keyword
    // and no records.
    void AddNoDataItem(int column);
    // Shows on the column's 搜尋 button whether a keyword holds.
    void MarkSearchButton(int column);
    // Acts on a link target of an item of the column.
    void FollowLink(int column, const std::string& target);
    void RequestPage(int column, int page);
    // The translation from item panel 0 to the item's place in its column.
    int ColumnDx(int column) const;
    int ColumnDy(int column, int top) const;
    int ScrollOf(int column) const;
    // Offsets of a template from item panel 0.
    int OffsetX(const Control* control) const;
    int OffsetY(const Control* control) const;
    int HtmlHeight(const Item& item) const;
    bool ShowsVideos(int column) const { return column == 2 && selectedTab_ == kVideoTab; }

    Control* background_ = nullptr;
    Control* itemPanels_[kColumns] = {};
    ScrollBar* scrollBars_[kColumns] = {};
    Control* searchButtons_[kColumns] = {};
    Control* tabButtons_[kTabs] = {};
    HTMLViewer* itemHtml_ = nullptr;
    Label* nameLabel_ = nullptr;
    Label* timeLabel_ = nullptr;
    BitPanel* avatarPanel_ = nullptr;
    Control* videoPanel_ = nullptr;
    Label* videoTimeLabel_ = nullptr;
    HTMLViewer* videoHtml_ = nullptr;
    Edit* searchEdit_ = nullptr;
    int searchColumn_ = -1;
    std::string keywords_[kKeywordSlots];
    std::vector<std::unique_ptr<Item>> columns_[kColumns];
    Item* pressed_ = nullptr;
    int selectedTab_ = 0;
    bool relayout_ = false;
};
