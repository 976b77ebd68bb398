/*
 * Shows columns of reports, notes and videos, painted from Item records with the layout's hidden
 * controls as stamps. SchoolApi's answers arrive in OnEvent, which calls a Fill method to copy the
 * records, build items, parse their HTML and stack them; parsing comes before layout because
 * heights come from the parsed documents. Layout also starts picture downloads, and kMsgImageReady
 * sets relayout_ so that the next Update lays out again. Painting and hit testing read the tops
 * and heights layout stored. Columns 0 and 1 each hold one report type, while the third follows
 * selectedTab_ and has a keyword for each tab.
 */
#include "source/dialogs/notelistui.h"

#include "Vexo/base/asciicase.h"
#include "Vexo/base/cslock.h"
#include "Vexo/crypto/md5.h"
#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/keycodes.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/edit.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/dialogs/dialoghelpers.h"
#include "source/dialogs/dragrows.h"
#include "source/dialogs/notemarkup.h"
#include "source/frame/atomicfile.h"
#include "source/frame/pagejumps.h"
#include "source/frame/rtcontext.h"
#include "source/frame/screendrawing.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/frame/videoplaydialogimp.h"
#include "source/frame/webviewdialogimp.h"
#include "source/market/emojipreset.h"
#include "source/market/stringpreset.h"
#include "source/net/httprequest.h"
#include "source/net/imagecache.h"
#include "source/net/schoolapi.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Splits the third column's tabs: a lower tab shows daily reports of type 3 + tab (tab 1 is type
// 4), this one the notes, and a higher one the videos.
constexpr int kNotesTab = 3;

// Positions are summed in 64 bits and narrowed here, so a very long column stops at the int limits
// instead of wrapping to negative places.
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

bool IsRunning(const HTTPRequest* request)
{
    if (!request)
        return false;
    // Read once, so both comparisons judge the same state even if a worker changes it in between.
    const int32_t state = request->state.load();
    return state == HTTPRequest::kCreated || state == HTTPRequest::kSent;
}

// What a parse may change of a viewer's look: a document's body colours and
// background picture are the item's own and must not carry over to the
// next item or to painting.
class ViewerLook {
public:
    explicit ViewerLook(const HTMLViewer& viewer)
        : color_(viewer.Color), link_(viewer.LinkColor), activeLink_(viewer.ALinkColor), font_(viewer.Font),
          glyph_(viewer.Glyph.image)
    {
    }
    void Restore(HTMLViewer& viewer) const
    {
        viewer.Color = color_;
        viewer.LinkColor = link_;
        viewer.ALinkColor = activeLink_;
        viewer.Font = font_;
        viewer.Glyph.image = glyph_;
    }

private:
    Color color_;
    Color link_;
    Color activeLink_;
    TextStyle font_;
    Image* glyph_;
};

// Parses the item's text into its own document with the viewer's width,
// font and colours.
void ParseWith(HTMLViewer& viewer, NoteListUI::Item& item)
{
    // The item's document goes into the viewer first, so the text is loaded there and not into the
    // viewer's own document. The viewer still holds the item's document on return: a caller saves
    // the previous one before its loop and puts it back afterwards.
    const ViewerLook look(viewer);
    viewer.BuildLayout(item.document.get(), true);
    viewer.Document.SetText(item.text, true);
    viewer.LoadDocument(false, 0);
    look.Restore(viewer);
}

// Shows a document in a viewer for one paint or one look-up, then gives the
// viewer its own document and height back.
class BorrowedViewer {
public:
    // The old document and height are saved in the initialiser list, before the body replaces
    // them. The destructor gives them back at the end of the enclosing block, early returns
    // included, so the borrowed document must outlive that block.
    BorrowedViewer(HTMLViewer& viewer, HTMLDocument* document, int height)
        : viewer_(viewer), previous_(viewer.GetDocument()), height_(viewer.Height)
    {
        viewer_.Height = height;
        viewer_.BuildLayout(document, true);
    }
    ~BorrowedViewer()
    {
        viewer_.Height = height_;
        viewer_.BuildLayout(previous_, true);
    }
    BorrowedViewer(const BorrowedViewer&) = delete;
    BorrowedViewer& operator=(const BorrowedViewer&) = delete;

private:
    HTMLViewer& viewer_;
    HTMLDocument* previous_;
    int height_;
};

Image* AcquireImage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    RTContext* context = RTContext::Current();
    // The global cache is asked only when there is no context; with neither, the caller gets null
    // and simply shows no picture.
    TextureCache* cache = context ? context->GetTextureCache() : TextureCache::Current();
    return cache ? cache->Acquire(path) : nullptr;
}

// The fields of a record the item is built from, copied while the list's
// lock is held: the completion handlers read later pages into the same
// records in place on the workers.
struct RecordCopy {
    std::string timeText;
    std::string content;
    std::string stock;
    std::string title;
    std::string videoAddress;
    // A media record leaves this at -1; reports and notes bring their own value for the emoji
    // look-up.
    int avatar = -1;
    std::vector<std::string> pictures;
    int page = 0;
    int pageCount = 0;
};

