/*
 * Shares the data of one animation file among many handles and reads the file only when something
 * first needs it. Load stores a path in a fresh record, Assign lets more handles join that record,
 * and EnsureLoaded does the reading for the calls that need the data. The record's lock guards its
 * count, flags and data pointers, while each handle keeps its own time and a cached duration. That
 * duration is 0 after Load until EnsureLoaded fills it in.
 */
#include "engine/scene/animresource.h"

#include "Vexo/files/filesystem.h"
#include "engine/scene/dcskeletonanimation.h"
#include "engine/scene/dcskeletonanimserializer.h"
#include "engine/scene/dcuvanimdata.h"
#include "engine/scene/dcuvanimserializer.h"

AnimResource::~AnimResource()
{
    // Not through the virtual slot: a derived part is already gone here.
    AnimResource::Release();
}

void AnimResource::Assign(const AnimResource& other)
{
    if (&other == this)
        return;
    AnimResourceData* shared = other.data_;
    const float duration = other.duration_;
    // Both handles already share the record, so the count stays as it is and this handle keeps its
    // play time. Joining another record resets the time to 0 through Release.
    if (shared == data_ && shared) {
        duration_ = duration;
        return;
    }
    Release();
    if (!shared)
        return;
    shared->lock.Lock();
    ++shared->refCount;
    shared->lock.Unlock();
    data_ = shared;
    duration_ = duration;
}

bool AnimResource::Load(const std::string& path)
{
    Release();
    // A name ending in a separator is a folder, not an animation file.
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return false;
    AnimResourceData* data = new AnimResourceData();
    data_ = data;
    time_ = 0;
    duration_ = 0;
    FileSystem::PushDirectory();
    // Entering the file's directory turns a relative path into an absolute one; the push and pop
    // around it put the caller's directory back.
    const std::string name = FileSystem::EnterFileDirectory(path);
    data->path = FileSystem::GetCurrentDirectory() + name;
    FileSystem::PopDirectory();
    return true;
}

bool AnimResource::EnsureLoaded()
{
    AnimResourceData* data = data_;
    if (!data)
        return false;
    data->lock.Lock();
    if (!data->failed && !data->skeleton && !data->uv) {
        const std::string path = data->path;
        // The file is read without the lock; the result is published under it.
        data->lock.Unlock();
        DcSkeletonAnimation* skeleton = new DcSkeletonAnimation();
        bool ok = false;
        {
            DcSkeletonAnimSerializer reader(skeleton);
            ok = reader.Load(path);
        }
        if (ok) {
            data->lock.Lock();
            // Another thread may have published its own result while this one read the file. The
            // first to take the lock wins, and the later copy is thrown away.
            if (!data->skeleton && !data->uv && !data->failed) {
                data->skeleton = skeleton;
                data->duration = skeleton->GetDuration();
                // MakeDelta may have run before the file was read. It could only clear the flag
                // then, and the conversion is done here.
                if (!data->absolute)
                    skeleton->MakeRelative();
            } else {
                delete skeleton;
            }
        } else {
            delete skeleton;
            DcUVAnimData* uv = new DcUVAnimData();
            {
                DcUVAnimSerializer reader(uv);
                ok = reader.Load(path);
            }
            data->lock.Lock();
            if (ok && !data->skeleton && !data->uv && !data->failed) {
                data->uv = uv;
                data->duration = uv->GetDuration();
            } else {
                // A failed read marks the record only if no other thread has published data
                // meanwhile; a good read that comes too late just drops its copy.
                if (!ok && !data->skeleton && !data->uv)
                    data->failed = true;
                uv->Release();
            }
        }
    }
    duration_ = data->duration;
    const bool failed = data->failed;
    data->lock.Unlock();
    return !failed;
}

void AnimResource::Release()
{
    AnimResourceData* data = data_;
    data_ = nullptr;
    time_ = 0;
    duration_ = 0;
    if (!data)
        return;
    data->lock.Lock();
    const bool last = --data->refCount == 0;
    // The lock is part of the record, so it must be let go before the delete. Only the handle that
    // brought the count to 0 goes on.
    data->lock.Unlock();
    if (!last)
        return;
    delete data->skeleton;
    if (data->uv)
        data->uv->Release();
    delete data;
}

bool AnimResource::MakeDelta()
{
    AnimResourceData* data = data_;
    if (!data)
        return false;
    CS_Lock::Guard guard(data->lock);
    if (data->absolute) {
        if (data->skeleton)
            data->skeleton->MakeRelative();
        data->absolute = false;
        time_ = 0;
    }
    return true;
}

DcSkeletonAnimation* AnimResource::GetSkeletonAnimation()
{
    EnsureLoaded();
    if (!data_)
        return nullptr;
    CS_Lock::Guard guard(data_->lock);
    return data_->skeleton;
}

DcUVAnimData* AnimResource::GetUVAnimData()
{
    EnsureLoaded();
    if (!data_)
        return nullptr;
    CS_Lock::Guard guard(data_->lock);
    return data_->uv;
}

std::string AnimResource::GetFileName() const
{
    return data_ ? data_->path : std::string();
}

bool AnimResource::HasFailed() const
{
    // Does not trigger a read, so a file that no handle has used yet reports false even if it
    // cannot be read.
    if (!data_)
        return false;
    CS_Lock::Guard guard(data_->lock);
    return data_->failed;
}

bool AnimResource::IsAbsolute() const
{
    if (!data_)
        return true;
    CS_Lock::Guard guard(data_->lock);
    return data_->absolute;
}

int AnimResource::GetMemorySize()
{
    if (!data_)
        return 16;
    EnsureLoaded();
    CS_Lock::Guard guard(data_->lock);
    int size = 68;
    if (data_->skeleton)
        size += data_->skeleton->GetMemorySize();
    else if (data_->uv)
        size += data_->uv->GetMemorySize();
    return size;
}

int32_t AnimResource::GetShareCount() const
{
    if (!data_)
        return 0;
    CS_Lock::Guard guard(data_->lock);
    return data_->refCount;
}
