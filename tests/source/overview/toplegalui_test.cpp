// The institutional ranking boards: the layout's widgets, the pages, sides
// and periods, how boards are filled from the data service's cells, sorting
// by the column headers, rows opening their stock, live quotes on the rows
// and the completion messages.
#include "source/frame/appevents.h"
#include "toplegalfixture.h"

#include "Vexo/display/shaperect.h"
#include "Vexo/files/stringsplitter.h"
#include "Vexo/widgets/panel.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/pagefactory.h"
#include "source/net/brisvanestockstomp.h"
#include "source/net/feedbroadcast.h"
#include "source/overview/overviewpages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Every widget the screen binds is in its layout with its type, and the
// layout keeps the promises the screen relies on.
TEST_F(TopLegalFixture, TheLayoutHoldsEveryBoundWidget)
{
    // Any asks just for the widget's presence, while the other kinds also need a dynamic_cast to
    // that type to succeed in the loop below.
    enum class Kind { Any, Label, Button, Scroll, Panel };
    std::vector<std::pair<std::string, Kind>> names = {
        {"BasePanel", Kind::Any},         {"BgPanel", Kind::Panel},          {"ExpPanel", Kind::Any},
        {"ForeignListPanel", Kind::Panel}, {"CreditListPanel", Kind::Panel}, {"SelfListPanel", Kind::Panel},
        {"TotalListPanel", Kind::Panel},  {"ITrustPanel", Kind::Panel},      {"ForeignIPanel", Kind::Panel},
        {"MForceRatioPanel", Kind::Panel}, {"MForceBuyPanel", Kind::Panel},  {"ForeignScrollBar", Kind::Scroll},
        {"CreditScrollBar", Kind::Scroll}, {"SelfScrollBar", Kind::Scroll},  {"TotalScrollBar", Kind::Scroll},
        {"CurrStatePanel", Kind::Panel},  {"NameLabel", Kind::Label},        {"DifLabel", Kind::Label},
        {"VolLabel", Kind::Label},        {"LinePanel", Kind::Any},          {"BackButton", Kind::Button},
    };
    // Expands a numbered family into names that start at 0, so ("NumLabel", 4) adds NumLabel0 to
    // NumLabel3. A family that grows in the layout needs its count raised here, or its new members
    // go unchecked.
    auto family = [&names](const char* prefix, int count, Kind kind) {
        for (int i = 0; i < count; ++i)
            names.emplace_back(prefix + std::to_string(i), kind);
    };
    family("TitleLabel", 8, Kind::Label);
    family("GroupPanel", 2, Kind::Any);
    family("NumLabel", 4, Kind::Label);
    family("CaptionLabel", 4, Kind::Label);
    family("NameButton", 4, Kind::Button);
    family("FuncButton", 4, Kind::Button);
    family("DateButton", 7, Kind::Button);
    family("PageButton", 2, Kind::Button);
    family("ListBasePanel", 4, Kind::Any);
    family("FSortButton", 6, Kind::Button);
    family("SSortButton", 6, Kind::Button);
    family("ISortButton", 2, Kind::Button);
    family("TSortButton", 2, Kind::Button);
    family("ArrawButton", 12, Kind::Button);
    EXPECT_EQ(screen->GetLayoutFile(), "toplegalui.xml");
    // A missing widget ends the test at once, but a wrong type is just recorded, so one run can
    // report several mistyped widgets.
    for (const auto& name : names) {
        Control* control = Named(screen, name.first.c_str());
        ASSERT_NE(control, nullptr) << name.first;
        switch (name.second) {
        case Kind::Label: EXPECT_NE(dynamic_cast<Label*>(control), nullptr) << name.first; break;
        case Kind::Button: EXPECT_NE(dynamic_cast<Button*>(control), nullptr) << name.first; break;
        case Kind::Scroll: EXPECT_NE(dynamic_cast<ScrollBar*>(control), nullptr) << name.first; break;
        case Kind::Panel: EXPECT_NE(dynamic_cast<Panel*>(control), nullptr) << name.first; break;
        case Kind::Any: break;
        }
    }
    // Strategy rows shift the templates by the strategy board's offset.
    EXPECT_EQ(Widget("ITrustPanel")->Left, Widget("ForeignListPanel")->Left);
    EXPECT_EQ(Widget("NameLabel")->Top, Widget("ForeignListPanel")->Top) << "templates lie at row 0";
    for (const char* title : {"TitleLabel4", "TitleLabel5"}) {
        // The hint must hold exactly one %s. The search for its presence comes first because a
        // hint without one gives npos from both find and rfind, and the equality below would then
        // pass.
        const std::string hint = Widget(title)->Hint;
        EXPECT_NE(hint.find("%s"), std::string::npos) << title;
        EXPECT_EQ(hint.find("%s"), hint.rfind("%s")) << title;
    }
    for (const char* board : {"ITrustPanel", "ForeignIPanel"})
        EXPECT_EQ(StringSplitter<>(Widget(board)->Hint, ',').Count(), 4) << board;
}