// What a daily report and a note share; they name the stock and the avatar
// differently.
template <class Posted>
RecordCopy CopyOfPosted(const Posted& r, const std::string& stock, int avatar)
{
    RecordCopy c;
    c.timeText = r.releaseTime;
    c.content = r.content;
    c.stock = stock;
    c.avatar = avatar;
    // Empty addresses are dropped here, so they never become pictures to lay out or fetch.
    for (const std::string& address : r.images)
        if (!address.empty())
            c.pictures.push_back(address);
    c.page = r.page;
    // Despite the name pageSize, the value is used as the number of pages: the Fill methods
    // compare the record's page with it.
    c.pageCount = r.pageSize;
    return c;
}

RecordCopy CopyOf(const SchoolApi::DailyReport& r) { return CopyOfPosted(r, r.stock, r.rebot_type); }

RecordCopy CopyOf(const SchoolApi::Note& r) { return CopyOfPosted(r, r.stockNo, r.icon); }

RecordCopy CopyOf(const SchoolApi::Media& r)
{
    RecordCopy c;
    c.timeText = r.releaseTime;
    c.title = r.title;
    c.videoAddress = r.mediaLink;
    return c;
}

// Copies of every record of the list, in order, one lock hold each.
template <class T>
std::vector<RecordCopy> CopyRecords(const GCArray<T>& list)
{
    std::vector<RecordCopy> copies;
    for (uint32_t i = 0;; ++i) {
        // The lock is taken anew for each record, so a worker waits for one copy at most. As the
        // list may change between rounds, the loop ends at the first index without a record and
        // not at a count read beforehand. The RefPtr is declared after the guard, so it is
        // released while the lock is still held.
        CS_Lock::Guard guard(list.Lock());
        RefPtr<T> record = list.Get(i);
        if (!record)
            break;
        copies.push_back(CopyOf(*record));
    }
    return copies;
}

std::unique_ptr<NoteListUI::Item> NoteItem(const RecordCopy& record)
{
    auto item = std::make_unique<NoteListUI::Item>();
    item->timeText = record.timeText;
    // An avatar number without a preset leaves name and picture empty; the item is still shown.
    if (const EmojiPreset* emoji = EmojiPreset::Find(record.avatar)) {
        item->nameText = emoji->Name;
        item->avatar = AcquireImage(emoji->ImagePath);
    }
    item->text = record.content;
    // Runs before the stock link is appended, so only the record's own content is searched for
    // links and the markup added below is left alone.
    LinkifyHtml(item->text);
    if (!record.stock.empty()) {
        // The code goes into an attribute and the text: it is the service's
        // text, so it is escaped like the rest.
        std::string stock = record.stock;
        EscapeHtml(stock, 0, stock.size());
        item->text += StringPreset::GetString(StringId::kStockLink, stock);
    }
    for (const std::string& address : record.pictures)
        item->pictures.push_back(std::make_unique<NoteListUI::Picture>(address));
    return item;
}

// The link to the next page is an ordinary item with text only, so it is parsed, stacked, painted
// and pressed like a note. Its name, time and avatar stay empty.
std::unique_ptr<NoteListUI::Item> MoreItem(int nextPage)
{
    auto item = std::make_unique<NoteListUI::Item>();
    item->text = StringPreset::GetString(StringId::kMoreLink, nextPage);
    return item;
}

// Cuts white space from both ends: in "  gold \n" the first kept index is 2 and the last 5, which
// gives 4 characters, "gold". Blank input gives the empty string, which means no search.
std::string TrimmedKeyword(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void SetDown(Control* control, bool down)
{
    // The buttons are held as plain Controls; a null or a control of another type fails the cast
    // and is left alone.
    if (auto* button = dynamic_cast<Button*>(control))
        button->Down = down;
}

} // namespace

// ---- pictures and items ----

NoteListUI::Picture::Picture(std::string address_) : address(std::move(address_)) {}

NoteListUI::Picture::~Picture() = default;

// Names the cached file by a hash of the address with the image extension kept: "a/b.png" gives
// the hash of "a/b" plus ".png". If the last dot stands before the last slash, as in "a.b/c", or
// the ending is no known image type, as in "a/b.php?id=1", the whole address is hashed and ".jpg"
// added. Addresses that differ only in such a query therefore keep separate files.
std::string NoteListUI::Picture::CacheName(const std::string& address)
{
    const std::string whole = Md5Hex(address.data(), static_cast<uint32_t>(address.size())) + ".jpg";
    const size_t dot = address.rfind('.');
    const size_t slash = address.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return whole;
    const std::string name = Md5Hex(address.data(), static_cast<uint32_t>(dot)) + address.substr(dot);
    return ImageFileTypeFromName(name) == 0 ? whole : name;
}

// Moves the picture on by one step and answers whether it is still on its way. False covers three
// cases: the image is there, it failed, or there is no address. It is meant to be called again on
// later layouts.
bool NoteListUI::Picture::Fetch()
{
    if (IsRunning(request.Get())) {
        loading = true;
        return true;
    }
    if (!image && !address.empty()) {
        HTTPRequest* pending = request.Get();
        // Tells a download started by this call from one already held. Only a new one may be
        // adopted: adopting the held one again would release its reference twice.
        const bool had = pending != nullptr;
        ImageCache::LoadRemoteImage(address, ImageCache::LocalPath(CacheName(address)), image, pending, false);
        // A new download comes with the slot's own reference, which we keep.
        if (!had && pending)
            request = RefPtr<HTTPRequest>::Adopt(pending);
    }
    loading = IsRunning(request.Get());
    // A download reads as done just before its completion writes the picture's
    // file (an empty one when it failed): until that file is there, the picture
    // is still on its way, not failed.
    if (!loading && !image && request) {
        const std::string local = ImageCache::LocalPath(CacheName(address));
        loading = !local.empty() && !AtomicFile::Exists(local);
        // The file can come between the load above and this look: read it
        // before the picture counts as failed.
        if (!loading) {
            HTTPRequest* pending = request.Get();
            ImageCache::LoadRemoteImage(address, local, image, pending, false);
        }
    }
    // A picture without an address is not counted as failed, since nothing was asked for.
    if (!address.empty())
        failed = !loading && !image;
    return loading;
}

