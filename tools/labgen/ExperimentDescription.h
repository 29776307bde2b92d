#pragma once
// One experiment of the game lab as a readable description: a text file of
// lines "keyword arguments" (UTF-8; '#' starts a comment line). See
// tools/labgen/README.md for the keywords. The description is parsed into
// plain values here; CLabBuilder turns them into a level record with the
// level and editor code of the game.
#include <string>
#include <vector>

struct SElementSpec {
    std::string label;     // how connections and targets name the element
    std::string templ;     // template name in the element library
    float x = 0.0f;        // board position of the element
    float y = 0.0f;
    int nTurns = 0;        // editor turn steps (negative: the other way)
    int bFlip = 0;         // mirrored by the editor's flip
    int bHasState = 0;     // VALF given
    float fState = 0.0f;
    int bGoal = 0;         // the element carries a goal
    std::string target;    // label of the element it must touch (or overlap)
    int nCount = 1;        // stock, for bar entries
    int bSolution = 0;     // placed by the player: unlocked, returned to the bar at the start
    int bOptional = 0;     // a player's part the experiment is solved without
    float fScaleX = 0.0f;  // goal-zone size (0: the template's)
    float fScaleY = 0.0f;
    int nSegments = 0;     // wall segments (0: the template's)
    std::vector<float> points; // fuse cord: x, y pairs on the board
    int nLine = 0;
};

struct SConnectionSpec {
    std::string kind;     // "rope", "belt" or "cable"
    std::string labelA, tagA;
    std::string labelB, tagB;
    int bSolution = 0;    // made by the player (returned to the bar)
    int nLine = 0;
};

// An event the experiment's idea depends on, seen in a run of its stored
// solution (the solve test checks that each happens, in the listed order).
struct SEventSpec {
    std::string what;   // "moves", "turns", "near", "goal", "state", "power", "wind", "gone"
    std::string label;  // the element
    std::string part;   // a part of it by node name (after a '.'), empty: the element itself
    std::string other;  // "near": the second element
    float fValue = 0.0f; // "near": the distance; "state": the state
    int nLine = 0;
};

struct SBarSpec {
    std::string templ;
    int nCount = 1;
    int nLine = 0;
};

struct SExperiment {
    std::string file;         // the description's file name
    std::string name;         // UTF-8
    std::vector<std::string> texts;  // description sentences (UTF-8), shown and spoken
    unsigned nTime = 100;
    unsigned nGravity = 0;    // index into the level's gravity table
    std::vector<SElementSpec> elements;
    std::vector<SConnectionSpec> connections;
    std::vector<SBarSpec> bar;
    std::vector<SEventSpec> events;

    // The description text shown to the player: the sentences joined by blanks.
    std::string Description() const;
    // The element of a label, or null.
    const SElementSpec* Find(const std::string& label) const;
};

// Parses a description's text. false with "file:line: message" in *pError
// on the first fault (unknown keyword, bad number, duplicate or unknown
// label, missing name or sentence, no goal).
bool ParseExperiment(const std::string& text, const std::string& fileName, SExperiment* pExperiment,
                     std::string* pError);
// Reads and parses a description file.
bool LoadExperiment(const std::string& path, SExperiment* pExperiment, std::string* pError);
