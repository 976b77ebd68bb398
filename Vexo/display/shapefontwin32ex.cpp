/*
 * Selects the font through CreateFont directly; the flags are stored even when no font was made.
 */
#include "Vexo/display/shapefontwin32ex.h"

bool ShapeFontWin32Ex::SetFont(const std::string&, int size, int flags)
{
    const bool made = CreateFont(kFace, FontHeight(size), (flags & Bold) ? 500 : 300, (flags & Italic) != 0,
                                 (flags & Underline) != 0);
    SetFlags(flags);
    return made;
}