NoteListUI::Item::Item() : document(std::make_unique<HTMLDocument>()) {}

NoteListUI::Item::~Item() = default;

// Stacks the item's pictures below its text and sets the item's height; pictureTop must be set
// before the call. The answer tells the caller that a download is under way, so that no later item
// starts another.
bool NoteListUI::Item::LayoutPictures(int w, int gap, bool mayFetch)
{
    bool loading = false;
    int64_t sum = 0;
    for (const auto& picture : pictures) {
        // Once one picture is loading, the later ones are not fetched in this pass; those that
        // already have an image are still placed.
        if (mayFetch && !loading)
            loading = picture->Fetch();
        // Zeroed first, so a picture that is skipped below has no area left from an earlier
        // layout.
        picture->x = 0;
        picture->y = 0;
        picture->width = 0;
        picture->height = 0;
        const int imageWidth = picture->image ? picture->image->GetWidth() : 0;
        // A picture without pixels (or without a width) takes no room.
        if (imageWidth <= 0 || w <= 0)
            continue;
        picture->width = w;
        // Scaled to the given width with its proportions kept: an image of 600 by 400 at w = 300
        // becomes 300 * 400 / 600 = 200 high.
        picture->height = ClampToInt(static_cast<int64_t>(w) * picture->image->GetHeight() / imageWidth);
        picture->y = ClampToInt(sum);
        // The gap follows each picture, the last one too. Two pictures 200 high with a gap of 5
        // stand at 0 and 205 and add 410 to pictureTop.
        sum += static_cast<int64_t>(picture->height) + gap;
    }
    height = ClampToInt(static_cast<int64_t>(pictureTop) + sum);
    return loading;
}

// ---- the screen ----

NoteListUI::NoteListUI() : CustomUI("NoteListUI") {}

NoteListUI::~NoteListUI() = default;

std::unique_ptr<UI> NoteListUI::CreateInstance() const { return std::make_unique<NoteListUI>(); }

void NoteListUI::OnCreate(CreateContext* context)
{
    CustomUI::OnCreate(context);
    background_ = Bind("BgPanel");

    // These controls are not shown themselves: they are moved to each item, filled with its data
    // and painted there.
    itemHtml_ = HiddenWidget<HTMLViewer>("ItemHTML");
    nameLabel_ = HiddenWidget<Label>("NameLabel");
    timeLabel_ = HiddenWidget<Label>("TimeLabel");
    avatarPanel_ = HiddenWidget<BitPanel>("AvatarPanel");
    videoPanel_ = HiddenWidget("VideoPanel");
    videoTimeLabel_ = HiddenWidget<Label>("VideoTimeLabel");
    videoHtml_ = HiddenWidget<HTMLViewer>("VideoHTML");

    // Each column: its list of notes, its scroll bar and its search button.
    for (int k = 0; k < kColumns; ++k) {
        const std::string index = std::to_string(k);
        // The column's number is the end of its widgets' names. A widget that is not bound stays
        // null, which the methods below check for.
        if (Control* panel = Bind("ItemPanel" + index)) {
            itemPanels_[k] = panel;
            BindDragList(panel, this, &NoteListUI::OnItemPress, &NoteListUI::OnItemDrag, &NoteListUI::OnItemRelease,
                         &NoteListUI::PaintColumn);
        }
        scrollBars_[k] = Bind<ScrollBar>("ScrollBar" + index);
        searchButtons_[k] = Bind("SearchButton" + index);
        BindClick(searchButtons_[k], this, &NoteListUI::OnSearchButton);
        if (itemPanels_[k] && scrollBars_[k])
            RegisterWheelPanel(itemPanels_[k], scrollBars_[k]);
    }
    for (int i = 0; i < kTabs; ++i)
        if ((tabButtons_[i] = Bind("PageButton" + std::to_string(i))))
            tabButtons_[i]->handlers.onMouseUp = ControlHandlers::Bind(this, &NoteListUI::OnTabButton);
    if ((searchEdit_ = HiddenWidget<Edit>("SearchEdit")))
        searchEdit_->handlers.onKeyDown = ControlHandlers::Bind(this, &NoteListUI::OnSearchKeyDown);
    if (context)
        context->Anchor = GetProject().FindObject("BgPanel");
}

void NoteListUI::OnUnload()
{
    // Releases the pictures' textures and forgets the pressed item before the base class unloads.
    for (int k = 0; k < kColumns; ++k)
        ClearColumn(k);
    CustomUI::OnUnload();
}

// ---- searching ----

void NoteListUI::OnSearchButton(Control* sender)
{
    for (int k = 0; k < kColumns; ++k) {
        // A null sender is ruled out first, as it would otherwise equal the slot of a button that
        // was not bound.
        if (!sender || searchButtons_[k] != sender)
            continue;
        // A second press runs what was typed; the first opens the edit.
        if (searchColumn_ == k && searchEdit_)
            Search(k, searchEdit_->GetText());
        else
            OpenSearch(k);
        return;
    }
}

