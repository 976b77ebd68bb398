/*
 * Draws a fading ribbon behind a moving object. Update lays an edge when the world position
 * changes, then fades the live edges and pops those that have run out; AddEdge fills a wide gap
 * with extra edges on a cubic curve; Render turns the live edges into a triangle strip. They share
 * a ring addressed by head_, tail_ and count_ modulo MaxEdges and allocated by AddEdge when empty,
 * so a new size has to go through SetMaxEdges.
 */
#include "engine/scene/radiance.h"

#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

namespace {

EdgeSegment SegAdd(const EdgeSegment& a, const EdgeSegment& b) { return {Add(a.Base, b.Base), Add(a.Tip, b.Tip)}; }
EdgeSegment SegSub(const EdgeSegment& a, const EdgeSegment& b) { return {Sub(a.Base, b.Base), Sub(a.Tip, b.Tip)}; }
EdgeSegment SegMul(const EdgeSegment& a, float s) { return {Mul(a.Base, s), Mul(a.Tip, s)}; }

// The ring is far smaller than this in any sane template; a hostile one must
// not make a frame allocate gigabytes.
constexpr int kMaxRing = 65536;

}  // namespace

bool Radiance::SerializeProperties(MarkupNode& node, bool write)
{
    TexEffect::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "MaxEdges", MaxEdges);
        scenexml::Write(node, "ColorStart", ColorStart);
        scenexml::Write(node, "ColorEnd", ColorEnd);
        scenexml::Write(node, "LifeSpan", LifeSpan);
        scenexml::Write(node, "SubdivideThreshold", SubdivideThreshold);
        return true;
    }
    int n = MaxEdges;
    if (scenexml::Read(node, "MaxEdges", &n))
        SetMaxEdges(n);
    scenexml::Read(node, "ColorStart", &ColorStart);
    scenexml::Read(node, "ColorEnd", &ColorEnd);
    scenexml::Read(node, "LifeSpan", &LifeSpan);
    scenexml::Read(node, "SubdivideThreshold", &SubdivideThreshold);
    return true;
}

bool Radiance::SerializeAnimatable(MarkupNode& node, bool write)
{
    TexEffect::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "Opacity", Opacity);
        scenexml::Write(node, "Axis", Axis);
        scenexml::Write(node, "AxisBias", AxisBias);
        return true;
    }
    scenexml::Read(node, "Opacity", &Opacity);
    scenexml::Read(node, "Axis", &Axis);
    scenexml::Read(node, "AxisBias", &AxisBias);
    return true;
}

// Slots are found modulo MaxEdges, so the ring and the size must change together. With count_ at
// 0, Update's fading and Render skip the missing ring until AddEdge allocates it.
void Radiance::SetMaxEdges(int n)
{
    ring_.clear();
    ring_.shrink_to_fit();
    vertices_.clear();
    vertices_.shrink_to_fit();
    head_ = tail_ = count_ = 0;
    MaxEdges = n;
}

// Needs an allocated ring and i from 0 to count_ - 1. With 32 slots and head_ at 30, i = 5 gives
// slot 3.
const RadianceEdge& Radiance::GetEdge(int i) const { return ring_[static_cast<size_t>((head_ + i) % MaxEdges)]; }

void Radiance::Update(float dt)
{
    PxObject::Update(dt);
    const Vec3 p = Row(WorldTransform, 3);
    if (p != lastPosition_) {
        AddEdge(p, TransformDir(WorldTransform, Axis));
        lastPosition_ = p;
    }
    // Only the oldest edges can run out first (all fade at one rate), so
    // popping from the front while walking stays in step with the walk.
    const int live = count_;
    for (int i = 0, slot = head_; i < live && count_ > 0; ++i) {
        RadianceEdge& e = ring_[static_cast<size_t>(slot)];
        slot = (slot + 1) % MaxEdges;
        e.Alpha -= dt * e.AlphaRate;
        if (e.Alpha <= 0) {
            PopEdge();
            continue;
        }
        for (int c = 0; c < 3; ++c)
            e.Color[c] -= dt * e.ColorRate[c];
    }
}

