#pragma once
// The game's lab operations over the lab container: which lab file the
// container holds, the two file headers (the game's own and the one last
// read), the permission rules and the player's notices.
//
// Two labs are in use: the game lab (played through) and the editor lab (the
// player's own). Rules kept here:
//   - A lab is written back only to the file it was read from (or the new
//     lab that replaced an unreadable one): WriteLabFile only while the
//     container holds the editor lab, RewriteLabFile only while it holds the
//     game lab.
//   - An editor lab that exists but cannot be read, or carries a tag that is
//     not accepted, is never overwritten: it is renamed aside to a free
//     ".bak" name and the player is told; only then is a new lab written.
//     When the file cannot be renamed, nothing is written at all.
//   - A lab that fails part way through reading keeps every experiment
//     whose record can still be read, before and behind the damage (they
//     can be played); the file is never written back (game lab), or kept
//     untouched as ".bak" (editor lab), and the player is told how many
//     experiments were rescued into the new editor lab.
//   - An imported experiment's description width is taken from its record
//     when the file's FE FF mark disagrees with it; an experiment whose
//     description cannot be brought to the lab's width is refused.
//
// Folders: the shipped labs (the game's own lab among them) are read from
// the shipped folder and never written; the editor lab, new labs and the
// game lab written back with its passed marks go to the player's own lab
// folder, whose copy of a lab goes before the shipped one. Without an own
// folder both are the shipped folder.
//
// Notices go to the timed message list as string-table texts (the key
// itself when the table has none).
#include <memory>
#include <string>
#include <vector>

#include "game/CGameSettings.h"
#include "game/CWorldContent.h"

class CLogFile;
class CMessageList;
class CStringTable;
class CWorldChunk;

class CLabFiles {
public:
    static constexpr const char* kOwnVersion = "V1.16dv";
    static constexpr const char* kOwnTag = "0.02dravinel";
    static constexpr const char* kDefaultUserName = "USER";
    // The maker's word: labs whose author contains it are read-only in the
    // editor unless the player's own name contains it too.
    static constexpr const char* kMakerWord = "MORV";
    static constexpr const char* kExperimentExtension = ".cme";
    static constexpr const char* kBackupExtension = ".bak";
    // What a save writes first, beside the lab, before it renames it over the lab.
    static constexpr const char* kTemporaryExtension = ".tmp";
    // The copy of the editor lab with unsaved work, written beside the lab
    // when the game is ended where no one can answer the save question.
    static constexpr const char* kRecoveryExtension = ".recovery";

    // Which lab the container holds, for the write rules.
    enum ELab { kNoLab = 0, kGameLab = 1, kEditorLab = 2 };

    // One line of the experiment list: "%i. " and the name, and its chunk.
    struct SExperimentItem {
        std::string text;
        CWorldChunk* pChunk = nullptr;
    };

    // None of the pointers is owned; strings, messages and log may be null.
    CLabFiles(CWorldContent* pContent, const CStringTable* pStrings, CMessageList* pMessages, CLogFile* pLog);
    virtual ~CLabFiles() = default;
    CLabFiles(const CLabFiles&) = delete;
    CLabFiles& operator=(const CLabFiles&) = delete;

    void SetStrings(const CStringTable* pStrings) { m_pStrings = pStrings; }
    void SetMessages(CMessageList* pMessages) { m_pMessages = pMessages; }
    void SetLabNames(const char* pszGameLab, const char* pszEditorLab);
    // Both folders end in "/"; null or empty own folder: the shipped one.
    void SetLabFolders(const char* pszShippedFolder, const char* pszOwnFolder);
    // The file the editor lab is read from and written to.
    std::string GetEditorLabPath() const;
    const char* GetGameLabName() const { return m_gameLab.c_str(); }
    // The name a lab is shown under: the game's own lab (kDefaultGameLab)
    // under the string table's text of kGameLabNameKey, any other under its
    // file name.
    static constexpr const char* kDefaultGameLab = CGameSettings::kDefaultGameLab;
    static constexpr const char* kGameLabNameKey = "game_lab_name";
    static const char* ShownLabName(const CStringTable* pStrings, const char* pszLabName);
    const char* GetEditorLabName() const { return m_editorLab.c_str(); }
    // Copies the player's name into the own header's user-name field, cut to
    // 39 characters and always terminated; null or empty gives "USER".
    void SetUserName(const char* pszUserName);
    const char* GetUserName() const;