void NoteListUI::OnSearchKeyDown(Control*, int key)
{
    if (searchColumn_ < 0 || !searchEdit_)
        return;
    if (key == kKeyReturn)
        Search(searchColumn_, searchEdit_->GetText());
    else if (key == kKeyEscape)
        CloseSearch();
}

void NoteListUI::OpenSearch(int column)
{
    if (column < 0 || column >= kColumns || !searchEdit_ || !itemPanels_[column])
        return;
    // Beside the column's 搜尋 in its header row, up to the column's edge or
    // the first tab after the button, where that leaves room for a keyword;
    // else (the third column's tabs fill its row) over the top of the
    // column, as wide as its panel.
    constexpr int kGap = 6;
    constexpr int kLeastWidth = 160;
    const Control& panel = *itemPanels_[column];
    const Control* button = searchButtons_[column];
    // The place over the column's top is set first as the fallback; it is replaced below only if
    // the header row has enough room.
    searchEdit_->Left = panel.Left;
    searchEdit_->Top = panel.Top;
    searchEdit_->Width = panel.Width;
    if (button) {
        searchEdit_->Height = button->Height;
        // With a button at 100 that is 50 wide, left is 156. A tab at 340 limits right to 334, and
        // the 178 between them pass the least width of 160.
        const int left = button->Left + button->Width + kGap;
        int right = panel.Left + panel.Width;
        // A tab limits the edit only if it is visible, ends to the right of the edit's start and
        // overlaps the button's row vertically.
        for (const Control* tab : tabButtons_)
            if (tab && tab->Visible && tab->Left + tab->Width > left && tab->Top < button->Top + button->Height &&
                tab->Top + tab->Height > button->Top)
                right = std::min(right, tab->Left - kGap);
        if (right - left >= kLeastWidth) {
            searchEdit_->Left = left;
            searchEdit_->Top = button->Top;
            searchEdit_->Width = right - left;
        }
    }
    // One edit serves all columns. Opening it for another column loads that column's keyword, so
    // text typed but not run is lost.
    searchEdit_->SetText(GetKeyword(column));
    searchEdit_->SetCaret(static_cast<int>(searchEdit_->GetText().size()));
    searchColumn_ = column;
    searchEdit_->Show();
    searchEdit_->SetFocus();
}

void NoteListUI::CloseSearch()
{
    searchColumn_ = -1;
    if (searchEdit_ && searchEdit_->Visible)
        searchEdit_->Hide();
}

void NoteListUI::Search(int column, const std::string& keyword)
{
    if (column < 0 || column >= kColumns)
        return;
    CloseSearch();
    // For the third column the slot depends on the selected tab, so the keyword is stored for that
    // tab only.
    keywords_[KeywordSlot(column)] = TrimmedKeyword(keyword);
    MarkSearchButton(column);
    const std::string& wanted = keywords_[KeywordSlot(column)];
    if (scrollBars_[column])
        scrollBars_[column]->Position = 0;
    // Videos are filtered by title from the list already held, so this search needs no request.
    if (ShowsVideos(column)) {
        FillMedia();
        return;
    }
    // The column waits empty for its first page: what it showed belongs to
    // the earlier keyword.
    ClearColumn(column);
    UpdateScrollRange(column);
    SchoolApi* api = SchoolApi::Instance();
    if (!api)
        return;
    // Column 0 shows type 2, column 1 type 1 and the third column type 3 + tab. FillDailyReports
    // maps types back to columns and must be changed together with this.
    const int type = column == 0 ? 2 : column == 1 ? 1 : 3 + selectedTab_;
    if (column == 2 && selectedTab_ == kNotesTab) {
        // The restart comes before the request: answers to earlier requests then no longer carry
        // the list's mark, and IsCurrentAnswer drops them.
        api->RestartNotes();
        api->RequestNotes(0, std::string(), wanted, 1);
        return;
    }
    // Same order as for the notes, but for this report type alone; the other lists go on
    // undisturbed.
    api->RestartDailyReports(type);
    api->RequestDailyReports(type, wanted, 1);
}

// Looks for the keyword in the title's text without its tags, ignoring the case of ASCII letters:
// "<b>Gold</b> News" holds "gold n" but not "b". Text on both sides of a tag is joined directly,
// and entities are compared as written.
bool NoteListUI::TitleHolds(const std::string& html, const std::string& keyword)
{
    if (keyword.empty())
        return true;
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return AsciiLower(text).find(AsciiLower(keyword)) != std::string::npos;
}

void NoteListUI::AddNoDataItem(int column)
{
    // Only a search gets the note; a list that is empty without a keyword leaves the column blank.
    if (keywords_[KeywordSlot(column)].empty())
        return;
    auto item = std::make_unique<Item>();
    item->text = "<center>" + StringPreset::GetString(StringId::kNoData) + "</center>";
    columns_[column].push_back(std::move(item));
}

void NoteListUI::MarkSearchButton(int column)
{
    SetDown(searchButtons_[column], !keywords_[KeywordSlot(column)].empty());
}

// Answers -1 for null or for a panel that is no column's list, which the callers take as nothing
// to do.
int NoteListUI::ColumnOf(const Control* panel) const
{
    for (int k = 0; k < kColumns; ++k)
        if (panel && itemPanels_[k] == panel)
            return k;
    return -1;
}

