/*
 * Binds one texture slot to a shared texture and keeps the slot's own address and filter modes
 * beside it. Loading by name pushes the slot's modes into the texture, whereas SetTexture goes the
 * other way and reads the modes from the texture. Code that needs particular modes after
 * SetTexture must therefore set them afterwards, as CopyFrom does.
 */
#include "engine/device/texturesampler.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/texturemanager.h"

namespace {

struct AddressPair {
    int u, v;
};
// Indexed by address mode; SetAddressMode reads it forwards and SetTexture searches it backwards.
const AddressPair kAddressModes[5] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};

}  // namespace

TextureSampler::~TextureSampler()
{
    texture_.Reset();
    FileName.clear();
}

std::string TextureSampler::LookupKey(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // Counts the characters after the dot: "fire.png" has three and becomes "fire", while
    // "fire.jpeg" has four and is kept whole.
    if (dot != std::string::npos && name.size() - dot - 1 <= 3)
        return name.substr(0, dot);
    return name;
}

bool TextureSampler::LoadTexture(const std::string& name)
{
    TextureManager* manager = TextureManager::Get();
    if (!manager)
        return false;
    DcTexture* found = manager->GetTexture(LookupKey(name));
    if (!found)
        return false;
    texture_ = found;
    FileName = name;
    // Must follow the assignment of texture_, because both setters write into the texture held at
    // that moment.
    SetAddressMode(AddressMode);
    SetFilterMode(FilterMode);
    return true;
}

void TextureSampler::SetTexture(DcTexture* texture)
{
    // Setting the same texture again keeps the slot's current name and modes.
    if (texture == texture_.Get())
        return;
    if (!texture) {
        texture_.Reset();
        FileName.clear();
        return;
    }
    texture_ = texture;  // takes a reference only while the texture lives
    if (!texture_)
        return;
    FileName = texture->GetName();
    // Mode 0 remains when the texture's pair is not in the table, for example (2, 0).
    AddressMode = 0;
    for (int mode = 0; mode < 5; ++mode)
        if (kAddressModes[mode].u == texture->AddressU && kAddressModes[mode].v == texture->AddressV) {
            AddressMode = mode;
            break;
        }
    FilterMode = texture->Filter == 0 || texture->Filter == 2 ? texture->Filter : 1;
}

void TextureSampler::SetAddressMode(int mode)
{
    // An out-of-range mode is still stored in the slot, but the texture keeps its old pair and the
    // table is not read.
    if (texture_ && mode >= 0 && mode < 5) {
        texture_->AddressU = kAddressModes[mode].u;
        texture_->AddressV = kAddressModes[mode].v;
    }
    AddressMode = mode;
}

void TextureSampler::SetFilterMode(int mode)
{
    if (texture_ && mode >= 0 && mode <= 2)
        texture_->Filter = mode;
    FilterMode = mode;
}

void TextureSampler::CopyFrom(const TextureSampler& other)
{
    if (&other == this)
        return;
    // Goes first because it overwrites the name and both modes with the texture's, or clears the
    // name when the other slot is empty; the lines below then restore the other slot's values.
    SetTexture(other.texture_.Get());
    SetAddressMode(other.AddressMode);
    SetFilterMode(other.FilterMode);
    FileName = other.FileName;
}

int TextureSampler::GetMemorySize() const
{
    return texture_ ? texture_->GetMemorySize() : 0;
}

bool TextureSampler::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        std::string text;
        node.Child("AddressMode")->SetValue(AppendValue(text, AddressMode));
        text.clear();
        node.Child("FilterMode")->SetValue(AppendValue(text, FilterMode));
        node.Child("FileName")->SetValue(FileName);
        return true;
    }
    std::string name;
    if (!node.Value().empty()) {
        const std::string& text = node.Value();
        const size_t start = text.find_first_not_of(" \t\r\n");
        // When no blank follows the word, the count becomes very large and substr stops at the end
        // of the text.
        if (start != std::string::npos)
            name = text.substr(start, text.find_first_of(" \t\r\n", start) - start);
    }
    // The modes are read before LoadTexture, which applies them to the texture it finds. A missing
    // child leaves the current mode.
    if (MarkupNode* child = node.FindChild("AddressMode"))
        ParseValue<int>(child->Value(), &AddressMode);
    if (MarkupNode* child = node.FindChild("FilterMode"))
        ParseValue<int>(child->Value(), &FilterMode);
    // A FileName child takes precedence over the element's own text.
    if (MarkupNode* child = node.FindChild("FileName"))
        name = child->Value();
    return LoadTexture(name);
}
