#include "source/lists/listpages.h"
#include "source/shell/winmainbody.h"

int main(int argc, char** argv)
{
    RegisterListPages();
    return WinMainBody(argc, argv);
}
