// Each screen area registers the pages the frames open by class name, then
// the program starts.
#include "source/shell/programpages.h"
#include "source/shell/winmainbody.h"

int main(int argc, char** argv)
{
    RegisterProgramPages();
    return WinMainBody(argc, argv);
}