    // --- Lab files ---------------------------------------------------------------
    // Writes the container to the editor lab with the own header; 0 when the
    // container does not hold the editor lab or the write failed.
    int WriteLabFile();
    // Writes the container to the game lab with the header last read; 0 when
    // the container does not hold the game lab or the write failed.
    int RewriteLabFile();
    // Reads the editor lab for editing; 1 when it may be edited (see the
    // class comment for the rest). 0: not opened, or a new lab was made.
    int LoadLab();
    // Reads the game lab; 1 when it was read whole with an accepted tag.
    int ReloadLab();

    // Writes the editor lab with the stored experiment in place of pReplaces
    // (or behind the others when null) to the lab's path + kRecoveryExtension;
    // the lab file itself is left as it is. 0 when the container does not
    // hold the editor lab or the write failed.
    int WriteRecovery(const CWorldChunk& stored, const CWorldChunk* pReplaces);
    std::string GetRecoveryPath() const { return GetEditorLabPath() + kRecoveryExtension; }

    // --- Saves left over -----------------------------------------------------------
    // A save killed before its rename leaves a temporary file beside the lab,
    // and a game ended without an answer leaves a recovery copy. At start
    // every such file of the player's labs is settled: one that is no whole
    // lab is removed; a whole one becomes an offer when it is newer than its
    // lab (or the lab is gone), else it is kept as a backup with a notice.
    // Answers the number of offers.
    enum EOfferKind { kUnfinishedSave = 0, kRecoveredWork = 1 };
    struct SOffer {
        std::string lab;  // the lab's name
        std::string file; // the file offered back
        EOfferKind eKind = kUnfinishedSave;
    };
    int SettleLeftOverSaves();
    // The first offer not yet answered; null when none.
    const SOffer* GetOffer() const { return m_offers.empty() ? nullptr : &m_offers.front(); }
    // Answers the first offer. Taken: the lab (when there is one) is kept as a
    // backup and the offered file becomes the lab. Refused: the offered file
    // is kept as a backup. The player is told either way. A lab the container
    // holds that was replaced is let go (the container is empty, no lab is
    // held) and must be read again. 1 when done.
    int AnswerOffer(int bTake);

    // --- Experiments ------------------------------------------------------------
    // Writes the chunk to "<name>.cme" with the own header; 0 without a chunk.
    int ExportExperiment(const char* pszName, CWorldChunk* pChunk);
    // Reads "<name>.cme" into the editor lab (an experiment of the same name
    // is replaced in place, else it is appended), writes the lab; the new
    // chunk in *ppChunk. 0 on failure (the container as it was). The current
    // chunk becomes none either way.
    int ImportExperiment(const char* pszName, CWorldChunk** ppChunk = nullptr);
    // The two halves of an import, so that the player can be asked between
    // them: the experiment read from "<name>.cme" (at the lab's width; null
    // after the notice of a failure), and adding it to the editor lab.
    enum EImportMode { kReplaceSameName = 0, kKeepBoth = 1 };
    std::unique_ptr<CWorldChunk> ReadImport(const char* pszName);
    // An experiment of the same name is replaced in place, or kept beside the
    // new one, which then takes a free name ("Name 2"). Writes the lab, the
    // current chunk becomes none; answers the new chunk (null when the
    // container does not hold the editor lab).
    CWorldChunk* AddImported(const CWorldChunk& read, EImportMode eMode);
    // The name with the first free " n" from 2 on, cut so that the whole fits
    // the name field the player types names into.
    static constexpr int kNameFieldLength = 24;
    std::string FreeName(const char* pszName) const;
    // Deletes an experiment of the editor lab and writes the lab. 0 when the
    // container does not hold the editor lab or the chunk is not in it.
    int DeleteExperiment(CWorldChunk* pChunk);
    // One item per experiment, in lab order; answers their number.
    int FillExperimentList(std::vector<SExperimentItem>* pItems) const;
    // The names of the lab files; answers their number.
    int ListLabs(std::vector<std::string>* pNames) const;

