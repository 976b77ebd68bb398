#include "source/shell/winmainbody.h"

int main(int argc, char** argv) { return WinMainBody(argc, argv); }
