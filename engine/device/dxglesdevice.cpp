/*
 * Turns the engine's Direct3D-style device calls into OpenGL ES 1.x fixed-function calls. Init
 * queries the limits and has Restore send the cached state; ReleaseAll drops the GL objects when
 * the context goes. State setters mostly drain old GL errors, make their calls and answer by the
 * error check. Stage settings wait in stages_ until a draw, which applies them, points GL at the
 * vertex arrays and then issues glDrawArrays or glDrawElements. The context is shared with the 2-D
 * display, so BeginScene takes it back and EndScene hands it over with the texture units off.
 */
#include "engine/device/dxglesdevice.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Vexo/display/glesdisplay.h"
#include "engine/device/dxglesdepthsurface.h"
#include "engine/device/dxglesindexbuffer.h"
#include "engine/device/dxglessurface.h"
#include "engine/device/dxglestexture.h"
#include "engine/device/dxglesvertexbuffer.h"
#include "engine/device/glerrors.h"
#include "engine/device/glextensions.h"

namespace {

// In this table and the ones below, the engine's value is the index, so the order of the entries
// is fixed. SetAlphaFunc(4, ref), for example, sends GL_GREATER.
const GLenum kCompare[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOps[6] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INVERT, GL_INCR, GL_DECR};
const GLenum kBlend[10] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                           GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,   GL_ONE_MINUS_DST_ALPHA,
                           GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
const GLenum kPrimitive[6] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
const GLenum kFogModes[3] = {GL_EXP, GL_EXP2, GL_LINEAR};
const GLenum kTextureArg[4] = {GL_PRIMARY_COLOR, GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT};
// These two tables together describe a vertex element type, 0 to 7: how many components it has and
// of which GL type. Type 2 is three floats, type 7 four shorts. ApplyDeclaration rejects a type
// above 7 before it indexes them.
const GLint kComponents[8] = {1, 2, 3, 4, 4, 4, 2, 4};
const GLenum kComponentType[8] = {GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT,
                                  GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_SHORT};

// The GL depth compare of render state 0, shared by every device (the
// context is one).
GLenum g_depthCompare = GL_LEQUAL;

// The upper bound is excluded, so a table's size can be passed as it is: InRange(8, 8) is false.
bool InRange(int v, int n)
{
    return v >= 0 && v < n;
}

// An argument outside 0 to 3 becomes GL_PREVIOUS instead of an error, because ApplyStage returns
// nothing and could not report it. On unit 0 GL takes the previous colour to be the primary
// colour.
GLenum Arg(int a)
{
    return InRange(a, 4) ? kTextureArg[a] : GL_PREVIOUS;
}

bool Finite4(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// The source of the interpolation weight of blend operations 11 to 14.
GLenum BlendSource(int op)
{
    switch (op) {
    case kTopBlendDiffuseAlpha: return GL_PRIMARY_COLOR;
    case kTopBlendTextureAlpha: return GL_TEXTURE;
    case kTopBlendFactorAlpha: return GL_CONSTANT;
    // kTopBlendCurrentAlpha lands here: the current colour is what the previous unit produced.
    default: return GL_PREVIOUS;
    }
}

// The texture-environment names of one half of a stage's combiner: the RGB
// half or the alpha half.
struct CombinerNames {
    GLenum combine;
    GLenum source[3];
    GLenum operand[3];
    GLenum operandValue;  // what of the first two sources: colour or alpha
};

const CombinerNames kRgbCombiner = {GL_COMBINE_RGB,
                                    {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                    {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                    GL_SRC_COLOR};
const CombinerNames kAlphaCombiner = {GL_COMBINE_ALPHA,
                                      {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                      {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                      GL_SRC_ALPHA};

// The environment mode is set each time because the kTopDefault colour path leaves a unit in
// GL_MODULATE, and in that mode GL ignores the combine settings.
void CombineMode(const CombinerNames& names, GLenum mode)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, names.combine, mode);
}

void CombineSources(const CombinerNames& names, GLenum a, GLenum b)
{
    glTexEnvi(GL_TEXTURE_ENV, names.source[0], a);
    glTexEnvi(GL_TEXTURE_ENV, names.operand[0], names.operandValue);
    glTexEnvi(GL_TEXTURE_ENV, names.source[1], b);
    glTexEnvi(GL_TEXTURE_ENV, names.operand[1], names.operandValue);
}

// The operations both halves of a combiner know; the scale they ask for.
float ApplyCombinerOp(const CombinerNames& names, int op, int arg1, int arg2)
{
    // The return value is the scale that ApplyStage sends afterwards. Operations without a scale
    // return 1, because GL keeps the scale in the texture unit and an earlier 4x modulation would
    // otherwise stay in force. An operation not listed here leaves the combiner as it was.
    switch (op) {
    case kTopSelectArg1:
    case kTopSelectArg2:
        CombineMode(names, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, names.source[0], Arg(op == kTopSelectArg1 ? arg1 : arg2));
        glTexEnvi(GL_TEXTURE_ENV, names.operand[0], names.operandValue);
        return 1.0f;
    case kTopModulate:
    case kTopModulate2x:
    case kTopModulate4x:
        CombineMode(names, GL_MODULATE);
        CombineSources(names, Arg(arg1), Arg(arg2));
        // GL applies the scale after the combiner: 0.5 times 0.25 is 0.125, which the 4x form
        // raises to 0.5. Results above 1 are clamped.
        return op == kTopModulate ? 1.0f : (op == kTopModulate2x ? 2.0f : 4.0f);
    case kTopAdd:
        CombineMode(names, GL_ADD);
        CombineSources(names, Arg(arg1), Arg(arg2));
        return 1.0f;
    case kTopAddSigned:
    case kTopAddSigned2x:
        // GL_ADD_SIGNED gives a + b - 0.5, so 0.75 and 0.5 give 0.75. The 2x form doubles that to
        // 1.5, which GL clamps to 1.
        CombineMode(names, GL_ADD_SIGNED);
        CombineSources(names, Arg(arg1), Arg(arg2));
        return op == kTopAddSigned ? 1.0f : 2.0f;
    case kTopSubtract:
        CombineMode(names, GL_SUBTRACT);
        CombineSources(names, Arg(arg1), Arg(arg2));
        return 1.0f;
    case kTopBlendDiffuseAlpha:
    case kTopBlendTextureAlpha:
    case kTopBlendFactorAlpha:
    case kTopBlendCurrentAlpha:
        // GL_INTERPOLATE gives a * w + b * (1 - w): a weight of 0.25 takes a quarter of arg1 and
        // three quarters of arg2. The weight is read as alpha in both halves, hence GL_SRC_ALPHA
        // for the third operand and not names.operandValue.
        CombineMode(names, GL_INTERPOLATE);
        CombineSources(names, Arg(arg1), Arg(arg2));
        glTexEnvi(GL_TEXTURE_ENV, names.source[2], BlendSource(op));
        glTexEnvi(GL_TEXTURE_ENV, names.operand[2], GL_SRC_ALPHA);
        return 1.0f;
    default: return 1.0f;
    }
}

// The RGB half: the plain modulation and the dot product besides the
// shared operations.
float ApplyColorOp(int op, int arg1, int arg2)
{
    // GL's own modulate mode multiplies the texture with the incoming colour and has no selectable
    // sources, so arg1 and arg2 are ignored.
    if (op == kTopDefault) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return 1.0f;
    }
    // GL accepts GL_DOT3_RGB only for the RGB half, so it is handled here and not in the shared
    // function.
    if (op == kTopDotProduct3) {
        CombineMode(kRgbCombiner, GL_DOT3_RGB);
        CombineSources(kRgbCombiner, Arg(arg1), Arg(arg2));
        return 1.0f;
    }
    return ApplyCombinerOp(kRgbCombiner, op, arg1, arg2);
}

// The alpha half: a disabled one turns the stage's texturing off.
float ApplyAlphaOp(int op, int arg1, int arg2)
{
    if (op == kTopDisable) {
        glDisable(GL_TEXTURE_2D);
        return 1.0f;
    }
    return ApplyCombinerOp(kAlphaCombiner, op, arg1, arg2);
}

// Sets the filters of the texture bound to the active unit, so the caller has to bind first. GL
// stores them in the texture object, not in the unit.
void ApplyFilter(int filter, int levels)
{
    switch (filter) {
    case kFilterNearest:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        break;
    case kFilterLinear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        break;
    case kFilterMipLinear:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL treats a texture with a mipmap filter but an incomplete chain as if texturing were
        // off. A texture with a single level therefore gets plain GL_LINEAR.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels >= 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        break;
    default: break;
    }
}


}  // namespace

DxGlesDevice::DxGlesDevice() = default;

DxGlesDevice::~DxGlesDevice()
{
    Shutdown();
}

DxVertexBuffer* DxGlesDevice::CreateVertexBuffer()
{
    return new DxGlesVertexBuffer;
}

DxIndexBuffer* DxGlesDevice::CreateIndexBuffer()
{
    return new DxGlesIndexBuffer;
}

DxSurface* DxGlesDevice::CreateSurface()
{
    return new DxGlesSurface;
}

DxDepthSurface* DxGlesDevice::CreateDepthSurface()
{
    return new DxGlesDepthSurface;
}

DxTexture* DxGlesDevice::CreateTexture()
{
    return new DxGlesTexture;
}

// ---- Lifecycle --------------------------------------------------------------

bool DxGlesDevice::Init(void*)
{
    // A second Init on a live device succeeds at once and leaves its state alone.
    if (initialised_)
        return true;
    // No current context: nothing to initialise against.
    if (!glGetString(GL_VERSION))
        return false;
    Shutdown();
    SetDepthConvention(1);
    const GlExtensions& x = LoadGlExtensions(GetGlProcLookup());
    DrainGlErrors();

    // v is zeroed before each query so that one that fails, and writes nothing, still gives a
    // defined value. For the texture units the clamp turns 0 into 1 and also keeps the count
    // within stages_, which the unit loops index.
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    caps_.textureUnits = std::clamp<int>(v, 1, kMaxTextureStages);
    v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    caps_.maxTextureSize = v;
    v = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &v);
    caps_.lights = std::clamp<int>(v, 0, kMaxLights);
    caps_.vertexUnits = 0;
    caps_.paletteMatrices = 0;
    // Asking for the palette limits without the extension only raises
    // GL_INVALID_ENUM.
    if (x.HasPalette()) {
        v = 0;
        glGetIntegerv(GL_MAX_VERTEX_UNITS_OES, &v);
        caps_.vertexUnits = v;
        v = 0;
        glGetIntegerv(GL_MAX_PALETTE_MATRICES_OES, &v);
        caps_.paletteMatrices = v;
    }
    caps_.limitedNpot = x.limitedNpot;
    DrainGlErrors();

    // The starting switch for each render state, indexed by state number. The copy has to happen
    // before Restore, which sends these values to GL.
    static const unsigned char kInitStates[kRenderStateCount] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    std::memcpy(renderStates_, kInitStates, sizeof renderStates_);
    for (int i = 0; i < kMaxTextureStages; ++i) {
        ResetStage(i);
        stages_[i].changed = true;
    }

    // Restore returns at once unless lost_ is set, so the first set-up poses as a restored context
    // and shares its code.
    lost_ = true;
    Restore();
    RegisterFirst();
    initialised_ = true;
    return true;
}

void DxGlesDevice::Shutdown()
{
    if (!initialised_)
        return;
    // Leave the registry first so that a later Init registers again.
    Register(false);
    DeviceResource::ClearRegistry();
    // On a live context lost_ is still false here, so this deletes the GL objects. After a lost
    // context it returns at once, and the resets below still drop the references to buffers and
    // surfaces.
    ReleaseAll();
    stream_.Reset();
    indices_.Reset();
    renderTarget_.Reset();
    depthSurface_.Reset();
    tweenFirst_.Reset();
    tweenSecond_.Reset();
    tweenFactor_ = 0;
    // clear alone would keep the allocation; shrink_to_fit asks for the memory back.
    blended_.clear();
    blended_.shrink_to_fit();
    blendedValid_ = false;
    initialised_ = false;
    inScene_ = false;
    lost_ = true;
}

// Runs once per loss: lost_ is set at the end and blocks a second pass until Restore clears it.
// Render states, view and projection are not touched, so that Restore can send them again.
void DxGlesDevice::ReleaseAll()
{
    if (lost_)
        return;
    for (int i = 0; i < caps_.textureUnits; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        ResetStage(i);
        stages_[i].changed = true;
    }
    glActiveTexture(GL_TEXTURE0);
    if (whiteTexture_ != 0) {
        GLuint name = whiteTexture_;
        glDeleteTextures(1, &name);
        whiteTexture_ = 0;
    }
    const GlExtensions& x = GetGlExtensions();
    if (framebuffer_ != 0 && x.deleteFramebuffers) {
        GLuint name = framebuffer_;
        x.deleteFramebuffers(1, &name);
    }
    framebuffer_ = 0;
    // Their GL objects went with the context; their owners make new ones.
    renderTarget_.Reset();
    depthSurface_.Reset();
    // -2 matches neither the -1 of a unit that is off nor the number of a coordinate set, so the
    // next SetStreamSource sees a changed routing and declares the arrays again.
    for (int& r : appliedRouting_)
        r = -2;
    ForgetClientArrays();
    DrainGlErrors();
    lost_ = true;
}

void DxGlesDevice::Restore()
{
    if (!lost_)
        return;
    DrainGlErrors();
    // The results are ignored, so one state that GL refuses does not stop the others from being
    // sent.
    for (int s = 0; s < kRenderStateCount; ++s)
        SendRenderState(s, renderStates_[s] != 0);
    SendFog();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient_);
    lost_ = false;  // the setters below check it
    SetCullMode(1);
    // The cached rectangle comes back as a rectangle: scissor on, same box.
    viewportIsRect_ = true;
    ApplyViewport(true);
    for (int i = 0; i < kMaxClipPlanes; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_.Data());
    LoadModelView();
    const GlExtensions& x = GetGlExtensions();
    if (x.HasPalette()) {
        glMatrixMode(GL_MATRIX_PALETTE_OES);
        // Palette matrices are not cached by the device. They come back as identity and have to be
        // set again before anything is drawn with them.
        for (int i = 0; i < caps_.paletteMatrices; ++i) {
            x.currentPaletteMatrix(i);
            glLoadIdentity();
        }
        glMatrixMode(GL_MODELVIEW);
    }

