// Linked into every test and benchmark program: the player's folders of any
// game a test starts lie below the test's working directory (its scratch
// folder), never in the real player's home. Set before main, so that it
// holds for every test, whatever the developer's environment says.
#include "core/CPlayerFolders.h"

#include <cstdlib>

namespace {

struct SScratchPlayerFolders {
    SScratchPlayerFolders() { setenv(CPlayerFolders::kHomeVariable, ".", 1); }
};

const SScratchPlayerFolders s_scratchPlayerFolders;

} // namespace
