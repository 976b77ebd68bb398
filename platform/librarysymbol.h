#pragma once
#include <dlfcn.h>

// Points function at the symbol name of a library opened with dlopen; false
// when the library has no such symbol.
template <class F>
bool BindLibrarySymbol(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}
