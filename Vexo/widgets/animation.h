#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vexo/widgets/frameanimation.h"

class MarkupNode;

// A frame animation over a sprite atlas (layout type 18): JsonFile names a
// JSON description with a "meta" record (the atlas image and its pixel
// size) and "frames" elements (each frame's name, rectangle in the atlas
// and drawing offset). Frames play in ascending name order; of equal names
// the first counts. An index outside the frames draws the atlas whole.
//
//     {"frames": [{"filename": "run01", "frame": {"x": 0, "y": 0, "w": 32, "h": 32},
//                  "spriteSourceSize": {"x": 2, "y": 0}}, ...],
//      "meta": {"image": "runner.png", "size": {"w": 256, "h": 64}}}
//
// An atlas that cannot be read, or lacks "meta", leaves no frames (the
// image of an earlier atlas stays in Glyph). A "meta" size of 0 or less
// gives the image but no frames.
class Animation : public FrameAnimation {
public:
    struct Frame {
        std::string name;
        // Fractions of the atlas image.
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        // Where the frame is drawn inside the control.
        int32_t offsetX = 0;
        int32_t offsetY = 0;
    };

    Animation();

    // Reads JsonFile unless it is the file read last: the frames, and the
    // atlas image (through the current texture cache) into Glyph. An empty
    // JsonFile takes the image away.
    void LoadAtlas();
    const std::vector<Frame>& GetFrames() const { return frames_; }
    // The JsonFile read last.
    const std::string& GetLoadedName() const { return loadedName_; }
    // The atlas image path and the frames of a parsed description, frames in
    // name order. False, with both emptied, when there is no "meta".
    static bool ReadAtlas(const MarkupNode& root, std::string& imagePath, std::vector<Frame>& frames);

    // The animation's properties, then "JsonFile" (made relative to the
    // current folder, and read); the range is then made to fit the frames.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // The current frame (or the atlas whole without a range), then the children.
    void Paint() override;

    std::string JsonFile;

protected:
    ~Animation() override;
    // The frame's part of the atlas at its offset.
    void DrawFrame(int frame) override;

private:
    std::string loadedName_;
    std::vector<Frame> frames_;
};
