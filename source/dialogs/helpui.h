#pragma once
#include "source/frame/customui.h"

#include <memory>
#include <string>
#include <vector>

class Control;
class HTMLViewer;
class Label;

// The help page of the settings: eight topics listed on the left, the chosen
// one's page in an HTML pane. Titles and pages come from the string table
// (odd ids 11051..11065 the titles, each next id its page's argument to the
// page format 11050). The list is painted, not built from widgets: the
// layout's hidden separator, marker and title stamps are moved to each row,
// painted and put back.
class HelpUI : public CustomUI {
public:
    struct HelpItem {
        // Offset of the row from the list's top, in pixels.
        int top = 0;
        std::string title;
        std::string content;
    };
    static constexpr int kTopicCount = 8;

    HelpUI();
    ~HelpUI() override;

    const char* GetClassName() const override { return "HelpUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "helpui.xml"; }

    // With rebuild, reads the topics again; in every case lays the rows out
    // one title height apart. Answers the number of topics.
    int BuildItems(bool rebuild);
    // Shows a topic's page from its top; an index out of range selects none.
    void SelectItem(int index);
    int GetSelected() const { return selected_; }
    const std::vector<HelpItem>& GetItems() const { return items_; }
    HTMLViewer* GetViewer() const { return viewer_; }

    // A press in the list (y from the list's top) selects the row under it.
    void OnItemPanelDown(Control* sender, int button, int x, int y);
    // Paints the rows over the list panel.
    void PaintItems(Control* sender);

    void OnCreate(CreateContext* context) override;
    void OnVisibleChanged(bool visible) override;
    // The pane keeps equal margins inside the background.
    void Relayout() override;

private:
    // Paints the stamp moved down by dy, then puts it back.
    static void PaintStamp(Control* stamp, int dy);

    Control* background_ = nullptr;
    Control* itemPanel_ = nullptr;
    Control* linePanel_ = nullptr;
    Control* rightPanel_ = nullptr;
    HTMLViewer* viewer_ = nullptr;
    Label* nameLabel_ = nullptr;
    std::vector<HelpItem> items_;
    int selected_ = -1;
};