int NoteListUI::ScrollOf(int column) const { return scrollBars_[column] ? scrollBars_[column]->Position : 0; }

// The text stamps are laid out over column 0, so its panel is the origin for their offsets. The
// result is a place inside an item and holds for all columns.
int NoteListUI::OffsetX(const Control* control) const
{
    return control && itemPanels_[0] ? control->Left - itemPanels_[0]->Left : 0;
}

int NoteListUI::OffsetY(const Control* control) const
{
    return control && itemPanels_[0] ? control->Top - itemPanels_[0]->Top : 0;
}

// How far a stamp laid out over column 0 has to move to reach this column: panels at 10 and 330
// give 320.
int NoteListUI::ColumnDx(int column) const
{
    return itemPanels_[column] && itemPanels_[0] ? itemPanels_[column]->Left - itemPanels_[0]->Left : 0;
}

// Moves a stamp to an item's row: with panels at equal height, an item at 500 scrolled by 420 is
// painted 80 lower than the stamp's own place.
int NoteListUI::ColumnDy(int column, int top) const
{
    const int panelDy = itemPanels_[column] && itemPanels_[0] ? itemPanels_[column]->Top - itemPanels_[0]->Top : 0;
    return panelDy + top - ScrollOf(column);
}

// The parsed text plus the viewer's margin above and below: 120 with a margin of 8 gives 136. It
// is meaningful only once the item's document has been parsed.
int NoteListUI::HtmlHeight(const Item& item) const
{
    const int margin = itemHtml_ ? itemHtml_->ClientMargin : 0;
    return ClampToInt(static_cast<int64_t>(item.document->contentHeight) + 2 * static_cast<int64_t>(margin));
}

void NoteListUI::ClearColumn(int column)
{
    for (const auto& item : columns_[column])
        for (const auto& picture : item->pictures)
            if (picture->image)
                picture->image->ReleaseTexture();
    columns_[column].clear();
    // Points into the items just destroyed. It is cleared for any column, so a refill between
    // press and release loses the press instead of leaving a dangling pointer.
    pressed_ = nullptr;
}

void NoteListUI::FillDailyReports(int type)
{
    SchoolApi* api = SchoolApi::Instance();
    // The type indexes the report lists as type - 1, so its range has to be checked before the
    // copy below.
    if (!api || type < 1 || type > SchoolApi::kDailyReportTypes)
        return;
    const int column = type == 1 ? 1 : type == 2 ? 0 : 2;
    // A late answer for another tab must not repaint the third column.
    if (column == 2 && selectedTab_ != type - 3)
        return;
    const std::vector<RecordCopy> records = CopyRecords(api->dailyReportLists[type - 1]);
    // The column is rebuilt from the whole list, not extended. The scroll bar's Position is left
    // alone here, so a further page does not send the reader back to the top.
    ClearColumn(column);
    for (const RecordCopy& record : records)
        columns_[column].push_back(NoteItem(record));
    // The last record tells how far the list has come: on page 2 of 5 a link to page 3 is added,
    // on page 5 of 5 none.
    if (!records.empty() && records.back().page < records.back().pageCount)
        columns_[column].push_back(MoreItem(records.back().page + 1));
    if (records.empty())
        AddNoDataItem(column);
    // Parsing comes first, as LayoutColumn takes each text's height from its parsed document.
    ParseDocuments(column);
    LayoutColumn(column);
}

void NoteListUI::FillNotes()
{
    SchoolApi* api = SchoolApi::Instance();
    // An answer for the notes that arrives after the tab has changed must not fill the third
    // column.
    if (!api || selectedTab_ != kNotesTab)
        return;
    const std::vector<RecordCopy> records = CopyRecords(api->notes);
    ClearColumn(2);
    for (const RecordCopy& record : records)
        columns_[2].push_back(NoteItem(record));
    if (!records.empty() && records.back().page < records.back().pageCount)
        columns_[2].push_back(MoreItem(records.back().page + 1));
    if (records.empty())
        AddNoDataItem(2);
    ParseDocuments(2);
    LayoutColumn(2);
}

void NoteListUI::FillMedia()
{
    // Cleared before the checks, so the column is left empty when the service or a widget is
    // missing.
    ClearColumn(2);
    SchoolApi* api = SchoolApi::Instance();
    if (!api || !videoHtml_ || !videoPanel_ || !itemPanels_[2])
        return;
    HTMLDocument* previous = videoHtml_->GetDocument();
    // The space above the video panel is kept below it too: 10 above a panel of 200 makes items of
    // 210, with tops at 0, 210 and 420.
    const int gap = videoPanel_->Top - itemPanels_[2]->Top;
    int64_t top = 0;
    const std::string& keyword = keywords_[KeywordSlot(2)];
    for (const RecordCopy& record : CopyRecords(api->mediaList)) {
        if (!TitleHolds(record.title, keyword))
            continue;
        auto item = std::make_unique<Item>();
        item->timeText = record.timeText;
        // Titles are the service's HTML; the viewer only lays them out.
        item->text = record.title;
        item->videoAddress = record.videoAddress;
        item->top = ClampToInt(top);
        item->height = videoPanel_->Height + gap;
        ParseWith(*videoHtml_, *item);
        top += item->height;
        columns_[2].push_back(std::move(item));
    }
    videoHtml_->BuildLayout(previous, true);
    if (columns_[2].empty() && !keyword.empty() && itemHtml_) {
        // Said as the other columns say it: a text item under the keyword.
        AddNoDataItem(2);
        Item& none = *columns_[2].back();
        HTMLDocument* shown = itemHtml_->GetDocument();
        ParseWith(*itemHtml_, none);
        itemHtml_->BuildLayout(shown, true);
        // The note has no pictures, so its height ends with its text. Its empty videoAddress is
        // what makes PaintVideos draw it as text.
        none.pictureTop = ClampToInt(static_cast<int64_t>(OffsetY(itemHtml_)) + HtmlHeight(none));
        none.height = none.pictureTop;
    }
    UpdateScrollRange(2);
}

