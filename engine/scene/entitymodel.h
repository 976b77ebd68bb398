#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/base/vec3.h"
#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/matrix.h"

class AnimResource;
class DcClump;
class DcTexture;
class DcUVAnimData;
class MeshMaterial;
class SkeletonAnimPlayer;
class SkinState;
class WorldBase;

// The drawable model of an entity: a clump read from a model file (with an
// optional UV animation file), its mesh materials, skin and morph hooks,
// bounds, drawing with the owner's colour, opacity and flag overrides, and
// ray tests.
class EntityModel {
public:
    EntityModel();
    EntityModel(const EntityModel& other);
    EntityModel& operator=(const EntityModel&) = delete;
    virtual ~EntityModel();

    // Replaces this model with a copy of other: a cloned clump, the shared
    // UV data, the same settings. Nothing happens when other is this.
    void CopyFrom(const EntityModel& other);
    // Destroy, then an empty clump with a root frame.
    void Clear();
    // Frees the clump and everything loaded and resets the drawing settings
    // (the view test, shadow switches and file names stay).
    void Destroy();

    // Loading and building.
    bool Load(const std::string& modelPath, const char* uvPath = nullptr);
    bool SaveModel(const std::string& path);
    // colour: bytes r, g, b; smooth shares the points between triangles.
    bool CreateFromTriangles(const Vec3* points, int pointCount, const uint32_t* indices, int triangleCount,
                             const uint8_t colour[3], bool smooth);
    void CollectMaterials();

    // The root frame.
    Matrix GetTransform() const;
    void SetTransform(const Matrix& m);
    virtual void MoveRoot(const Vec3& v);
    virtual void SetPosition(const Vec3& p);
    virtual Vec3 GetPosition() const;
    void ScaleRoot(float x, float y, float z);
    // Degrees about the model's own axes, x then y then z.
    void RotateRoot(float x, float y, float z);

    // Bounds in the root frame's space, computed when first asked.
    virtual void UpdateBoundingSphere();
    virtual void UpdateBoundingBox();
    virtual void GetBoundingSphere(Vec3* centre, float* radius);
    virtual void GetWorldBoundingSphere(Vec3* centre, float* radius);
    virtual void GetScreenPosition(Vec3* point, float* radius);
    virtual void GetBoundingBox(Vec3* min, Vec3* max);
    virtual void GetWorldBoundingBox(Vec3* min, Vec3* max);
    virtual void GetScreenBox(Vec3* min, Vec3* max);

    // Drawing and queries.
    virtual void Render();
    virtual void SetWorld(WorldBase* world) { world_ = world; }
    virtual float PickAtScreen(int x, int y);
    // Distance from start to the nearest hit, FLT_MAX for none; triangle
    // (optional) gets its three corners.
    virtual float IntersectRay(const Vec3& start, const Vec3& end, Vec3* triangle);
    virtual bool IsVisible();
    virtual bool NeedsBlending() const;
    virtual bool IsHiddenBy(EntityModel& other);
    // The model file, then "-%04X" of the alpha reference and the blend bits.
    std::string GetSortKey() const;
    // Lights, colours and blending of Render without drawing.
    void ApplyMaterialColors();
    void ClearSkinBinding();

    // Animation hooks; entry carries the resource and its time.
    bool ApplyAnimation(AnimResource& entry);
    bool ApplyDeltaAnimation(AnimResource& entry, AnimResource* delta);
    bool BlendAnimations(AnimResource& a, AnimResource& b, float weight);
    void SetUVAnimationTime(float t);
    // A UV animation file is loaded and running on the clump.
    bool IsUVAnimated() const;
    void BlendMorphFrames(int a, int b, float factor);
    void SetMorphFrame(float x);
    void BindSkins();
    Matrix GetBoneMatrix(const std::string& name) const;
    Matrix GetBoneMatrixAt(int index) const;
    Vec3 GetBoneCenter() const;
    int GetSkinFrameCount() const;
    int GetMorphTargetCount() const;

    // Mesh access over all atomics, indices running on from one geometry to
    // the next; positions and normals through the atomics' frames.
    int GetFaceCount() const;
    int GetVertexCount() const;
    bool GetFace(int index, uint32_t corners[3], uint32_t* material) const;
    bool GetVertexPosition(int index, Vec3* out) const;
    bool GetVertexNormal(int index, Vec3* out) const;

    // Material overrides by index into the collected materials.
    int GetMaterialCount() const { return static_cast<int>(materials_.size()); }
    MeshMaterial* GetMeshMaterial(int index) const;
    bool SetMaterialUVOffset(int index, int stage, float u, float v);
    bool SetMaterialColor(int index, const Vec3& rgb, float a);
    bool SetMaterialAlpha(int index, float alpha);
    bool SetMaterialDepthWrite(int index, bool on);
    bool SetMaterialTexture(int index, int slot, DcTexture* texture);
    DcTexture* GetMaterialTexture(int index, int slot) const;
    void SetLightMap(DcTexture* texture);

    DcClump* GetClump() const { return clump_.get(); }
    SkinState* GetSkin() const { return skin_; }
    DcUVAnimData* GetUVData() const { return uvData_.Get(); }
    DcTexture* GetLightMap() const { return lightMap_.Get(); }
    bool IsLoaded() const { return !notLoaded_; }
    bool IsTranslucent() const { return translucent_; }
    void SetTranslucent(bool on) { translucent_ = on; }
    bool IsLit() const { return lit_; }
    const std::string& GetModelFile() const { return modelFile_; }
    const std::string& GetUVFile() const { return uvFile_; }

    Vec3 MaterialColor{1, 1, 1};
    float Opacity = 1;
    float AlphaTestThreshold = 0;
    bool Highlight = false;
    bool NoZWritting = false;
    bool SolveZFighting = false;
    bool EnableViewTest = true;
    bool TrianglePickTest = false;
    bool ShadowCaster = true;
    bool ShadowReceiver = false;

private:
    // The geometry holding the global vertex index, and the index within it.
    bool FindVertex(int index, int* atomic, int* local) const;
    // Morph target 0's position (or normal) through its atomic's frame.
    bool ReadVertex(int index, bool normal, Vec3* out) const;
    // Sets the per-material switches shared by Render and ApplyMaterialColors.
    void ApplySettingsToMaterials(uint8_t alphaRef);
    void GatherLights(const Vec3& centre, float radius);
    void MakeBlendPlayers();
    const Matrix& RootWorld() const;

    BoundingSphere sphere_;
    BoundingBox box_;
    std::unique_ptr<DcClump> clump_;
    WorldBase* world_ = nullptr;
    SkinState* skin_ = nullptr;
    std::unique_ptr<SkeletonAnimPlayer> blendPlayers_[2];
    RefPtr<DcUVAnimData> uvData_;
    std::vector<MeshMaterial*> materials_;
    RefPtr<DcTexture> lightMap_;
    bool translucent_ = false;
    bool notLoaded_ = true;
    bool lit_ = false;
    std::string modelFile_;
    std::string uvFile_;
};
