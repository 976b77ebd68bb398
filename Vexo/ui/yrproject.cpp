#include "Vexo/ui/yrproject.h"

#include <cstring>

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/layoutbinary.h"
#include "Vexo/ui/yrtypename.h"

namespace {

constexpr char kMagic[] = "YR Builder Project File"; // with its NUL: 24 bytes
constexpr int32_t kVersion = 1;
const char* const kDesktop = "Desktop";
const char* const kCursor = "Cursor";

// Paths stored in a project are relative to the project file's own folder:
// every load and save runs inside it and goes back on every way out. A
// folder that cannot be entered fails the load or save, rather than
// reaching a file of the same name in whatever folder was current.
class InFileFolder {
public:
    explicit InFileFolder(const std::string& path)
    {
        FileSystem::PushDirectory();
        std::string folder;
        Path::Split(path, folder, file_);
        entered_ = folder.empty() || FileSystem::Get()->SetCurrentDirectory(folder.c_str()) == 0;
    }
    ~InFileFolder() { FileSystem::PopDirectory(); }
    InFileFolder(const InFileFolder&) = delete;
    InFileFolder& operator=(const InFileFolder&) = delete;

    bool Entered() const { return entered_; }
    const std::string& File() const { return file_; }

private:
    std::string file_;
    bool entered_ = false;
};

} // namespace

YRProject::YRProject(ControlManager* manager) : manager_(manager) {}

YRProject::YRProject(const YRProject& other)
    : manager_(other.manager_), originX_(other.originX_), originY_(other.originY_)
{
    objects_.reserve(other.objects_.size());
    for (const auto& object : other.objects_) {
        auto copy = std::make_unique<YRObject>(*object);
        // The copy belongs to this project, not to the one it came from.
        copy->project_ = this;
        objects_.push_back(std::move(copy));
    }
}

YRProject::~YRProject()
{
    YRProject::Clear();
}

void YRProject::Clear()
{
    for (auto& object : objects_)
        object.reset();
    objects_.clear();
    originX_ = originY_ = 0;
    opacity_ = 1.0f;
}

void YRProject::AddObject(std::unique_ptr<YRObject> object)
{
    if (object)
        objects_.push_back(std::move(object));
}

std::unique_ptr<YRObject> YRProject::RemoveObject(YRObject* object)
{
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<YRObject> taken = std::move(*it);
            objects_.erase(it);
            return taken;
        }
    }
    return nullptr;
}

YRObject* YRProject::GetObject(int index) const
{
    return index >= 0 && index < ObjectCount() ? objects_[static_cast<size_t>(index)].get() : nullptr;
}

YRObject* YRProject::FindObject(const std::string& name) const
{
    for (const auto& object : objects_) {
        if (object->GetName() == name)
            return object.get();
    }
    return nullptr;
}

YRObject* YRProject::FindObjectByControl(const Control* control) const
{
    for (const auto& object : objects_) {
        if (object->GetControl() == control)
            return object.get();
    }
    return nullptr;
}

void YRProject::MoveTo(int32_t x, int32_t y)
{
    const auto dx = static_cast<int32_t>(static_cast<int64_t>(x) - originX_);
    const auto dy = static_cast<int32_t>(static_cast<int64_t>(y) - originY_);
    ForEachControl([dx, dy](Control& control) {
        control.Left = static_cast<int32_t>(static_cast<int64_t>(control.Left) + dx);
        control.Top = static_cast<int32_t>(static_cast<int64_t>(control.Top) + dy);
        control.OffsetChildren(dx, dy);
    });
    originX_ = x;
    originY_ = y;
}

void YRProject::BringToFront()
{
    ForEachControl([](Control& control) { control.BringToFront(); });
}

void YRProject::SendToBack()
{
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        if (Control* control = (*it)->GetControl())
            control->SendToBack();
    }
}

void YRProject::SetOpacity(float alpha)
{
    opacity_ = alpha;
    ForEachControl([alpha](Control& control) { control.GetCanvas().SetOpacity(alpha); });
}

void YRProject::AttachControls()
{
    if (!manager_)
        return;
    ForEachControl([this](Control& control) { manager_->AddControl(&control); });
}