// The strip under a strategy board's sort headers says what the figures are
// counted in; it does not name the headers' columns again (買家數 over 買進家數).
TEST_F(TopLegalFixture, StrategyColumnCaptionsDoNotNameTheirHeadersAgain)
{
    // The characters of a text, one per code point.
    auto characters = [](const std::string& text) {
        // Splits UTF-8 by the lead byte, which tells the length: below 0x80 one byte, below 0xE0
        // two, below 0xF0 three, otherwise four. The cast to unsigned char matters, since with a
        // signed char the bytes above 0x7F would be negative and count as single characters. 買
        // starts with 0xE8 and so is taken as three bytes.
        std::vector<std::string> out;
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            out.push_back(text.substr(i, n));
            i += n;
        }
        return out;
    };
    // Counts the characters of a that also occur in b. Single-byte ones (digits, blanks, Latin
    // letters) are passed over, and a character repeated in a counts each time. For 買家數 against
    // 買進家數 the result is 3, since 買, 家 and 數 are all found.
    auto shared = [&](const std::string& a, const std::string& b) {
        int count = 0;
        for (const std::string& c : characters(a)) {
            const std::vector<std::string> other = characters(b);
            count += c.size() > 1 && std::find(other.begin(), other.end(), c) != other.end();
        }
        return count;
    };
    struct Case {
        const char* board;
        const char* headers;  // the sort headers over the board's four figure columns
    } const cases[] = {{"ITrustPanel", "FSortButton"}, {"ForeignIPanel", "SSortButton"}};
    for (const Case& c : cases) {
        const std::string hint = Widget(c.board)->Hint;
        StringSplitter<> pieces(hint, ',');
        ASSERT_EQ(pieces.Count(), 4) << c.board;
        for (int k = 0; k < 4; ++k) {
            // k + 2 runs from 2 to 5, the last four of the six sort headers in the row, so piece 0
            // is held against header 2 and piece 3 against header 5.
            const std::string piece = pieces[static_cast<size_t>(k)];
            auto* header = dynamic_cast<Button*>(Widget(c.headers + std::to_string(k + 2)));
            ASSERT_NE(header, nullptr) << c.board << " " << k;
            EXPECT_FALSE(piece.empty()) << c.board << " " << k;
            // One character in common is allowed, since related words often share one; two or more
            // mean that the caption names the column again.
            EXPECT_LT(shared(piece, header->Caption), 2) << c.board << ": " << piece << " under " << header->Caption;
        }
    }
}

TEST_F(TopLegalFixture, TheMainFrameMakesTheBoardsInPlaceOfItsPlaceholder)
{
    // The page is registered before the frame is asked for it, and the name is given a null maker
    // again at the end of the test, because the registration is made by a static call and does not
    // belong to the fixture.
    RegisterOverviewPages();
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowTopLegal(1);
    auto* page = dynamic_cast<TopLegalUI*>(frame->GetActivePage());
    ASSERT_NE(page, nullptr) << "the page is the boards, not a placeholder";
    EXPECT_EQ(page->GetPage(), 1);
    EXPECT_TRUE(Named(page, "BackButton")->Visible);
    // Page 1 shows the strategy boards from board 4 on and hides the institutional boards 0 to 3;
    // one board of each group stands for the rest here.
    EXPECT_TRUE(page->GetBoard(4)->Visible);
    EXPECT_FALSE(page->GetBoard(0)->Visible);
    PageFactory::Register("TopLegalUI", nullptr);
}

TEST_F(TopLegalFixture, ShowPageChangesOnlyTheBackButtonForIndexesOutOfRange)
{
    // The page is put on 1 first, so that an index out of range which fell back to page 0 would be
    // noticed.
    screen->SetVisible(true);
    screen->ShowPage(1, false);
    ASSERT_EQ(screen->GetPage(), 1);
    for (int page : {3, 7, -1}) {
        // With back going true, false, true and so on over the three indexes, the expected
        // visibility changes at every call, so a button that merely kept its state would fail.
        for (bool back : {true, false}) {
            SCOPED_TRACE(std::to_string(page) + (back ? " with back" : " without back"));
            screen->ShowPage(page, back);
            EXPECT_EQ(screen->GetPage(), 1);
            EXPECT_TRUE(screen->GetBoard(4)->Visible);
            EXPECT_EQ(Widget("BackButton")->Visible, back);
        }
    }
    // A page chosen before the layout is loaded is the first one shown.
    TopLegalUI early;
    // This screen is never opened and has no widgets, so the call must do no more than remember
    // the index. It also shows that 2 is an accepted page, which is why the list above starts at
    // 3.
    early.ShowPage(2, true);
    EXPECT_EQ(early.GetPage(), 2);
    auto* later = new TopLegalUI;
    // The index is given before Open loads the layout and must survive both Open and SetVisible,
    // which then show board 5 of the strategy page and not board 1 of the default one.
    later->ShowPage(1, false);
    ASSERT_TRUE(later->Open(false));
    later->SetVisible(true);
    EXPECT_EQ(later->GetPage(), 1);
    EXPECT_TRUE(ButtonNamed("FuncButton1") != nullptr);
    EXPECT_TRUE(later->GetBoard(5)->Visible);
    EXPECT_FALSE(later->GetBoard(1)->Visible);
}

TEST_F(TopLegalFixture, ShowingLaysThePeriodButtonsOutAfterTheSecondPageButton)
{
    screen->SetVisible(true);
    Control* previous = Widget("FuncButton1");
    for (int i = 0; i < TopLegalUI::kPeriods; ++i) {
        Control* button = Widget("DateButton" + std::to_string(i));
        // Each button starts one and a quarter widths after the one before it, leaving a gap of a
        // quarter width. With a previous button at 100 and 80 wide, the next lies at 100 + 400 / 4
        // = 200. The first period button is measured from FuncButton1, later ones from their
        // neighbour, so a misplaced button also shifts what is expected of the next.
        EXPECT_EQ(button->Left, previous->Left + (5 * previous->Width) / 4) << i;
        previous = button;
    }
    EXPECT_TRUE(Widget("FuncButton0")->Visible);
    EXPECT_TRUE(Widget("FuncButton1")->Visible);
    EXPECT_FALSE(Widget("FuncButton2")->Visible);
    const int bottom = Widget("BgPanel")->Top + Widget("BgPanel")->Height;
    // Showing the screen must leave board 6 and the scroll bar ending on the bottom edge of
    // BgPanel.
    EXPECT_EQ(screen->GetBoard(6)->Top + screen->GetBoard(6)->Height, bottom);
    EXPECT_EQ(Widget("ForeignScrollBar")->Top + Widget("ForeignScrollBar")->Height, bottom);
    // Arrows beside their headers, integer arithmetic.
    const Control* header = Widget("TSortButton1");
    const Control* arrow = Widget("ArrawButton9");
    // The product is taken before the division: an arrow 13 wide sits 39 / 2 = 19 pixels left of
    // the header's right edge, where 3 * (13 / 2) would give 18.
    EXPECT_EQ(arrow->Left, header->Left + header->Width - (3 * arrow->Width) / 2);
}

