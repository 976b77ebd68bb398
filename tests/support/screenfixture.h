/*
 * Builds screens from generated layout files and lets a test watch and steer them. LayoutXml turns
 * a list of objects into project XML, ScreenTest::Make writes it to a temporary folder and loads
 * it into a TestUI, and Click sends input through the manager. The screens append what happens to
 * them to one shared log, which Take hands over and empties. Roles must be filled in before
 * OnCreate runs, because that is where BindRoles turns object names into the context's pointers.
 */
#pragma once
// Shared pieces of the screen tests: a layout writer, a screen class whose
// slots log and can be scripted, a message box bound by name, and a fixture
// with a fresh current UI manager on a 1920 x 1080 screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/ui/control.h"
#include "Vexo/ui/messageboxui.h"
#include "Vexo/ui/ui.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "tempfolder.h"

// One design object of a test layout: a panel (type 2) unless told.
struct LayoutObject {
    // Not explicit, so a list of objects can be written in nested braces: {"Ok", 10, 20, 30, 40}
    // gives left 10, top 20, width 30, height 40 and type 2.
    LayoutObject(std::string name_, int left_ = 0, int top_ = 0, int width_ = 10, int height_ = 10, int type_ = 2,
                 std::vector<std::pair<std::string, std::string>> properties_ = {})
        : name(std::move(name_)), left(left_), top(top_), width(width_), height(height_), type(type_),
          properties(std::move(properties_))
    {
    }

    std::string name;
    int left = 0;
    int top = 0;
    int width = 10;
    int height = 10;
    int type = 2;
    std::vector<std::pair<std::string, std::string>> properties;
};

// The XML project form of the objects.
inline std::string LayoutXml(const std::vector<LayoutObject>& objects)
{
    // Text is joined without escaping, so names and property values must not contain XML
    // characters such as & or <.
    std::string xml = "<?xml version='1.0'?>\r\n<YRProject>\r\n  <Objects>\r\n";
    for (const LayoutObject& o : objects) {
        xml += "    <Object>\r\n      <Name>" + o.name + "</Name>\r\n      <Type>" + std::to_string(o.type) +
               "</Type>\r\n      <Property>\r\n";
        auto add = [&xml](const std::string& key, const std::string& value) {
            xml += "        <" + key + ">" + value + "</" + key + ">\r\n";
        };
        add("Left", std::to_string(o.left));
        add("Top", std::to_string(o.top));
        add("Width", std::to_string(o.width));
        add("Height", std::to_string(o.height));
        // Extra properties follow the four bounds, and each key becomes an element name. A key
        // such as "Left" is written a second time rather than replacing the first.
        for (const auto& p : o.properties)
            add(p.first, p.second);
        xml += "      </Property>\r\n    </Object>\r\n";
    }
    xml += "  </Objects>\r\n</YRProject>\r\n";
    return xml;
}

using CallLog = std::vector<std::string>;

// Create-context roles by object name: {"Ok", "OkButton"}.
using Roles = std::map<std::string, std::string>;

// The map's key is the role and its value the object's name: {"Ok", "OkButton"} points context->Ok
// at the object called OkButton. Roles absent from the map leave their field untouched, and an
// unknown role is ignored.
inline void BindRoles(UI& ui, UI::CreateContext* context, const Roles& roles)
{
    for (const auto& role : roles) {
        YRObject* object = ui.GetProject().FindObject(role.second);
        if (role.first == "Focus") context->Focus = object;
        if (role.first == "Anchor") context->Anchor = object;
        if (role.first == "DragDrop") context->DragDrop = object;
        if (role.first == "Close") context->Close = object;
        if (role.first == "Ok") context->Ok = object;
        if (role.first == "Cancel") context->Cancel = object;
        if (role.first == "Yes") context->Yes = object;
        if (role.first == "No") context->No = object;
    }
}

// A screen whose slots write "name:Slot(args)" into a shared log and call
// the hooks a test installs.
class TestUI : public UI {
public:
    // Screens given the same log write into one list, so a test can check the order of calls
    // across screens.
    TestUI(const std::string& name, std::shared_ptr<CallLog> log) : UI(name), log_(std::move(log)) {}
    ~TestUI() override
    {
        // Runs while the members are still alive, so a test can note the moment the screen is
        // deleted.
        if (onDelete)
            onDelete();
    }