void YRProject::DetachControls()
{
    if (!manager_)
        return;
    ForEachControl([this](Control& control) { manager_->RemoveControl(&control); });
}

void YRProject::EnableAll(bool restore)
{
    for (const auto& object : objects_) {
        Control* control = object->GetControl();
        if (!control)
            continue;
        bool enabled = false;
        if (!restore)
            control->SetEnabled(false);
        else if (object->GetValue("Enabled", enabled))
            control->SetEnabled(enabled);
    }
}

bool YRProject::Fail(std::string error)
{
    report_.error = std::move(error);
    return false;
}

std::unique_ptr<YRObject> YRProject::WrapScreenControl(bool cursor)
{
    if (!manager_)
        return nullptr;
    Control* control = cursor ? manager_->GetCursor() : manager_->GetDesktop();
    if (!control)
        return nullptr;
    return std::make_unique<YRObject>(this, RefPtr<Control>(control), YRTypeName::kBitPanel,
                                      cursor ? kCursor : kDesktop);
}

void YRProject::ApplyScreenControl(YRObject& wrapper, bool cursor)
{
    wrapper.ApplyProperties();
    Control* control = wrapper.GetControl();
    control->Show();
    if (!cursor && control->ShowsPicture())
        control->HideFill();
}

std::unique_ptr<YRObject> YRProject::ScreenControlToSave(bool cursor)
{
    if (!manager_)
        return nullptr;
    const Control* panel = cursor ? manager_->GetCursor() : manager_->GetDesktop();
    if (!panel || !panel->ShowsPicture())
        return nullptr;
    return WrapScreenControl(cursor);
}

std::vector<YRObject*> YRProject::ObjectsBackToFront() const
{
    std::vector<YRObject*> ordered;
    if (!manager_)
        return ordered;
    const std::vector<Control*> controls = manager_->GetControls(); // front first
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        for (const auto& object : objects_) {
            if (object->GetControl() == *it)
                ordered.push_back(object.get());
        }
    }
    return ordered;
}

bool YRProject::LoadBinary(const std::string& path)
{
    report_ = LoadReport();
    InFileFolder folder(path);
    if (!folder.Entered())
        return Fail("no folder for " + path);
    ByteSource in(folder.File());
    if (!in.IsOpen())
        return Fail("cannot open " + path);
    return LoadBinaryFrom(in);
}

bool YRProject::LoadBinaryData(const void* data, size_t size)
{
    ByteSource in(data, size);
    return LoadBinaryFrom(in);
}

bool YRProject::LoadBinaryFrom(ByteSource& in)
{
    report_ = LoadReport();
    std::string magic;
    int32_t version = 0;
    if (!LayoutBinary::ReadString(in, magic) || magic != kMagic)
        return Fail("not a layout project file");
    if (!LayoutBinary::ReadInt32(in, version) || version != kVersion)
        return Fail("unsupported layout project version");
    int32_t count = 0;
    if (!LayoutBinary::ReadInt32(in, count) || count < 0)
        return Fail("bad object count");

    // Everything is read before anything is kept or applied to the desktop
    // and cursor, so a damaged file changes nothing. Each entry takes bytes,
    // so a count the data cannot back ends at the end of the data.
    std::vector<std::unique_ptr<YRObject>> loaded;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t type = 0;
        if (!LayoutBinary::ReadString(in, name) || !LayoutBinary::ReadInt32(in, type))
            return Fail("object entry cut short");
        std::unique_ptr<YRObject> object = YRObject::Create(this, type, name);
        if (!object) {
            if (!YRObject::SkipBinary(in))
                return Fail("object record of " + name + " cut short or corrupt");
            ++report_.skippedObjects;
            continue;
        }
        if (!object->ReadBinary(in, true, &report_.droppedProperties))
            return Fail("object record of " + name + " cut short or corrupt");
        loaded.push_back(std::move(object));
    }

    // Trailer records for the desktop and the cursor; the first other string
    // (the end of the data reads as an empty one) ends them.
    std::vector<std::pair<std::unique_ptr<YRObject>, bool>> screenControls;
    for (;;) {
        std::string tag;
        LayoutBinary::ReadString(in, tag);
        const bool cursor = tag == kCursor;
        if (!cursor && tag != kDesktop)
            break;
        std::unique_ptr<YRObject> wrapper = WrapScreenControl(cursor);
        const bool ok = wrapper ? wrapper->ReadBinary(in, false, &report_.droppedProperties)
                                : YRObject::SkipBinary(in);
        if (!ok)
            return Fail(tag + " record cut short or corrupt");
        if (wrapper)
            screenControls.emplace_back(std::move(wrapper), cursor);
    }

    for (auto& object : loaded)
        objects_.push_back(std::move(object));
    for (auto& [wrapper, cursor] : screenControls)
        ApplyScreenControl(*wrapper, cursor);
    return true;
}