    // This 1x1 white texture is bound for a stage that has none of its own. White counts as 1 in a
    // modulation, so the other argument passes unchanged: 0.4 * 1 = 0.4. The previous binding of
    // unit 0 is saved here and put back afterwards.
    GLint previous = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint white = 0;
    glGenTextures(1, &white);
    whiteTexture_ = white;
    glBindTexture(GL_TEXTURE_2D, white);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    // GL's default minification filter expects mipmaps and this texture has a single level.
    // Without GL_NEAREST it would be incomplete and would not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

    // One framebuffer object serves the off-screen targets; SetRenderTarget and SetDepthSurface
    // swap its attachments. Without the extension framebuffer_ stays 0 and both methods refuse.
    if (x.HasFramebuffer()) {
        GLuint fb = 0;
        x.genFramebuffers(1, &fb);
        framebuffer_ = fb;
    }
    DrainGlErrors();
}

// Starts a scene from a known state: identity world matrix, the cached view, projection and
// viewport, and every usable texture stage off. Set the world matrix and the stages after this
// call, since earlier values are overwritten.
bool DxGlesDevice::BeginScene()
{
    if (!initialised_ || lost_)
        return false;
    // Quads the 2-D display still holds go under the scene.
    glesDisplay::FlushPending();
    // The 2-D display owned the context since the last scene: put back the
    // matrices and the viewport this device stands for.
    world_ = Matrix();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_.Data());
    LoadModelView();
    ApplyViewport(viewportIsRect_);
    for (int i = 0; i < caps_.textureUnits; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        Stage& s = stages_[i];
        // The record is made to match the unit just turned off, so there is nothing left to send.
        // A stage nobody sets up during the scene then costs no GL calls at a draw.
        s.colorOp = kTopDisable;
        s.colorArg1 = s.colorArg2 = 0;
        s.changed = false;
    }
    glActiveTexture(GL_TEXTURE0);
    ForgetClientArrays();
    DrainGlErrors();
    inScene_ = true;
    return true;
}