void NoteListUI::ParseDocuments(int column)
{
    if (!itemHtml_)
        return;
    HTMLDocument* previous = itemHtml_->GetDocument();
    for (const auto& item : columns_[column])
        ParseWith(*itemHtml_, *item);
    itemHtml_->BuildLayout(previous, true);
}

void NoteListUI::LayoutColumn(int column)
{
    // FillMedia has already given the videos their tops and heights; stacking them here by text
    // height would overwrite these.
    if (ShowsVideos(column))
        return;
    const int width = itemHtml_ ? itemHtml_->Width : 0;
    const int gap = itemHtml_ ? itemHtml_->ClientMargin : 0;
    const int htmlTop = OffsetY(itemHtml_);
    int64_t top = 0;
    bool loading = false;
    for (const auto& item : columns_[column]) {
        item->top = ClampToInt(top);
        // Has to be set before LayoutPictures, which adds the pictures' heights to it to get the
        // item's height.
        item->pictureTop = ClampToInt(static_cast<int64_t>(htmlTop) + HtmlHeight(*item));
        // One download per column at a time, in document order.
        if (item->LayoutPictures(width, gap, !loading))
            loading = true;
        top += item->height;
    }
    UpdateScrollRange(column);
}

void NoteListUI::UpdateScrollRange(int column)
{
    ScrollBar* bar = scrollBars_[column];
    if (!bar)
        return;
    int64_t content = 0;
    if (!columns_[column].empty()) {
        const Item& last = *columns_[column].back();
        // The label's offset counts as space above the first item. With an offset of 6, a last
        // item at 900 that is 200 high and a panel of 600, the content is 1106 and Max 506. An
        // empty or short column gives 0.
        content = static_cast<int64_t>(OffsetY(nameLabel_)) + last.top + last.height;
    }
    const int panelHeight = itemPanels_[column] ? itemPanels_[column]->Height : 0;
    bar->Min = 0;
    bar->Max = ClampToInt(std::max<int64_t>(0, content - panelHeight));
}

void NoteListUI::Relayout()
{
    if (background_) {
        // Panels and bars start at different heights but all end at the background's bottom; the
        // lower limit of 0 covers one that starts below it.
        const int bottom = background_->Top + background_->Height;
        for (int k = 0; k < kColumns; ++k) {
            if (itemPanels_[k])
                itemPanels_[k]->Height = std::max(0, bottom - itemPanels_[k]->Top);
            if (scrollBars_[k])
                scrollBars_[k]->Height = std::max(0, bottom - scrollBars_[k]->Top);
        }
    }
    // The texts are parsed again because their line breaks depend on the viewer's width. Videos
    // have no separate parse step, so their column is filled anew from the list.
    for (int k = 0; k < kColumns; ++k) {
        if (ShowsVideos(k)) {
            FillMedia();
            continue;
        }
        ParseDocuments(k);
        LayoutColumn(k);
    }
}

void NoteListUI::Update(float dt)
{
    CustomUI::Update(dt);
    if (!relayout_)
        return;
    // Pictures that became ready since the last frame share one pass. The pass also starts each
    // column's next download; the texts are not parsed again, as pictures do not change them.
    for (int k = 0; k < kColumns; ++k)
        LayoutColumn(k);
    relayout_ = false;
}

void NoteListUI::OnVisibleChanged(bool visible)
{
    CustomUI::OnVisibleChanged(visible);
    if (!visible) {
        CloseSearch();
        return;
    }
    // What the columns still hold is laid out at once. The first pages are then asked for with the
    // keywords kept from before, and SelectTab does the same for the third column.
    Relayout();
    if (SchoolApi* api = SchoolApi::Instance()) {
        api->RequestDailyReports(2, keywords_[0], 1);
        api->RequestDailyReports(1, keywords_[1], 1);
    }
    SelectTab(0);
}

void NoteListUI::OnEvent(const UIEvent& event, bool* handled)
{
    if (!IsVisible())
        return;
    switch (event.id) {
    case ImageCache::kMsgImageReady:
        // The event is not marked as handled and goes on to the base class below.
        relayout_ = true;
        break;
    case SchoolApi::kMsgDailyReports:
        *handled = true;
        // The event's data is the report type. A failed or outdated answer is consumed as well,
        // but the column keeps what it shows.
        if (event.value == 0 && IsCurrentAnswer(event, static_cast<int>(event.data)))
            FillDailyReports(static_cast<int>(event.data));
        return;
    case SchoolApi::kMsgMedia:
        *handled = true;
        // The media list has no mark to compare; the selected tab is the only condition.
        if (event.value == 0 && selectedTab_ == kVideoTab)
            FillMedia();
        return;
    case SchoolApi::kMsgNotes:
        *handled = true;
        if (event.value == 0 && IsCurrentAnswer(event, 0))
            FillNotes();
        return;
    default:
        break;
    }
    CustomUI::OnEvent(event, handled);
}

