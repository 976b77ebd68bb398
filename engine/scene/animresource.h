#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/cslock.h"

class DcSkeletonAnimation;
class DcUVAnimData;

// The data of one animation file, shared by every copy of the handle that
// named it. Counted and changed only under its own lock.
struct AnimResourceData {
    DcSkeletonAnimation* skeleton = nullptr;
    // Holds one reference; clumps bound to it hold their own.
    DcUVAnimData* uv = nullptr;
    int32_t refCount = 1;
    bool failed = false;
    bool absolute = true;
    std::string path;
    float duration = 0;
    CS_Lock lock;
};

// A handle to an animation file (skeleton or UV). Load only records the
// absolute path; the file is read at first use by whichever reader accepts
// it, once for all copies of the handle. A file neither reader accepts is
// marked failed and never read again.
class AnimResource {
public:
    AnimResource() = default;
    AnimResource(const AnimResource& other) { Assign(other); }
    AnimResource& operator=(const AnimResource& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~AnimResource();

    virtual bool Load(const std::string& path);
    virtual void Release();
    virtual float SetTime(float t)
    {
        time_ = t;
        return time_;
    }

    void Assign(const AnimResource& other);
    bool EnsureLoaded();
    // Makes the skeleton data relative to its first keys, once per record.
    bool MakeDelta();

    DcSkeletonAnimation* GetSkeletonAnimation();
    DcUVAnimData* GetUVAnimData();
    std::string GetFileName() const;
    bool HasFailed() const;
    bool IsAbsolute() const;
    int GetMemorySize();

    float GetDuration() const { return duration_; }
    float GetTime() const { return time_; }
    bool IsEmpty() const { return data_ == nullptr; }
    // For tests and diagnostics: how many handles share the record.
    int32_t GetShareCount() const;

protected:
    float duration_ = 0;
    AnimResourceData* data_ = nullptr;
    float time_ = 0;
};
