#pragma once
// What the desktop window needs of the game logic: the answers of the
// message boxes that the game opens on the desktop, the click that ends a
// certificate, and the import or export of an experiment file chosen in the
// file dialog. The game logic implements it and hands itself to the desktop
// (CWndDesktop::SetHost); the window tree never sees the game logic itself.
class IDesktopHost {
public:
    // Waiting states of the game flow the desktop acts on.
    enum {
        kWaitNone = 0,
        kWaitClickAfterCertificate = 3,
    };
    // Rename states: 1 while a rename waits for the overwrite question.
    enum {
        kRenameNone = 0,
        kRenameAwaitsOverwrite = 1,
    };

    virtual int GetWaitingState() const = 0;
    virtual void SetWaitingState(int nState) = 0;
    // Starts the next level after a certificate.
    virtual void InitNextLevel() = 0;
    // 1 in the lab (editor) mode, 0 in the level mode.
    virtual int IsLabMode() const = 0;
    // 1 when the file dialog was opened to import, 0 to export.
    virtual int IsImportMode() const = 0;
    // Import or export of the experiment at the chosen path (without its
    // extension); 1 on success.
    virtual int ImportExperiment(const char* pszPath) = 0;
    virtual int ExportExperiment(const char* pszPath) = 0;
    // Stores the folder where the next import or export starts ("IEPath").
    virtual void SetImportExportPath(const char* pszFolder) = 0;
    virtual void ShowStartMenu() = 0;
    virtual int GetRenameState() const = 0;
    virtual void SetRenameState(int nState) = 0;
    // The overwrite question was answered Yes: the existing experiment of the
    // new name is replaced by the level, which is stored into the lab and the
    // lab saved. 1 on success.
    virtual int ReplaceExistingExperiment() = 0;
    // Fills the lab's experiment list again.
    virtual void FillExperimentList() = 0;
    // The level command waiting for a question continues with yes or no.
    virtual void ContinuePendingCommand(int bYes) = 0;
    // 1 while a question outside the lab waits for its answer through
    // ContinuePendingCommand (as one asked over the start menu); outside the
    // lab a yes otherwise goes back to the start menu.
    virtual int IsQuestionOutsideLab() const { return 0; }

protected:
    ~IDesktopHost() = default;
};
