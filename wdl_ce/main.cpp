// WDL_CE: the application object theApp runs the program.
#include "LogTables.h"
#include "SessionBus.h"
#include "WdlApp.h"

int main(int argc, char** argv)
{
    theApp.m_nCmdShow = SW_SHOW; // also links the application object in
    platform::KeepOffAnAbsentSessionBus(); // before the first thread of the start
    StartLoadingTheLogTables();  // taken, or its error shown, where the start needs them
    return AfxWinMain(argc, argv);
}
