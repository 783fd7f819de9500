// WDL_CE: the application object theApp runs the program.
#include "WdlApp.h"

int main(int argc, char** argv)
{
    theApp.m_nCmdShow = SW_SHOW; // also links the application object in
    return AfxWinMain(argc, argv);
}
