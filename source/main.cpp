#include "source/dialogs/dialogpages.h"
#include "source/shell/winmainbody.h"

int main(int argc, char** argv)
{
    RegisterDialogPages();
    return WinMainBody(argc, argv);
}