void DxGlesDevice::EndScene()
{
    // Hand the context to the 2-D display with every unit off and unit 0
    // active and client-active: it sets coordinates on whichever unit is
    // client-active, and other units' arrays would point at our vertices.
    for (int i = caps_.textureUnits - 1; i >= 0; --i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glClientActiveTexture(GL_TEXTURE0 + i);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // GL no longer matches the cached stage, so ApplyStage has to send it again even if no
        // setting changes.
        stages_[i].changed = true;
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    for (int& r : appliedRouting_)
        r = -2;
    ForgetClientArrays();
    DrainGlErrors();
    inScene_ = false;
}

// ---- Fixed-function state ---------------------------------------------------

bool DxGlesDevice::SetAlphaFunc(int func, float ref)
{
    // The setters share this pattern: old errors are drained first so that the check speaks only
    // for the calls made here. The cached values change after success, so a call that GL refuses
    // leaves them describing what GL still holds.
    if (!InRange(func, 8) || !std::isfinite(ref))
        return false;
    DrainGlErrors();
    glAlphaFunc(kCompare[func], ref);
    if (!GlCallsSucceeded())
        return false;
    alphaFunc_ = func;
    alphaRef_ = ref;
    return true;
}

bool DxGlesDevice::SetDepthFunc(int func)
{
    if (!InRange(func, 8))
        return false;
    // Stored before the test below because SendRenderState uses it when kRsDepthTest is switched
    // on. With that state off, SetDepthFunc(2) sends nothing, and GL_EQUAL takes effect at the
    // next SetRenderState(kRsDepthTest, true).
    g_depthCompare = kCompare[func];
    depthFunc_ = func;
    // With render state 0 off the test must keep passing always.
    if (!renderStates_[kRsDepthTest])
        return true;
    DrainGlErrors();
    glDepthFunc(g_depthCompare);
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetStencilFunc(int func, int ref, unsigned mask)
{
    if (!InRange(func, 8))
        return false;
    DrainGlErrors();
    glStencilFunc(kCompare[func], ref, mask);
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetStencilOp(int fail, int depthFail, int pass)
{
    if (!InRange(fail, 6) || !InRange(depthFail, 6) || !InRange(pass, 6))
        return false;
    DrainGlErrors();
    glStencilOp(kStencilOps[fail], kStencilOps[depthFail], kStencilOps[pass]);
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetBlendFunc(int src, int dst)
{
    if (!InRange(src, 10) || !InRange(dst, 10))
        return false;
    DrainGlErrors();
    glBlendFunc(kBlend[src], kBlend[dst]);
    if (!GlCallsSucceeded())
        return false;
    blendSrc_ = src;
    blendDst_ = dst;
    return true;
}

bool DxGlesDevice::Clear(int flags, const uint8_t color[4], float depth, int stencil)
{
    // Quads that are still queued belong before the clear; flushed later, they would show on top
    // of the cleared target.
    glesDisplay::FlushPending();
    GLbitfield bits = 0;
    DrainGlErrors();
    if (flags & kClearTarget) {
        if (!color)
            return false;
        // GL wants 0 to 1, so a byte of 51 becomes 0.2.
        glClearColor(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearDepth) {
        glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Flags that name none of the three buffers count as a failure.
    if (bits == 0)
        return false;
    // GL limits a clear to the scissor box, so after SetViewport with a rectangle only that part
    // of the target is cleared.
    glClear(bits);
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetClipPlane(int, const ClipPlane&)
{
    return false;
}

bool DxGlesDevice::EnableClipPlane(int plane, bool on)
{
    if (!InRange(plane, kMaxClipPlanes))
        return false;
    DrainGlErrors();
    if (on)
        glEnable(GL_CLIP_PLANE0 + plane);
    else
        glDisable(GL_CLIP_PLANE0 + plane);
    return GlCallsSucceeded();
}

bool DxGlesDevice::IsClipPlaneEnabled(int plane) const
{
    if (!InRange(plane, kMaxClipPlanes))
        return false;
    // Asks GL itself, as GetLightEnable does for lights, because the device keeps no copy of these
    // switches. It needs a current context.
    return glIsEnabled(GL_CLIP_PLANE0 + plane) == GL_TRUE;
}

void DxGlesDevice::SendFog()
{
    // A cached mode outside the table is sent as kFogLinear, because Restore sends fog_ without
    // checking it. The enum travels as a float, which holds numbers of this size exactly.
    glFogf(GL_FOG_MODE, static_cast<GLfloat>(kFogModes[InRange(fog_.mode, 3) ? fog_.mode : kFogLinear]));
    glFogf(GL_FOG_DENSITY, fog_.density);
    glFogf(GL_FOG_START, fog_.start);
    glFogf(GL_FOG_END, fog_.end);
    glFogfv(GL_FOG_COLOR, fog_.color);
}

bool DxGlesDevice::SetFog(const FogRecord* fog)
{
    if (!fog || !InRange(fog->mode, 3) || !Finite4(fog->color) || !std::isfinite(fog->start) ||
        !std::isfinite(fog->end) || !std::isfinite(fog->density))
        return false;
    DrainGlErrors();
    // SendFog reads fog_, so the new record has to go in before the calls, and the old one is put
    // back if GL reports an error.
    const FogRecord previous = fog_;
    fog_ = *fog;
    SendFog();
    if (!GlCallsSucceeded()) {
        fog_ = previous;
        return false;
    }
    return true;
}

bool DxGlesDevice::SetLight(int light, const LightRecord* record)
{
    if (!ValidLight(light) || !record || !InRange(record->type, 3))
        return false;
    lights_[light] = *record;
    const GLenum id = GL_LIGHT0 + light;
    DrainGlErrors();
    // Positions and directions are in world space: load the view alone
    // while they are sent, then put the model-view matrix back.
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light's position by the model-view matrix that is loaded when the position
    // is sent. The view must therefore be set before the light, and the light has to be sent again
    // after the view changes.
    glPushMatrix();
    glLoadMatrixf(view_.Data());
    glLightfv(id, GL_DIFFUSE, record->diffuse);
    glLightfv(id, GL_SPECULAR, record->specular);
    glLightfv(id, GL_AMBIENT, record->ambient);
    if (record->type == 0) {
        // record->direction points the way the light travels, while GL wants the direction towards
        // the light, hence the minus signs; w = 0 marks a light infinitely far away. Light shining
        // straight down, (0, -1, 0), is sent as (0, 1, 0, 0).
        const GLfloat position[4] = {-record->direction[0], -record->direction[1], -record->direction[2], 0};
        glLightfv(id, GL_POSITION, position);
    } else {
        const GLfloat position[4] = {record->position[0], record->position[1], record->position[2], 1};
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_SPOT_DIRECTION, record->direction);
        glLightf(id, GL_SPOT_EXPONENT, 0);
        // A cutoff of 180 degrees means no cone, so type 1 shines in all directions.
        glLightf(id, GL_SPOT_CUTOFF, record->type == 1 ? 180.0f : record->phi);
        glLightf(id, GL_CONSTANT_ATTENUATION, record->attenuation0);
        glLightf(id, GL_LINEAR_ATTENUATION, record->attenuation1);
        glLightf(id, GL_QUADRATIC_ATTENUATION, record->attenuation2);
    }
    glPopMatrix();
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetAmbient(const float color[4])
{
    if (!color || !Finite4(color))
        return false;
    DrainGlErrors();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
    if (!GlCallsSucceeded())
        return false;
    std::copy(color, color + 4, ambient_);
    return true;
}

bool DxGlesDevice::SetMaterial(const MaterialColors* colors)
{
    if (!colors)
        return false;
    DrainGlErrors();
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colors->diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colors->specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colors->ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, colors->emissive);
    // GL raises an error for a shininess outside 0 to 128, so a power of 200 is sent as 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(colors->power, 0.0f, 128.0f));
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetCullMode(int mode)
{
    // Chooses which winding counts as the front; culling itself is switched by kRsCullFace. Mode 1
    // makes clockwise faces the front when GetDepthConvention() is non-zero and counter-clockwise
    // ones when it is zero. Any other mode gives the opposite.
    const bool defaultWinding = mode == 1;
    const bool clockwise = GetDepthConvention() ? defaultWinding : !defaultWinding;
    DrainGlErrors();
    glFrontFace(clockwise ? GL_CW : GL_CCW);
    return GlCallsSucceeded();
}

// An off-screen target takes precedence over the device's own size, so that viewports are cut and
// flipped against the surface being drawn into.
void DxGlesDevice::TargetSize(int* w, int* h) const
{
    if (renderTarget_) {
        *w = renderTarget_->GetWidth();
        *h = renderTarget_->GetHeight();
    } else {
        *w = width_;
        *h = height_;
    }
}

// Cuts the cached rectangle to the target and flips it, because it counts y from the top and GL
// from the bottom. On a target 320 high, top 20 and bottom 120 give y0 = 20 and h = 100, so GL's y
// is 320 - 20 - 100 = 200. viewport_ itself keeps the uncut values.
bool DxGlesDevice::ApplyViewport(bool scissor)
{
    int tw = 0, th = 0;
    TargetSize(&tw, &th);
    const DxViewport& v = viewport_;
    const int x = std::max(v.left, 0);
    const int y0 = std::max(v.top, 0);
    const int w = std::min(v.right, tw) - x;
    const int h = std::min(v.bottom, th) - y0;
    // An empty rectangle passes. One that begins beyond the target is refused before any GL call:
    // left 500 on a target 480 wide gives a width of at most -20.
    if (w < 0 || h < 0)
        return false;
    DrainGlErrors();
    glViewport(x, th - y0 - h, w, h);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, th - y0 - h, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetViewport(const DxViewport* rect)
{
    // ApplyViewport reads the cache, so the new rectangle goes in first and both old values are
    // kept for the failure case. The flag is remembered because BeginScene needs it to choose
    // between a scissored and a full viewport.
    const DxViewport previous = viewport_;
    const bool previousIsRect = viewportIsRect_;
    if (rect) {
        viewport_ = *rect;
    } else {
        int tw = 0, th = 0;
        TargetSize(&tw, &th);
        viewport_ = DxViewport{0, 0, tw, th};
    }
    viewportIsRect_ = rect != nullptr;
    // The scissor follows the viewport; render state 8's byte is left alone.
    if (!ApplyViewport(viewportIsRect_)) {
        viewport_ = previous;
        viewportIsRect_ = previousIsRect;
        return false;
    }
    return true;
}

bool DxGlesDevice::SetShadeMode(int)
{
    return false;
}

// SetShadeMode accepts no mode, so the answer is fixed. A null mode is allowed.
bool DxGlesDevice::GetShadeMode(int* mode) const
{
    if (mode)
        *mode = kShadeGouraud;
    return true;
}

bool DxGlesDevice::SetDepthBias(float factor, float units)
{
    if (!std::isfinite(factor) || !std::isfinite(units))
        return false;
    DrainGlErrors();
    glPolygonOffset(factor, units);
    if (factor > 0 || units > 0)
        glEnable(GL_POLYGON_OFFSET_FILL);
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
    return GlCallsSucceeded();
}

// The bias is read back from GL because the device does not cache it. Either pointer may be null
// to skip that value.
bool DxGlesDevice::GetDepthBias(float* factor, float* units) const
{
    if (factor)
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, factor);
    if (units)
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, units);
    return true;
}

// False when the state has a GL call and GL reports an error.
bool DxGlesDevice::SendRenderState(int state, bool on)
{
    // Sends one switch to GL and leaves renderStates_ to the caller, so SetRenderState can use it
    // for a new value and Restore for the cached ones.
    auto toggle = [on](GLenum cap) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    };
    DrainGlErrors();
    switch (state) {
    case kRsDepthTest:
        // The test stays enabled: off means it always passes, so depth writes
        // (state 1) keep working.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(on ? g_depthCompare : GL_ALWAYS);
        break;
    case kRsDepthWrite: glDepthMask(on ? GL_TRUE : GL_FALSE); break;
    case kRsAlphaTest: toggle(GL_ALPHA_TEST); break;
    case kRsAlphaBlend: toggle(GL_BLEND); break;
    case kRsFog: toggle(GL_FOG); break;
    // Accepted without a GL call; SetRenderState still records the byte.
    case kRsSpecular: return true;
    case kRsStencil: toggle(GL_STENCIL_TEST); break;
    case kRsColorWrite: glColorMask(on, on, on, on); break;
    case kRsScissor: toggle(GL_SCISSOR_TEST); break;
    case kRsLighting: toggle(GL_LIGHTING); break;
    case kRsColorMaterial: toggle(GL_COLOR_MATERIAL); break;
    case kRsNormalize: toggle(GL_NORMALIZE); break;
    case kRsCullFace: toggle(GL_CULL_FACE); break;
    case kRsMatrixPalette:
        // Without the extension there is nothing to switch (and GL would
        // only raise GL_INVALID_ENUM): off is a no-op, on is refused.
        if (!GetGlExtensions().HasPalette())
            return !on;
        toggle(GL_MATRIX_PALETTE_OES);
        break;
    // Only recorded: DrawPrimitive and DrawIndexedPrimitive read the byte and blend the vertices
    // on the CPU.
    case kRsVertexTween: return true;
    default: return false;
    }
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetRenderState(int state, bool on)
{
    if (!ValidState(state))
        return false;
    // GL comes first and the cache second, so a refused state keeps its old byte and a later
    // Restore sends that one.
    if (!SendRenderState(state, on))
        return false;
    renderStates_[state] = on ? 1 : 0;
    return true;
}

bool DxGlesDevice::LightEnable(int light, bool on)
{
    if (!ValidLight(light))
        return false;
    DrainGlErrors();
    if (on)
        glEnable(GL_LIGHT0 + light);
    else
        glDisable(GL_LIGHT0 + light);
    return GlCallsSucceeded();
}

bool DxGlesDevice::GetLightEnable(int light) const
{
    if (!ValidLight(light))
        return false;
    return glIsEnabled(GL_LIGHT0 + light) == GL_TRUE;
}

// GL has a single matrix for world and view, so both are cached and multiplied again when either
// changes. MatrixMultiply writes its result into the second argument. The matrix mode is left at
// GL_MODELVIEW, and methods that use another stack return to that mode.
void DxGlesDevice::LoadModelView()
{
    Matrix modelView;
    MatrixMultiply(world_, modelView, view_);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.Data());
}

bool DxGlesDevice::SetTransform(int type, const Matrix* matrix)
{
    // Works on a copy, with null read as identity, and checks it before anything changes. A matrix
    // holding a NaN, or a type of 3, leaves the cached matrices alone.
    const Matrix m = matrix ? *matrix : Matrix();
    if (!m.IsFinite() || !InRange(type, 3))
        return false;
    DrainGlErrors();
    switch (type) {
    case kTsWorld:
        world_ = m;
        LoadModelView();
        break;
    case kTsView:
        view_ = m;
        LoadModelView();
        break;
    default:
        projection_ = m;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m.Data());
        glMatrixMode(GL_MODELVIEW);
        break;
    }
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetPaletteMatrix(int index, const Matrix& matrix)
{
    const GlExtensions& x = GetGlExtensions();
    if (!x.HasPalette() || !InRange(index, caps_.paletteMatrices) || !matrix.IsFinite())
        return false;
    // With the palette on, GL uses these matrices in place of the model-view matrix, so the view
    // has to be multiplied in. It is the view of this moment: set the view first, and send the
    // palette again when the view changes.
    Matrix m;
    MatrixMultiply(matrix, m, view_);
    DrainGlErrors();
    glMatrixMode(GL_MATRIX_PALETTE_OES);
    x.currentPaletteMatrix(index);
    glLoadMatrixf(m.Data());
    glMatrixMode(GL_MODELVIEW);
    return GlCallsSucceeded();
}

// ---- Texture stages ---------------------------------------------------------

bool DxGlesDevice::SetTexCoordIndex(int stage, int set)
{
    if (!ValidStage(stage))
        return false;
    Stage& s = stages_[stage];
    if (s.texCoordIndex == set)
        return true;
    s.texCoordIndex = set;
    if (!InRange(set, 8))
        return false;
    // The next SetStreamSource must route the coordinates again.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool DxGlesDevice::SetTextureTransform(int stage, const Matrix* matrix)
{
    if (!ValidStage(stage) || (matrix && !matrix->IsFinite()))
        return false;
    DrainGlErrors();
    // This setting goes to GL at once and does not wait for a draw. Each unit has its own texture
    // matrix, so the unit is made active first.
    glActiveTexture(GL_TEXTURE0 + stage);
    glMatrixMode(GL_TEXTURE);
    if (matrix)
        glLoadMatrixf(matrix->Data());
    else
        glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    return GlCallsSucceeded();
}

void DxGlesDevice::ApplyStages()
{
    for (int i = 0; i < caps_.textureUnits; ++i)
        ApplyStage(i);
}

void DxGlesDevice::ApplyStage(int i)
{
    Stage& s = stages_[i];
    // Disabling spreads upwards because stages are visited in rising order: with stage 1 off,
    // stage 2 goes off, and then stage 3 because of stage 2. The stored operation is overwritten,
    // so a stage turned off this way must be given its operation again.
    if (s.colorOp != kTopDisable && i > 0 && stages_[i - 1].colorOp == kTopDisable) {
        s.colorOp = kTopDisable;
        s.changed = true;
    }
    if (!s.changed)
        return;
    ++stageApplications_;
    glActiveTexture(GL_TEXTURE0 + i);
    if (s.colorOp == kTopDisable) {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        s.changed = false;
        return;
    }
    glEnable(GL_TEXTURE_2D);
    DxTexture* texture = s.texture.Get();
    if (texture && texture->GetName() == 0)
        texture = nullptr;  // never created: sample white like a stage without one
    glBindTexture(GL_TEXTURE_2D, texture ? texture->GetName() : whiteTexture_);

    // These calls have to follow the glEnable above, because ApplyAlphaOp may turn GL_TEXTURE_2D
    // off again.
    const float rgbScale = ApplyColorOp(s.colorOp, s.colorArg1, s.colorArg2);
    const float alphaScale = ApplyAlphaOp(s.alphaOp, s.alphaArg1, s.alphaArg2);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, rgbScale);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alphaScale);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, s.factor);

    // Filter and wrap modes belong to the texture object, so they are sent while it is bound. Two
    // stages that share a texture also share these, and the one sent last wins. The white texture
    // keeps the filters it got in Restore.
    if (texture) {
        ApplyFilter(s.filter, texture->GetLevelCount());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.addressU == kAddressWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.addressV == kAddressWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }
    s.changed = false;
}

// ---- Vertex streams ---------------------------------------------------------

void DxGlesDevice::CurrentRouting(int routing[kMaxTextureStages]) const
{
    // Gives each unit the coordinate set it reads, or -1 if it is off. Off carries over to the
    // later units, as in ApplyStage. Stages 0 and 1 on with set 0 and stage 2 off give 0, 0, -1
    // and then -1 for the rest.
    bool off = false;
    for (int u = 0; u < kMaxTextureStages; ++u) {
        if (u >= caps_.textureUnits || stages_[u].colorOp == kTopDisable)
            off = true;
        routing[u] = off ? -1 : stages_[u].texCoordIndex;
    }
}

// Slots 0 to 4 of clientArrays_; the coordinate array of unit u has slot 5 + u. Slots 1 and 2
// belong to the matrix palette extension, so the callers skip them when it is absent.
const GLenum kClientArrays[5] = {GL_VERTEX_ARRAY, GL_WEIGHT_ARRAY_OES, GL_MATRIX_INDEX_ARRAY_OES, GL_NORMAL_ARRAY,
                                 GL_COLOR_ARRAY};

// Skips the GL call when the array is known to be in the wanted state. While clientKnown_ is false
// the cache is ignored and the call goes out, which also brings that slot up to date.
void DxGlesDevice::ClientArray(int slot, bool on)
{
    if (clientKnown_ && clientArrays_[slot] == on)
        return;
    if (on)
        glEnableClientState(kClientArrays[slot]);
    else
        glDisableClientState(kClientArrays[slot]);
    clientArrays_[slot] = on;
}

void DxGlesDevice::ClientActive(int unit)
{
    if (clientKnown_ && clientActive_ == unit)
        return;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    clientActive_ = unit;
}

// Each unit has its own coordinate array, and GL switches the one of the client-active unit, so
// the unit is selected before the call.
void DxGlesDevice::TexCoordArray(int unit, bool on)
{
    if (clientKnown_ && clientArrays_[5 + unit] == on)
        return;
    ClientActive(unit);
    if (on)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    clientArrays_[5 + unit] = on;
}

void DxGlesDevice::DisableClientArrays()
{
    const bool palette = GetGlExtensions().HasPalette();
    for (int slot = 0; slot < 5; ++slot) {
        if (palette || (slot != 1 && slot != 2))
            ClientArray(slot, false);
    }
    for (int u = caps_.textureUnits - 1; u >= 0; --u)
        TexCoordArray(u, false);
    ClientActive(0);
    // Records that no unit reads coordinates any more.
    for (int& r : appliedRouting_)
        r = -1;
}

// Points GL's vertex arrays at the elements of one vertex layout. Elements follow each other
// without gaps: three floats, four bytes and two floats start at 0, 12 and 16 and share a stride
// of 24. base is null for a bound buffer and the address of the first vertex otherwise. The right
// buffer, or none, must be bound before the call, because GL notes the binding with each pointer.
bool DxGlesDevice::ApplyDeclaration(const VertexElement* declaration, const uint8_t* base)
{
    const int count = VertexDeclaration::GetCount(declaration);
    const int stride = VertexDeclaration::GetSize(declaration);
    if (count == 0 || stride == 0)
        return false;
    // Check every element first so that a bad declaration changes nothing.
    for (int i = 0; i < count; ++i) {
        const int usage = declaration[i].usage;
        const bool known = usage == kUsagePosition || usage == kUsageBlendWeight || usage == kUsageBlendIndices ||
                           usage == kUsageNormal || usage == kUsageColor || usage == kUsageTexCoord;
        if (!known || declaration[i].type > 7)
            return false;
    }
    const GlExtensions& x = GetGlExtensions();
    const bool palette = x.HasPalette();
    // Outside a scene the 2-D display may have touched the arrays.
    if (!inScene_)
        clientKnown_ = false;
    int routing[kMaxTextureStages];
    CurrentRouting(routing);
    bool named[5] = {};
    bool served[kMaxTextureStages] = {};
    int weightCount = 0;
    int set = 0;
    // Integer arithmetic: with a bound buffer the base is 0 and these are offsets.
    uintptr_t at = reinterpret_cast<uintptr_t>(base);
    for (int i = 0; i < count; ++i) {
        const uint32_t type = declaration[i].type;
        const GLint comps = kComponents[type];
        const GLenum glType = kComponentType[type];
        const void* pointer = reinterpret_cast<const void*>(at);
        switch (declaration[i].usage) {
        case kUsagePosition:
            ClientArray(0, true);
            glVertexPointer(comps, glType, stride, pointer);
            named[0] = true;
            break;
        case kUsageBlendWeight:
            weightCount = comps;
            if (palette) {
                ClientArray(1, true);
                x.weightPointer(comps, glType, stride, pointer);
            }
            named[1] = true;
            break;
        case kUsageBlendIndices:
            if (palette) {
                // GL pairs each weight with a matrix index, so the counts must agree: two weights
                // with a four-byte index element give 2. That count is known only if the weights
                // come before the indices in the declaration. Otherwise the element's own count is
                // used, limited to caps_.vertexUnits.
                const GLint n = weightCount > 0 ? weightCount : std::min<GLint>(comps, caps_.vertexUnits);
                ClientArray(2, true);
                x.matrixIndexPointer(n, glType, stride, pointer);
            }
            named[2] = true;
            break;
        case kUsageNormal:
            ClientArray(3, true);
            glNormalPointer(glType, stride, pointer);
            named[3] = true;
            break;
        case kUsageColor:
            ClientArray(4, true);
            glColorPointer(comps, glType, stride, pointer);
            named[4] = true;
            break;
        case kUsageTexCoord:
            // set counts the coordinate elements met so far. One set may feed several units, so
            // the search goes on after a match. It can stop at -1, because CurrentRouting marks
            // the units after one that is off in the same way.
            for (int u = 0; u < caps_.textureUnits && routing[u] != -1; ++u) {
                if (routing[u] != set)
                    continue;
                TexCoordArray(u, true);
                // TexCoordArray returns early when the array is already on and may then leave
                // another unit client-active, but glTexCoordPointer needs this one.
                ClientActive(u);
                glTexCoordPointer(comps, glType, stride, pointer);
                served[u] = true;
            }
            ++set;
            break;
        default: break;
        }
        at += static_cast<uintptr_t>(VertexDeclaration::TypeSize(type));
    }
    // Arrays left on from an earlier layout have to go off, or GL would keep reading them through
    // their old pointers during the draw.
    for (int slot = 0; slot < 5; ++slot) {
        if (!named[slot] && (palette || (slot != 1 && slot != 2)))
            ClientArray(slot, false);
    }
    for (int u = 0; u < caps_.textureUnits; ++u) {
        if (!served[u])
            TexCoordArray(u, false);
    }
    ClientActive(0);
    std::copy(routing, routing + kMaxTextureStages, appliedRouting_);
    // Every array the device can use has been switched on or off above, so the cache is complete
    // at this point. It is relied on only within a scene; outside one the next call starts from an
    // unknown state again.
    clientKnown_ = inScene_;
    return true;
}

bool DxGlesDevice::SetStreamSource(DxVertexBuffer* buffer)
{
    // UP draws and SetTexCoordIndex leave buffer 0 bound. Asking GL reveals that, and the arrays
    // are then declared again even if the same buffer is passed.
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    if (buffer != stream_.Get())
        blendedValid_ = false;
    if (!buffer) {
        if (stream_ || bound != 0) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            stream_.Reset();
            DisableClientArrays();
        }
        return true;
    }
    // A buffer without a GL name would turn its offsets into addresses.
    if (buffer->GetName() == 0 || VertexDeclaration::GetSize(buffer->GetDeclaration()) == 0)
        return false;
    int routing[kMaxTextureStages];
    CurrentRouting(routing);
    const bool sameRouting = std::equal(routing, routing + kMaxTextureStages, appliedRouting_);
    // Buffer, GL binding and routing all have to match before the work can be skipped. A stage
    // switched on since the last draw, for instance, needs a coordinate pointer although the
    // buffer is the same.
    if (buffer == stream_.Get() && static_cast<GLuint>(bound) == buffer->GetName() && sameRouting)
        return true;
    DrainGlErrors();
    glBindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
    stream_ = buffer;
    if (!ApplyDeclaration(buffer->GetDeclaration(), nullptr)) {
        // Leave no half-applied binding behind: the next call starts over.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return false;
    }
    if (!GlCallsSucceeded()) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return false;
    }
    return true;
}

bool DxGlesDevice::SetIndices(DxIndexBuffer* buffer)
{
    GLint bound = 0;
    // GL is asked because indexed draws from memory unbind the element buffer without clearing
    // indices_.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    if (!buffer) {
        if (indices_ || bound != 0) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            indices_.Reset();
        }
        return true;
    }
    if (buffer->GetName() == 0)
        return false;
    if (buffer == indices_.Get() && static_cast<GLuint>(bound) == buffer->GetName())
        return true;
    DrainGlErrors();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->GetName());
    indices_ = buffer;
    return GlCallsSucceeded();
}

