#include "source/overview/overviewpages.h"
#include "source/shell/winmainbody.h"

int main(int argc, char** argv)
{
    RegisterOverviewPages();
    return WinMainBody(argc, argv);
}
