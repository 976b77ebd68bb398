/*
 * Sends diagnostic text to stderr, or into the innermost live Capture. Captures link through
 * previous_ and must end in reverse order of creation, since only the current one unlinks itself.
 * One mutex guards that chain and the collected text.
 */
#include "engine/device/debugoutput.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& OutputMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugOutput::Capture*& CurrentCapture()
{
    static DebugOutput::Capture* current = nullptr;
    return current;
}

}  // namespace

void DebugOutput::Write(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(OutputMutex());
    if (Capture* capture = CurrentCapture()) {
        capture->text_ += text;
        return;
    }
    std::fputs(text, stderr);
}

DebugOutput::Capture::Capture()
{
    std::lock_guard<std::mutex> lock(OutputMutex());
    previous_ = CurrentCapture();
    CurrentCapture() = this;
}

DebugOutput::Capture::~Capture()
{
    std::lock_guard<std::mutex> lock(OutputMutex());
    if (CurrentCapture() == this)
        CurrentCapture() = previous_;
}

std::string DebugOutput::Capture::Text() const
{
    // Returns a copy made under the lock, because another thread may be appending.
    std::lock_guard<std::mutex> lock(OutputMutex());
    return text_;
}

void DebugOutput::Capture::Clear()
{
    std::lock_guard<std::mutex> lock(OutputMutex());
    text_.clear();
}
