#pragma once
// The dialog over a solved experiment: go on to the next experiment, run the
// experiment again, leave to the start menu (after a question), or switch
// the board between the player's own solution and the experiment's stored
// one. Every button first writes the game lab back (the solve is kept).
// Desktop child 10, built from "scripts/gui/leveldone.vsc"; modal.
//
// Controls by id: 1 next, 2 run again, 3 leave, 4 the praise (a label named
// "level_done_0" to "level_done_2"), 5 the solution switch (named "Spoiler"
// while the own solution is shown, "Own_solution" while the stored one is).
//
// One box at a time: while the question after "Aufhören" is open the dialog
// draws neither its frame nor its controls (it stays open below, so nothing
// else opens meanwhile); "Nein" brings it back, "Ja" closes it.
#include "gui/CDlgSkinWood.h"

class CDlgLevelDone : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 10;
    static constexpr const char* kScript = "scripts/gui/leveldone.vsc";
    enum { kIdNext = 1, kIdRunAgain = 2, kIdLeave = 3, kIdPraise = 4, kIdSolution = 5 };
    static constexpr int kPraiseCount = 3;
    // The level command "leave to the start menu" that the exit question waits for.
    static constexpr int kCommandLeave = 8;
    static constexpr const char* kSpoiler = "Spoiler";
    static constexpr const char* kOwnSolution = "Own_solution";

    CDlgLevelDone();
    ~CDlgLevelDone() override;

    // Names the switch after what it offers (bStoredShown: the stored
    // solution is on the board, the switch offers the own one) and the
    // praise after nPraise (0 to 2), shows the dialog and focuses its first
    // control.
    void Open(int bStoredShown, int nPraise);
    void OnNotify(int nId, int nCode) override;
    // Only the question while the dialog waits for its answer.
    int Draw(IWndApplication* pApplication) override;

    // The id of the exit question opened last (shared by every instance).
    static int GetQuestionId() { return s_nQuestionId; }

private:
    void RunAgain();
    void AskLeave();
    void SwitchSolution();
    // Hides the dialog's own controls and frame behind its question, or
    // brings them back with the focus on the first control.
    void Veil();
    void Unveil();

    static int s_nQuestionId;
    int m_bVeiled = 0;
};