bool NoteListUI::IsCurrentAnswer(const UIEvent& event, int type) const
{
    // An answer from before the list's latest fresh start (a search) found
    // the list emptied after it; the search's own answer follows.
    SchoolApi* api = SchoolApi::Instance();
    // With no service or no mark in the event there is nothing to compare, and the answer is
    // accepted.
    if (!api || event.text.empty())
        return true;
    // Type 0 stands for the notes here; report types start at 1.
    return event.text == (type == 0 ? api->NotesMark() : api->DailyReportsMark(type));
}

void NoteListUI::OnTabButton(Control* button, int, int, int)
{
    for (int i = 0; i < kTabs; ++i) {
        if (button && tabButtons_[i] == button) {
            SelectTab(i);
            return;
        }
    }
}

void NoteListUI::SelectTab(int tab)
{
    for (int i = 0; i < kTabs; ++i)
        SetDown(tabButtons_[i], i == tab);
    // Set before the lines below, because the keyword's slot for the third column depends on it.
    selectedTab_ = tab;
    // Each tab keeps its own keyword: the edit typed for another one closes.
    if (searchColumn_ == 2)
        CloseSearch();
    MarkSearchButton(2);
    SchoolApi* api = SchoolApi::Instance();
    if (!api)
        return;
    const std::string& keyword = keywords_[KeywordSlot(2)];
    if (tab < kNotesTab)
        api->RequestDailyReports(3 + tab, keyword, 1);
    else if (tab == kNotesTab)
        api->RequestNotes(0, std::string(), keyword, 1);
    else
        api->RequestMedia();
}

NoteListUI::Item* NoteListUI::ItemAt(Control* panel, int x, int y) const
{
    const int column = ColumnOf(panel);
    if (column < 0 || !(0 < x && x < panel->Width))
        return nullptr;
    const int position = ScrollOf(column);
    for (const auto& item : columns_[column]) {
        // The item's top as seen in the panel. The edges belong to no item: top 200, height 100
        // and a scroll of 150 match y from 51 to 149.
        const int64_t top = static_cast<int64_t>(item->top) - position;
        if (top < y && y < top + item->height)
            return item.get();
    }
    return nullptr;
}

void NoteListUI::OnItemPress(Control* panel, int, int x, int y)
{
    const int column = ColumnOf(panel);
    if (column < 0)
        return;
    UI_ScrollCtrl* scroller = GetDragScroller();
    scroller->Attach(scrollBars_[column], false, true);
    scroller->Press(static_cast<float>(x), static_cast<float>(y));
    // Kept so that the release can check it is still over the same item; ClearColumn resets it
    // when items go away.
    pressed_ = ItemAt(panel, x, y);
}

void NoteListUI::OnItemDrag(Control*, int x, int y)
{
    GetDragScroller()->Drag(static_cast<float>(x), static_cast<float>(y));
}

void NoteListUI::OnItemRelease(Control* panel, int, int x, int y)
{
    // Nothing is followed unless ReleaseDrag answers true and the release lands on the item that
    // was pressed.
    if (!ReleaseDrag(x, y))
        return;
    const int column = ColumnOf(panel);
    Item* item = ItemAt(panel, x, y);
    if (column < 0 || !item || item != pressed_)
        return;
    const int position = ScrollOf(column);
    if (ShowsVideos(column)) {
        const int px = panel->Left + x;
        // Takes the point back to where it would lie if the item stood at the column's top, the
        // place the panel was laid out in: Top 100, scroll 300, y 50 and item top 210 give 240.
        const int py = panel->Top + position + y - item->top;
        if (!item->videoAddress.empty() && videoPanel_ && videoPanel_->HitTest(px, py))
            VideoPlayDialogImp::Instance().PlayDefault(item->text, item->videoAddress);
        return;
    }
    if (!itemHtml_)
        return;
    // From here on the point is measured inside the item: across from the text's left edge, down
    // from the item's top.
    const int htmlX = x - OffsetX(itemHtml_);
    const int itemY = y + position - item->top;
    std::string target;
    {
        // The block ends before the link is followed, so the viewer has its own document back by
        // then. The target is copied out because the link belongs to the item's document.
        BorrowedViewer borrowed(*itemHtml_, item->document.get(), HtmlHeight(*item));
        if (const HTMLItem* link = itemHtml_->ItemAtPoint(htmlX, itemY - OffsetY(itemHtml_), true))
            target = link->link;
    }
    // One character alone is only a prefix without a code or number and counts as no link. A
    // followed link ends the search, so a picture is tried only where there is none.
    if (target.size() > 1) {
        FollowLink(column, target);
        return;
    }
    for (const auto& picture : item->pictures) {
        if (!picture->image)
            continue;
        const int top = item->pictureTop + picture->y;
        if (htmlX > picture->x && htmlX < picture->x + picture->width && itemY > top && itemY < top + picture->height) {
            WebViewDialogImp& web = WebViewDialogImp::Instance();
            web.Move(picture->x, picture->y, picture->width, picture->height);
            web.OpenUrl(picture->address, true);
            web.SetTitle(StringPreset::GetString(StringId::kAppTitle));
            return;
        }
    }
}