bool YRProject::SaveBinary(const std::string& path)
{
    InFileFolder folder(path);
    if (!folder.Entered())
        return false;
    ByteSink out;
    SaveBinaryTo(out);
    return out.SaveToFile(folder.File());
}

void YRProject::SaveBinaryTo(ByteSink& out)
{
    out.Append(kMagic, sizeof kMagic);
    LayoutBinary::WriteInt32(out, kVersion);
    const std::vector<YRObject*> ordered = ObjectsBackToFront();
    LayoutBinary::WriteInt32(out, static_cast<int32_t>(ordered.size()));
    for (YRObject* object : ordered) {
        LayoutBinary::WriteString(out, object->GetName());
        LayoutBinary::WriteInt32(out, object->GetType());
        object->WriteBinary(out);
    }
    for (const bool cursor : {false, true}) {
        if (std::unique_ptr<YRObject> wrapper = ScreenControlToSave(cursor)) {
            LayoutBinary::WriteString(out, cursor ? kCursor : kDesktop);
            wrapper->WriteBinary(out);
        }
    }
}

bool YRProject::LoadXml(const std::string& path)
{
    report_ = LoadReport();
    InFileFolder folder(path);
    if (!folder.Entered())
        return Fail("no folder for " + path);
    MarkupNode root;
    if (!root.LoadFile(folder.File()))
        return Fail("cannot read " + path);
    return LoadTree(root);
}

bool YRProject::LoadTree(MarkupNode& root)
{
    report_ = LoadReport();
    if (MarkupNode* objects = root.FindChild("Objects")) {
        for (MarkupNode* element = objects->FindChild("Object"); element; element = objects->FindNextChild()) {
            const MarkupNode* nameNode = element->FindChild("Name");
            const MarkupNode* typeNode = element->FindChild("Type");
            // A type that is not a number creates nothing (not type 0).
            int32_t type = -1;
            if (typeNode)
                Property::ParseInt(typeNode->Value(), type);
            std::unique_ptr<YRObject> object =
                YRObject::Create(this, type, nameNode ? nameNode->Value() : std::string());
            if (!object) {
                ++report_.skippedObjects;
                continue;
            }
            object->ReadXml(*element, &report_.droppedProperties);
            objects_.push_back(std::move(object));
        }
    }
    for (const bool cursor : {false, true}) {
        MarkupNode* element = root.FindChild(cursor ? kCursor : kDesktop);
        std::unique_ptr<YRObject> wrapper = element ? WrapScreenControl(cursor) : nullptr;
        if (!wrapper)
            continue;
        wrapper->ReadXml(*element, &report_.droppedProperties);
        ApplyScreenControl(*wrapper, cursor);
    }
    return true;
}

bool YRProject::SaveXml(const std::string& path, bool bom)
{
    InFileFolder folder(path);
    if (!folder.Entered())
        return false;
    MarkupNode root;
    SaveTree(root);
    return root.SaveFile(folder.File(), false, bom);
}

void YRProject::SaveTree(MarkupNode& root)
{
    root = MarkupNode("YRProject");
    MarkupNode* objects = nullptr;
    for (YRObject* object : ObjectsBackToFront()) {
        MarkupNode element("Object");
        object->WriteXml(element);
        if (!objects)
            objects = root.Child("Objects");
        objects->AddChild(std::move(element));
    }
    for (const bool cursor : {false, true}) {
        std::unique_ptr<YRObject> wrapper = ScreenControlToSave(cursor);
        if (!wrapper)
            continue;
        MarkupNode element(cursor ? kCursor : kDesktop);
        wrapper->WriteXml(element);
        root.AddChild(std::move(element));
    }
}
