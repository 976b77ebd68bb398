#pragma once

// One GL renderbuffer, made with storage of a given format and deleted when
// replaced or dropped: what the colour and the depth surfaces keep when they
// do not draw into a texture.
class GlRenderbuffer {
public:
    GlRenderbuffer() = default;
    ~GlRenderbuffer() { Release(); }
    GlRenderbuffer(const GlRenderbuffer&) = delete;
    GlRenderbuffer& operator=(const GlRenderbuffer&) = delete;

    // Replaces the renderbuffer with a new one of that internal format and
    // size. False (and none kept) when framebuffers are not supported or GL
    // refused it.
    bool Create(unsigned internalFormat, int width, int height);
    void Release();

    unsigned Name() const { return name_; }

private:
    unsigned name_ = 0;
};