// Swaps the colour attachment and leaves depth as SetDepthSurface put it. The viewport is not sent
// again here: its GL y depends on the target's height, so call SetViewport after switching.
bool DxGlesDevice::SetRenderTarget(DxSurface* surface)
{
    const GlExtensions& x = GetGlExtensions();
    if (!x.HasFramebuffer() || framebuffer_ == 0)
        return false;
    if (surface == renderTarget_.Get())
        return true;
    renderTarget_ = surface;
    DrainGlErrors();
    if (!surface) {
        x.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
        return GlCallsSucceeded();
    }
    x.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    // A surface with a texture name but no renderbuffer is a level of that texture and is attached
    // as such.
    if (surface->GetRenderbuffer() == 0 && surface->GetTextureName() != 0) {
        // A texture cannot be sampled while it is being drawn into.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        stages_[0].changed = true;
        x.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                               surface->GetTextureName(), surface->GetLevel());
        const bool complete = x.checkFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
        return GlCallsSucceeded() && complete;
    }
    if (surface->GetRenderbuffer() != 0)
        x.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                  surface->GetRenderbuffer());
    return GlCallsSucceeded();
}

bool DxGlesDevice::SetDepthSurface(DxDepthSurface* surface)
{
    const GlExtensions& x = GetGlExtensions();
    if (!x.HasFramebuffer() || framebuffer_ == 0)
        return false;
    if (surface == depthSurface_.Get())
        return true;
    depthSurface_ = surface;
    DrainGlErrors();
    // The attachments belong to framebuffer_, which may not be the one in use. It is bound for the
    // change and the earlier binding put back, so a depth surface can be set before the render
    // target.
    GLint saved = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &saved);
    x.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    // Name 0 detaches: a null surface removes both attachments, and a surface without stencil
    // removes the stencil of the one before it.
    const GLuint rb = surface ? surface->GetRenderbuffer() : 0;
    x.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, rb);
    x.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                              surface && surface->HasStencil() ? rb : 0);
    x.bindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(saved));
    return GlCallsSucceeded();
}

