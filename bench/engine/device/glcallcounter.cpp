/*
 * Defines functions under the names of GL ES entry points, so that calls from the same executable
 * land here first. Each one raises the shared counters, then either passes the call on to the
 * library or returns a neutral result, depending on one global switch. The counters are plain
 * globals without locking, so the totals hold for GL calls made from one thread.
 */
#include "glcallcounter.h"

#include <GLES/gl.h>
#include <dlfcn.h>

namespace {

uint64_t g_total = 0;
uint64_t g_stage = 0;
bool g_forward = true;

template <class F>
F Real(const char* name)
{
    // RTLD_NEXT searches only the objects after this one, so it finds the library's function. A
    // default lookup could return the wrapper itself, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace GlCallCounter {
void Reset()
{
    // The forwarding switch is left as it was.
    g_total = g_stage = 0;
}
uint64_t Total()
{
    return g_total;
}
uint64_t StageCalls()
{
    return g_stage;
}
void SetForwarding(bool on)
{
    g_forward = on;
}
}  // namespace GlCallCounter

// Each wrapper: count, then forward through the next definition (the library's).
#define WRAP(ret, name, stage, params, args)                              \
    extern "C" ret name params                                           \
    {                                                                    \
        ++g_total;                                                       \
        if (stage)                                                       \
            ++g_stage;                                                   \
        using Fn = ret(GL_APIENTRY*) params;                              \
        static Fn real = Real<Fn>(#name);                                \
        if (g_forward)                                                   \
            return real args;                                            \
        return ret();                                                    \
    }

// The third argument marks texture-stage calls: glBindTexture raises both counters, glDrawArrays
// only the total. The parameter lists must match the declarations in gl.h. The real function is
// looked up once, on the first call, even when forwarding is off.
WRAP(void, glActiveTexture, 1, (GLenum t), (t))
WRAP(void, glBindTexture, 1, (GLenum t, GLuint n), (t, n))
WRAP(void, glTexEnvi, 1, (GLenum t, GLenum p, GLint v), (t, p, v))
WRAP(void, glTexEnvf, 1, (GLenum t, GLenum p, GLfloat v), (t, p, v))
WRAP(void, glTexEnvfv, 1, (GLenum t, GLenum p, const GLfloat* v), (t, p, v))
WRAP(void, glTexParameteri, 1, (GLenum t, GLenum p, GLint v), (t, p, v))
WRAP(void, glClientActiveTexture, 0, (GLenum t), (t))
WRAP(void, glEnableClientState, 0, (GLenum a), (a))
WRAP(void, glDisableClientState, 0, (GLenum a), (a))
WRAP(void, glVertexPointer, 0, (GLint s, GLenum t, GLsizei st, const void* p), (s, t, st, p))
WRAP(void, glColorPointer, 0, (GLint s, GLenum t, GLsizei st, const void* p), (s, t, st, p))
WRAP(void, glNormalPointer, 0, (GLenum t, GLsizei st, const void* p), (t, st, p))
WRAP(void, glTexCoordPointer, 0, (GLint s, GLenum t, GLsizei st, const void* p), (s, t, st, p))
WRAP(void, glBindBuffer, 0, (GLenum t, GLuint b), (t, b))
WRAP(void, glDrawArrays, 0, (GLenum m, GLint f, GLsizei c), (m, f, c))
WRAP(void, glDrawElements, 0, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i))
WRAP(void, glMatrixMode, 0, (GLenum m), (m))
WRAP(void, glLoadMatrixf, 0, (const GLfloat* m), (m))

// GL_TEXTURE_2D switching counts as stage state; other capabilities do not.
extern "C" void glEnable(GLenum cap)
{
    ++g_total;
    // Written out rather than made with WRAP, because whether the call counts as stage state
    // depends on its argument.
    if (cap == GL_TEXTURE_2D)
        ++g_stage;
    static auto real = Real<void(GL_APIENTRY*)(GLenum)>("glEnable");
    if (g_forward)
        real(cap);
}

extern "C" void glDisable(GLenum cap)
{
    ++g_total;
    if (cap == GL_TEXTURE_2D)
        ++g_stage;
    static auto real = Real<void(GL_APIENTRY*)(GLenum)>("glDisable");
    if (g_forward)
        real(cap);
}

extern "C" GLenum glGetError()
{
    ++g_total;
    static auto real = Real<GLenum(GL_APIENTRY*)()>("glGetError");
    // With forwarding off the context is not asked, so callers see no error whatever its state.
    return g_forward ? real() : GLenum(GL_NO_ERROR);
}

extern "C" void glGetIntegerv(GLenum name, GLint* v)
{
    ++g_total;
    static auto real = Real<void(GL_APIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
    // With forwarding off, a zero goes into the first element so that the caller does not read an
    // unset value.
    if (g_forward)
        real(name, v);
    else if (v)
        *v = 0;
}