void Radiance::AddEdge(const Vec3& base, const Vec3& axis)
{
    if (MaxEdges <= 0 || MaxEdges > kMaxRing)
        return;
    if (ring_.empty()) {
        ring_.assign(static_cast<size_t>(MaxEdges), RadianceEdge());
        vertices_.assign(static_cast<size_t>(MaxEdges) * 2, SpriteVertex());
        head_ = tail_ = count_ = 0;
    }
    // The curve needs two earlier edges to know the direction of travel. Their ends are copied
    // into e1 and e0 because the AddEdge calls made by BuildCurve may overwrite the ring slots.
    if (!subdividing_ && SubdivideThreshold > 0 && count_ >= 2) {
        const EdgeSegment n{base, Add(base, axis)};
        const int i1 = (tail_ + MaxEdges - 1) % MaxEdges;
        const int i0 = (tail_ + MaxEdges - 2) % MaxEdges;
        const RadianceEdge& r1 = ring_[static_cast<size_t>(i1)];
        const RadianceEdge& r0 = ring_[static_cast<size_t>(i0)];
        const EdgeSegment e1{r1.Base, Add(r1.Base, r1.Axis)};
        const EdgeSegment e0{r0.Base, Add(r0.Base, r0.Axis)};
        const float gap = Length(Sub(n.Base, e1.Base));
        if (gap > SubdivideThreshold) {
            // Forms a cubic Bezier from e1 to n: c1 carries on the direction from e0 to e1, and c2
            // is drawn back from n towards c1, both by about a third of the gap. Bases at 0, 1 and
            // 4 on a line give gap 3, k 0.99, c1 1.99 and c2 3.01.
            const float k = 0.33f * gap;
            const float d10 = Length(Sub(e1.Base, e0.Base));
            EdgeSegment c1 = e1;
            if (d10 > 0)
                c1 = SegAdd(e1, SegMul(SegSub(e1, e0), k / d10));
            const float dc = Length(Sub(c1.Base, n.Base));
            EdgeSegment c2 = n;
            if (dc > 0)
                c2 = SegAdd(n, SegMul(SegSub(c1, n), k / dc));
            // Second derivatives at the curve's two ends, 6(P0 - 2P1 + P2), which BuildCurve needs
            // beside the end points. The same example gives 0.18 at e1 and -0.18 at n.
            const EdgeSegment b2 = SegAdd(SegSub(SegMul(e1, 6), SegMul(c1, 12)), SegMul(c2, 6));
            const EdgeSegment a2 = SegAdd(SegSub(SegMul(n, 6), SegMul(c2, 12)), SegMul(c1, 6));
            subdividing_ = true;
            BuildCurve(n, a2, e1, b2, 0.5f);
            subdividing_ = false;
        }
    }
    // Keeps one slot free, so 32 slots hold at most 31 edges. This must come before tail_ is read,
    // since popping the last edge resets it to 0.
    if (count_ == MaxEdges - 1)
        PopEdge();
    if (ring_.empty())
        return;
    RadianceEdge& e = ring_[static_cast<size_t>(tail_)];
    e.Base = base;
    e.Axis = axis;
    e.AxisLength = Length(axis);
    e.Color[0] = ColorStart.x * 255;
    e.Color[1] = ColorStart.y * 255;
    e.Color[2] = ColorStart.z * 255;
    e.Alpha = 255;
    // Rates are per second in 0..255 units, so colour reaches ColorEnd as alpha reaches 0:
    // LifeSpan 2 takes 127.5 off alpha a second. Without a positive LifeSpan nothing fades, and
    // edges leave when the ring fills.
    if (LifeSpan > 0) {
        e.AlphaRate = 255 / LifeSpan;
        e.ColorRate[0] = (ColorStart.x - ColorEnd.x) * 255 / LifeSpan;
        e.ColorRate[1] = (ColorStart.y - ColorEnd.y) * 255 / LifeSpan;
        e.ColorRate[2] = (ColorStart.z - ColorEnd.z) * 255 / LifeSpan;
    } else {
        e.AlphaRate = 0;
        e.ColorRate[0] = e.ColorRate[1] = e.ColorRate[2] = 0;
    }
    if (MaxEdges == 1) {
        // A one-slot ring never holds a live edge.
        return;
    }
    tail_ = (tail_ + 1) % MaxEdges;
    ++count_;
}

void Radiance::BuildCurve(const EdgeSegment& a, const EdgeSegment& a2, const EdgeSegment& b, const EdgeSegment& b2,
                          float h)
{
    BuildCurveAt(a, a2, b, b2, h, 0);
}

// Finds a cubic's midpoint from its ends and second derivatives: m2 is the mean derivative and m
// is (a + b - h * h * m2) / 2, h being half the parameter span. Ends 4 and 1 with derivatives
// -0.18 and 0.18 give m2 0 and m 2.5. The negated test also stops on a NaN distance.
void Radiance::BuildCurveAt(const EdgeSegment& a, const EdgeSegment& a2, const EdgeSegment& b,
                            const EdgeSegment& b2, float h, int depth)
{
    const EdgeSegment m2 = SegMul(SegAdd(a2, b2), 0.5f);
    const EdgeSegment m = SegMul(SegSub(SegAdd(a, b), SegMul(m2, h * h)), 0.5f);
    const float d = Length(Sub(m.Base, a.Base));
    if (!(d > SubdivideThreshold) || depth >= kMaxSubdivisionDepth)
        return;
    // The b half goes first because b is the older end; the ring, and so the strip, must run from
    // oldest to newest.
    BuildCurveAt(m, m2, b, b2, h / 2, depth + 1);
    AddEdge(m.Base, Sub(m.Tip, m.Base));
    BuildCurveAt(a, a2, m, m2, h / 2, depth + 1);
}