// ---- Vertex tweening --------------------------------------------------------

bool DxGlesDevice::SetVertexTweeningSource(DxVertexBuffer* first, DxVertexBuffer* second)
{
    auto usable = [](DxVertexBuffer* b) -> DxVertexBuffer* {
        return b && VertexDeclaration::FindElement(b->GetDeclaration(), kUsagePosition, nullptr, nullptr) ? b
                                                                                                           : nullptr;
    };
    // A buffer without a position element counts as null. Two sources or none is a success. One
    // alone is stored but answers false, and BuildBlended then refuses it, so draws use the plain
    // stream.
    first = usable(first);
    second = usable(second);
    if (first != tweenFirst_.Get() || second != tweenSecond_.Get()) {
        tweenFirst_ = first;
        tweenSecond_ = second;
        blendedValid_ = false;
    }
    return (first != nullptr) == (second != nullptr);
}

void DxGlesDevice::SetTweenFactor(float weight)
{
    // NaN fails weight > 1 and passes through, then fails w >= 0 in the next test and ends as 0.
    // The negated comparison is what catches it; w < 0 would not.
    float w = weight > 1 ? 1.0f : weight;
    if (!(w >= 0))  // below 0 or NaN
        w = 0;
    // An unchanged weight keeps the blended copy, so repeating the call does not cost a new blend.
    if (w != tweenFactor_) {
        tweenFactor_ = w;
        blendedValid_ = false;
    }
}