// Each row of choices (page, period, side) draws its chosen button apart
// from the others, and keeps it so after a press as a person makes it (the
// button's own press and release, then its click) and once the pointer has
// left it.
TEST_F(TopLegalFixture, EachRowDrawsItsChosenButtonApart)
{
    screen->SetVisible(true);
    // How a button is drawn as it stands: face and caption colour.
    auto look = [](const Button* b) {
        // The caption colour comes from DownFont just when the button is down and told to use it;
        // otherwise Font applies. Leaving out that choice would make a pressed button seem to keep
        // its normal caption colour.
        const TextStyle& font = b->Down && b->UseDownFont ? b->DownFont : b->Font;
        char text[96];
        std::snprintf(text, sizeof text, "%.3f %.3f %.3f / %.3f %.3f %.3f", b->Color.r, b->Color.g, b->Color.b,
                      font.textColor.r, font.textColor.g, font.textColor.b);
        return std::string(text);
    };
    // Each row of buttons is pressed twice with a different choice, so the second press must also
    // release the button chosen by the first. The FuncButton entries end on page 0, which is
    // therefore the page on show while the periods and sides are pressed.
    const struct {
        const char* row;
        int count;
        int chosen;
    } rows[] = {
        {"FuncButton", 2, 1},
        {"FuncButton", 2, 0},
        {"DateButton", TopLegalUI::kPeriods, 4},
        {"DateButton", TopLegalUI::kPeriods, 6},
        {"PageButton", 2, 1},
        {"PageButton", 2, 0},
    };
    for (const auto& r : rows) {
        Button* pressed = ButtonNamed(r.row + std::to_string(r.chosen));
        ASSERT_NE(pressed, nullptr) << r.row << r.chosen;
        pressed->OnMouseDown(0, 2, 2);
        pressed->OnMouseUp(0, 2, 2, false);
        Click(pressed);
        pressed->OnExit();
        for (int i = 0; i < r.count; ++i) {
            const Button* button = ButtonNamed(r.row + std::to_string(i));
            ASSERT_NE(button, nullptr);
            // Down must be set on the chosen button and clear on the rest of its row. The
            // comparison of looks that follows is separate, because a button can be down and still
            // be drawn like its neighbours.
            EXPECT_EQ(button->Down, i == r.chosen) << r.row << i << " after " << r.chosen;
            if (i != r.chosen)
                EXPECT_NE(look(button), look(pressed)) << r.row << i << " is drawn as the chosen " << r.chosen;
        }
    }
}

TEST_F(TopLegalFixture, InstitutionalCellsBecomeRowsInReplyOrder)
{
    // A cell is a flat list that alternates code and value, so {kListed, "6"} is one row. Codes
    // that the stock table does not hold are dropped together with their value, and a last code
    // without a value is dropped too.
    struct Case {
        const char* name;
        std::vector<std::string> cell;
        Names symbols;
        std::vector<int> values;
    };
    // Values are read from their leading digits: "x12" has none and gives 0, "77lots" gives 77.
    // That same case shows that filling does not rank, since the row of 0 stays ahead of the row
    // of 77; ranking is left to SortBoards.
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"known stocks in order", {kWithBond, "1234", kListed, "-56"}, {kWithBond, kListed}, {1234, -56}},
        {"a value that is not a number reads 0", {kListed, "x12", kEtf, "77lots"}, {kListed, kEtf}, {0, 77}},
        {"unknown and lower-case codes are left out", {"9999", "5", kListed, "6", "2330a", "7", "abc", "8"},
         {kListed}, {6}},
        {"an odd last text has no value", {kListed, "3", kEtf}, {kListed}, {3}},
    };
    const int height = Widget("NameLabel")->Height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->ClearBoard(0);
        // The result is the height of the filled rows in pixels, not their number: two rows give 2
        // * height.
        const int total = screen->FillInstitutionalBoard(c.cell, 0);
        EXPECT_EQ(total, static_cast<int>(c.symbols.size()) * height);
        EXPECT_EQ(Symbols(0), c.symbols);
        // The second bound keeps the loop within the rows that exist when a case yields too few;
        // the mismatch has by then been reported by the symbol check.
        for (size_t i = 0; i < c.values.size() && i < screen->GetRows(0).size(); ++i) {
            const TopLegalRow& row = screen->GetRows(0)[i];
            EXPECT_EQ(row.value, c.values[i]);
            EXPECT_EQ(row.top, static_cast<int>(i) * height);
            EXPECT_EQ(row.height, height);
            EXPECT_FALSE(row.quoteLoaded) << "no feed client, no quote";
        }
    }
    // Rows that fit their board give no scrolling; 2,000 pairs scroll by rows.
    screen->SetVisible(true);
    screen->ClearBoard(0);
    screen->FillInstitutionalBoard({kListed, "1", kEtf, "2"}, 0);
    screen->RestackBoards();
    EXPECT_EQ(screen->GetBoardScrollBar(0)->Max, 0);
    std::vector<std::string> many;
    // The two codes alternate a thousand times over, so this also shows that filling a board from
    // a cell keeps repeated codes as rows of their own.
    for (int i = 0; i < 2000; ++i) {
        many.push_back(i % 2 ? kListed : kEmerging);
        many.push_back(std::to_string(i));
    }
    screen->ClearBoard(0);
    EXPECT_EQ(screen->FillInstitutionalBoard(many, 0), 2000 * height);
    screen->RestackBoards();
    // The range stops where the last row's bottom meets the board's bottom. With rows 40 high and
    // a board of 400, that is 80000 - 400 = 79600. A page step is one row.
    EXPECT_EQ(screen->GetBoardScrollBar(0)->Max, 2000 * height - screen->GetBoard(0)->Height);
    EXPECT_EQ(screen->GetBoardScrollBar(0)->PageSize, height);
}

