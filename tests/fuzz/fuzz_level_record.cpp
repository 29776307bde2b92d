// Fuzz target of the level record: the input's first byte chooses the chunk's
// text mode (bit 0: wide description), the rest is the record. The level
// holds a known experiment (two parts joined by a rope, a ball, a bar entry)
// when each input comes; it restores from the input, and then:
//   - when the record was refused, the level must still hold the experiment
//     exactly (same record when stored again), else the target traps;
//   - when it was taken, the level stores itself and restores that again.
// Last the selection and counting run, and the known experiment comes back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzFiles.h"
#include "tests/simulation/LevelTestWorld.h"

namespace {

struct SWorld {
    fuzzfiles::CFuzzFolder folder{"/tmp/fuzz_level_record_files"};
    std::unique_ptr<leveltest::CLevelWorld> pWorld;
    CWorldChunk known;
    std::vector<uint8_t> knownBytes;

    SWorld()
    {
        // Registered, so that the folder goes with its files.
        for (const char* pszFile : {"all.ucm", "ball.ucm", "gfx.vsc", "level.log"}) folder.File(pszFile);
        pWorld = std::make_unique<leveltest::CLevelWorld>(folder.GetFolder());
        M3DOMNode* pLeft = pWorld->Place("tmo_part", -1.0f, 0.0f);
        M3DOMNode* pRight = pWorld->Place("tmo_part", 1.0f, 0.0f);
        pWorld->Connections().Connect(leveltest::Tag(pLeft, "Rope"), leveltest::Tag(pRight, "Rope"), "rope",
                                      1);
        pWorld->Place("tmo_ball", 0.0f, 1.0f);
        pWorld->AddToBar("tmo_ball", 2);
        pWorld->Level()->Store(&known);
        pWorld->Level()->Restore(&known);
        // Stored as a restore leaves it: with the bar arranged.
        pWorld->Level()->Store(&known);
        knownBytes = Bytes(known);
    }

    static std::vector<uint8_t> Bytes(const CWorldChunk& chunk)
    {
        return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetSize());
    }
};

SWorld& World()
{
    static SWorld s_world;
    return s_world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    SWorld& world = World();
    CTIMLevel* pLevel = world.pWorld->Level();
    CWorldChunk input(nullptr, data[0] & 1);
    input.AppendData(data + 1, static_cast<int>(size - 1));
    CWorldChunk again(nullptr, data[0] & 1);
    if (pLevel->Restore(&input)) {
        if (pLevel->Store(&again)) pLevel->Restore(&again);
    } else {
        CWorldChunk check;
        pLevel->Store(&check);
        if (SWorld::Bytes(check) != world.knownBytes) __builtin_trap(); // a refused record changed the level
    }
    pLevel->DropSelection();
    pLevel->SelectionOverlaps();
    pLevel->CountPlacedParts();
    pLevel->Restore(&world.known);
    world.pWorld->Device().ClearRecord(); // the recording device keeps every call
    return 0;
}