// Mixes the two sources on the CPU into blended_, a vertex array in the stream's own layout that
// the UP draws can read. The result is reused until the stream, a source or the weight is changed.
// When this returns false blended_ must not be drawn; the callers go on with the plain stream.
bool DxGlesDevice::BuildBlended()
{
    if (blendedValid_)
        return true;
    if (!stream_ || !tweenFirst_ || !tweenSecond_)
        return false;
    DxVertexBuffer* sources[3] = {stream_.Get(), tweenFirst_.Get(), tweenSecond_.Get()};
    const uint8_t* data[3] = {};
    bool lockedHere[3] = {};
    bool ok = true;
    // A buffer may appear twice (the stream is often the first source): lock it once.
    for (int i = 0; i < 3 && ok; ++i) {
        for (int j = 0; j < i; ++j) {
            if (sources[j] == sources[i])
                data[i] = data[j];
        }
        // data[i] is already set when an earlier entry is the same buffer. lockedHere marks only
        // the entry that took the lock, so the loop at the end unlocks that buffer once.
        if (data[i])
            continue;
        void* p = nullptr;
        ok = sources[i]->Lock(&p, 0, 0, kLockReadOnly);
        lockedHere[i] = ok;
        data[i] = static_cast<const uint8_t*>(p);
    }
    int stride[3] = {}, posOffset[3] = {}, normalOffset[3] = {-1, -1, -1};
    uint32_t posType[3] = {}, normalType[3] = {};
    long long vertices = 0;
    for (int i = 0; i < 3 && ok; ++i) {
        const VertexElement* d = sources[i]->GetDeclaration();
        stride[i] = VertexDeclaration::GetSize(d);
        int index = 0;
        if (stride[i] == 0 || !VertexDeclaration::FindElement(d, kUsagePosition, &index, &posOffset[i])) {
            ok = false;
            break;
        }
        posType[i] = d[index].type;
        if (VertexDeclaration::FindElement(d, kUsageNormal, &index, &normalOffset[i]))
            normalType[i] = d[index].type;
        // Layouts and strides may differ, but vertex v must exist in all three buffers, so the
        // counts have to be equal. A stream of 960 bytes with a stride of 24 has 40 vertices and
        // needs two sources of 40.
        const long long n = sources[i]->GetSize() / stride[i];
        if (i == 0)
            vertices = n;
        else if (n != vertices)
            ok = false;
    }
    // Only float positions and normals can be blended, and of one shape.
    if (ok && (posType[0] > kTypeFloat4 || posType[1] != posType[0] || posType[2] != posType[0]))
        ok = false;
    if (ok) {
        const size_t size = static_cast<size_t>(stream_->GetSize());
        if (blended_.size() != size)
            blended_.resize(size);
        // Starting from a full copy keeps the stream's colours, texture coordinates and other
        // elements; only positions and normals are overwritten below.
        std::memcpy(blended_.data(), data[0], size);
        // The float types are numbered one below their component count, so type 2 means three
        // floats.
        const int comps = static_cast<int>(posType[0]) + 1;
        // Normals are mixed only if all three layouts hold them as three floats. Otherwise the
        // stream's own normals stay in the copy.
        const bool normals = normalOffset[0] >= 0 && normalOffset[1] >= 0 && normalOffset[2] >= 0 &&
                             normalType[0] == kTypeFloat3 && normalType[1] == kTypeFloat3 &&
                             normalType[2] == kTypeFloat3;
        const float w = tweenFactor_;
        for (long long v = 0; v < vertices; ++v) {
            // A linear mix: with w = 0.25, values 2 and 6 give 2 * 0.75 + 6 * 0.25 = 3. memcpy is
            // used because an element inside a packed vertex need not be aligned for float access.
            // Mixed normals can come out shorter than unit length; kRsNormalize makes GL rescale
            // them for lighting.
            auto blend = [&](int offset0, int offset1, int offset2, int n) {
                float a[4], b[4], out[4];
                std::memcpy(a, data[1] + v * stride[1] + offset1, n * sizeof(float));
                std::memcpy(b, data[2] + v * stride[2] + offset2, n * sizeof(float));
                for (int c = 0; c < n; ++c)
                    out[c] = a[c] * (1 - w) + b[c] * w;
                std::memcpy(blended_.data() + v * stride[0] + offset0, out, n * sizeof(float));
            };
            blend(posOffset[0], posOffset[1], posOffset[2], comps);
            if (normals)
                blend(normalOffset[0], normalOffset[1], normalOffset[2], 3);
        }
        blendedValid_ = true;
    }
    // Runs after a failure as well, so that no buffer stays locked.
    for (int i = 0; i < 3; ++i) {
        if (lockedHere[i])
            sources[i]->Unlock();
    }
    return ok;
}