void Radiance::PopEdge()
{
    if (count_ <= 0)
        return;
    --count_;
    head_ = (head_ + 1) % MaxEdges;
    if (count_ == 0)
        head_ = tail_ = 0;
}

void Radiance::Render()
{
    if (count_ >= 2 && BeginRender()) {
        const float axisLen = Length(Axis);
        // The ribbon runs from f to g times the edge's axis, so AxisBias slides it without
        // changing its width: with an Axis of length 2, a bias of -1 gives -0.5 to 0.5, centred on
        // the path.
        const float f = axisLen > 0 ? AxisBias / axisLen : 0.0f;
        const float g = f + 1;
        int made = 0;
        auto emit = [&](const RadianceEdge& e, const Vec3& a, const Vec3& b, float u) {
            const uint32_t color = PackSpriteBytes(e.Color[0], e.Color[1], e.Color[2], e.Alpha * Opacity);
            SpriteVertex& va = vertices_[static_cast<size_t>(made) * 2];
            SpriteVertex& vb = vertices_[static_cast<size_t>(made) * 2 + 1];
            va = {a.x, a.y, a.z, color, u, uvOffset.y};
            vb = {b.x, b.y, b.z, color, u, uvOffset.y + uvSize.y};
            ++made;
        };
        const float du = uvSize.x / count_;
        if (BillboardType == 0) {
            for (int i = 0; i < count_; ++i) {
                const RadianceEdge& e = GetEdge(i);
                emit(e, Add(e.Base, Mul(e.Axis, f)), Add(e.Base, Mul(e.Axis, g)), uvOffset.x + du * i);
            }
        } else {
            const RadianceEdge& newest = ring_[static_cast<size_t>((tail_ + MaxEdges - 1) % MaxEdges)];
            const Vec3 d = Sub(newest.Base, GetEdge(0).Base);
            const DcCamera* camera = DcCamera::Active();
            // The edges share one sideways direction, square to the camera's matrix row 2 and to
            // the line from oldest to newest edge. Without a camera, or when the product is zero,
            // made stays 0 and nothing is drawn.
            const Vec3 s = camera ? Cross(Row(camera->WorldMatrix, 2), d) : Vec3(0, 0, 0);
            const float sl = Length(s);
            if (sl > 0) {
                const Vec3 sn = Mul(s, 1.0f / sl);
                for (int i = 0; i < count_; ++i) {
                    const RadianceEdge& e = GetEdge(i);
                    emit(e, Add(e.Base, Mul(sn, e.AxisLength * f)), Add(e.Base, Mul(sn, e.AxisLength * g)),
                         uvOffset.x + du * i);
                }
            }
        }
        const int triangles = made >= 2 ? 2 * made - 2 : 0;
        // The edges are stored in world space, so the object's world matrix must not be applied
        // again.
        if (DxDevice* device = DxDevice::Get())
            device->ResetTransform(kTsWorld);
        if (triangles > 0) {
            DrawPasses([&](DxDevice* device) {
                device->DrawPrimitiveUP(kPtTriangleStrip, vertices_.data(), SpriteVertex::Declaration(), 0,
                                        triangles);
            });
        }
        EndRender();
    }
    PxObject::Render();
}

// Settings are copied but not the ring, so a clone starts with no trail.
PxObject* Radiance::Clone() const
{
    Radiance* copy = new Radiance(MaxEdges);
    copy->TexEffect::CopyFrom(*this);
    copy->Axis = Axis;
    copy->AxisBias = AxisBias;
    copy->Opacity = Opacity;
    copy->ColorStart = ColorStart;
    copy->ColorEnd = ColorEnd;
    copy->LifeSpan = LifeSpan;
    copy->SubdivideThreshold = SubdivideThreshold;
    return copy;
}

void Radiance::GetRenderStats(int32_t counters[4]) const
{
    TexEffect::GetRenderStats(counters);
    // Counts the full MaxEdges even before allocation, while the ring bytes below follow the real
    // size.
    counters[1] += MaxEdges * 48;
    counters[3] += static_cast<int32_t>(ring_.size() * sizeof(RadianceEdge) + sizeof(Radiance));
}