    const char* GetClassName() const override { return "TestUI"; }
    // The new instance shares the name and the log, but starts with no roles and no hooks.
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<TestUI>(GetName(), log_); }

    void OnCreate(CreateContext* context) override { BindRoles(*this, context, roles); }
    void OnUnload() override { Log("OnUnload"); }
    void Update(float dt) override
    {
        // Frame times go into their own list, which keeps a call per frame from flooding the log.
        updates.push_back(dt);
        if (onUpdate)
            onUpdate(dt);
    }
    void OnActivate(bool active) override { Log(std::string("OnActivate(") + (active ? "1" : "0") + ")"); }
    void OnEnable(bool enabled) override { Log(std::string("OnEnable(") + (enabled ? "1" : "0") + ")"); }
    void OnMoved(Point now, Point old) override
    {
        // The new position comes first: a move from 0,0 to 5,7 on screen A logs
        // "A:OnMoved(5,7<-0,0)".
        Log("OnMoved(" + std::to_string(now.x) + "," + std::to_string(now.y) + "<-" + std::to_string(old.x) + "," +
            std::to_string(old.y) + ")");
    }
    void OnBeforeMessageBox(const MessageBoxRequest& request, bool* allow) override
    {
        Log("OnBeforeMessageBox(" + request.tag + ")");
        // Without a hook, allow keeps the value the caller put there.
        if (beforeBox)
            beforeBox(request, allow);
    }
    void OnMessageBoxResult(const MessageBoxRequest& request, int result) override
    {
        Log("OnMessageBoxResult(" + request.tag + "," + std::to_string(result) + ")");
        if (boxResult)
            boxResult(request, result);
    }
    void OnChildClosed(UI* child, int result) override
    {
        Log("OnChildClosed(" + child->GetName() + "," + std::to_string(result) + ")");
        // The one slot here that passes on to the base class. Logging first puts this line ahead
        // of any that the base handling causes.
        UI::OnChildClosed(child, result);
    }
    void OnEvent(const UIEvent& event, bool* handled) override
    {
        // The id is kept as a number as well as in the log, and handled is changed only if the
        // onEvent hook does so.
        events.push_back(event.id);
        Log("OnEvent(" + std::to_string(event.id) + ")");
        if (onEvent)
            onEvent(event, handled);
    }
    void OnGroupPeerShown(UI* shown, bool* refuse) override
    {
        Log("OnGroupPeerShown(" + shown->GetName() + ")");
        *refuse = refusePeers;
    }
    // Returns null when no makeBox is installed; otherwise the hook is asked for a box on each
    // call.
    std::unique_ptr<MessageBoxUI> CreateMessageBoxUI() override { return makeBox ? makeBox() : nullptr; }

    Roles roles;
    std::function<void(float)> onUpdate;
    std::function<void(const UIEvent&, bool*)> onEvent;
    std::function<void(const MessageBoxRequest&, bool*)> beforeBox;
    std::function<void(const MessageBoxRequest&, int)> boxResult;
    std::function<std::unique_ptr<MessageBoxUI>()> makeBox;
    std::function<void()> onDelete;
    bool refusePeers = false;
    std::vector<float> updates;
    std::vector<int> events;

private:
    void Log(const std::string& text) { log_->push_back(GetName() + ":" + text); }

    std::shared_ptr<CallLog> log_;
};

// A message box bound by the names of the system's box layout.
class TestBox : public MessageBoxUI {
public:
    const char* GetClassName() const override { return "TestBox"; }
    // Starts from the default roles below, not from roles a test changed on this object.
    std::unique_ptr<UI> CreateInstance() const override { return std::make_unique<TestBox>(); }
    void OnCreate(CreateContext* context) override { BindRoles(*this, context, roles); }

    Roles roles{{"Anchor", "TopPanel"}, {"Ok", "OkButton"}, {"Cancel", "CancelButton"},
                {"Yes", "YesButton"},   {"No", "NoButton"}};
};

class ScreenTest : public ::testing::Test {
protected:
    // Done in the constructor, so the manager already exists when SetUp of a derived fixture runs.
    // The current manager is cleared first, so nothing carries over from an earlier test.
    ScreenTest()
    {
        UIManager::SetCurrent(nullptr);
        manager = std::make_unique<UIManager>();
        manager->SetScreenSize(1920, 1080);
    }
    ~ScreenTest() override
    {
        // The manager goes while the log and folder members still exist, since screens deleted
        // along with it may write to the log. Clearing the current pointer afterwards leaves none
        // to the dead manager.
        manager.reset();
        UIManager::SetCurrent(nullptr);
    }

    std::string WriteLayout(const std::string& file, const std::vector<LayoutObject>& objects)
    {
        return folder.Write(file, LayoutXml(objects));
    }

    // A loaded screen (the manager deletes it after it closes).
    TestUI* Make(const std::string& name, const std::vector<LayoutObject>& objects, const Roles& roles = {})
    {
        auto* ui = new TestUI(name, log);
        // Set before Load, so the names are in place when OnCreate binds them.
        ui->roles = roles;
        EXPECT_TRUE(ui->Load(WriteLayout(name + ".xml", objects)));
        return ui;
    }

    // Null when the layout has no object of that name, so check the result before passing it to
    // Click, which reads the control at once.
    Control* ControlNamed(UI* ui, const std::string& name)
    {
        YRObject* object = ui->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }

    // A left click in the middle of the control, through the manager's input.
    void Click(Control* control)
    {
        // Left 100 and Width 30 give x 115. The control is not read again after this, so it may
        // disappear while the press is handled.
        const Point p(control->Left + control->Width / 2, control->Top + control->Height / 2);
        manager->OnInput(UIManager::kLeftDown, &p, nullptr);
        manager->OnInput(UIManager::kLeftUp, &p, nullptr);
    }

    // Swaps the contents out and keeps the same vector object, so screens holding the log go on
    // writing to it. A second call straight after returns an empty list.
    CallLog Take()
    {
        CallLog out;
        out.swap(*log);
        return out;
    }

    TempFolder folder;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::unique_ptr<UIManager> manager;
};
