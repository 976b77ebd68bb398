#pragma once
#include <cfloat>
#include <string>
#include <vector>

#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/grassswitch.h"
#include "engine/scene/light.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/scenewatersurface.h"
#include "engine/scene/worldbase.h"

// Recording scene objects for the scene-graph tests: every construction,
// destruction, update, draw and event lands in one shared log.
struct SceneLog {
    int constructed = 0;
    int destroyed = 0;
    int updates = 0;
    std::vector<std::string> draws;     // names, in draw order
    std::vector<std::string> events;    // "receiver:name:data"
    void Clear() { *this = SceneLog(); }
};

inline SceneLog& Log()
{
    static SceneLog log;
    return log;
}

// A Dummy that records, with a settable transparency and depth.
class TestObject : public Dummy {
public:
    static constexpr PxTypeId kTypeId{200, 16};

    TestObject() { ++Log().constructed; }
    ~TestObject() override { ++Log().destroyed; }
    void Update(float dt) override
    {
        ++Log().updates;
        Dummy::Update(dt);
    }
    void Render() override
    {
        Log().draws.push_back(Name);
        Dummy::Render();
    }
    bool IsTransparent() const override { return Transparent || Dummy::IsTransparent(); }
    float GetViewDepth() const override { return Depth; }
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "TestObject"; }
    PxObject* Clone() const override
    {
        TestObject* copy = new TestObject();
        copy->CopyFrom(*this);
        copy->Transparent = Transparent;
        copy->Depth = Depth;
        return copy;
    }
    bool OnEvent(PxObject*, const PxEvent& event) override
    {
        Log().events.push_back(Name + ":" + event.Name + ":" + event.Data);
        return true;
    }

    bool Transparent = false;
    float Depth = 0;
};

// A water surface that records its draws (with whether grass was being
// drawn at that moment), its updates and its lifetime.
class TestWater : public SceneWaterSurface {
public:
    TestWater() { ++Log().constructed; }
    ~TestWater() override { ++Log().destroyed; }
    void Update(float dt) override
    {
        Log().draws.push_back("water update");
        SceneWaterSurface::Update(dt);
    }
    void RenderWithReflection(Area* scene) override
    {
        Log().draws.push_back(std::string("water") + (GrassSwitch::IsEnabled() ? " grass" : ""));
        ReflectedScene = scene;
    }
    const char* GetTypeName() const override { return "TestWater"; }
    PxTypeId GetTypeId() const override { return kTypeId; }
    PxObject* Clone() const override
    {
        auto* copy = new TestWater();
        copy->CopyFrom(*this);
        return copy;
    }

    Area* ReflectedScene = nullptr;
};

// A list that records the events reaching the top.
class TestGroup : public PxObjectList {
public:
    bool OnEvent(PxObject* sender, const PxEvent& event) override
    {
        Log().events.push_back("group:" + event.Name + ":" + (sender ? sender->Name : std::string()));
        return true;
    }
};

// World geometry that holds nothing: only its bounds matter to the tests.
class TestWorld : public WorldBase {
public:
    explicit TestWorld(Vec3 min = Vec3(-1000, -1000, -1000), Vec3 max = Vec3(1000, 1000, 1000))
        : min_(min), max_(max)
    {
    }
    bool Create(const Vec3& mn, const Vec3& mx) override
    {
        min_ = mn, max_ = mx;
        return true;
    }
    bool Load(const std::string&) override { return false; }
    void Clear() override {}
    bool Save(const std::string&) override { return false; }
    void Render() override {}
    bool RenderPass(int) override { return true; }
    float IntersectRay(const Vec3&, const Vec3&, Vec3*) override { return FLT_MAX; }
    void ForEachTriangleOnRay(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    void ForEachTriangleInBox(const Vec3&, const Vec3&, TriangleCallback, void*) override {}
    void ForEachTriangleInSphere(const Vec3&, float, TriangleCallback, void*) override {}
    void GetBounds(Vec3* mn, Vec3* mx) const override
    {
        *mn = min_;
        *mx = max_;
    }
    int GetMaterialCount() const override { return 0; }
    MeshMaterial* GetMaterial(int) override { return nullptr; }
    void GetRenderStats(int32_t c[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            c[i] = 0;
    }

private:
    Vec3 min_, max_;
};

// The prototypes the program registers that exist so far, plus the test
// object; released again at the end of each test.
class PrototypeScope {
public:
    PrototypeScope()
    {
        ClearPrototypes();
        RegisterPrototype(new PxObjectList());
        RegisterPrototype(new Light());
        RegisterPrototype(new Camera());
        RegisterPrototype(new Dummy());
        RegisterPrototype(new TestObject());
        Log().Clear();
    }
    ~PrototypeScope() { ClearPrototypes(); }
};

inline Vec3 RowOf(const Matrix& m, int r)
{
    return Vec3(m.m[r][0], m.m[r][1], m.m[r][2]);
}
