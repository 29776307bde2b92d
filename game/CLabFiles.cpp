#include "game/CLabFiles.h"

#include "core/ByteOrder.h"
#include "core/CLogFile.h"
#include "core/CScriptCipher.h"
#include "core/CStringTable.h"
#include "core/GameKeys.h"
#include "core/StrUtil.h"
#include "gui/CMessageList.h"
#include "simulation/CRecordSeal.h"
#include "simulation/CWorldChunk.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr int kKeyLength = sizeof(kScriptKey) - 1;
constexpr int kMaxBackups = 100;
constexpr int kMessageSize = 512;
// The lab's fields in front of its first record: count, name, score, header
// and reserved value, each behind its copy of the key.
constexpr int64_t kLabFieldsLength = 5 * kKeyLength + 4 + CWorldContent::kNameSize + 4 +
                                     CWorldContent::kHeaderSize + 4;
const uint8_t kWideMark[2] = {0xFE, 0xFF};

// Reads a 32-bit field of the record at *pnPos; 0 when it does not fit.
int ReadRecordU32(const uint8_t* pData, int64_t nSize, int64_t* pnPos, uint32_t* pnValue)
{
    if (*pnPos + 4 > nSize) return 0;
    *pnValue = GetU32LE(pData + *pnPos);
    *pnPos += 4;
    return 1;
}

std::unique_ptr<FILE, int (*)(FILE*)> OpenForReading(const std::string& path)
{
    return std::unique_ptr<FILE, int (*)(FILE*)>(std::fopen(path.c_str(), "rb"), &std::fclose);
}

} // namespace

CLabFiles::CLabFiles(CWorldContent* pContent, const CStringTable* pStrings, CMessageList* pMessages,
                     CLogFile* pLog)
    : m_pContent(pContent), m_pStrings(pStrings), m_pMessages(pMessages), m_pLog(pLog)
{
    CWorldContent::MakeHeader(m_aOwnHeader, kDefaultUserName, kOwnVersion, kOwnTag);
}

void CLabFiles::SetLabNames(const char* pszGameLab, const char* pszEditorLab)
{
    m_gameLab = pszGameLab ? pszGameLab : "";
    m_editorLab = pszEditorLab ? pszEditorLab : "";
}

void CLabFiles::SetLabFolders(const char* pszShippedFolder, const char* pszOwnFolder)
{
    m_shippedFolder = pszShippedFolder ? pszShippedFolder : "";
    m_ownFolder = pszOwnFolder ? pszOwnFolder : "";
}

std::string CLabFiles::FolderOfLab(const std::string& labName) const
{
    std::error_code error;
    const std::string own = OwnFolder() + labName + m_pContent->GetExtension();
    return std::filesystem::exists(own, error) ? OwnFolder() : m_shippedFolder;
}

std::string CLabFiles::GetEditorLabPath() const { return OwnFolder() + m_editorLab + m_pContent->GetExtension(); }

void CLabFiles::SetUserName(const char* pszUserName)
{
    char* pField = m_aOwnHeader + CWorldContent::kUserNameOffset;
    std::memset(pField, 0, CWorldContent::kUserNameSize);
    const char* pszName = pszUserName && pszUserName[0] ? pszUserName : kDefaultUserName;
    StrCopyN(pszName, pField, CWorldContent::kUserNameSize - 1);
}

const char* CLabFiles::GetUserName() const { return m_aOwnHeader + CWorldContent::kUserNameOffset; }

std::string CLabFiles::MakeLabPath(const char* pszLabName) const
{
    return std::string(m_pContent->GetDirectory()) + (pszLabName ? pszLabName : "") + m_pContent->GetExtension();
}

// --- Messages -------------------------------------------------------------------

const char* CLabFiles::ShownLabName(const CStringTable* pStrings, const char* pszLabName)
{
    if (!pszLabName || !pStrings || std::strcmp(pszLabName, kDefaultGameLab) != 0) return pszLabName;
    const char* pszShown = pStrings->GetExactString(kGameLabNameKey);
    return pszShown ? pszShown : pszLabName;
}

