// The program entry: creates the one game, runs it and deletes it.
#include "core/GameKeys.h"
#include "game/CGame.h"

#include <csignal>
#include <string>

namespace {

// SIGTERM, SIGINT and SIGHUP are taken at the next frame as the window's
// close button (the save question when the editor has unsaved work); a
// second one keeps the work in a recovery copy and ends cleanly
// (configuration written, devices shut down). Installed before the window
// exists, so that the window system leaves them to us.
void OnTerminate(int) { CGame::RequestTermination(); }

void InstallSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    InstallSignalHandlers();
    // The command line is kept for the engine, which never parses it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    CGame* pGame = new CGame();
    const int bOk = pGame->Run(nullptr, kValueScriptKey, commandLine.c_str());
    delete pGame;
    // Run answers 1 for a clean run; the shell reads 0 as success.
    return bOk ? 0 : 1;
}
