// Keyframe clips over arbitrary bytes: byte 0 chooses the time step, the
// rest is a "Tracks" element (XML). Any clip must read, keep its keys in time
// order, evaluate at any time (also NaN and infinities) and play without harm.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/dummy.h"
#include "engine/scene/track.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const float step = static_cast<float>(data[0]) / 64.0f - 1.0f;
    MarkupNode node;
    node.ParseXml(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    Dummy owner;
    AnimController& clip = owner.Anim();
    Check(clip.Serialize(node, false));
    for (int i = 0; i < clip.GetTrackCount(); ++i) {
        Track* track = clip.GetTrackAt(i);
        Check(track->GetController() == &clip);
        float previous = 0;
        for (int k = 0; k < track->GetKeyCount(); ++k) {
            float time = 0;
            track->Keys()->GetKeyText(k, &time);
            Check(k == 0 || time > previous);
            previous = time;
        }
        for (float t : {-1.0f, 0.0f, 0.5f, previous, previous * 2, NAN, INFINITY, -INFINITY, 0.25f})
            Check(!track->Evaluate(t).empty());
    }
    clip.Restart();
    for (int i = 0; i < 8; ++i)
        owner.Update(step);
    MarkupNode saved("Tracks");
    Check(clip.Serialize(saved, true));
    Dummy copy;
    copy.Anim().Serialize(saved, false);
    Check(copy.Anim().GetTrackCount() <= clip.GetTrackCount());
    return 0;
}