const char* CLabFiles::Text(const char* pszKey) const
{
    const char* pszText = m_pStrings ? m_pStrings->GetString(pszKey) : nullptr;
    return pszText ? pszText : pszKey;
}

void CLabFiles::Notice(const char* pszText)
{
    if (m_pMessages) m_pMessages->Add(pszText, 0);
    Log("%s\n", pszText);
}

void CLabFiles::NoticeF(const char* pszFormat, ...)
{
    char szText[kMessageSize];
    va_list args;
    va_start(args, pszFormat);
    FormatString(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    Notice(szText);
}

void CLabFiles::Log(const char* pszFormat, ...) const
{
    if (!m_pLog) return;
    char szLine[kMessageSize];
    va_list args;
    va_start(args, pszFormat);
    FormatString(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    m_pLog->Write(szLine);
}

// --- Writing ----------------------------------------------------------------------

int CLabFiles::WriteLabFile()
{
    if (m_eHeld != kEditorLab) {
        Log("The editor lab '%s' is not written: the container does not hold it\n", m_editorLab.c_str());
        return 0;
    }
    UseFolder(OwnFolder());
    return m_pContent->Write(m_editorLab.c_str(), m_aOwnHeader, CWorldContent::kHeaderSize, kScriptKey) > 0;
}

int CLabFiles::WriteRecovery(const CWorldChunk& stored, const CWorldChunk* pReplaces)
{
    if (m_eHeld != kEditorLab) return 0;
    CWorldContent copy;
    copy.SetLog(m_pLog);
    copy.SetDirectory(OwnFolder().c_str());
    copy.SetExtension((std::string(m_pContent->GetExtension()) + kRecoveryExtension).c_str());
    copy.SetUnicode(m_pContent->IsUnicode());
    copy.SetName(m_pContent->GetName());
    copy.SetScore(m_pContent->GetScore());
    for (int i = 0; i < m_pContent->GetChunkCount(); ++i) {
        const CWorldChunk* pChunk = m_pContent->GetChunk(i);
        AddCopyTo(&copy, pChunk == pReplaces ? stored : *pChunk);
    }
    if (!pReplaces) AddCopyTo(&copy, stored);
    const int bOk = copy.Write(m_editorLab.c_str(), m_aOwnHeader, CWorldContent::kHeaderSize, kScriptKey) > 0;
    Log(bOk ? "The unsaved work is kept in '%s'\n" : "The unsaved work could not be kept in '%s'\n",
        GetRecoveryPath().c_str());
    return bOk;
}

int CLabFiles::RewriteLabFile()
{
    if (m_eHeld != kGameLab) {
        Log("The game lab '%s' is not written: the container does not hold it\n", m_gameLab.c_str());
        return 0;
    }
    // The shipped lab stays as shipped; the player's copy keeps the marks.
    UseFolder(OwnFolder());
    return m_pContent->Write(m_gameLab.c_str(), m_aReadHeader, CWorldContent::kHeaderSize, kScriptKey) > 0;
}

// --- Reading ----------------------------------------------------------------------

int CLabFiles::IsOwnLabOfMaker() const
{
    const std::string author = CWorldContent::GetHeaderText(m_aReadHeader, CWorldContent::kHeaderSize,
                                                            CWorldContent::kUserNameOffset,
                                                            CWorldContent::kUserNameSize);
    return author.find(kMakerWord) == std::string::npos || std::strstr(GetUserName(), kMakerWord) != nullptr;
}

int CLabFiles::LoadLab()
{
    m_eHeld = kNoLab;
    m_lastBackup.clear();
    m_nSalvaged = 0;
    TakeOverOldLab(m_editorLab.c_str());
    UseFolder(OwnFolder());
    SettleStaleTemporary(m_editorLab.c_str());
    const std::string path = MakeLabPath(m_editorLab.c_str());
    std::error_code error;
    const int bExists = std::filesystem::exists(path, error) ? 1 : 0;
    if (m_pContent->Read(m_editorLab.c_str(), m_aReadHeader, CWorldContent::kHeaderSize, kScriptKey) > 0) {
        if (CWorldContent::IsLabTagAccepted(m_aReadHeader, CWorldContent::kHeaderSize)) {
            if (!IsOwnLabOfMaker()) {
                // Read, but it stays the maker's: nothing may be written to it.
                Notice(Text("changing_lab_forbidden"));
                return 0;
            }
            m_eHeld = kEditorLab;
            return 1;
        }
        const std::string tag = CWorldContent::GetHeaderText(m_aReadHeader, CWorldContent::kHeaderSize,
                                                             CWorldContent::kTagOffset, CWorldContent::kTagSize);
        Log("Laboratory \"%s\" has wrong format: \"%s\" !!!\n", m_editorLab.c_str(), tag.c_str());
        // One damaged byte in the tag must not cost the child every
        // experiment: whatever read under the lab's key is kept. A file with
        // nothing readable is no lab of ours and is replaced as before.
        m_nSalvaged = m_pContent->GetChunkCount();
        ReplaceWithReadExperiments(bExists);
        return 0;
    }
    if (bExists) m_nSalvaged = Salvage(m_editorLab.c_str());
    ReplaceWithReadExperiments(bExists);
    return 0;
}

void CLabFiles::ReplaceWithReadExperiments(int bFileExists)
{
    // A first visit finds no lab and makes one quietly: nothing went wrong.
    // Rescued experiments get their own notice; a "could not be loaded" in
    // front of it would say the opposite.
    if (bFileExists && m_nSalvaged == 0) NoticeF("'%s' %s", m_editorLab.c_str(), Text("could_not_be_load"));
    // The container holds the experiments read; they move to the new lab.
    std::vector<CWorldChunk*> salvaged;
    for (int i = 0; bFileExists && i < m_pContent->GetChunkCount(); ++i) salvaged.push_back(m_pContent->GetChunk(i));
    ReplaceBrokenEditorLab(salvaged, bFileExists && m_pContent->IsUnicode(), bFileExists);
}

void CLabFiles::ReplaceBrokenEditorLab(const std::vector<CWorldChunk*>& salvaged, int bWide, int bFileExists)
{
    const std::string path = MakeLabPath(m_editorLab.c_str());
    if (bFileExists && !MoveAside(path)) {
        // The old file stays where it is, and so nothing is written over it.
        m_pContent->Clear();
        Notice(Text("lab_not_written"));
        return;
    }
    // What was saved from the old file, then that the old file is kept: its
    // path is in the log (written when it was moved), the notice stays short
    // enough for the board.
    if (m_nSalvaged > 0) {
        Notice(Text("lab_was_damaged"));
        NoticeF("%s %d", Text("lab_experiments_rescued"), m_nSalvaged);
    } else if (bFileExists) {
        Notice(Text("new_lab_created"));
    }
    if (!m_lastBackup.empty()) Notice(Text("lab_kept_as_backup"));

    // Copies of the experiments that could be read, before the container is reset.
    std::vector<std::unique_ptr<CWorldChunk>> copies;
    for (CWorldChunk* pChunk : salvaged) {
        auto pCopy = std::make_unique<CWorldChunk>(&m_pContent->GetCipher(), pChunk->IsWideText());
        pCopy->SetName(pChunk->GetName());
        pCopy->SetPassed(pChunk->IsPassed());
        if (pChunk->GetSize() > 0) pCopy->AppendData(pChunk->GetData(), pChunk->GetSize());
        copies.push_back(std::move(pCopy));
    }
    m_pContent->Reset();
    m_pContent->SetUnicode(bWide && !copies.empty());
    for (const auto& pCopy : copies) AddCopy(*pCopy);
    m_pContent->SetCurrent(nullptr);
    SetUserName(kDefaultUserName);
    std::memcpy(m_aReadHeader, m_aOwnHeader, sizeof(m_aReadHeader));
    m_eHeld = kEditorLab;
    WriteLabFile();
}

int CLabFiles::MoveAside(const std::string& path) { return MoveToBackup(path, path); }

int CLabFiles::MoveToBackup(const std::string& from, const std::string& labPath)
{
    std::error_code error;
    for (int i = 0; i < kMaxBackups; ++i) {
        const std::string backup =
            labPath + (i == 0 ? std::string() : "." + std::to_string(i)) + kBackupExtension;
        if (std::filesystem::exists(backup, error)) continue;
        std::filesystem::rename(from, backup, error);
        if (error) break;
        m_lastBackup = backup;
        Log("Lab '%s' kept as '%s'\n", from.c_str(), backup.c_str());
        return 1;
    }
    Log("Lab '%s' could not be kept aside: it is left as it is\n", from.c_str());
    return 0;
}

int CLabFiles::IsWholeLab(const std::string& file) const
{
    // Read into a container of its own: the lab in use is not touched.
    const std::filesystem::path path(file);
    const std::string name = path.filename().string();
    const size_t nDot = name.find('.');
    if (nDot == std::string::npos) return 0;
    CWorldContent probe;
    probe.SetDirectory((path.parent_path().string() + "/").c_str());
    probe.SetExtension(name.substr(nDot).c_str());
    char aHeader[CWorldContent::kHeaderSize];
    return probe.Read(name.substr(0, nDot).c_str(), aHeader, sizeof(aHeader), kScriptKey) > 0 &&
           CWorldContent::IsLabTagAccepted(aHeader, sizeof(aHeader));
}

void CLabFiles::NoticeKept(const char* pszKey)
{
    NoticeF("%s %s", Text(pszKey), std::filesystem::path(m_lastBackup).filename().c_str());
}

void CLabFiles::SettleStaleTemporary(const char* pszLabName)
{
    const std::string labPath = MakeLabPath(pszLabName);
    const std::string temporary = labPath + kTemporaryExtension;
    std::error_code error;
    if (!std::filesystem::exists(temporary, error)) return;
    if (IsWholeLab(temporary) && MoveToBackup(temporary, labPath)) {
        NoticeKept("lab_unfinished_save_kept");
        return;
    }
    Log("Lab '%s': the unfinished save '%s' is removed\n", pszLabName, temporary.c_str());
    std::filesystem::remove(temporary, error);
}

int CLabFiles::SettleLeftOverSaves()
{
    m_offers.clear();
    const std::string extension = m_pContent->GetExtension();
    std::vector<std::pair<std::string, EOfferKind>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(OwnFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        for (const auto& kind : {std::make_pair(std::string(kTemporaryExtension), kUnfinishedSave),
                                 std::make_pair(std::string(kRecoveryExtension), kRecoveredWork)}) {
            const std::string ending = extension + kind.first;
            if (file.size() > ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0)
                found.emplace_back(file.substr(0, file.size() - ending.size()), kind.second);
        }
    }
    // The same order at every start.
    std::sort(found.begin(), found.end());
    for (const auto& each : found) {
        const std::string file = OwnFolder() + each.first + extension +
                                 (each.second == kRecoveredWork ? kRecoveryExtension : kTemporaryExtension);
        SettleLeftOver(each.first, file, each.second);
    }
    return static_cast<int>(m_offers.size());
}

void CLabFiles::SettleLeftOver(const std::string& labName, const std::string& file, EOfferKind eKind)
{
    std::error_code error;
    if (!IsWholeLab(file)) {
        Log("Lab '%s': the left-over file '%s' is no whole lab and is removed\n", labName.c_str(), file.c_str());
        std::filesystem::remove(file, error);
        return;
    }
    const std::string labPath = OwnFolder() + labName + m_pContent->GetExtension();
    const int bLabExists = std::filesystem::exists(labPath, error);
    const int bNewer = !bLabExists || std::filesystem::last_write_time(file, error) >=
                                          std::filesystem::last_write_time(labPath, error);
    if (bNewer) {
        m_offers.push_back({labName, file, eKind});
        Log("Lab '%s': '%s' is offered back to the player\n", labName.c_str(), file.c_str());
        return;
    }
    if (MoveToBackup(file, labPath)) NoticeKept("lab_unfinished_save_kept");
}

int CLabFiles::AnswerOffer(int bTake)
{
    if (m_offers.empty()) return 0;
    const SOffer offer = m_offers.front();
    m_offers.erase(m_offers.begin());
    const std::string labPath = OwnFolder() + offer.lab + m_pContent->GetExtension();
    m_lastBackup.clear();
    if (!bTake) {
        if (!MoveToBackup(offer.file, labPath)) return 0;
        NoticeKept("lab_offer_kept");
        return 1;
    }
    std::error_code error;
    // The lab as it was stays beside it; nothing is written over it.
    if (std::filesystem::exists(labPath, error) && !MoveAside(labPath)) return 0;
    std::filesystem::rename(offer.file, labPath, error);
    if (error) {
        Log("Lab '%s' could not be taken back from '%s': %s\n", offer.lab.c_str(), offer.file.c_str(),
            error.message().c_str());
        Notice(Text("lab_not_written"));
        return 0;
    }
    // The lab held now may be the one replaced: it is read again when opened.
    if ((m_eHeld == kEditorLab && offer.lab == m_editorLab) || (m_eHeld == kGameLab && offer.lab == m_gameLab)) {
        m_pContent->Clear();
        m_eHeld = kNoLab;
    }
    NoticeF("'%s' %s", ShownLabName(m_pStrings, offer.lab.c_str()), Text("lab_offer_taken"));
    return 1;
}

void CLabFiles::TakeOverOldLab(const char* pszLabName)
{
    if (m_ownFolder.empty() || m_ownFolder == m_shippedFolder) return;
    const std::string own = m_ownFolder + pszLabName + m_pContent->GetExtension();
    const std::string old = m_shippedFolder + pszLabName + m_pContent->GetExtension();
    std::error_code error;
    if (std::filesystem::exists(own, error) || !std::filesystem::is_regular_file(old, error)) return;
    // Read into a container of its own: the lab in use is not touched.
    CWorldContent probe;
    probe.SetDirectory(m_shippedFolder.c_str());
    probe.SetExtension(m_pContent->GetExtension());
    char aHeader[CWorldContent::kHeaderSize];
    if (probe.Read(pszLabName, aHeader, sizeof(aHeader), kScriptKey) <= 0 ||
        !CWorldContent::IsLabTagAccepted(aHeader, sizeof(aHeader)))
        return;
    const std::string author = CWorldContent::GetHeaderText(aHeader, CWorldContent::kHeaderSize,
                                                            CWorldContent::kUserNameOffset,
                                                            CWorldContent::kUserNameSize);
    if (author.find(kMakerWord) != std::string::npos) return;
    // Copied beside its place first, so that a cut-off copy is never taken for the lab.
    const std::string temporary = own + kTemporaryExtension;
    std::filesystem::copy_file(old, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::rename(temporary, own, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Log("Lab '%s' could not be taken over from '%s': %s\n", pszLabName, old.c_str(), error.message().c_str());
        return;
    }
    Log("Lab '%s' taken over from '%s'\n", pszLabName, old.c_str());
}

int CLabFiles::ReloadLab()
{
    m_eHeld = kNoLab;
    m_nSalvaged = 0;
    TakeOverOldLab(m_gameLab.c_str());
    UseFolder(FolderOfLab(m_gameLab));
    SettleStaleTemporary(m_gameLab.c_str());
    if (m_pContent->Read(m_gameLab.c_str(), m_aReadHeader, CWorldContent::kHeaderSize, kScriptKey) <= 0) {
        NoticeF("'%s' %s", ShownLabName(m_pStrings, m_gameLab.c_str()), Text("could_not_be_load"));
        // What could be read stays playable; the container refuses to write it.
        m_nSalvaged = Salvage(m_gameLab.c_str());
        if (m_nSalvaged > 0) Notice(Text("lab_partly_read"));
        return 0;
    }
    if (!CWorldContent::IsLabTagAccepted(m_aReadHeader, CWorldContent::kHeaderSize)) {
        const std::string tag = CWorldContent::GetHeaderText(m_aReadHeader, CWorldContent::kHeaderSize,
                                                             CWorldContent::kTagOffset, CWorldContent::kTagSize);
        // The tag is for the developer; the child gets the German line.
        Log("Laboratory '%s' has wrong format: \"%s\" !!!\n", m_gameLab.c_str(), tag.c_str());
        NoticeF("'%s' %s", ShownLabName(m_pStrings, m_gameLab.c_str()), Text("could_not_be_load"));
        m_pContent->Clear();
        return 0;
    }
    m_eHeld = kGameLab;
    return 1;
}

// --- Salvage ----------------------------------------------------------------------

int CLabFiles::SalvageBody(FILE* pFile, int bWide, std::vector<CWorldChunk*>* pChunks) const
{
    const CScriptCipher& cipher = m_pContent->GetCipher();
    // The lab's own fields are stepped over, not judged: a damaged format tag
    // still has the experiments behind it, and a file of another kind has no
    // record that passes the key checks.
    const off_t start = ftello(pFile);
    std::clearerr(pFile);
    if (fseeko(pFile, 0, SEEK_END) != 0) return 0;
    const int64_t nEnd = ftello(pFile);
    // The lab's own fields have fixed lengths, so the first record's place is
    // known even when a count or a size in front of it is damaged.
    int64_t nPos = start + kLabFieldsLength;
    auto pChunk = std::make_unique<CWorldChunk>(&cipher, bWide);
    while (nPos < nEnd) {
        std::clearerr(pFile);
        if (fseeko(pFile, nPos, SEEK_SET) != 0) break;
        const int nRead = pChunk->Read(pFile, kScriptKey, bWide);
        if (nRead <= 0 || pChunk->GetSize() == 0) {
            // Every field carries the key, so a record's start is found again
            // byte by byte behind damage.
            ++nPos;
            continue;
        }
        pChunk->SetWideText(bWide);
        pChunks->push_back(pChunk.release());
        pChunk = std::make_unique<CWorldChunk>(&cipher, bWide);
        nPos += nRead;
    }
    return static_cast<int>(pChunks->size());
}

void CLabFiles::AddCopyTo(CWorldContent* pContent, const CWorldChunk& from)
{
    CWorldChunk* pChunk = pContent->AddChunk(from.GetName());
    pChunk->SetPassed(from.IsPassed());
    pChunk->SetWideText(from.IsWideText());
    if (from.GetSize() > 0) pChunk->AppendData(from.GetData(), from.GetSize());
}

int CLabFiles::Salvage(const char* pszLabName)
{
    auto pFile = OpenForReading(MakeLabPath(pszLabName));
    if (!pFile) return 0;
    std::vector<CWorldChunk*> narrow, wide;
    // Both widths are tried: the FE FF mark may be the damaged bytes, and the
    // first scrambled field may begin with FE FF by chance. Records of the
    // other width never pass the key checks of their name field.
    if (std::fseek(pFile.get(), sizeof(kWideMark), SEEK_SET) == 0) SalvageBody(pFile.get(), 1, &wide);
    std::clearerr(pFile.get());
    std::fseek(pFile.get(), 0, SEEK_SET);
    SalvageBody(pFile.get(), 0, &narrow);
    const int bUseWide = wide.size() > narrow.size();
    std::vector<CWorldChunk*>& use = bUseWide ? wide : narrow;
    m_pContent->Clear();
    m_pContent->SetUnicode(bUseWide);
    // Each was read in the mode of its body (SalvageBody marks it so).
    for (CWorldChunk* pRead : use) AddCopy(*pRead);
    for (CWorldChunk* p : narrow) delete p;
    for (CWorldChunk* p : wide) delete p;
    m_pContent->SetCurrent(nullptr);
    if (!use.empty()) Log("Lab '%s': %d experiments read around the damage\n", pszLabName, static_cast<int>(use.size()));
    return m_pContent->GetChunkCount();
}

// --- Experiments ------------------------------------------------------------------

int CLabFiles::ExportExperiment(const char* pszName, CWorldChunk* pChunk)
{
    if (!pChunk || !pszName) return 0;
    const std::string path = std::string(pszName) + kExperimentExtension;
    const int bOk =
        m_pContent->ExportChunk(path.c_str(), pChunk, m_aOwnHeader, CWorldContent::kHeaderSize, kScriptKey) > 0;
    NoticeF("'%s' %s", pChunk->GetName(), Text(bOk ? "successfully_exported" : "exporting_failed"));
    return bOk;
}

int CLabFiles::ProbeRecordWidth(const CWorldChunk& chunk)
{
    const uint8_t* pData = chunk.GetData();
    // The seal behind the record is no part of the fields measured here.
    const int64_t nSize = CRecordSeal::SealedLength(pData, chunk.GetSize());
    if (!pData || nSize < 0) return -1;
    int64_t nPos = 0;
    uint32_t nText = 0, nLinks = 0, nDescription = 0;
    if (!ReadRecordU32(pData, nSize, &nPos, &nText) || (nPos += nText) > nSize) return -1;
    if (!ReadRecordU32(pData, nSize, &nPos, &nLinks) || (nPos += nLinks) > nSize) return -1;
    if (!ReadRecordU32(pData, nSize, &nPos, &nDescription) || nDescription == 0) return -1;
    // Behind the description stand the time value and the gravity mode; the
    // two widths never leave the same number of bytes (D is at least 1).
    const int64_t nRest = nSize - nPos;
    if (nRest == static_cast<int64_t>(nDescription) + 8) return 0;
    if (nRest == 2 * static_cast<int64_t>(nDescription) + 8) return 1;
    return -1;
}

int CLabFiles::SettleImportedWidth(CWorldChunk* pChunk) const
{
    const int nWidth = ProbeRecordWidth(*pChunk);
    if (nWidth >= 0 && nWidth != pChunk->IsWideText()) {
        Log("Experiment '%s': its mark and its record disagree; the record's width is used\n", pChunk->GetName());
        pChunk->SetWideText(nWidth);
    }
    if (pChunk->IsWideText() == m_pContent->IsUnicode()) return 1;
    return pChunk->ConvertWideText(m_pContent->IsUnicode());
}

int CLabFiles::ImportExperiment(const char* pszName, CWorldChunk** ppChunk)
{
    if (ppChunk) *ppChunk = nullptr;
    std::unique_ptr<CWorldChunk> pRead = ReadImport(pszName);
    if (!pRead) return 0;
    CWorldChunk* pChunk = AddImported(*pRead, kReplaceSameName);
    if (ppChunk) *ppChunk = pChunk;
    return pChunk != nullptr;
}

std::unique_ptr<CWorldChunk> CLabFiles::ReadImport(const char* pszName)
{
    if (!pszName) return nullptr;
    if (m_eHeld != kEditorLab) {
        Log("Experiment '%s' is not imported: the editor lab is not open\n", pszName);
        NoticeF("'%s' %s", pszName, Text("importing_failed"));
        return nullptr;
    }
    const std::string path = std::string(pszName) + kExperimentExtension;
    char aHeader[CWorldContent::kHeaderSize];
    // The file is read into a narrow container of its own first: there the
    // record is never converted on the strength of the mark alone (a failed
    // conversion changes nothing), so its width can still be read from the
    // record before it joins the lab.
    CWorldContent reading;
    reading.SetLog(m_pLog);
    CWorldChunk* pRead = nullptr;
    const int nRead = reading.ImportChunk(path.c_str(), &pRead, aHeader, sizeof(aHeader), kScriptKey, 0);
    if (nRead < 0) {
        const std::string tag =
            CWorldContent::GetHeaderText(aHeader, sizeof(aHeader), CWorldContent::kTagOffset, CWorldContent::kTagSize);
        // The child is told below that the import failed; the tag is for the log.
        Log("Laboratory '%s' has wrong format: \"%s\" !!!\n", pszName, tag.c_str());
    }
    int bOk = nRead > 0 && pRead;
    if (bOk && !SettleImportedWidth(pRead)) {
        Log("Experiment '%s': its description cannot be brought to the lab's width\n", pszName);
        bOk = 0;
    }
    if (!bOk) {
        NoticeF("'%s' %s", pszName, Text("importing_failed"));
        return nullptr;
    }
    std::memcpy(m_aReadHeader, aHeader, sizeof(aHeader));
    auto pCopy = std::make_unique<CWorldChunk>(&m_pContent->GetCipher(), pRead->IsWideText());
    pCopy->SetName(pRead->GetName());
    pCopy->SetPassed(pRead->IsPassed());
    pCopy->AppendData(pRead->GetData(), pRead->GetSize());
    return pCopy;
}

CWorldChunk* CLabFiles::AddImported(const CWorldChunk& read, EImportMode eMode)
{
    if (m_eHeld != kEditorLab) return nullptr;
    CWorldChunk* pOld = m_pContent->FindChunk(read.GetName(), nullptr);
    const std::string name = pOld && eMode == kKeepBoth ? FreeName(read.GetName()) : std::string(read.GetName());
    CWorldChunk* pChunk = m_pContent->AddChunk(name.c_str());
    pChunk->SetPassed(read.IsPassed());
    pChunk->SetWideText(read.IsWideText());
    pChunk->AppendData(read.GetData(), read.GetSize());
    if (pOld && eMode == kReplaceSameName) m_pContent->ReplaceChunk(pOld, pChunk);
    NoticeF("'%s' %s", pChunk->GetName(), Text("successfully_imported"));
    WriteLabFile();
    m_pContent->SetCurrent(nullptr);
    return pChunk;
}

std::string CLabFiles::FreeName(const char* pszName) const
{
    const std::string base(pszName ? pszName : "");
    for (int n = 2;; ++n) {
        // A blank and digits: the child can type the name again in the name
        // field, which takes kNameFieldLength characters.
        const std::string suffix = " " + std::to_string(n);
        const size_t nRoom = static_cast<size_t>(kNameFieldLength) - suffix.size();
        const std::string name = base.substr(0, std::min(base.size(), nRoom)) + suffix;
        if (!m_pContent->FindChunk(name.c_str(), nullptr)) return name;
    }
}

int CLabFiles::DeleteExperiment(CWorldChunk* pChunk)
{
    if (m_eHeld != kEditorLab || !m_pContent->DeleteChunk(pChunk)) return 0;
    WriteLabFile();
    Notice(Text("experiment_deleted"));
    return 1;
}

int CLabFiles::FillExperimentList(std::vector<SExperimentItem>* pItems) const
{
    if (!pItems) return 0;
    pItems->clear();
    for (int i = 0; i < m_pContent->GetChunkCount(); ++i) {
        SExperimentItem item;
        item.pChunk = m_pContent->GetChunk(i);
        item.text = std::to_string(i + 1) + ". " + item.pChunk->GetName();
        pItems->push_back(item);
    }
    return static_cast<int>(pItems->size());
}

int CLabFiles::ListLabs(std::vector<std::string>* pNames) const
{
    if (!pNames) return 0;
    // The shipped labs and the player's own, each name once.
    CWorldContent shipped, own;
    shipped.SetDirectory(m_shippedFolder.c_str());
    shipped.SetExtension(m_pContent->GetExtension());
    own.SetDirectory(OwnFolder().c_str());
    own.SetExtension(m_pContent->GetExtension());
    std::vector<std::string> ownNames;
    shipped.ListLabs(pNames);
    own.ListLabs(&ownNames);
    pNames->insert(pNames->end(), ownNames.begin(), ownNames.end());
    std::sort(pNames->begin(), pNames->end());
    pNames->erase(std::unique(pNames->begin(), pNames->end()), pNames->end());
    return static_cast<int>(pNames->size());
}