// Header clicks as sequences: the state of every header of the range after
// each click, the order of the boards, and the arrows.
TEST_F(TopLegalFixture, HeaderClicksCycleAndResetTheirRange)
{
    screen->SetVisible(true);
    // By value the rows rank B 30, C 20, A 10, and by change A 3, C 2, B -1. Ascending change
    // therefore gives the same B, C, A as the default order, and the header states in the cases
    // are what tell those two apart.
    auto fill = [this] {
        for (int b = 0; b < 4; ++b) {
            screen->GetRows(b) = {Row("A", 10, 3.0f), Row("B", 30, -1.0f), Row("C", 20, 2.0f)};
        }
    };
    // In the states, 0 is descending, 1 ascending and 2 unsorted. A header goes from 2 to 0 to 1
    // and back to 2 with successive clicks, and with no header active the board ranks by value,
    // largest first.
    struct Case {
        const char* name;
        std::vector<std::string> clicks;
        int board;
        Names order;
        std::vector<std::pair<int, int>> states;  // state index, state
    };
    const Case cases[] = {
        {"value descending by default", {}, 0, {"B", "C", "A"}, {{0, 2}, {1, 2}}},
        {"one click: change descending", {"FSortButton0"}, 0, {"A", "C", "B"}, {{0, 0}, {1, 2}}},
        {"two clicks: ascending", {"FSortButton0", "FSortButton0"}, 0, {"B", "C", "A"}, {{0, 1}}},
        {"three clicks: the default again", {"FSortButton0", "FSortButton0", "FSortButton0"}, 0, {"B", "C", "A"},
         {{0, 2}, {1, 2}}},
        {"value ascending", {"FSortButton1", "FSortButton1"}, 0, {"A", "C", "B"}, {{1, 1}}},
        {"an F click resets the I headers", {"ISortButton0", "FSortButton1"}, 1, {"B", "C", "A"},
         {{2, 2}, {1, 0}}},
        {"an I click leaves the F headers", {"FSortButton0", "ISortButton1"}, 0, {"A", "C", "B"},
         {{0, 0}, {3, 0}}},
        {"an S click resets the T headers", {"TSortButton0", "SSortButton0"}, 3, {"B", "C", "A"},
         {{8, 2}, {6, 0}}},
        {"a T click sorts board 3", {"TSortButton0"}, 3, {"A", "C", "B"}, {{8, 0}, {6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Choosing the page again puts the headers back to unsorted, so that clicks of one case do
        // not count in the next. The rows are filled in after it because building a page can clear
        // its boards.
        screen->SelectPage(Widget("FuncButton0"));
        fill();
        screen->SortBoards();
        for (const std::string& click : c.clicks)
            Click(Widget(click));
        EXPECT_EQ(Symbols(c.board), c.order);
        for (const auto& s : c.states) {
            EXPECT_EQ(screen->GetSortState(s.first), s.second) << "state " << s.first;
            // A sort state and its arrow share one index. The arrow is hidden while the header is
            // unsorted, and its Down look stands for descending.
            Button* arrow = ButtonNamed("ArrawButton" + std::to_string(s.first));
            EXPECT_EQ(arrow->Visible, s.second != TopLegalUI::kUnsorted) << "arrow " << s.first;
            if (s.second != TopLegalUI::kUnsorted) {
                EXPECT_EQ(arrow->Down, s.second == TopLegalUI::kDescending) << "arrow " << s.first;
            }
        }
    }
    // A sell board's nets are negative; its value column shows their size,
    // and ranks by it: the largest sale first, the smallest when ascending.
    struct SellCase {
        const char* name;
        int clicks;
        Names order;
    };
    // Ranking goes by size without the sign: 30, 20, 10 gives B, C, A. A signed descending sort
    // would put -10 first and give A, C, B, which is the order expected for ascending here.
    const SellCase sells[] = {
        {"largest sale first by default", 0, {"B", "C", "A"}},
        {"value descending", 1, {"B", "C", "A"}},
        {"value ascending", 2, {"A", "C", "B"}},
    };
    for (const SellCase& c : sells) {
        SCOPED_TRACE(c.name);
        screen->SelectPage(Widget("FuncButton0"));
        screen->GetRows(2) = {Row("A", -10, 3.0f), Row("B", -30, -1.0f), Row("C", -20, 2.0f)};
        screen->SortBoards();
        for (int i = 0; i < c.clicks; ++i)
            Click(Widget("SSortButton1"));
        EXPECT_EQ(Symbols(2), c.order);
    }
    // The strategy page falls back to rate1 descending.
    screen->SelectPage(Widget("FuncButton1"));
    // The fourth argument is rate1, so the fallback order is B 9, C 5, A 1. Ranking by value
    // instead would give A, C, B, which keeps the two defaults distinguishable. Three clicks bring
    // the header round to unsorted, where the fallback applies.
    screen->GetRows(4) = {Row("A", 3, 0, 1.0f), Row("B", 1, 0, 9.0f), Row("C", 2, 0, 5.0f)};
    for (int i = 0; i < 3; ++i)
        Click(Widget("FSortButton1"));
    EXPECT_EQ(Symbols(4), (Names{"B", "C", "A"}));
    // On the strategy page the F headers run on to state 5, past the two that the institutional
    // page's clicks above use.
    Click(Widget("FSortButton5"));
    EXPECT_EQ(screen->GetSortState(5), TopLegalUI::kDescending);
}

TEST_F(TopLegalFixture, ARowOpensItsStockOnlyWhenPressedAndReleasedOnIt)
{
    RegisterOverviewPages();
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowTopLegal(0);
    auto* page = dynamic_cast<TopLegalUI*>(frame->GetActivePage());
    ASSERT_NE(page, nullptr);
    page->SelectPage(Named(page, "FuncButton0"));
    page->GetRows(0).clear();
    ASSERT_GT(page->FillInstitutionalBoard({kListed, "1", kWithBond, "2"}, 0), 0);
    page->RestackBoards();
    Control* board = page->GetBoard(0);
    const int height = Named(page, "NameLabel")->Height;
    // Press and release take coordinates measured from the board's own corner, so height / 2 is
    // the middle of row 0 and height + height / 2 the middle of row 1. RowAt, used in the tests
    // below, takes them with the board's Left and Top added.
    const int x = board->Width / 2;
    // Press on one row, release on the other: nothing.
    page->OnBoardPress(board, 1, x, height / 2);
    page->OnBoardRelease(board, 1, x, height + height / 2);
    EXPECT_EQ(frame->GetActivePage(), page);
    // A rebuild between press and release forgets the press.
    page->OnBoardPress(board, 1, x, height / 2);
    page->ClearBoard(0);
    // The refill puts the same stock back at the same place, so the release lands on what looks
    // like the pressed row. It must still open nothing, because the press belonged to the rows
    // that were cleared.
    page->FillInstitutionalBoard({kListed, "1"}, 0);
    page->OnBoardRelease(board, 1, x, height / 2);
    EXPECT_EQ(frame->GetActivePage(), page);
    // Below the rows: nothing.
    page->OnBoardPress(board, 1, x, 5 * height);
    // The board holds at most two rows here, which end at 2 * height, so this point is well past
    // the last of them.
    page->OnBoardRelease(board, 1, x, 5 * height);
    EXPECT_EQ(frame->GetActivePage(), page);
    // The same row: its stock.
    page->OnBoardPress(board, 1, x, height / 2);
    page->OnBoardRelease(board, 1, x, height / 2);
    // Opening the stock replaces the active page, so from here on the old page pointer is compared
    // but not followed.
    EXPECT_NE(frame->GetActivePage(), page);
    PageFactory::Register("TopLegalUI", nullptr);
}

// On a scrolled board a point picks the row drawn under it: each row that
// shows, at whole-row and part-row scrolls, read at its drawn middle and
// just inside its drawn edges.
TEST_F(TopLegalFixture, AScrolledBoardPicksTheRowDrawnUnderThePointer)
{
    RegisterOverviewPages();
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowTopLegal(0);
    auto* page = dynamic_cast<TopLegalUI*>(frame->GetActivePage());
    ASSERT_NE(page, nullptr);
    page->SelectPage(Named(page, "FuncButton0"));
    page->GetRows(0).clear();
    ASSERT_GT(page->FillInstitutionalBoard({kListed, "1", kEtf, "2", kEmerging, "3", kWithBond, "4"}, 0), 0);
    page->RestackBoards();
    Control* board = page->GetBoard(0);
    ScrollBar* bar = page->GetBoardScrollBar(0);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(bar, nullptr);
    std::vector<TopLegalRow>& rows = page->GetRows(0);
    ASSERT_EQ(rows.size(), 4u);
    const int h = rows[0].height;
    ASSERT_GT(h, 4);
    const int x = board->Left + board->Width / 2;
    // The scrolls mix whole and part rows. With h = 30 they are 0, 10, 30, 45, 60 and 90, the last
    // leaving just row 3 in view.
    for (int scroll : {0, h / 3, h, h + h / 2, 2 * h, 3 * h}) {
        SCOPED_TRACE(scroll);
        bar->Position = scroll;
        for (size_t k = 0; k < rows.size(); ++k) {
            // Row tops are kept unscrolled, and the scroll is taken off here as in drawing. With h
            // = 30 and a scroll of 45, row 1 starts 15 pixels above the board, so of its three
            // points just the last, 14 pixels down, is tried.
            const int top = board->Top + rows[k].top - scroll;
            for (int y : {top + 1, top + h / 2, top + h - 1}) {
                // Points on or outside the board's top and bottom edges are skipped, so the test
                // says nothing about which row an edge pixel belongs to.
                if (y <= board->Top || y >= board->Top + board->Height)
                    continue;
                EXPECT_EQ(page->RowAt(x, y), &rows[k]) << "row " << k << " at " << y - board->Top;
            }
        }
    }
    bar->Position = 0;
    PageFactory::Register("TopLegalUI", nullptr);
}

// Where the boards tell the rows they show lie (the School notice rests
// clear of them): each row in view, cut to its board, where it stands after
// its board's scroll, and a tap on its middle picks that row.
TEST_F(TopLegalFixture, TheRowsInViewAreWhereTheScrolledBoardsDrawThem)
{
    RegisterOverviewPages();
    MainFrameUI* frame = OpenFrame(true);
    frame->ShowTopLegal(0);
    auto* page = dynamic_cast<TopLegalUI*>(frame->GetActivePage());
    ASSERT_NE(page, nullptr);
    page->SelectPage(Named(page, "FuncButton0"));
    for (int b = 0; b < 2; ++b) {
        page->GetRows(b).clear();
        ASSERT_GT(page->FillInstitutionalBoard({kListed, "1", kEtf, "2", kEmerging, "3", kWithBond, "4"}, b), 0);
    }
    // Both boards are filled before this one call, which works out the stacking and scroll ranges
    // of them together.
    page->RestackBoards();
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE("board " + std::to_string(b));
        Control* board = page->GetBoard(b);
        ScrollBar* bar = page->GetBoardScrollBar(b);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(board->Visible);
        std::vector<TopLegalRow>& rows = page->GetRows(b);
        ASSERT_EQ(rows.size(), 4u);
        const int h = rows[0].height;
        ASSERT_GT(h, 4);
        // A scroll of 1 trims a single pixel from the first row, and 4 * h pushes the four rows
        // out of view, so that an empty answer is covered too.
        for (int scroll : {0, 1, h / 3, h, h + h / 2, 2 * h, 3 * h, 4 * h}) {
            SCOPED_TRACE(scroll);
            bar->Position = scroll;
            std::vector<ShapeRect> reported;
            page->AddRowsInView(reported);
            std::vector<ShapeRect> onBoard;
            // The call reports the rows of the boards on show in one list, so those of this board
            // are picked out by its left edge.
            for (const ShapeRect& rect : reported)
                if (rect.left == board->Left)
                    onBoard.push_back(rect);
            std::vector<ShapeRect> expected;
            std::vector<const TopLegalRow*> picked;
            for (const TopLegalRow& row : rows) {
                const int y = board->Top + row.top - scroll;
                // A row is cut to the board and kept if some height remains. For a board from 100
                // to 400, h = 30 and a scroll of 45, row 0 spans 55 to 85 and drops out, while row
                // 1 spans 85 to 115 and is reported as 100 to 115.
                const int top = std::max(y, board->Top), bottom = std::min(y + h, board->Top + board->Height);
                if (top < bottom) {
                    expected.emplace_back(board->Left, top, board->Left + board->Width, bottom);
                    picked.push_back(&row);
                }
            }
            // The sizes must agree before the loop below, which indexes both lists and the picked
            // rows with one counter.
            ASSERT_EQ(onBoard.size(), expected.size());
            for (size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(onBoard[k].top, expected[k].top) << k;
                EXPECT_EQ(onBoard[k].bottom, expected[k].bottom) << k;
                EXPECT_EQ(onBoard[k].right, expected[k].right) << k;
                const int middle = (onBoard[k].top + onBoard[k].bottom) / 2;
                // Very thin slivers are not tapped, because their middle falls on or next to the
                // board's edge: a row cut to 100 to 101 has its middle at 100, the board's top
                // line.
                if (onBoard[k].Height() > 2)
                    EXPECT_EQ(page->RowAt(board->Left + board->Width / 2, middle), picked[k]) << k;
            }
        }
        bar->Position = 0;
    }
    PageFactory::Register("TopLegalUI", nullptr);
}

// A row's quote from the feed's figures: limit up, limit down, unchanged,
// and figures the row cannot use.
TEST_F(TopLegalFixture, QuotesSetTextsColoursAndLimitStates)
{
    // The limits text holds limit up, limit down and the reference price, in that order. The
    // states rise with the price: 1 at limit down, 2 below the reference, 3 unchanged, 4 above it,
    // 5 at limit up. A row without a quote has 0.
    struct Case {
        const char* name;
        std::string limits;
        double price;
        int state;
        std::string colour;
        std::string change;
        float percent;
    };
    const std::string up = StringPreset::GetString(1);
    const std::string down = StringPreset::GetString(2);
    // The percentage is the change over the reference: 2.11 - 1.92 = 0.19, and 0.19 / 1.92 is
    // 9.8958 percent, shown as 9.90. The row keeps the unrounded figure. A reference of 0 gives 0
    // percent instead of a division by zero, while the change itself still sets the colour and
    // state.
    const Case cases[] = {
        {"exactly limit up", "110.00,90.00,100.00", 110.0, 5, "#ffffff", "+10.00(+10.00%)" + up, 10.0f},
        {"above the reference", "110.00,90.00,100.00", 105.0, 4, "#ff3e27", "+5.00(+5.00%)" + up, 5.0f},
        {"unchanged", "110.00,90.00,100.00", 100.0, 3, "#ffffff", "0.00(0.00%)", 0.0f},
        {"below the reference", "110.00,90.00,100.00", 95.0, 2, "#31a931", "-5.00(-5.00%)" + down, -5.0f},
        {"exactly limit down", "110.00,90.00,100.00", 90.0, 1, "#ffffff", "-10.00(-10.00%)" + down, -10.0f},
        {"a reference of 0 has no percentage", "1.00,0.00,0.00", 0.5, 4, "#ff3e27", "+0.50(+0.00%)" + up, 0.0f},
        // Prices with no exact binary form: the figures compare as the cents they are.
        {"unchanged at 15.80", "17.35,14.25,15.80", 15.8, 3, "#ffffff", "0.00(0.00%)", 0.0f},
        {"unchanged at 22.55", "24.80,20.30,22.55", 22.55, 3, "#ffffff", "0.00(0.00%)", 0.0f},
        {"limit up at 2.11", "2.11,1.73,1.92", 2.11, 5, "#ffffff", "+0.19(+9.90%)" + up, 9.8958333f},
        {"limit down at 1.73", "2.11,1.73,1.92", 1.73, 1, "#ffffff", "-0.19(-9.90%)" + down, -9.8958333f},
        {"a tick below limit up", "2.11,1.73,1.92", 2.10, 4, "#ff3e27", "+0.18(+9.38%)" + up, 9.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopLegalRow row;
        row.ApplyQuote(*Quote(c.limits, c.price));
        ASSERT_TRUE(row.quoteLoaded);
        EXPECT_EQ(row.limitState, c.state);
        EXPECT_EQ(row.colour, c.colour);
        EXPECT_EQ(row.changeText, c.change);
        EXPECT_FLOAT_EQ(row.changePercent, c.percent);
        char price[32];
        std::snprintf(price, sizeof price, "%.02f ", c.price);
        EXPECT_EQ(row.priceText, price) << "the price keeps its trailing blank";
        EXPECT_EQ(row.volumeText, "120" + StringPreset::GetString(50));
    }
    // Fewer than three figures, or none at all: the row stays as it was.
    for (const char* limits : {"110.00,90.00", ""}) {
        // The price text is set beforehand so that a quote refused halfway, after some fields were
        // already written, would show.
        SCOPED_TRACE(limits);
        TopLegalRow row;
        row.priceText = "kept";
        row.ApplyQuote(*Quote(limits, 100.0));
        EXPECT_FALSE(row.quoteLoaded);
        EXPECT_EQ(row.priceText, "kept");
        EXPECT_EQ(row.limitState, 0);
    }
}

TEST_F(TopLegalFixture, TitlesFollowTheSideThroughTheirHintFormats)
{
    screen->SetVisible(true);
    struct Case {
        const char* name;
        std::string hint;
        std::string caption;
        std::string title;
    };
    // Each of these twelve characters takes 3 bytes, so 31 bytes would end inside the eleventh.
    // The cut falls back to ten whole characters, 30 bytes.
    const std::string longCaption = "買買買買買買買買買買買買";  // 36 bytes
    const Case cases[] = {
        {"one placeholder", "A%sB", "買超", "A買超B"},
        {"a conversion that is no text gets the text", "%d!", "S", "S!"},
        {"no %n reaches printf", "%n%s", "S", "%n%s"},
        {"cut to 31 bytes on a character boundary", "%s", longCaption, std::string(longCaption, 0, 30)},
    };
    auto* title = Widget<Label>("TitleLabel4");
    auto* side = ButtonNamed("PageButton1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hint and caption are set before the side is chosen, since the title is made from them at
        // that moment. From the second case on side 1 is already the chosen one, so choosing it
        // again must still remake the titles.
        title->Hint = c.hint;
        side->Caption = c.caption;
        screen->SelectSide(side);
        EXPECT_EQ(title->Caption, c.title);
        // The sort headers take the side's caption as it is, so the 36-byte one must arrive whole
        // here although the title is cut.
        EXPECT_EQ(ButtonNamed("FSortButton1")->Caption, c.caption);
        EXPECT_EQ(ButtonNamed("TSortButton1")->Caption, c.caption);
        EXPECT_EQ(screen->GetSide(), 1);
    }
}

TEST_F(TopLegalFixture, QuoteMessagesRefreshTheFirstMatchingRowOfEachBoard)
{
    // Showing starts the feed client afresh; then a quote arrives, handed
    // over as the feed does.
    BrisvaneStockStomp feed;
    screen->SetVisible(true);
    // An empty sink swallows what the feed broadcasts during the tick, so the rows below change
    // through the event that this test sends itself and through nothing else.
    FeedBroadcast::SetSink([](const UIEvent&) {});
    feed.OnMessage(std::string("sub-") + kListed, std::string("/topic/stock.") + kListed,
                   QuoteBody("110.00,90.00,100.00", 104.0));
    feed.Tick(0.0f);
    FeedBroadcast::SetSink(nullptr);
    ASSERT_NE(feed.FindSubscription(kListed), nullptr);

    for (int b = 0; b < TopLegalUI::kBoards; ++b) {
        // The rows are given their subscription ids by hand, in the "sub-" plus symbol form that
        // the event carries. Two rows share kListed on purpose, to show which of them is
        // refreshed.
        screen->GetRows(b) = {Row(kListed, 1), Row(kListed, 2), Row(kEtf, 3)};
        for (TopLegalRow& row : screen->GetRows(b))
            row.subscriptionId = "sub-" + row.symbol;
    }
    // The event carries just the subscription id. The figures come from the quote that the feed
    // client holds, which is why the price of 104 against 100 appears as +4.00 further down.
    UIEvent quote(kEventStockQuote, 1, 1, nullptr);
    quote.text = std::string("sub-") + kListed;
    manager->SendEvent(quote);
    for (int b = 0; b < TopLegalUI::kBoards; ++b) {
        SCOPED_TRACE("board " + std::to_string(b));
        const std::vector<TopLegalRow>& rows = screen->GetRows(b);
        EXPECT_EQ(rows[0].quoteLoaded, b < 6) << "the first row with the id, boards 0 to 5";
        EXPECT_FALSE(rows[1].quoteLoaded) << "a stock listed twice is refreshed in its first row only";
        EXPECT_FALSE(rows[2].quoteLoaded);
    }
    EXPECT_EQ(screen->GetRows(0)[0].changeText, "+4.00(+4.00%)" + StringPreset::GetString(1));
    // A feed error makes the institutional rows subscribe again.
    manager->SendEvent(UIEvent(kEventStockError, 0, 0, nullptr));
    // Boards 0 to 3 lose their ids, which lets their rows subscribe anew; the strategy boards and
    // those after them keep theirs.
    for (int b = 0; b < TopLegalUI::kBoards; ++b) {
        for (const TopLegalRow& row : screen->GetRows(b))
            EXPECT_EQ(row.subscriptionId.empty(), b < 4) << "board " << b;
    }
}

// The feed forgets its quotes at a side switch, and a stopped feed sends
// none for the new subscriptions: a rebuilt row shows the last quote the page
// saw for its stock, in its colour, until a live one comes; a new day forgets.
TEST_F(TopLegalFixture, RebuiltRowsShowTheLastKnownQuoteWhileTheFeedSendsNone)
{
    BrisvaneStockStomp feed;
    screen->SetVisible(true);
    FeedBroadcast::SetSink([](const UIEvent&) {});
    feed.OnMessage(std::string("sub-") + kListed, std::string("/topic/stock.") + kListed,
                   QuoteBody("110.00,90.00,100.00", 96.5));
    feed.Tick(0.0f);
    FeedBroadcast::SetSink(nullptr);
    screen->GetRows(0) = {Row(kListed, 1)};
    screen->GetRows(0)[0].subscriptionId = std::string("sub-") + kListed;
    // This event makes the page read the quote from the feed and remember it for the stock. It has
    // to come before the disconnect, after which the feed has nothing left to read.
    UIEvent quote(kEventStockQuote, 1, 1, nullptr);
    quote.text = std::string("sub-") + kListed;
    manager->SendEvent(quote);
    // A copy and not a reference, because the board is cleared and refilled below while these
    // values are still compared.
    const TopLegalRow live = screen->GetRows(0)[0];
    ASSERT_TRUE(live.quoteLoaded);
    feed.Disconnect();
    ASSERT_EQ(feed.FindSubscription(kListed), nullptr) << "the feed holds no quote any more";

    struct Case {
        const char* name;
        bool newDay;
        std::string change;  // of the kListed row; kEtf was never quoted
    };
    const Case cases[] = {
        {"rebuilt with the feed silent", false, live.changeText},
        {"after a new day", true, ""},
    };
    // The order of the cases matters: the daily reset in the second wipes the remembered quote
    // that the first one relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newDay)
            manager->SendEvent(UIEvent(kEventDailyReset, 0, 0, nullptr));
        screen->ClearBoard(0);
        // kEtf has had no quote, so its row must stay blank. This shows that the remembered
        // figures are looked up by stock and not handed to whichever row comes first.
        screen->FillInstitutionalBoard({kEtf, "-3", kListed, "-5"}, 0);
        ASSERT_EQ(Symbols(0), (Names{kEtf, kListed}));
        const TopLegalRow& etf = screen->GetRows(0)[0];
        const TopLegalRow& row = screen->GetRows(0)[1];
        EXPECT_TRUE(etf.changeText.empty());
        EXPECT_FALSE(etf.HasQuote());
        EXPECT_EQ(row.changeText, c.change);
        // HasQuote is true for remembered figures too, whereas quoteLoaded waits for a live quote.
        // The two differ on the rebuilt row, which shows its figures and still counts as waiting.
        EXPECT_EQ(row.HasQuote(), !c.change.empty());
        EXPECT_FALSE(row.quoteLoaded) << "a live quote is still awaited";
        if (c.newDay)
            continue;
        EXPECT_EQ(row.priceText, live.priceText);
        EXPECT_EQ(row.colour, "#31a931") << "a fall keeps its colour";
        EXPECT_FLOAT_EQ(row.changePercent, live.changePercent);
        // 96.5 lies between the limit down of 90 and the reference of 100, so the state is a plain
        // fall and not the limit.
        EXPECT_EQ(row.limitState, TopLegalRow::kDown);
    }
}

TEST_F(TopLegalFixture, CompletionErrorsShowTheirBoxAndOtherPagesIgnoreSuccess)
{
    screen->SetVisible(true);
    screen->SelectPage(Widget("FuncButton1"));
    // Success for the other page changes nothing: neither this page's
    // boards nor the institutional ones behind them, which a build from the
    // (empty) table would clear.
    struct MainCenter {
        GameCenter center{nullptr};
        // Makes the center the main one for the length of the test. The destructor takes it out
        // again however the test ends, so no pointer to a destroyed center remains.
        MainCenter() { GameCenter::SetMain(&center); }
        ~MainCenter() { GameCenter::SetMain(nullptr); }
    } main;
    // Boards 0 and 3 belong to the institutional page and 4 to the strategy page on show. A single
    // row in each is enough to notice a rebuild, as the table is empty and would leave none.
    for (int board : {0, 3, 4})
        screen->GetRows(board) = {Row(kListed, 1)};
    manager->SendEvent(UIEvent(GameCenter::kMsgTopLegal, 0, 0, nullptr));
    manager->Update(0.0f);
    for (int board : {0, 3, 4})
        EXPECT_EQ(screen->GetRows(board).size(), 1u) << board;
    auto boxes = [this] { return ScreensNamed("CMessageBoxUI").size(); };
    // Boxes are counted against this starting number, so one already open does not matter. The
    // first error box stays open to the end, which is why the last check expects before + 1 again.
    const size_t before = boxes();
    manager->SendEvent(UIEvent(GameCenter::kMsgStrategy10024, 401, 0, nullptr));
    manager->Update(0.0f);
    EXPECT_EQ(boxes(), before) << "401 asks for a token, silently";
    // Unlike success, an error is not filtered by page: the institutional table fails while the
    // strategy page is on show, and its box still appears.
    manager->SendEvent(UIEvent(GameCenter::kMsgTopLegal, 500, 0, nullptr));
    manager->Update(0.0f);
    EXPECT_EQ(boxes(), before + 1);
    // A hidden screen ignores them.
    screen->SetVisible(false);
    manager->SendEvent(UIEvent(GameCenter::kMsgStrategy10025, 500, 0, nullptr));
    manager->Update(0.0f);
    EXPECT_EQ(boxes(), before + 1);
}

} // namespace
