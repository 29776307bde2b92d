#pragma once
// Runs the model generator (tools/modelgen) of the build on a description
// written by a test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestPaths.h"

namespace modeltest {

inline std::string GeneratorPath()
{
    return (std::filesystem::path(TEST_BINARY_DIR) / "tools" / "modelgen" / "modelgen").string();
}

// Writes the description to "model.txt" of the folder and generates it into
// "out/model.ucm"; answers the generator's exit status and its error output.
inline int RunGenerator(const testsupport::CScratchDir& dir, const std::string& description,
                        std::string* pErrors)
{
    testsupport::WriteFileBytes(dir.File("model.txt"), description);
    const std::string command = "\"" + GeneratorPath() + "\" \"" + dir.File("out") + "\" \"" +
                                dir.File("model.txt") + "\" 2> \"" + dir.File("errors.txt") + "\"";
    const int nStatus = std::system(command.c_str());
    *pErrors = testsupport::ReadFileBytes(dir.File("errors.txt"));
    return nStatus;
}

} // namespace modeltest