// ---- Drawing ----------------------------------------------------------------

bool DxGlesDevice::IndicesInRange(const void* indices, bool indices32, int count, long long vertexCount) const
{
    // The highest index allowed is vertexCount - 1: with 4 vertices, 3 passes and 4 fails. The
    // caller has already added the start index to the address.
    if (indices32) {
        const auto* p = static_cast<const uint32_t*>(indices);
        for (int i = 0; i < count; ++i)
            if (p[i] >= vertexCount)
                return false;
    } else {
        const auto* p = static_cast<const uint16_t*>(indices);
        for (int i = 0; i < count; ++i)
            if (p[i] >= vertexCount)
                return false;
    }
    return true;
}

bool DxGlesDevice::DrawPrimitive(int type, int startVertex, int count)
{
    if (!initialised_ || lost_ || !stream_ || startVertex < 0 || count <= 0)
        return false;
    glesDisplay::FlushPending();
    const long long vertices = PrimitiveVertexCount(type, count);
    const long long stride = VertexDeclaration::GetSize(stream_->GetDeclaration());
    // The sums are done in 64 bits so that large counts do not wrap. Six vertices of 24 bytes from
    // vertex 3 need (3 + 6) * 24 = 216 bytes in the buffer. A vertex count of zero or less stops
    // here, before type is used as an index into kPrimitive.
    if (vertices <= 0 || vertices > INT_MAX || stride == 0 || (startVertex + vertices) * stride > stream_->GetSize())
        return false;
    // The blended copy has the stream's size, so the range check holds for it too.
    if (renderStates_[kRsVertexTween] && BuildBlended())
        return DrawPrimitiveUP(type, blended_.data(), stream_->GetDeclaration(), startVertex, count);
    DrainGlErrors();
    ApplyStages();
    // The stream is already set, but a UP draw or a stage change may have altered the binding or
    // the routing since. This call repairs the arrays if so and otherwise returns early.
    if (!SetStreamSource(stream_.Get()))
        return false;
    glDrawArrays(kPrimitive[type], startVertex, static_cast<GLsizei>(vertices));
    return GlCallsSucceeded();
}

