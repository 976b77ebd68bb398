#pragma once
#include "source/frame/customui.h"
#include "source/frame/stringids.h"

#include <memory>
#include <string>

class Control;
class Edit;
class Label;

// The small modal dialog in which a watch-list group is named: a title, one
// edit, OK and Cancel. OK closes with result 1 only for a name that keeps
// the group-name rule; Cancel closes with result 2. It changes no group
// itself: the opener reads the name after result 1.
class AddGroupUI : public CustomUI {
public:
    // What the group-name rule says of a text: the id of the text that
    // tells the user, or 0 when the name passes.
    enum NameCheck {
        kNameOk = 0,
        kNameEmpty = StringId::kGroupNameEmpty,
        kNameBadCharacter = StringId::kGroupNameBadCharacter,
    };

    AddGroupUI();
    ~AddGroupUI() override;

    const char* GetClassName() const override { return "AddGroupUI"; }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "addgroupui.xml"; }

    // A name is not empty and every one-byte character in it is an ASCII
    // letter or digit; multi-byte characters (Chinese, emoji sequences)
    // pass. A byte that does not start valid UTF-8 counts as a one-byte
    // character that is neither, so any text is judged in one walk.
    static NameCheck CheckName(const std::string& name);

    // The name the next showing puts into the edit (copied).
    void SetName(const std::string& name) { pendingName_ = name; }
    void SetTitle(const std::string& title);
    // The edit's text as it stands (a copy).
    std::string GetName() const;
    Edit* GetEdit() const { return edit_; }

    // OK: checks the name (a box tagged "error" or "err" when it breaks the
    // rule), else result 1 and hidden. Cancel: result 2 and hidden.
    virtual void OnOk();
    virtual void OnCancel();

    void OnCreate(CreateContext* context) override;
    void OnActivate(bool active) override;
    void OnVisibleChanged(bool visible) override;
    void OnEvent(const UIEvent& event, bool* handled) override;

private:
    Edit* edit_ = nullptr;
    Label* title_ = nullptr;
    Control* ok_ = nullptr;
    Control* cancel_ = nullptr;
    std::string pendingName_;
};
