#pragma once
// A test suite on one element world of the shipped library (CElementWorld's
// SShipped form), read from a run folder of the suite's own: made before the
// suite's first test, removed after its last; each test starts on a loaded
// world. TFolder names the run folder in its kName.
#include <gtest/gtest.h>

#include <memory>

#include "support/TestPaths.h"
#include "scene/ElementLibraryFixture.h"
#include "simulation/ElementTestWorld.h"

namespace elementtest {

template <typename TFolder> class ShippedWorldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without the run folder every test skips (SetUp) and nothing is built.
        if (!testsupport::MissingRunData().empty()) return;
        // The folder becomes the working folder the world reads from.
        s_pFolder = std::make_unique<elementlibrary::CRunFolder>(TFolder::kName);
        s_pWorld = std::make_unique<CElementWorld>(CElementWorld::SShipped{});
    }
    static void TearDownTestSuite()
    {
        s_pWorld.reset();
        s_pFolder.reset();
    }
    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        ASSERT_TRUE(s_pWorld->Loaded());
    }

    static CElementWorld& World() { return *s_pWorld; }

private:
    static inline std::unique_ptr<elementlibrary::CRunFolder> s_pFolder;
    static inline std::unique_ptr<CElementWorld> s_pWorld;
};

} // namespace elementtest