// Tells links apart by their start: "http" opens outside, "#" and a code shows that stock, and
// "p3" asks for page 3. Other targets are ignored. The target must not be empty, since its first
// character is read.
void NoteListUI::FollowLink(int column, const std::string& target)
{
    if (target.compare(0, 4, "http") == 0) {
        WebViewDialogImp::Instance().OpenExternal(target);
        return;
    }
    if (target[0] == '#') {
        if (PageJumps* main = PageJumps::Current())
            main->ShowStock(target.substr(1), false);
        return;
    }
    if (target[0] == 'p') {
        // A target with no readable number after the "p" asks for page 0.
        int page = 0;
        if (std::sscanf(target.c_str() + 1, "%d", &page) != 1)
            page = 0;
        RequestPage(column, page);
    }
}

void NoteListUI::RequestPage(int column, int page)
{
    SchoolApi* api = SchoolApi::Instance();
    if (!api)
        return;
    // The next page of the keyword the column shows.
    const std::string& keyword = keywords_[KeywordSlot(column)];
    // Same mapping of columns to types as in Search. The lists are not restarted here, so the new
    // page joins those already read.
    if (column == 0 || column == 1) {
        api->RequestDailyReports(column == 0 ? 2 : 1, keyword, page);
        return;
    }
    // The video tab matches neither case: its list is not asked for by pages.
    if (selectedTab_ < kNotesTab)
        api->RequestDailyReports(3 + selectedTab_, keyword, page);
    else if (selectedTab_ == kNotesTab)
        api->RequestNotes(0, std::string(), keyword, page);
}

void NoteListUI::PaintColumn(Control* panel)
{
    const int column = ColumnOf(panel);
    if (column < 0)
        return;
    if (ShowsVideos(column)) {
        PaintVideos(panel);
        return;
    }
    if (!itemHtml_)
        return;
    const int position = ScrollOf(column);
    for (const auto& item : columns_[column]) {
        const int64_t a = static_cast<int64_t>(item->top) - position;
        // Items that lie wholly above or below the panel are skipped; one that is partly visible
        // is painted whole.
        if (a < panel->Height && a + item->height > 0)
            PaintTextItem(panel, column, *item);
    }
}

void NoteListUI::PaintTextItem(Control* panel, int column, const Item& item)
{
    if (!itemHtml_)
        return;
    // Two sets of coordinates are used: a is the item's top inside the panel, for the canvas,
    // while dx and dy move the stamps from column 0 to this column and row.
    const int64_t a = static_cast<int64_t>(item.top) - ScrollOf(column);
    const int dx = ColumnDx(column);
    const int dy = ColumnDy(column, item.top);
    if (nameLabel_) {
        nameLabel_->Caption = item.nameText;
        PaintControlMoved(nameLabel_, dx, dy);
    }
    if (avatarPanel_) {
        // The panel's own picture is put back after painting, so it does not go on pointing at an
        // item's avatar. The captions need no such care, as each item sets them before painting.
        Image* avatarGlyph = avatarPanel_->Glyph.image;
        avatarPanel_->Glyph.image = item.avatar;
        PaintControlMoved(avatarPanel_, dx, dy);
        avatarPanel_->Glyph.image = avatarGlyph;
    }
    if (timeLabel_) {
        timeLabel_->Caption = item.timeText;
        PaintControlMoved(timeLabel_, dx, dy);
    }
    {
        // The block gives the viewer back before the pictures are drawn; they need only its
        // offset.
        BorrowedViewer borrowed(*itemHtml_, item.document.get(), HtmlHeight(item));
        PaintControlMoved(itemHtml_, dx, dy);
    }
    Canvas& canvas = panel->GetCanvas();
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    for (const auto& picture : item.pictures) {
        if (!picture->image)
            continue;
        canvas.SetPenColor(white);
        // Drawn in the panel's own coordinates, so the column's shift is left out. The text's
        // height is already part of pictureTop.
        canvas.MoveTo(OffsetX(itemHtml_) + picture->x, ClampToInt(a + item.pictureTop + picture->y));
        canvas.StretchDraw(picture->width, picture->height, picture->image);
    }
}

void NoteListUI::PaintVideos(Control* panel)
{
    if (!videoHtml_)
        return;
    const int position = ScrollOf(2);
    for (const auto& item : columns_[2]) {
        const int64_t a = static_cast<int64_t>(item->top) - position;
        if (!(a < panel->Height && a + item->height > 0))
            continue;
        if (item->videoAddress.empty()) {
            // The note that a search found no video.
            PaintTextItem(panel, 2, *item);
            continue;
        }
        const int dy = ClampToInt(a);
        // The video stamps are laid out over the third column itself, so they move down only; the
        // text stamps of the note above need the column's shift as well.
        PaintControlMoved(videoPanel_, 0, dy);
        if (videoTimeLabel_) {
            videoTimeLabel_->Caption = item->timeText;
            PaintControlMoved(videoTimeLabel_, 0, dy);
        }
        const int height = ClampToInt(static_cast<int64_t>(item->document->contentHeight) + 2 * videoHtml_->ClientMargin);
        // Ends with each round of the loop, so the next video starts from the viewer's own
        // document and height.
        BorrowedViewer borrowed(*videoHtml_, item->document.get(), height);
        PaintControlMoved(videoHtml_, 0, dy);
    }
}
