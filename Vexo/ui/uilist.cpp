#include "Vexo/ui/uilist.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/ui.h"

#include <algorithm>

namespace {

// A state file in either form. Unlike MarkupNode::LoadFile, XML that stops
// short of its closing tag is refused rather than taken in part: a state file
// that was cut short must not replace the open screens with some of them.
bool ReadStateFile(const std::string& path, MarkupNode& tree)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char head[2] = {};
    bool read = false;
    if (fs->Read(head, 1, sizeof head, file) == sizeof head && head[0] == 0xFF && head[1] == 0xFF) {
        read = tree.ReadBinary(file);
    } else {
        std::string text;
        read = FileSystem::ReadText(file, text, false) && tree.ParseXml(text);
    }
    fs->Close(file);
    return read;
}

} // namespace

UIList::UIList(UI* owner) : owner_(owner) {}

UIList::~UIList()
{
    // Not virtual dispatch here: a derived list is already gone.
    UIList::Clear(true);
}

void UIList::Add(UI* ui)
{
    if (!ui)
        return;
    if (owner_) {
        if (UI* parent = ui->parent_)
            parent->GetChildren().Remove(ui);
        ui->parent_ = owner_;
    }
    if (ui->IsClosing())
        return;
    CS_Lock::Guard guard(lock_);
    if (std::find(uis_.begin(), uis_.end(), ui) == uis_.end())
        uis_.push_back(ui);
}

bool UIList::Remove(UI* ui)
{
    {
        CS_Lock::Guard guard(lock_);
        auto it = std::find(uis_.begin(), uis_.end(), ui);
        if (it == uis_.end())
            return false;
        uis_.erase(it);
    }
    if (owner_) {
        ui->parent_ = nullptr;
        if (owner_->context_.MessageBox == ui)
            owner_->context_.MessageBox = nullptr;
    }
    return true;
}

void UIList::Clear(bool close)
{
    const std::vector<UI*> copy = Snapshot();
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        UI* ui = *it;
        if (owner_ && owner_->context_.MessageBox == ui)
            owner_->context_.MessageBox = nullptr;
        if (close)
            ui->Close();
    }
    CS_Lock::Guard guard(lock_);
    uis_.clear();
}

UI* UIList::Get(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= uis_.size())
        return nullptr;
    return uis_[static_cast<size_t>(index)];
}

size_t UIList::Count() const
{
    CS_Lock::Guard guard(lock_);
    return uis_.size();
}

UI* UIList::FindByName(const std::string& name) const
{
    CS_Lock::Guard guard(lock_);
    for (UI* ui : uis_) {
        if (ui->GetName() == name)
            return ui;
    }
    return nullptr;
}

bool UIList::Contains(const UI* ui) const
{
    CS_Lock::Guard guard(lock_);
    return std::find(uis_.begin(), uis_.end(), ui) != uis_.end();
}

std::vector<UI*> UIList::Snapshot() const
{
    CS_Lock::Guard guard(lock_);
    return uis_;
}

void UIList::HideByMask(uint32_t mask, const UI* except)
{
    // Over a copy: hiding may change the list.
    for (UI* ui : Snapshot()) {
        if (ui != except && (ui->GetLayerMask() & mask) != 0)
            ui->SetVisible(false);
    }
}

bool UIList::AnyVisibleWithMask(uint32_t mask, const UI* except) const
{
    for (UI* ui : Snapshot()) {
        if (ui != except && (ui->GetLayerMask() & mask) != 0 && ui->IsVisible())
            return true;
    }
    return false;
}

bool UIList::Serialize(MarkupNode& node, bool save)
{
    if (save) {
        SaveScreens(node, false);
        return true;
    }
    MarkupNode* list = node.FindChild("UIList");
    if (!list)
        return false;
    Clear(true);
    for (size_t i = 0; i < list->ChildCount(); ++i) {
        MarkupNode& element = list->ChildAt(i);
        std::unique_ptr<UI> ui = UI::CreateByName(element.Name());
        if (!ui || !ui->Serialize(element, false))
            continue;
        // Loaded, it ends like every screen: closed, then deleted by its
        // manager. One closed already while loading is the manager's.
        UI* made = ui.release();
        if (!made->IsClosing())
            Add(made);
    }
    return true;
}

void UIList::SaveScreens(MarkupNode& node, bool parentlessOnly) const
{
    MarkupNode* list = node.Child("UIList");
    for (UI* ui : Snapshot()) {
        if (parentlessOnly && ui->GetParent())
            continue;
        MarkupNode element;
        if (ui->Serialize(element, true))
            list->AddChild(std::move(element));
    }
}

bool UIList::LoadFile(const std::string& path)
{
    MarkupNode tree;
    if (!ReadStateFile(path, tree))
        return false;
    return Serialize(tree, false);
}

bool UIList::SaveFile(const std::string& path)
{
    MarkupNode tree;
    if (!Serialize(tree, true))
        return false;
    // A plain list has no element name of its own.
    if (tree.Name().empty())
        tree.SetName("UIList");
    return tree.SaveFile(path, false, true);
}
