#include "Vexo/widgets/animation.h"

#include <map>

#include "Vexo/base/valuetext.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/files/path.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/ui/soundproperty.h"
#include "Vexo/ui/yrobject.h"

namespace {

// The first child of that name, or null; the parent's cursor stays.
const MarkupNode* Member(const MarkupNode* node, const char* name)
{
    if (!node) return nullptr;
    for (const MarkupNode& child : node->Children()) {
        if (child.Name() == name) return &child;
    }
    return nullptr;
}

int IntMember(const MarkupNode* node, const char* name)
{
    const MarkupNode* member = Member(node, name);
    int value = 0;
    if (member) ParseValue(member->Value(), &value);
    return value;
}

}  // namespace

Animation::Animation() = default;

Animation::~Animation() = default;

void Animation::LoadAtlas()
{
    if (JsonFile == loadedName_) return;
    frames_.clear();
    loadedName_ = JsonFile;
    if (JsonFile.empty()) {
        Glyph.image = nullptr;
        return;
    }
    MarkupNode root;
    if (!JsonDocument(&root).LoadFile(JsonFile)) return;
    std::string imagePath;
    std::vector<Frame> frames;
    if (!ReadAtlas(root, imagePath, frames)) return;
    TextureCache* cache = TextureCache::Current();
    Glyph.image = cache ? cache->Acquire(imagePath) : nullptr;
    frames_ = std::move(frames);
}

bool Animation::ReadAtlas(const MarkupNode& root, std::string& imagePath, std::vector<Frame>& frames)
{
    imagePath.clear();
    frames.clear();
    const MarkupNode* meta = Member(&root, "meta");
    if (!meta) return false;
    const MarkupNode* image = Member(meta, "image");
    if (image) imagePath = image->Value();
    const MarkupNode* size = Member(meta, "size");
    const int atlasW = IntMember(size, "w");
    const int atlasH = IntMember(size, "h");
    // Frame rectangles are kept as fractions of the atlas size.
    if (atlasW <= 0 || atlasH <= 0) return true;
    const float w = static_cast<float>(atlasW);
    const float h = static_cast<float>(atlasH);

    std::map<std::string, Frame> byName;
    for (const MarkupNode& element : root.Children()) {
        if (element.Name() != "frames") continue;
        Frame frame;
        if (const MarkupNode* name = Member(&element, "filename")) frame.name = name->Value();
        const MarkupNode* rect = Member(&element, "frame");
        frame.x = static_cast<float>(IntMember(rect, "x")) / w;
        frame.y = static_cast<float>(IntMember(rect, "y")) / h;
        frame.width = static_cast<float>(IntMember(rect, "w")) / w;
        frame.height = static_cast<float>(IntMember(rect, "h")) / h;
        const MarkupNode* offset = Member(&element, "spriteSourceSize");
        frame.offsetX = IntMember(offset, "x");
        frame.offsetY = IntMember(offset, "y");
        byName.emplace(frame.name, std::move(frame));
    }
    frames.reserve(byName.size());
    for (auto& entry : byName)
        frames.push_back(std::move(entry.second));
    return true;
}

void Animation::ApplyProperties(YRObject& object, const std::string& prefix)
{
    FrameAnimation::ApplyProperties(object, prefix);
    std::string file;
    if (SoundProperty::Apply(object, prefix + "JsonFile", file)) {
        JsonFile = Path::RelativeToCurrentDirectory(file);
        LoadAtlas();
    }
    FitRange(PixelMath::Clamp(static_cast<int64_t>(frames_.size())));
}

void Animation::RegisterProperties(YRObject& object, const std::string& prefix)
{
    FrameAnimation::RegisterProperties(object, prefix);
    object.AddProperty(SoundProperty::Make(prefix + "JsonFile", JsonFile));
}

void Animation::Paint() { PaintFrames(); }

void Animation::DrawFrame(int frame)
{
    Canvas& canvas = GetCanvas();
    if (frame < 0 || static_cast<size_t>(frame) >= frames_.size()) {
        canvas.MoveTo(0, 0);
        canvas.DrawGlyph(Glyph, false);
        return;
    }
    const Frame& f = frames_[static_cast<size_t>(frame)];
    ::Glyph cell = Glyph;
    cell.x = f.x;
    cell.y = f.y;
    cell.width = f.width;
    cell.height = f.height;
    canvas.MoveTo(f.offsetX, f.offsetY);
    canvas.DrawGlyph(cell, false);
}
