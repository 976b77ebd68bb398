#pragma once
#include <cstdint>

// Codes of the render device. They are stored in files and passed as plain
// integers, so every value is fixed.

enum CompareFunc { kCmpNever, kCmpLess, kCmpEqual, kCmpLessEqual, kCmpGreater, kCmpNotEqual, kCmpGreaterEqual, kCmpAlways };
enum StencilOp { kStencilKeep, kStencilZero, kStencilReplace, kStencilInvert, kStencilIncr, kStencilDecr };
enum BlendFactor {
    kBlendZero,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestAlpha,
    kBlendInvDestAlpha,
    kBlendDestColor,
    kBlendInvDestColor,
};

enum RenderState {
    kRsDepthTest,
    kRsDepthWrite,
    kRsAlphaTest,
    kRsAlphaBlend,
    kRsFog,
    kRsSpecular,
    kRsStencil,
    kRsColorWrite,
    kRsScissor,
    kRsLighting,
    kRsColorMaterial,
    kRsNormalize,
    kRsCullFace,
    kRsMatrixPalette,
    kRsVertexTween,
    kRenderStateCount
};

enum PrimitiveType { kPtPointList, kPtLineList, kPtLineStrip, kPtTriangleList, kPtTriangleStrip, kPtTriangleFan };
enum FogMode { kFogExp, kFogExp2, kFogLinear };
enum TransformType { kTsWorld, kTsView, kTsProjection };
enum ClearFlags { kClearTarget = 1, kClearDepth = 2, kClearStencil = 4 };
enum ShadeMode { kShadeFlat = 1, kShadeGouraud = 2 };

enum TextureOp {
    kTopDefault,
    kTopDisable,
    kTopSelectArg1,
    kTopSelectArg2,
    kTopModulate,
    kTopModulate2x,
    kTopModulate4x,
    kTopAdd,
    kTopAddSigned,
    kTopAddSigned2x,
    kTopSubtract,
    kTopBlendDiffuseAlpha,
    kTopBlendTextureAlpha,
    kTopBlendFactorAlpha,
    kTopBlendCurrentAlpha,
    kTopDotProduct3,
};
enum TextureArg { kTaDiffuse, kTaCurrent, kTaTexture, kTaFactor };
enum FilterMode { kFilterNearest, kFilterLinear, kFilterMipLinear };
enum AddressMode { kAddressWrap, kAddressClamp };
enum LockFlags { kLockWrite = 0, kLockDiscard = 1, kLockReadOnly = 2 };
enum TextureUsage { kUsageAutoMip = 1, kUsageKeepPixels = 2, kUsageRenderTarget = 4, kUsageRenderTarget2 = 8 };

enum TextureFormat {
    kFmtRGB8,
    kFmtRGBA8,
    kFmtA8,
    kFmtL8,
    kFmtPvrtcRGB2 = 9,
    kFmtPvrtcRGBA2,
    kFmtPvrtcRGB4,
    kFmtPvrtcRGBA4,
    kTextureFormatCount
};
enum SurfaceFormat { kSurfRGB8, kSurfRGBA8, kSurfA8, kSurfL8 };
enum DepthFormat { kDepth24, kDepthStencilPacked, kDepth24Stencil8, kDepth24X, kDepth16 };

enum VertexUsage {
    kUsagePosition = 0,
    kUsageBlendWeight = 1,
    kUsageBlendIndices = 2,
    kUsageNormal = 3,
    kUsageColor = 4,
    kUsageTexCoord = 7,
    kUsageEnd = 255
};
enum VertexType { kTypeFloat1, kTypeFloat2, kTypeFloat3, kTypeFloat4, kTypeColor, kTypeUByte4, kTypeShort2, kTypeShort4 };

constexpr int kMaxTextureStages = 8;
constexpr int kMaxLights = 8;
constexpr int kMaxClipPlanes = 6;

// A light: 26 four-byte fields in this order.
struct LightRecord {
    int32_t type = 0;  // 0 directional, 1 point, 2 spot
    float diffuse[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 1};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 1;
    float falloff = 1;
    float attenuation0 = 0;
    float attenuation1 = 0;
    float attenuation2 = 0;
    float theta = 180;
    float phi = 180;  // spot cone angle, degrees
};
static_assert(sizeof(LightRecord) == 26 * 4, "a light is 26 fields");

struct MaterialColors {
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float power = 0;
};

struct FogRecord {
    int32_t mode = kFogLinear;
    float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float start = 1;
    float end = 1000;
    float density = 0;
};

// Pixels of the current target, origin top left, right and bottom exclusive.
struct DxViewport {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The plane a*x + b*y + c*z + d = 0.
struct ClipPlane {
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
};

// Bits per pixel of a TextureFormat (0 for reserved and unknown codes) and
// whether it carries alpha (reserved 6 and 8 count as alpha formats).
inline int TextureFormatBits(int format)
{
    static const int kBits[13] = {24, 32, 8, 8, 0, 0, 0, 0, 0, 2, 2, 4, 4};
    return format >= 0 && format < 13 ? kBits[format] : 0;
}
inline bool TextureFormatHasAlpha(int format)
{
    return format == 1 || format == 2 || format == 6 || format == 8 || format == 10 || format == 12;
}

// How many vertices (or indices) n primitives of a type use; 0 for unknown types.
long long PrimitiveVertexCount(int type, int count);
