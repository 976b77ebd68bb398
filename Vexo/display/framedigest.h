#pragma once
#include <cstddef>
#include <cstdint>

// A fingerprint of what one frame draws, so a window can tell that its next
// picture would be the one already on the screen and skip drawing it.
//
// Everything that reaches GL for a frame passes through Mix: the display's
// quads, lines and arrays with their colours, clips and textures, and the
// direct GL drawing of the screens. Texture contents are not hashed; every
// upload moves the content generation instead, which End folds in. Drawing
// that cannot be fingerprinted (a 3-D scene) calls MarkLive, and the frame
// counts as changed.
//
// A dry pass (BeginPass(true)) runs the same drawing code with GL left alone:
// the drawing entry points mix their arguments and return. Main thread only.
class FrameDigest {
public:
    FrameDigest() = delete;

    // Starts a pass; dry: nothing is drawn, only fingerprinted. repeat: the
    // pass draws for real what a dry pass of the same frame just went over,
    // so per-frame updates made while drawing (a control's Update) have run.
    static void BeginPass(bool dry, bool repeat = false);
    // Inside a repeat pass.
    static bool RepeatPass();
    // Ends the pass and answers its fingerprint (content generation included).
    static uint64_t EndPass();
    // Inside a dry pass: drawing code fingerprints and returns.
    static bool DryRun();
    // The pass drew something that changes by itself (say, a 3-D effect).
    static void MarkLive();
    // Whether the last pass was marked live.
    static bool WasLive();

    static void Mix(uint64_t value);
    static void MixBytes(const void* data, size_t size);
    static void MixFloats(const float* values, size_t count) { MixBytes(values, count * sizeof(float)); }

    // A texture's pixels changed (uploads call this); a change for the
    // windows as well (ChangeMark).
    static void TouchContent();
    static uint64_t ContentGeneration();

    // Every draw call sent to GL counts one (the display's and the screens'
    // own arrays alike): what the frame benchmarks check that they drew.
    static void CountDrawCall();
    static uint64_t DrawCalls();
};