    // --- State --------------------------------------------------------------------
    ELab GetHeldLab() const { return m_eHeld; }
    const char* GetOwnHeader() const { return m_aOwnHeader; }
    const char* GetReadHeader() const { return m_aReadHeader; }
    // The path of the last backup made, empty when none.
    const std::string& GetLastBackup() const { return m_lastBackup; }
    int GetSalvagedCount() const { return m_nSalvaged; }

    // The width of the description inside a level record: 0 narrow, 1 wide,
    // -1 when the payload is no well-formed level record.
    static int ProbeRecordWidth(const CWorldChunk& chunk);
    // The path of a lab file in the folder the container reads and writes now.
    std::string MakeLabPath(const char* pszLabName) const;

private:
    const std::string& OwnFolder() const { return m_ownFolder.empty() ? m_shippedFolder : m_ownFolder; }
    // The own folder when it holds the lab, else the shipped one.
    std::string FolderOfLab(const std::string& labName) const;
    void UseFolder(const std::string& folder) { m_pContent->SetDirectory(folder.c_str()); }
    // The text of a string-table key, or the key.
    const char* Text(const char* pszKey) const;
    void Notice(const char* pszText);
    void NoticeF(const char* pszFormat, ...);
    void Log(const char* pszFormat, ...) const;
    int IsOwnLabOfMaker() const;
    // Renames an existing lab file to a free backup name; 1 when done (the
    // name in m_lastBackup), 0 when the rename failed.
    int MoveAside(const std::string& path);
    // Moves a file to a free backup name beside the lab path (as MoveAside
    // names them); the name in m_lastBackup.
    int MoveToBackup(const std::string& from, const std::string& labPath);
    // A save killed between writing its temporary file and renaming it
    // leaves the temporary file behind: a complete lab in it is kept as a
    // backup (the player is told where), anything else is removed.
    void SettleStaleTemporary(const char* pszLabName);
    // Older versions kept the player's labs among the shipped ones, where a
    // clean of the build deletes them: a lab of the player's (not the
    // maker's) found there under the name, with none in the player's own
    // folder, is copied into it when it is opened, in the editor or to play.
    // The old file is left as it is.
    void TakeOverOldLab(const char* pszLabName);
    // After a failed read: reads every experiment of the lab file that can
    // still be read, searching past damaged records, into the container (its
    // text mode from the file). Answers their number.
    int Salvage(const char* pszLabName);
    int SalvageBody(FILE* pFile, int bWide, std::vector<CWorldChunk*>* pChunks) const;
    // Appends a copy of the experiment (name, passed mark, text mode, data) to the container.
    void AddCopy(const CWorldChunk& from) { AddCopyTo(m_pContent, from); }
    static void AddCopyTo(CWorldContent* pContent, const CWorldChunk& from);
    // Replaces the editor lab with the experiments the container holds (when
    // the old file exists), telling the player what was rescued.
    void ReplaceWithReadExperiments(int bFileExists);
    // The editor lab could not be used: keep the old file aside, start a new
    // lab (with the experiments that could be saved) and write it.
    void ReplaceBrokenEditorLab(const std::vector<CWorldChunk*>& salvaged, int bWide, int bFileExists);
    // Brings an imported chunk's text mode to what its record holds and to
    // the lab's width; 0 when it cannot be.
    int SettleImportedWidth(CWorldChunk* pChunk) const;

    CWorldContent* m_pContent = nullptr;
    const CStringTable* m_pStrings = nullptr;
    CMessageList* m_pMessages = nullptr;
    CLogFile* m_pLog = nullptr;
    std::string m_gameLab = kDefaultGameLab;
    std::string m_editorLab = CGameSettings::kDefaultEditorLab;
    std::string m_shippedFolder = "data/labs/";
    std::string m_ownFolder;
    char m_aOwnHeader[CWorldContent::kHeaderSize] = {};
    char m_aReadHeader[CWorldContent::kHeaderSize] = {};
    // Settles one left-over file of a lab (see SettleLeftOverSaves).
    void SettleLeftOver(const std::string& labName, const std::string& file, EOfferKind eKind);
    // 1 when the file holds a whole lab with an accepted tag.
    int IsWholeLab(const std::string& file) const;
    // Tells the player where a file was kept: its name only, so that the notice fits the window.
    void NoticeKept(const char* pszKey);

    ELab m_eHeld = kNoLab;
    std::vector<SOffer> m_offers;
    std::string m_lastBackup;
    int m_nSalvaged = 0;
};
