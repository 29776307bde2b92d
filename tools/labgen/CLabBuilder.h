#pragma once
// Builds the game lab from experiment descriptions with the game's own code:
// a headless game (recording render device, silent sound device, the run
// folder's scripts and models) whose level and editor place the elements,
// turn, flip and switch them, set goals, targets and the parts the player
// may move, plug ropes, belts and cables, and store each experiment as a
// level record into a chunk of the lab container; the lab file is written
// with the game's author name in its header, so that the game treats it as
// its own lab (certificates).
//
// The stored record is the experiment with its solution in place: the
// player's parts are placed and unlocked, the player's connections marked as
// made by the player. Starting the experiment in the game returns exactly
// these to the parts bar; the level-done dialog's solution switch shows the
// record as stored.
#include <memory>
#include <string>

#include "ExperimentDescription.h"

class CTIMGame;
class CWorldContent;

class CLabBuilder {
public:
    // The header's author: the maker's word, which the game reads as its own lab.
    static constexpr const char* kAuthor = "MORV";
    static constexpr const char* kDefaultLabName = "morv";

    CLabBuilder();
    ~CLabBuilder();
    CLabBuilder(const CLabBuilder&) = delete;
    CLabBuilder& operator=(const CLabBuilder&) = delete;

    // Loads the game from a run folder (the working folder becomes it).
    // 0 with a message on failure.
    int Open(const std::string& runFolder, std::string* pError);
    // The game lab's name from the run folder's "scripts/config/labs.vsc"
    // ("LabNameGame", default "morv").
    std::string GetLabName() const;
    // Builds one experiment and appends it to the lab. 0 with a message
    // naming the description's line on failure.
    int Build(const SExperiment& experiment, std::string* pError);
    // Writes "data/labs/<name>.cml" of the run folder. 0 with a message.
    int WriteLab(const std::string& labName, std::string* pError);

    CTIMGame* GetGame() const;
    CWorldContent* GetContent() const;

private:
    class CWorld;
    std::unique_ptr<CWorld> m_pWorld;
};