bool DxGlesDevice::DrawIndexedPrimitive(int type, int startIndex, int count)
{
    if (!initialised_ || lost_ || !stream_ || !indices_ || startIndex < 0 || count <= 0)
        return false;
    glesDisplay::FlushPending();
    const bool wide = indices_->Is32Bit();
    // OpenGL ES 1.x takes 32-bit indices only with an extension.
    if (wide && !GetGlExtensions().elementIndexUint)
        return false;
    void* tweenIndices = nullptr;
    // If the blend or the index lock fails, control falls through and the plain stream is drawn.
    if (renderStates_[kRsVertexTween] && BuildBlended() && indices_->Lock(&tweenIndices, 0, 0, kLockReadOnly)) {
        const bool ok = DrawIndexedPrimitiveUP(type, blended_.data(), stream_->GetDeclaration(), tweenIndices, wide,
                                               startIndex, count);
        // GL reads the indices from the locked memory during the draw, so the unlock has to come
        // after it.
        indices_->Unlock();
        return ok;
    }
    const long long n = PrimitiveVertexCount(type, count);
    const long long indexSize = wide ? 4 : 2;
    const long long stride = VertexDeclaration::GetSize(stream_->GetDeclaration());
    if (n <= 0 || n > INT_MAX || stride == 0 || (n + startIndex) * indexSize > indices_->GetSize())
        return false;
    // If the index buffer keeps a copy in memory, the copy serves twice: its indices are checked
    // against the vertex count, and the draw then reads from it.
    const uint8_t* copy = static_cast<const uint8_t*>(indices_->GetSystemCopy());
    // Indices past the vertex buffer would make GL read beyond it.
    if (copy && !IndicesInRange(copy + startIndex * indexSize, wide, static_cast<int>(n),
                                stream_->GetSize() / stride))
        return false;
    DrainGlErrors();
    ApplyStages();
    if (!SetStreamSource(stream_.Get()))
        return false;
    const GLenum glType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (copy) {
        // With buffer 0 bound, the last argument of glDrawElements is an address inside the copy.
        // In the other branch it is a byte offset into the bound buffer: a start index of 6 with
        // 16-bit indices gives 12.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDrawElements(kPrimitive[type], static_cast<GLsizei>(n), glType, copy + startIndex * indexSize);
    } else {
        DxIndexBuffer* held = indices_.Get();
        if (!SetIndices(held))
            return false;
        glDrawElements(kPrimitive[type], static_cast<GLsizei>(n), glType,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex * indexSize)));
    }
    return GlCallsSucceeded();
}

bool DxGlesDevice::DrawPrimitiveUP(int type, const void* vertices, const VertexElement* declaration,
                                   int startVertex, int count)
{
    // The size of the vertex memory is not known here. The caller must supply at least startVertex
    // plus the number of vertices the primitives need.
    if (!initialised_ || lost_ || !vertices || startVertex < 0 || count <= 0)
        return false;
    glesDisplay::FlushPending();
    const long long n = PrimitiveVertexCount(type, count);
    if (n <= 0 || n > INT_MAX)
        return false;
    DrainGlErrors();
    // With buffer 0 bound, GL takes the array pointers as addresses. The stream stays unbound
    // afterwards, which the next SetStreamSource notices and puts right.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!ApplyDeclaration(declaration, static_cast<const uint8_t*>(vertices)))
        return false;
    ApplyStages();
    glDrawArrays(kPrimitive[type], startVertex, static_cast<GLsizei>(n));
    return GlCallsSucceeded();
}

bool DxGlesDevice::DrawIndexedPrimitiveUP(int type, const void* vertices, const VertexElement* declaration,
                                          const void* indices, bool indices32, int startIndex, int count)
{
    if (!initialised_ || lost_ || !vertices || !indices || startIndex < 0 || count <= 0)
        return false;
    glesDisplay::FlushPending();
    if (indices32 && !GetGlExtensions().elementIndexUint)
        return false;
    const long long n = PrimitiveVertexCount(type, count);
    if (n <= 0 || n > INT_MAX)
        return false;
    const long long indexSize = indices32 ? 4 : 2;
    // The blended copy has a known vertex count: keep its indices inside it.
    if (vertices == blended_.data() && stream_) {
        const long long stride = VertexDeclaration::GetSize(declaration);
        if (stride == 0 || !IndicesInRange(static_cast<const uint8_t*>(indices) + startIndex * indexSize, indices32,
                                           static_cast<int>(n), static_cast<long long>(blended_.size()) / stride))
            return false;
    }
    DrainGlErrors();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Vertices and indices are both addresses here, so both bindings are cleared. SetStreamSource
    // and SetIndices ask GL for the current binding and bind their buffers again when next called.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (!ApplyDeclaration(declaration, static_cast<const uint8_t*>(vertices)))
        return false;
    ApplyStages();
    glDrawElements(kPrimitive[type], static_cast<GLsizei>(n), indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   static_cast<const uint8_t*>(indices) + startIndex * indexSize);
    return GlCallsSucceeded();
}
