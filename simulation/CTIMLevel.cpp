/*
 * Keeps one level of the game: a level node with its placed-elements and parts-bar children, plus
 * helper objects, counters and settings. Store writes a record into a world chunk: the
 * LZW-compressed level text behind a 4-byte size, the link records, the description, the time
 * value and the gravity mode, and then a seal over all of it. Restore reads and checks such a
 * record completely and parses it into a detached holder; only then does it clear the old level,
 * swap in the new nodes and rebuild links, connections, plugs, targets, fuses and values. Deleting
 * elements and cutting connections share the busy list and the helper store, and many calls are
 * handed on to CSimulationRun, CPartsBar, CElementSetup, CElementPhysics and the goals object.
 */
#include "simulation/CTIMLevel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/ByteOrder.h"
#include "core/CLZW.h"
#include "core/CLogFile.h"
#include "core/StrUtil.h"
#include "graphics/CFrustum.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "scene/CPhysWorld.h"
#include "simulation/CElementAccess.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CElementSetup.h"
#include "simulation/CFuse.h"
#include "simulation/CPartsBar.h"
#include "simulation/CRecordSeal.h"
#include "simulation/CSimulationRun.h"
#include "simulation/ILevelConnections.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"
#include "simulation/NodeWalk.h"

namespace {

// Indexed by gravity mode. GetGravity falls back to entry 0 for a mode out of range, while
// SetGravityMode and ReadRecord refuse such modes.
constexpr float kGravityTable[CTIMLevel::kGravityModeCount] = {-9.81f, -1.7f, 0.0f};
// Name of the temporary node that a record's text is parsed into before the level nodes are taken
// out of it.
constexpr const char* kRestoreHolderName = "#level_restore";
constexpr int kDirectionDriveKind = 62;
// An object class that no object has: zone overlaps leave no class out.
constexpr float kNoExcludedClass = -1.0f;
// Where fuses may lie on the board.
constexpr float kLevelAreaMinX = -4.56f, kLevelAreaMaxX = 2.94f;
constexpr float kLevelAreaMinY = -2.22f, kLevelAreaMaxY = 3.4f;

int IsConnectionKind(int nCode)
{
    // Only wheel, power and rope tags get drawn connections from MakeConnection; every other tag
    // kind gives 0 here.
    return nCode == CTIMLevel::kTagWheel || nCode == CTIMLevel::kTagPower || nCode == CTIMLevel::kTagRope;
}

// An int of a stored float: the whole part when it is finite and fits, else 0.
int FloatToInt(float f)
{
    // The bounds are checked in float, where 2147483647.0f rounds up to 2^31, so that value
    // already counts as out of range. NaN and infinities also give 0, e.g. 3.9f gives 3 and -0.5f
    // gives 0.
    if (!std::isfinite(f) || f >= 2147483647.0f || f <= -2147483648.0f) return 0;
    return static_cast<int>(f);
}

int ClampToInt(int64_t n)
{
    // Saturates instead of wrapping, e.g. 3000000000 gives INT32_MAX. Callers add counts in 64
    // bits before clamping.
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int>(n);
}

// Calls visit(object, tag) for every tag of the subtree, depth-first with a
// node's objects before its children (the order of M3DOMNode's tag queries).
std::vector<C3DObjectTag*> TagsOfKind(const M3DOMNode* pNode, int nCode)
{
    // Collects the tags whose kind equals nCode in ForEachTag order; a null node gives an empty
    // list. A power tag's position in this list is what RecordPlugIndices stores and
    // LinkSocketNodes reads back, so both must see the same tags in the same order.
    std::vector<C3DObjectTag*> aTags;
    if (pNode) {
        ForEachTag(pNode, [&](C3DObject*, C3DObjectTag* pTag) {
            if (CElementAccess::TagKind(pTag) == nCode) aTags.push_back(pTag);
        });
    }
    return aTags;
}

// The first linked tag of a kind in the subtrees of the node's children.
C3DObjectTag* FirstLinkedTagBelow(const M3DOMNode* pNode, int nCode)
{
    // ForEachTag cannot stop early, so the !pFound test keeps the first match and the rest of that
    // child's tags are passed over; the break then stops at the first child that had one.
    C3DObjectTag* pFound = nullptr;
    for (M3DOMNode* pChild : *pNode) {
        ForEachTag(pChild, [&](C3DObject*, C3DObjectTag* pTag) {
            if (!pFound && pTag->pLinked && CElementAccess::TagKind(pTag) == nCode) pFound = pTag;
        });
        if (pFound) break;
    }
    return pFound;
}

// Same search as FirstLinkedTagBelow, but over the node itself as well as its subtree, in one
// pass.
C3DObjectTag* FirstLinkedTagIn(const M3DOMNode* pNode, int nCode)
{
    C3DObjectTag* pFound = nullptr;
    ForEachTag(pNode, [&](C3DObject*, C3DObjectTag* pTag) {
        if (!pFound && pTag->pLinked && CElementAccess::TagKind(pTag) == nCode) pFound = pTag;
    });
    return pFound;
}

M3DOMNode* FindChildByName(const M3DOMNode* pNode, const char* pszName)
{
    for (M3DOMNode* pChild : *pNode) {
        // Only direct children are compared, by exact name; when names repeat, the first match
        // wins.
        if (std::strcmp(pChild->GetName(), pszName) == 0) return pChild;
    }
    return nullptr;
}

std::unordered_set<const M3DOMNode*> SubtreeSet(M3DOMNode* pNode)
{
    std::unordered_set<const M3DOMNode*> nodes;
    // Holds every node of the subtree, pNode included, so that DeleteOwnedBy can find helpers
    // owned by any of them.
    ForEachNode(pNode, [&](M3DOMNode* p) { nodes.insert(p); });
    return nodes;
}

int IsInSubtree(const M3DOMNode* pNode, const M3DOMNode* pRoot)
{
    // Walks up the parent pointers, so a node counts as inside its own subtree: IsInSubtree(p, p)
    // is 1.
    for (const M3DOMNode* p = pNode; p; p = p->GetParent()) {
        if (p == pRoot) return 1;
    }
    return 0;
}

void PutU32(std::vector<uint8_t>* pOut, uint32_t n)
{
    uint8_t a[4];
    // Four bytes, low byte first, whatever the host byte order.
    PutU32LE(a, n);
    pOut->insert(pOut->end(), a, a + 4);
}

void PutFloat(std::vector<uint8_t>* pOut, float f)
{
    uint32_t n = 0;
    // The float's bit pattern is stored unchanged, so ReadLinks gets the same value back through
    // memcpy.
    std::memcpy(&n, &f, sizeof(n));
    PutU32(pOut, n);
}

int ReadU32(CWorldChunk* pChunk, uint32_t* pnValue)
{
    uint8_t a[4];
    // On a short read the output is left untouched and 0 is returned.
    if (!pChunk->ReadData(a, 4)) return 0;
    *pnValue = GetU32LE(a);
    return 1;
}

int64_t BytesLeft(const CWorldChunk* pChunk)
{
    // Signed, so a read position past the end gives a negative count and every size test against
    // it fails.
    return static_cast<int64_t>(pChunk->GetSize()) - pChunk->Tell();
}

} // namespace

// The element-physics helper is made with a reference back to this level and is owned by it.
CTIMLevel::CTIMLevel(ILevelHost* pHost) : m_pHost(pHost), m_pElementPhysics(std::make_unique<CElementPhysics>(*this))
{
    // The host must be non-null, because most methods use m_pHost without a check.
    assert(pHost);
}

CTIMLevel::~CTIMLevel()
{
    // Everything the level made for its elements goes with them.
    if (m_pElements || m_pBar) Clear();
    // The helpers still left are deleted after Clear, which has already deleted those owned by
    // element nodes together with their elements.
    m_helpers.DeleteAll();
}

void CTIMLevel::SetNodes(M3DOMNode* pLevel, M3DOMNode* pElements, M3DOMNode* pBar)
{
    m_pLevel = pLevel;
    m_pElements = pElements;
    m_pBar = pBar;
    // The parent is only replaced when the new level has one, so a detached level keeps the
    // earlier parent. SwapInLevel puts restored levels under it.
    if (pLevel && pLevel->GetParent()) m_pLevelParent = pLevel->GetParent();
}

void CTIMLevel::SetExperimentName(const char* pszName)
{
    std::memset(m_szExperimentName, 0, sizeof(m_szExperimentName));
    // The buffer is zeroed first and at most kExperimentNameSize - 1 characters are copied, so the
    // name always ends with a zero; a null name leaves it empty.
    if (pszName) StrCopyN(pszName, m_szExperimentName, kExperimentNameSize - 1);
}

int CTIMLevel::SetGravityMode(uint32_t nMode)
{
    // A mode out of range is rejected and the current mode kept; 1 means the mode was set.
    if (nMode >= static_cast<uint32_t>(kGravityModeCount)) return 0;
    m_nGravityMode = nMode;
    return 1;
}

float CTIMLevel::GetGravity(uint32_t nMode)
{
    return kGravityTable[nMode < static_cast<uint32_t>(kGravityModeCount) ? nMode : 0];
}

CFuse* CTIMLevel::GetFuse(const M3DOMNode* pElement) const
{
    // Looked up in the helper store by the element's behaviour pointer; a null element gives null.
    return pElement ? m_helpers.Find<CFuse>(pElement->GetBehaviour()) : nullptr;
}

// --- Services ----------------------------------------------------------------------

M3DOM* CTIMLevel::Manager() const { return m_pHost->GetModelManager(); }

M3DOMScene* CTIMLevel::Scene() const
{
    M3DOM* pManager = Manager();
    // The scene and the log are both reached through the host's model manager, and each is null
    // when there is none.
    return pManager ? pManager->GetScene() : nullptr;
}

CLogFile* CTIMLevel::Log() const
{
    M3DOM* pManager = Manager();
    return pManager ? pManager->GetLog() : nullptr;
}

void CTIMLevel::LogLine(const char* pszFormat, ...) const
{
    CLogFile* pLog = Log();
    if (!pLog) return;
    va_list args;
    va_start(args, pszFormat);
    // The line is formatted into a string first, so the log gets one Write per line.
    const std::string line = FormatToString(pszFormat, args);
    va_end(args);
    pLog->Write(line.c_str());
}

void CTIMLevel::LogOnce(const std::string& key, const char* pszLine) const
{
    // A key is logged only on its first use; the set changes inside const methods, so a warning
    // raised in a loop over elements shows up once.
    if (!m_warned.insert(key).second) return;
    LogLine("%s", pszLine);
}

void CTIMLevel::WarnOnce(const M3DOMNode* pElement, const char* pszWhat) const
{
    const char* pszName = pElement ? pElement->GetName() : "(none)";
    // The key joins the element name and the message with a newline, so the same warning is logged
    // once per element name.
    LogOnce(std::string(pszName) + "\n" + pszWhat, FormatText("CTIMLevel - %s %s\n", pszName, pszWhat).c_str());
}

ILevelConnections* CTIMLevel::Connections() const { return m_pHost->GetConnections(); }

// --- Storing -------------------------------------------------------------------------

int CTIMLevel::Store(CWorldChunk* pChunk)
{
    // Refuses before changing anything when the chunk, a level node or the scene is missing. After
    // this point a failure can leave the bar boards removed and the chunk emptied; callers lay the
    // bar out again afterwards.
    if (!pChunk || !m_pLevel || !m_pElements || !Scene()) return 0;
    if (m_pBar) {
        // Bar boards are taken off before the text is written, so the stored text holds none of
        // them.
        for (M3DOMNode* pEntry : *m_pBar) RemoveBarBoard(pEntry);
    }
    pChunk->ClearData();
    // These three steps set the object ids, plug values and target indices that the text and the
    // link records then store.
    NumberLinkedObjects();
    RecordPlugIndices();
    RecordTargets();
    if (!AppendText(pChunk)) return 0;
    std::vector<uint8_t> rest;
    AppendLinks(&rest);
    AppendDescription(pChunk->IsWideText(), &rest);
    PutU32(&rest, m_nTimeValue);
    PutU32(&rest, m_nGravityMode);
    // Links, description, time value and gravity mode are gathered in memory and appended in one
    // call; this layout must match ReadRecord's order of reads.
    if (!pChunk->AppendData(rest.data(), static_cast<int>(rest.size()))) return 0;
    // The seal covers every byte written so far, since Tell is at the end after appending.
    const std::vector<uint8_t> seal = CRecordSeal::Make(pChunk->GetData(), pChunk->Tell());
    if (!pChunk->AppendData(seal.data(), CRecordSeal::kSize)) return 0;
    // The stored length, seal included, is the success value; 0 means failure.
    return pChunk->Tell();
}

void CTIMLevel::NumberLinkedObjects()
{
    // Ids are reset first, so only the objects numbered below carry one, and AppendLinks skips
    // every object left at -1. Numbers go 0, 1, 2 in walk order to objects under the elements that
    // have at least one linked tag.
    Scene()->GetObjectList()->ResetIds();
    int nNext = 0;
    ForEachNode(m_pElements, [&](M3DOMNode* pNode) {
        for (C3DObject* pObject : pNode->GetObjects()) {
            for (int i = 0; i < pObject->GetTagCount(); ++i) {
                if (pObject->GetTag(i)->pLinked) {
                    // One number per object however many of its tags are linked; the break stops
                    // at the first linked tag.
                    pObject->m_nId = nNext++;
                    break;
                }
            }
        }
    });
}

void CTIMLevel::RecordPlugIndices()
{
    // A plug that sits on no cable (a detonator's own) must not keep an index
    // it got from its template: the restore would hand it a cable's tag.
    ForEachNode(m_pElements, [](M3DOMNode* pNode) {
        // Every plug is first marked unplugged, and then plugs attached to a power tag get that
        // tag's index. For example, with power tags A, B and C and a plug on C, the plug stores 2.
        if (std::strcmp(pNode->GetName(), kPlugName) == 0) pNode->m_fValF = kUnpluggedValue;
    });
    const std::vector<C3DObjectTag*> aTags = TagsOfKind(m_pElements, kTagPower);
    for (size_t i = 0; i < aTags.size(); ++i) {
        // The index is the tag's position among all power tags of the elements subtree, in the
        // order LinkSocketNodes also uses.
        if (aTags[i]->pAttached) aTags[i]->pAttached->m_fValF = static_cast<float>(i);
    }
}

void CTIMLevel::RecordTargets()
{
    // An element without a target (or with one outside the placed elements)
    // stores none, so that a restore never links what was not linked.
    for (M3DOMNode* pElement : *m_pElements) {
        // GetChildIndex turns the linked node into a position among the placed elements, and
        // LinkTargets turns it back into a node after a restore.
        pElement->m_nConnectedTo =
            pElement->m_pLinkedNode ? m_pElements->GetChildIndex(pElement->m_pLinkedNode) : -1;
    }
}

int CTIMLevel::AppendText(CWorldChunk* pChunk)
{
    CStr text;
    Manager()->GetScripter()->WriteMOs(m_pLevel, &text, 0);
    const int nBytes = text.GetLength() + 1; // with the terminating zero
    uint8_t* pStream = nullptr;
    CLZW lzw;
    // Compress allocates the output, which is released with free below. A negative size means
    // compression failed, and nothing has been appended then.
    const int nStream = lzw.Compress(&pStream, reinterpret_cast<const uint8_t*>(text.GetText()), nBytes);
    if (nStream < 0) return 0;
    uint8_t aSize[4];
    PutU32LE(aSize, static_cast<uint32_t>(nStream));
    // Both the size prefix and the stream must be appended; the buffer is freed either way.
    const int bDone = pChunk->AppendData(aSize, 4) && pChunk->AppendData(pStream, nStream);
    std::free(pStream);
    if (!bDone) LogLine("CTIMLevel::Store - ERROR: the level text does not fit into the record\n");
    return bDone;
}

void CTIMLevel::AppendLinks(std::vector<uint8_t>* pOut) const
{
    std::vector<uint8_t> links;
    for (C3DObject* pObject : *Scene()->GetObjectList()) {
        // Only numbered objects are visited, so records name only objects of the placed elements.
        if (pObject->m_nId == -1) continue;
        // A link between two numbered objects is met from both of its tags, so it is written
        // twice, once in each direction.
        for (int i = 0; i < pObject->GetTagCount(); ++i) BuildLinkRecord(pObject, pObject->GetTag(i), &links);
    }
    // The byte length comes first, not the number of records; each record is five 32-bit values,
    // and ReadLinks checks that the length is a whole number of records.
    PutU32(pOut, static_cast<uint32_t>(links.size()));
    pOut->insert(pOut->end(), links.begin(), links.end());
}

void CTIMLevel::BuildLinkRecord(C3DObject* pObject, C3DObjectTag* pTag, std::vector<uint8_t>* pOut) const
{
    const C3DObjectTag* pPartner = pTag->pLinked;
    const C3DObject* pOther = pPartner ? pPartner->pOwner : nullptr;
    // A link that leaves the placed elements could not be found again.
    if (!pOther || pOther->m_nId == -1) return;
    ILevelConnections* pConnections = Connections();
    // Player-made is read from this tag's connection and stored as the float 1.0 or 0.0;
    // RelinkTags writes it back into the partner tag's fValue.
    const int bPlayerMade =
        pTag->pConnection && pConnections && pConnections->IsPlayerMade(pTag->pConnection);
    PutU32(pOut, static_cast<uint32_t>(pObject->m_nId));
    PutU32(pOut, static_cast<uint32_t>(pTag->nIndex));
    PutU32(pOut, static_cast<uint32_t>(pOther->m_nId));
    PutU32(pOut, static_cast<uint32_t>(pPartner->nIndex));
    PutFloat(pOut, bPlayerMade ? 1.0f : 0.0f);
}

void CTIMLevel::AppendDescription(int bWide, std::vector<uint8_t>* pOut) const
{
    // The unit count includes the terminating zero, e.g. "abc" writes 4 and then four bytes, or
    // four two-byte units in wide text.
    const int nUnits = m_description.GetLength() + 1;
    PutU32(pOut, static_cast<uint32_t>(nUnits));
    const char* pszText = m_description.GetText();
    for (int i = 0; i < nUnits; ++i) {
        if (!bWide) {
            pOut->push_back(static_cast<uint8_t>(pszText[i]));
            continue;
        }
        char16_t unit = 0;
        // Each byte is widened on its own, one unit per byte, and written low byte first.
        StrToWide(pszText + i, &unit, 1);
        pOut->push_back(static_cast<uint8_t>(unit));
        pOut->push_back(static_cast<uint8_t>(unit >> 8));
    }
}

// --- Restoring -------------------------------------------------------------------------

int CTIMLevel::Restore(CWorldChunk* pChunk)
{
    // Frame time is skipped and sounds are stopped even when the record is then refused.
    m_pHost->SkipFrameTime();
    m_pHost->StopAllSounds();
    if (!pChunk || !Scene()) return 0;
    SRecord record;
    std::string text;
    // The record is read, checked and expanded before anything in the scene changes, so a damaged
    // record leaves the current level as it is.
    if (!ReadRecord(pChunk, &record) || !ExpandText(record, &text)) return 0;
    int nBlocks = 0;
    // The holder owns the parsed tree until SwapInLevel moves the level node out; resetting it
    // afterwards deletes the holder and whatever else the text put into it.
    std::unique_ptr<M3DOMNode> pHolder(ParseDetached(text, &nBlocks));
    M3DOMNode *pLevel = nullptr, *pElements = nullptr, *pBar = nullptr;
    if (!pHolder || !FindLevelNodes(pHolder.get(), &pLevel, &pElements, &pBar)) return 0;

    // From here on the record is sound: the old level goes, the new one comes.
    Clear();
    SwapInLevel(pLevel, pElements, pBar);
    pHolder.reset();
    BuildRestoredLevel(record);
    // The number of parsed blocks is the success value; ParseDetached has already refused a parse
    // with none.
    return nBlocks;
}

void CTIMLevel::BuildRestoredLevel(const SRecord& record)
{
    // Later steps read what earlier ones made: tags are relinked before connections are built from
    // the links and before plugs are matched to power tags; set-up runs on the relinked elements
    // before targets and fuses are made, and the record's values and counts come last.
    PlaceBar();
    ArrangeLevelBar();
    Scene()->Refresh();
    ResetDirectionDrives();
    RelinkTags(record.links);
    RebuildConnections();
    LinkSocketNodes();
    Scene()->Refresh();
    Scene()->GetObjectList()->SetShadowDirty(1);
    SetupElements(m_pElements);
    SetupElements(m_pBar);
    // The host forgets its element references after the rebuild, because the old nodes were
    // deleted in SwapInLevel.
    m_pHost->ForgetElementReferences();
    LinkTargets();
    MakeFuses();
    TakeRecordValues(record);
}

int CTIMLevel::ReadRecord(CWorldChunk* pChunk, SRecord* pRecord) const
{
    // The seal is checked first, over the whole chunk. SealedLength gives the length of the sealed
    // content, or a negative value when the seal does not match.
    const int64_t nLength = CRecordSeal::SealedLength(pChunk->GetData(), pChunk->GetSize());
    if (nLength < 0) {
        LogLine("CTIMLevel::Restore - ERROR: the record's check does not match: it is damaged\n");
        return 0;
    }
    // Reading starts at 0 whatever the chunk's position was.
    pChunk->Seek(0);
    // The parts are read in the order Store wrote them: stream, links, description, time value and
    // gravity mode.
    if (!ReadStream(pChunk, pRecord) || !ReadLinks(pChunk, pRecord) || !ReadDescription(pChunk, pRecord))
        return 0;
    if (!ReadU32(pChunk, &pRecord->nTimeValue) || !ReadU32(pChunk, &pRecord->nGravityMode)) {
        LogLine("CTIMLevel::Restore - ERROR: the record ends before its time value\n");
        return 0;
    }
    // Bytes behind the gravity mode that are no sound seal are damage.
    if (pChunk->Tell() != nLength) {
        LogLine("CTIMLevel::Restore - ERROR: %lld stray bytes behind the record\n",
                static_cast<long long>(nLength - pChunk->Tell()));
        return 0;
    }
    // A bad gravity mode refuses the record before the level is touched, while the time value is
    // only held to its maximum later.
    if (pRecord->nGravityMode >= static_cast<uint32_t>(kGravityModeCount)) {
        LogLine("CTIMLevel::Restore - ERROR: unknown gravity mode %u\n", pRecord->nGravityMode);
        return 0;
    }
    return 1;
}

int CTIMLevel::ReadStream(CWorldChunk* pChunk, SRecord* pRecord) const
{
    uint32_t nText = 0;
    // A zero size, or one larger than the bytes left, refuses the record before any allocation;
    // e.g. 5000 with 300 bytes left fails.
    if (!ReadU32(pChunk, &nText) || nText == 0 || nText > BytesLeft(pChunk)) {
        LogLine("CTIMLevel::Restore - ERROR: no level text in the record\n");
        return 0;
    }
    pRecord->stream.resize(nText);
    return pChunk->ReadData(pRecord->stream.data(), static_cast<int>(nText));
}

int CTIMLevel::ReadLinks(CWorldChunk* pChunk, SRecord* pRecord) const
{
    uint32_t nLinks = 0;
    // The length must be a whole number of records and fit into the rest of the chunk: two
    // records' worth of bytes gives two entries, and one byte more is refused.
    if (!ReadU32(pChunk, &nLinks) || nLinks % kLinkRecordSize != 0 || nLinks > BytesLeft(pChunk)) {
        LogLine("CTIMLevel::Restore - ERROR: bad size of the link records: %u\n", nLinks);
        return 0;
    }
    std::vector<uint8_t> links(nLinks);
    if (!pChunk->ReadData(links.data(), static_cast<int>(nLinks))) return 0;
    for (uint32_t i = 0; i < nLinks; i += kLinkRecordSize) {
        const uint8_t* p = links.data() + i;
        SLinkRecord link;
        link.nObject = static_cast<int32_t>(GetU32LE(p));
        link.nTag = static_cast<int32_t>(GetU32LE(p + 4));
        link.nOtherObject = static_cast<int32_t>(GetU32LE(p + 8));
        link.nOtherTag = static_cast<int32_t>(GetU32LE(p + 12));
        const uint32_t nFlag = GetU32LE(p + 16);
        // The flag's bits are copied back into a float, the reverse of PutFloat; RelinkTags turns
        // a non-finite value into 0.
        std::memcpy(&link.fPlayerMade, &nFlag, sizeof(nFlag));
        pRecord->links.push_back(link);
    }
    return 1;
}

int CTIMLevel::ReadDescription(CWorldChunk* pChunk, SRecord* pRecord) const
{
    uint32_t nUnits = 0;
    const int nUnitSize = pChunk->IsWideText() ? 2 : 1;
    // The size is checked in 64 bits, so a huge count times 2 cannot wrap past the check.
    if (!ReadU32(pChunk, &nUnits) || static_cast<int64_t>(nUnits) * nUnitSize > BytesLeft(pChunk)) {
        LogLine("CTIMLevel::Restore - ERROR: bad length of the description\n");
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(nUnits) * nUnitSize);
    pChunk->ReadData(bytes.data(), static_cast<int>(bytes.size()));
    // Wide units keep their low bytes; the text ends at its first zero.
    std::string& text = pRecord->description;
    for (uint32_t i = 0; i < nUnits; ++i) {
        // The byte index is the unit number times the unit size, e.g. unit 3 of wide text is byte
        // 6.
        const char c = static_cast<char>(bytes[static_cast<size_t>(i) * nUnitSize]);
        if (c == 0) break;
        text += c;
    }
    return 1;
}

int CTIMLevel::ExpandText(const SRecord& record, std::string* pText) const
{
    uint8_t* pOut = nullptr;
    CLZW lzw;
    // Expand allocates the output, which is freed on both paths.
    const int n = lzw.Expand(&pOut, record.stream.data(), static_cast<int>(record.stream.size()));
    if (n <= 0) {
        std::free(pOut);
        LogLine("CTIMLevel::Restore - ERROR: the level text does not expand\n");
        return 0;
    }
    // strnlen stops at the terminating zero Store wrote, or at n when there is none, so the text
    // never runs past the expanded bytes.
    pText->assign(reinterpret_cast<const char*>(pOut), strnlen(reinterpret_cast<const char*>(pOut), n));
    std::free(pOut);
    return 1;
}

M3DOMNode* CTIMLevel::ParseDetached(const std::string& text, int* pnBlocks)
{
    // The record's objects are found by their numbers: only the new ones may have one.
    Scene()->GetObjectList()->ResetIds();
    // The holder is handed to the caller: deleted here on failure, owned by Restore's unique_ptr
    // on success.
    M3DOMNode* pHolder = Scene()->CreateNode(kRestoreHolderName);
    M3DOMScripter* pScripter = Manager()->GetScripter();
    // A level text never defines templates; one that did would change the
    // game's templates for good, even when the record is refused. The word
    // itself may stand anywhere else (in a node's or a shader's name).
    pScripter->SetTemplatesRefused(1);
    *pnBlocks = pScripter->AddMOsFromText(pHolder, text.data(), static_cast<int>(text.size()),
                                          M3DOMScripter::kModeModify);
    // Template refusal is switched off again before the result is checked, so it never stays on
    // after a failed parse.
    pScripter->SetTemplatesRefused(0);
    // Blocks must have been parsed and the scripter must not report failure; otherwise the partial
    // tree goes with the holder.
    if (*pnBlocks > 0 && !pScripter->HasFailed()) return pHolder;
    LogLine("CTIMLevel::Restore - ERROR: the level text holds no level\n");
    delete pHolder;
    return nullptr;
}

// Only as the level is stored: "level" at the top with the placed elements
// and the bar as its children. A bar nested inside an element (or the other
// way round) would be deleted with it.
int CTIMLevel::FindLevelNodes(M3DOMNode* pHolder, M3DOMNode** ppLevel, M3DOMNode** ppElements,
                              M3DOMNode** ppBar) const
{
    *ppLevel = FindChildByName(pHolder, kLevelName);
    *ppElements = *ppLevel ? FindChildByName(*ppLevel, kElementsName) : nullptr;
    *ppBar = *ppLevel ? FindChildByName(*ppLevel, kBarName) : nullptr;
    // A level node alone is not enough: both children must be present, or the record is refused.
    if (*ppElements && *ppBar) return 1;
    LogLine("CTIMLevel::Restore - ERROR: the level text lacks \"%s\" with \"%s\" and \"%s\" in it\n",
            kLevelName, kElementsName, kBarName);
    return 0;
}

void CTIMLevel::SwapInLevel(M3DOMNode* pLevel, M3DOMNode* pElements, M3DOMNode* pBar)
{
    // The restored level goes under the parent of the earlier level when one is known, else under
    // the scene root.
    M3DOMNode* pParent = m_pLevelParent ? m_pLevelParent : Scene()->GetRoot();
    if (m_pLevel) {
        M3DOMNode* pOld = m_pLevel;
        // The members are cleared before anything is deleted, and helpers owned by any node of the
        // old level go before the nodes themselves.
        m_pLevel = m_pElements = m_pBar = nullptr;
        m_helpers.DeleteOwnedBy(SubtreeSet(pOld));
        delete pOld; // unlinks itself from its parent and every pointer at it
    }
    Scene()->Reparent(pLevel, pParent);
    m_pLevel = pLevel;
    m_pElements = pElements;
    m_pBar = pBar;
}

void CTIMLevel::PlaceBar()
{
    // The bar goes to the fixed relative position kBarX, kBarY, and its target is set to that
    // position whatever the record held.
    m_pBar->m_bRelativePosition = 1;
    m_pBar->m_vPosRel.x = kBarX;
    m_pBar->m_vPosRel.y = kBarY;
    m_pBar->SetTargetToPosition();
}

void CTIMLevel::ResetDirectionDrives()
{
    for (M3DOMNode* pElement : *m_pElements) {
        if (pElement->m_nID != kDirectionDriveKind) continue;
        M3DOMNode* pChild = pElement->GetChild(0);
        if (pChild) {
            // Only the first child's x rotation is reset; an element of this kind with no child is
            // logged once.
            pChild->m_vRot.x = 0.0f;
        } else {
            LogOnce("62 child", "CTIMLevel::Restore - WARNING: a direction drive has no child\n");
        }
    }
}

void CTIMLevel::RelinkTags(const std::vector<SLinkRecord>& links)
{
    // Only the objects of the placed elements carry numbers a record may name.
    std::unordered_map<int, C3DObject*> objects;
    // The map holds only numbered objects owned by nodes under the elements, so a record cannot
    // reach an object elsewhere in the scene; emplace keeps the first object with a given number.
    for (C3DObject* pObject : *Scene()->GetObjectList()) {
        if (pObject->m_nId != -1 && IsInSubtree(pObject->GetOwner(), m_pElements))
            objects.emplace(pObject->m_nId, pObject);
    }
    int nSkipped = 0;
    for (const SLinkRecord& link : links) {
        C3DObjectTag* pA = FindLinkTag(objects, link.nObject, link.nTag);
        C3DObjectTag* pB = FindLinkTag(objects, link.nOtherObject, link.nOtherTag);
        // A record is skipped when either side is missing, when both name the same tag, or when
        // the two tags differ in kind, e.g. a wheel tag paired with a rope tag.
        if (!pA || !pB || pA == pB || CElementAccess::TagKind(pA) != CElementAccess::TagKind(pB)) {
            ++nSkipped;
            continue;
        }
        C3DObject::LinkTags(pA, pB);
        // The stored player-made flag goes into the second tag's fValue, where MakeConnection
        // reads it through the partner.
        pB->fValue = std::isfinite(link.fPlayerMade) ? link.fPlayerMade : 0.0f;
    }
    if (nSkipped) LogLine("CTIMLevel::Restore - WARNING: %d link records point nowhere\n", nSkipped);
    // Recounted from the tags, not from the records: each link has two linked tags, the same two
    // that CutConnection subtracts.
    m_nLinkCount = CountLinkedTags();
}

C3DObjectTag* CTIMLevel::FindLinkTag(const std::unordered_map<int, C3DObject*>& objects, int32_t nObject,
                                     int32_t nTag) const
{
    auto it = objects.find(nObject);
    // An unknown object, or a tag index outside 0 to count minus 1, gives null.
    if (it == objects.end() || nTag < 0 || nTag >= it->second->GetTagCount()) return nullptr;
    return it->second->GetTag(nTag);
}

int CTIMLevel::CountLinkedTags() const
{
    int n = 0;
    ForEachTag(m_pElements, [&](C3DObject*, C3DObjectTag* pTag) {
        if (pTag->pLinked) ++n;
    });
    return n;
}

void CTIMLevel::LinkTargets()
{
    // Stored indices are positions among the placed elements as RecordTargets wrote them; -1 means
    // no target.
    const int nCount = m_pElements->GetChildCount();
    for (M3DOMNode* pElement : *m_pElements) {
        const int nIndex = pElement->m_nConnectedTo;
        if (nIndex == -1) continue;
        // An index outside the children is logged once and reset to -1, so the next store writes
        // no target for it.
        if (nIndex < 0 || nIndex >= nCount) {
            LogOnce("target", "CTIMLevel::Restore - WARNING: a target index points nowhere\n");
            pElement->m_nConnectedTo = -1;
            continue;
        }
        pElement->m_pLinkedNode = m_pElements->GetChild(nIndex);
    }
}

void CTIMLevel::MakeFuses()
{
    for (M3DOMNode* pElement : *m_pElements) MakeFuse(pElement);
}

CFuse* CTIMLevel::MakeFuse(M3DOMNode* pElement)
{
    // Only elements named kFuseName get a fuse; the helper the element's behaviour pointed to is
    // deleted before the new one is made.
    if (!pElement || std::strcmp(pElement->GetName(), kFuseName) != 0 || !Scene()) return nullptr;
    m_helpers.Delete(pElement->GetBehaviour());
    auto pFuse = std::make_unique<CFuse>(this, Scene()->GetParticles(), pElement, m_pHost->GetFuseShader());
    pFuse->BuildCurveFromChildren();
    // The helper store owns the fuse, keyed to the element, and the element's behaviour points at
    // it, so DeleteOwnedBy removes it with the element.
    CFuse* pMade = m_helpers.Adopt(std::move(pFuse), pElement);
    pElement->SetBehaviour(pMade);
    return pMade;
}

CFuse* CTIMLevel::CurrentCord(M3DOMNode* pElement)
{
    CFuse* pCord = GetFuse(pElement);
    if (!pCord) return nullptr;
    if (Scene()) Scene()->Refresh(pElement);
    // The element is refreshed first, so the curve is rebuilt from its children as they are now.
    pCord->BuildCurveFromChildren();
    return pCord;
}

void CTIMLevel::TakeRecordValues(const SRecord& record)
{
    m_description = record.description.c_str();
    // Time is held to kMaxTimeValue, and that is logged; the counter and its copy start from the
    // held value.
    m_nTimeValue = std::min(record.nTimeValue, kMaxTimeValue);
    if (m_nTimeValue != record.nTimeValue)
        LogLine("CTIMLevel::Restore - time value %u held to %u\n", record.nTimeValue, kMaxTimeValue);
    m_nGravityMode = record.nGravityMode;
    m_dTimeCounter = static_cast<double>(m_nTimeValue);
    m_nTimeCopy = static_cast<int>(m_nTimeValue);
    // The bonus and the placed-part count are worked out from the rebuilt bar and elements, so
    // they come after the rebuild.
    m_nPartsBonus = ComputePartsBonus();
    m_pHost->SetPlacedPartsCount(CountPlacedParts());
}

int CTIMLevel::LoadCurrent(CWorldChunk* pChunk)
{
    m_pHost->StopAllSounds();
    // Only an experiment that was read whole becomes current: the next save
    // goes into the current one, and a damaged one must stay as it is.
    const int nResult = Restore(pChunk);
    // The current chunk, the name and the changed flag are set only on success; a failed load
    // keeps the previous current chunk.
    if (nResult) {
        m_pHost->SetCurrentChunk(pChunk);
        SetExperimentName(pChunk->GetName());
        m_bChanged = 0;
        m_pHost->RecordLoadTime();
    }
    return nResult;
}

// --- Saving and new experiments -----------------------------------------------------------

int CTIMLevel::SaveLab()
{
    CWorldChunk* pChunk = m_pHost->GetCurrentChunk();
    // With no current chunk a new one is added under the experiment name; if that fails, nothing
    // is written.
    if (!pChunk) pChunk = m_pHost->AddChunk(m_szExperimentName);
    if (!pChunk) return ReportSaveFailure();
    // The chunk's name field is shorter than the experiment name: what the lab
    // keeps is what the player sees from now on.
    pChunk->SetName(m_szExperimentName);
    SetExperimentName(pChunk->GetName());
    // The level-start chunk is converted to the lab's text width before it may be restored.
    m_levelStartChunk.ConvertWideText(m_bUnicode);
    // In game mode the level is first rebuilt from its start chunk, so what gets stored is the
    // level start and not the state as played.
    if (m_pHost->IsGameMode() && !Restore(&m_levelStartChunk)) return ReportSaveFailure();
    const int nResult = Store(pChunk);
    // The bar is laid out again whether storing worked or not, because Store took its boards off.
    LayOutLevelBar();
    if (!nResult) return ReportSaveFailure();
    // Writing the lab file is a step of its own; a stored chunk whose file write fails still
    // reports failure and leaves the changed flags set.
    if (!m_pHost->WriteLabFile()) return ReportSaveFailure();
    // One notice, and only once the file holds the experiment: a "saved"
    // before a failed write would tell the player the opposite of the truth.
    const std::string saved = FormatText("'%s' %s", pChunk->GetName(), m_pHost->LookupString("saved"));
    m_pHost->PushMessage(saved.c_str());
    m_bChanged = 0;
    m_bEdited = 0;
    // Returns the stored byte count.
    return nResult;
}

int CTIMLevel::ReportSaveFailure()
{
    m_pHost->PushNotice("lab_not_saved");
    LogLine("CTIMLevel::SaveLab - ERROR: the lab was not saved\n");
    return 0;
}

std::string CTIMLevel::FormatText(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string text = FormatToString(pszFormat, args);
    va_end(args);
    return text;
}

void CTIMLevel::NewExperiment()
{
    // Always cleared: a level with bar entries but no placed element is still a level.
    Clear();
    SetExperimentName(m_pHost->LookupString("new_experiment"));
    m_pHost->SetCurrentChunk(nullptr);
    // Clearing the current chunk makes the next SaveLab add a new chunk instead of writing into
    // the loaded one.
    m_nTimeValue = kNewTimeValue;
    m_nPartsBonus = 0;
    m_bChanged = 0;
    m_bEdited = 1;
    m_description = "";
    m_pHost->ResetExperimentCounter();
    m_nGravityMode = 0;
}

// --- Contents --------------------------------------------------------------------------------

void CTIMLevel::Clear()
{
    // The selection is folded back in first, so its elements are deleted too; connections are cut
    // before any element is deleted, and the link count ends at zero.
    DropSelection();
    if (m_pElements) CutAllConnections(m_pElements);
    DeleteAllElements(m_pElements);
    DeleteAllElements(m_pBar);
    m_nLinkCount = 0;
}

void CTIMLevel::DropSelection()
{
    M3DOMNode* pSelection = m_pHost->GetSelection();
    M3DOMScene* pScene = Scene();
    if (!pSelection || !m_pElements || !pScene || pSelection == m_pElements) return;
    // Selected elements move back among the placed elements, and the count rises by the touching
    // links made.
    pScene->MoveChildren(pSelection, m_pElements);
    m_nLinkCount += M3DOMNode::ConnectTouchingTags(m_pElements, m_pElements);
}

CTIMLevel::SCutFlags CTIMLevel::CutConnection(C3DObjectTag* pTag)
{
    SCutFlags flags;
    // The cut starts from the connection's first tag where possible, so the same pair is unlinked
    // whichever end was given.
    C3DObjectTag* pA = ConnectionStart(pTag);
    C3DObjectTag* pB = pA ? pA->pLinked : nullptr;
    // A tag with no partner gives all-false flags and changes nothing.
    if (!pB) return flags;
    const int nKind = CElementAccess::TagKind(pA);
    // The plugs go last, when nothing more is read from the tags (a plug may
    // hold one); a plug inside the other goes with it.
    M3DOMNode* pPlugA = nKind == kTagPower ? pA->pAttached : nullptr;
    M3DOMNode* pPlugB = nKind == kTagPower ? pB->pAttached : nullptr;
    // When one plug lies inside the other, only the outer one is kept for deletion, since deleting
    // it takes the inner one along.
    if (pPlugB && pPlugA && IsInSubtree(pPlugB, pPlugA)) pPlugB = nullptr;
    if (pPlugA && pPlugB && IsInSubtree(pPlugA, pPlugB)) pPlugA = nullptr;
    // Either tag may hold the connection handle; both are cleared, and the service entry is
    // removed only when a service exists.
    void* pConnection = pA->pConnection ? pA->pConnection : pB->pConnection;
    C3DObject::UnlinkTag(pA);
    pA->pConnection = nullptr;
    pB->pConnection = nullptr;
    ILevelConnections* pConnections = Connections();
    if (pConnection && pConnections) pConnections->RemoveConnection(pConnection);
    // Two linked tags per link, matching CountLinkedTags.
    m_nLinkCount -= 2;
    flags.bBelt = nKind == kTagWheel;
    flags.bCable = nKind == kTagPower;
    flags.bRope = nKind == kTagRope;
    DeletePlug(pPlugA);
    DeletePlug(pPlugB);
    return flags;
}

C3DObjectTag* CTIMLevel::ConnectionStart(C3DObjectTag* pTag) const
{
    if (!pTag) return nullptr;
    // The connection's first tag when that is this tag or its partner;
    // otherwise this tag, so that the given tag is always the one cut.
    ILevelConnections* pConnections = Connections();
    C3DObjectTag* pFirst =
        pTag->pConnection && pConnections ? pConnections->GetFirstTag(pTag->pConnection) : nullptr;
    // For example, a tag whose connection starts at its partner gives the partner, and a first tag
    // outside this pair gives the tag itself.
    return pFirst && (pFirst == pTag || pFirst == pTag->pLinked) ? pFirst : pTag;
}

void CTIMLevel::DeletePlug(M3DOMNode* pPlug)
{
    if (!pPlug) return;
    // A node the level is working through (an element being deleted, a node
    // whose connections are being cut) stays: a plug that is it, or holds it,
    // is left to that work.
    for (M3DOMNode* pBusy : m_busy) {
        if (IsInSubtree(pBusy, pPlug)) return;
    }
    {
        // A plug may itself be plugged in or carry a cable of its own (a
        // detonator's plug): those connections go first, or the list would
        // keep records of tags freed with the plug.
        CBusy busy(&m_busy, pPlug);
        CutElementConnections(pPlug);
    }
    // Helpers owned by anything in the plug's subtree are deleted before the nodes.
    m_helpers.DeleteOwnedBy(SubtreeSet(pPlug));
    if (M3DOMNode* pParent = pPlug->GetParent()) {
        // A plug with a parent is removed through that parent; a loose one is deleted directly.
        pParent->RemoveChild(pPlug, 1);
    } else {
        delete pPlug;
    }
}

CTIMLevel::SCutCounts CTIMLevel::CutAllConnections(M3DOMNode* pNode)
{
    SCutCounts counts;
    if (!pNode) return counts;
    // The node stays busy for the whole call, so a plug that is this node or holds it is never
    // deleted by a nested cut.
    CBusy busy(&m_busy, pNode);
    // Searched afresh after every cut: a cut may delete a power plug among
    // the node's elements.
    const int aKinds[3] = {kTagWheel, kTagPower, kTagRope};
    for (int nKind : aKinds) {
        while (C3DObjectTag* pTag = FirstLinkedTagBelow(pNode, nKind)) {
            const SCutFlags flags = CutConnection(pTag);
            counts.nBelts += flags.bBelt;
            counts.nCables += flags.bCable;
            counts.nRopes += flags.bRope;
        }
    }
    for (M3DOMNode* pElement : *pNode) pElement->DisconnectAllTags();
    return counts;
}

void CTIMLevel::DeleteAllElements(M3DOMNode* pList)
{
    if (!pList) return;
    // The list node is busy while its elements go, so no nested plug deletion removes the list
    // itself.
    CBusy busy(&m_busy, pList);
    // One element at a time: deleting one may delete a power plug that is
    // another element of the list.
    while (pList->GetChildCount() > 0) {
        const int nBefore = pList->GetChildCount();
        // Always the first child, since the list closes up after each delete.
        DeleteElement(pList->GetChild(0));
        if (pList->GetChildCount() >= nBefore) break; // never loops when a delete fails
    }
}

void CTIMLevel::DeleteElement(M3DOMNode* pElement)
{
    if (!pElement) return;
    {
        // Busy only for the clean-up steps; FreeElement runs after the guard is gone.
        CBusy busy(&m_busy, pElement);
        // Nothing of the running world may keep pointing at what goes: force
        // fields, flame affectors, looping sounds (before the cones go).
        m_stepper.ReleaseElement(pElement);
        // Other elements that target this one lose both the pointer and the index.
        ForgetTargetsOf(pElement);
        DeleteTagAttachments(pElement);
        DeleteKindAttachments(pElement);
        CutElementConnections(pElement);
        DeleteKindParticles(pElement);
    }
    FreeElement(pElement);
}

void CTIMLevel::ForgetTargetsOf(const M3DOMNode* pElement)
{
    if (!m_pElements) return;
    for (M3DOMNode* pOther : *m_pElements) {
        if (pOther->m_pLinkedNode != pElement) continue;
        pOther->m_pLinkedNode = nullptr;
        pOther->m_nConnectedTo = -1;
    }
}

void CTIMLevel::DeleteTagAttachments(M3DOMNode* pElement)
{
    if (C3DObjectTag* pHeat = pElement->GetTagOfKind(kTagHeat, 0)) {
        // The Heat tag's second slot is deleted only when its first slot held a particle entry
        // that was found and freed.
        if (DeleteParticleEntry(pHeat->pSlotA)) {
            pHeat->pSlotA = nullptr;
            DeleteSlotObject(&pHeat->pSlotB);
        }
    }
    if (C3DObjectTag* pLight = pElement->GetTagOfKind(kTagLight, 0)) DeleteSlotObject(&pLight->pSlotB);
    // Magnetic tags 0 and 1 are both looked up.
    for (int i = 0; i < 2; ++i) {
        if (C3DObjectTag* pMagnet = pElement->GetTagOfKind(kTagMagnetic, i))
            DeleteSlotObject(&pMagnet->pSlotB);
    }
}

void CTIMLevel::DeleteKindAttachments(M3DOMNode* pElement)
{
    const int nKind = pElement->m_nID;
    if (nKind == 73) {
        if (C3DObjectTag* pLight = FindKindTag(pElement, kTagLight, 0)) DeleteSlotObject(&pLight->pSlotA);
    } else if (nKind == 51) {
        DeleteSlotParticles(FindNamedTag(pElement, "Explode"));
        DeleteSlotParticles(FindNamedTag(pElement, "Engine"));
    } else if (nKind == 58 || nKind == 59 || nKind == 61) {
        DeleteWindAttachment(FindKindTag(pElement, kTagWind, 0));
        if (nKind == 61) DeleteWindAttachment(FindKindTag(pElement, kTagWind, 1));
    } else if (nKind == 60) {
        if (C3DObjectTag* pFlag = FindNamedTag(pElement, "Flag")) {
            if (pFlag->pSlotA) m_pHost->RemoveEffect(pFlag->pSlotA);
            pFlag->pSlotA = nullptr;
        }
    }
    // Fuse elements lose their helper here; the behaviour pointer is cleared only when the helper
    // store deleted one.
    if (std::strcmp(pElement->GetName(), kFuseName) == 0 && m_helpers.Delete(pElement->GetBehaviour()))
        pElement->SetBehaviour(nullptr);
}

void CTIMLevel::DeleteWindAttachment(C3DObjectTag* pWind)
{
    if (!pWind) return;
    // A wind tag loses its object slot and both particle slots.
    DeleteSlotObject(&pWind->pSlotB);
    DeleteSlotParticles(pWind);
}

void CTIMLevel::CutElementConnections(M3DOMNode* pElement)
{
    // Power first, then wheel, then rope; each search starts afresh after a cut, since a cut may
    // delete a plug inside this element.
    const int aKinds[3] = {kTagPower, kTagWheel, kTagRope};
    for (int nKind : aKinds) {
        while (C3DObjectTag* pTag = FirstLinkedTagIn(pElement, nKind)) CutConnection(pTag);
    }
}

void CTIMLevel::DeleteKindParticles(M3DOMNode* pElement)
{
    const int nKind = pElement->m_nID;
    if (nKind == 49) {
        M3DOMNode* pChild = pElement->GetChild(0);
        // A missing child is logged once and the smoke step is skipped.
        if (!pChild) LogOnce("49 child", "CTIMLevel::DeleteElement - WARNING: a cannon has no child\n");
        if (pChild) DeleteSlotParticles(FindNamedTag(pChild, "Smoke"));
    } else if (nKind == 43 || nKind == 33) {
        DeleteSlotParticles(FindNamedTag(pElement, "Spark01"));
        DeleteSlotParticles(FindNamedTag(pElement, "Spark02"));
    } else if (nKind == 53) {
        DeleteSlotParticles(FindNamedTag(pElement, "Gas"));
    } else if (nKind == 71) {
        DeleteSlotParticles(FindNamedTag(pElement, "Explode"));
    } else if (nKind == 55) {
        for (M3DOMNode* pChild : *pElement) {
            if (DeleteParticleEntry(pChild->GetBehaviour())) pChild->SetBehaviour(nullptr);
        }
    }
    // Explosives are known by a name containing "dynamite" or by their kind.
    const int bExplosive = std::strstr(pElement->GetName(), "dynamite") || nKind == 39 || nKind == 56 ||
                           nKind == 76 || nKind == 77 || nKind == 78;
    if (bExplosive) DeleteSlotParticles(FindNamedTag(pElement, "Explode"));
}

C3DObjectTag* CTIMLevel::FindNamedTag(M3DOMNode* pElement, const char* pszName)
{
    C3DObjectTag* pTag = pElement->FindTag(pszName);
    if (!pTag) {
        // The key is kind plus tag name, so the warning shows once per kind and tag, not once per
        // element.
        const std::string key = std::to_string(pElement->m_nID) + " " + pszName;
        const std::string line =
            FormatText("CTIMLevel::DeleteElement - WARNING: element \"%s\" (kind %d) has no "
                       "tag \"%s\"\n",
                       pElement->GetName(), pElement->m_nID, pszName);
        LogOnce(key, line.c_str());
    }
    return pTag;
}

C3DObjectTag* CTIMLevel::FindKindTag(M3DOMNode* pElement, int nCode, int n)
{
    C3DObjectTag* pTag = pElement->GetTagOfKind(nCode, n);
    if (!pTag) {
        // The key leaves n out, so only the first missing index for a pair of element kind and tag
        // kind is logged.
        const std::string key = std::to_string(pElement->m_nID) + " kind " + std::to_string(nCode);
        const std::string line =
            FormatText("CTIMLevel::DeleteElement - WARNING: element \"%s\" (kind %d) lacks "
                       "tag %d of kind %d\n",
                       pElement->GetName(), pElement->m_nID, n, nCode);
        LogOnce(key, line.c_str());
    }
    return pTag;
}

void CTIMLevel::DeleteSlotParticles(C3DObjectTag* pTag)
{
    if (!pTag) return;
    // Each slot is cleared only when the particle list held its entry and freed it.
    if (DeleteParticleEntry(pTag->pSlotA)) pTag->pSlotA = nullptr;
    if (DeleteParticleEntry(pTag->pSlotB)) pTag->pSlotB = nullptr;
}

void CTIMLevel::DeleteSlotObject(void** ppSlot)
{
    // The slot is cleared only when the helper store deleted something.
    if (m_helpers.Delete(*ppSlot)) *ppSlot = nullptr;
}

int CTIMLevel::DeleteParticleEntry(void* pEntry)
{
    // Only an entry that the particle list holds is freed: the pointer is
    // compared, never followed, so a slot holding something else is safe.
    M3DOMScene* pScene = Scene();
    COwnedPtrList<CParticleSystemEntry>* pList = pScene ? pScene->GetParticles() : nullptr;
    if (!pEntry || !pList) return 0;
    CParticleSystemEntry* pDetached = pList->Detach(static_cast<CParticleSystemEntry*>(pEntry));
    delete pDetached;
    // 1 when an entry was freed.
    return pDetached != nullptr;
}

void CTIMLevel::FreeElement(M3DOMNode* pElement)
{
    m_helpers.DeleteOwnedBy(SubtreeSet(pElement));
    if (M3DOMNode* pParent = pElement->GetParent()) {
        pParent->RemoveChild(pElement, 1);
    } else {
        delete pElement;
    }
}

// --- Connections ---------------------------------------------------------------------------

int CTIMLevel::RebuildConnections()
{
    M3DOMScene* pScene = Scene();
    ILevelConnections* pConnections = Connections();
    if (!pScene || !pConnections) return 0;
    pScene->Refresh();
    int nMade = 0;
    for (C3DObject* pObject : *pScene->GetObjectList()) {
        // Each linked pair gives one connection: the first tag visited makes it and stores the
        // handle in both tags, so the partner is passed over.
        for (int i = 0; i < pObject->GetTagCount(); ++i) nMade += MakeConnection(pObject->GetTag(i));
    }
    pScene->Refresh();
    // Two updates, then kSettleSteps fixed steps of kSettleStep, all with the current running
    // flag.
    pConnections->Update(m_bRunning);
    pConnections->Update(m_bRunning);
    for (int i = 0; i < kSettleSteps; ++i) pConnections->Step(kSettleStep, m_bRunning);
    return nMade;
}

int CTIMLevel::MakeConnection(C3DObjectTag* pTag)
{
    C3DObjectTag* pPartner = pTag->pLinked;
    const int nKind = CElementAccess::TagKind(pTag);
    // No connection is made for an unlinked tag, a tag that already has one, a kind that is not a
    // connection kind, or a partner of a different kind.
    if (!pPartner || pTag->pConnection || !IsConnectionKind(nKind) || CElementAccess::TagKind(pPartner) != nKind) return 0;
    // Wheel gives a belt, power a cable, and anything else (only rope gets this far) a rope.
    const char* pszShader = nKind == kTagWheel ? "drive_belt" : nKind == kTagPower ? "power_cable" : "rope";
    ILevelConnections* pConnections = Connections();
    void* pConnection = pConnections->AddConnection(pTag, pPartner, pszShader);
    if (!pConnection) return 0;
    // Player-made comes from the partner's fValue as RelinkTags set it, e.g. 1.0 gives 1;
    // non-finite or huge values give 0.
    pConnections->SetPlayerMade(pConnection, FloatToInt(pPartner->fValue));
    pTag->pConnection = pConnection;
    pPartner->pConnection = pConnection;
    return 1;
}

void CTIMLevel::LinkSocketNodes()
{
    if (!m_pElements) return;
    const std::vector<C3DObjectTag*> aTags = TagsOfKind(m_pElements, kTagPower);
    ForEachNode(m_pElements, [&](M3DOMNode* pNode) {
        // Plugs marked unplugged are left alone.
        if (std::strcmp(pNode->GetName(), kPlugName) != 0 || pNode->m_fValF == kUnpluggedValue) return;
        const float f = pNode->m_fValF;
        // The value must be a whole number from 0 to size minus 1, and NaN fails the f >= 0 test.
        // With 3 power tags, 2.0 is taken, while 3.0 or 1.5 is logged and skipped.
        if (!(f >= 0.0f) || f >= static_cast<float>(aTags.size()) || f != std::floor(f)) {
            LogOnce("plug", "CTIMLevel::LinkSocketNodes - WARNING: a power plug names no power tag\n");
            return;
        }
        C3DObjectTag* pTag = aTags[static_cast<size_t>(f)];
        if (!IsPlugOfTag(pNode, pTag)) {
            LogOnce("plug owner", "CTIMLevel::LinkSocketNodes - WARNING: a power plug names the tag of another part\n");
            return;
        }
        // The tag at that index points back at its plug, the reverse of what RecordPlugIndices
        // read.
        pTag->pAttached = pNode;
    });
}

// Records written before unplugged plugs were marked give a detonator's own
// plug the index 0. A cable's plug hangs below the part that holds its tag
// (or stands on its own); a plug inside another part never belongs to it.
int CTIMLevel::IsPlugOfTag(const M3DOMNode* pPlug, const C3DObjectTag* pTag) const
{
    const M3DOMNode* pParent = pPlug->GetParent();
    // A plug directly under the placed elements, or with no parent, may belong to any tag;
    // otherwise the tag's node must lie inside the plug's parent.
    if (!pParent || pParent == m_pElements) return 1;
    const M3DOMNode* pTagNode = pTag->pOwner ? pTag->pOwner->GetOwner() : nullptr;
    return pTagNode && IsInSubtree(pTagNode, pParent);
}

// --- Editor support ----------------------------------------------------------------------------

CTIMLevel::SSnap CTIMLevel::FindSnapTag(M3DOMNode* pDragged)
{
    // Only a candidate strictly closer than the best so far replaces it, so the first of equal
    // distances wins.
    SSnap snap;
    if (!pDragged || !m_pElements) return snap;
    std::vector<std::pair<C3DObject*, C3DObjectTag*>> aTags;
    ForEachTag(pDragged, [&](C3DObject* pObject, C3DObjectTag* pTag) {
        const int nKind = CElementAccess::TagKind(pTag);
        // Only pipe and gear tags of the dragged element can snap.
        if (nKind == kTagPipe || nKind == kTagGear) aTags.emplace_back(pObject, pTag);
    });
    for (M3DOMNode* pOther : *m_pElements) {
        // The dragged element itself is skipped, and other elements take part only when their
        // m_nTagSnap is set.
        if (pOther == pDragged || !pOther->m_nTagSnap) continue;
        for (const auto& tag : aTags) {
            C3DObjectTag* pFound = nullptr;
            C3DObject* pFoundObject = nullptr;
            const float fDistance = pOther->FindNearestTag(tag.second, &pFound, &pFoundObject);
            // !(d < best) also rejects a NaN distance.
            if (!pFound || !(fDistance < snap.fDistance)) continue;
            snap.fDistance = fDistance;
            snap.pTag = tag.second;
            snap.pObject = tag.first;
            snap.pElement = pDragged;
            snap.pOtherTag = pFound;
            snap.pOtherObject = pFoundObject;
            snap.pOtherElement = pOther;
        }
    }
    return snap;
}

int CTIMLevel::SelectInFrustum(M3DOMNode* pNode, const CFrustum& frustum, M3DOMNode* pTarget)
{
    if (!pNode || !pTarget || !Scene()) return 0;
    std::vector<C3DObject*> aObjects;
    // Objects are collected first and moved afterwards, so reparenting does not disturb the walk.
    CollectInFrustum(pNode, frustum, &aObjects);
    int nMoved = 0;
    for (C3DObject* pObject : aObjects) {
        M3DOMNode* pOwner = pObject->GetOwner();
        // The owning element is found with FindAncestorByBks(1). Fixed elements, elements with an
        // ancestor found by FindAncestorByBks(6) and elements already under the target are
        // skipped.
        M3DOMNode* pElement = pOwner ? pOwner->FindAncestorByBks(1) : nullptr;
        if (!pElement || pElement->m_nFixed || pElement->FindAncestorByBks(6) || pTarget->HasChild(pElement))
            continue;
        if (IsInSubtree(pTarget, pElement)) continue; // never below itself
        Scene()->Reparent(pElement, pTarget);
        ++nMoved;
    }
    return nMoved;
}

void CTIMLevel::CollectInFrustum(M3DOMNode* pNode, const CFrustum& frustum, std::vector<C3DObject*>* pObjects)
{
    // Children are visited before the node's own objects; only visible objects inside the frustum
    // are kept.
    for (M3DOMNode* pChild : *pNode) CollectInFrustum(pChild, frustum, pObjects);
    for (C3DObject* pObject : pNode->GetObjects()) {
        if (pObject->m_bVisible && pObject->IsInFrustum(frustum)) pObjects->push_back(pObject);
    }
}

int CTIMLevel::SelectFusesInRect(const CVector3& vCornerA, const CVector3& vCornerB, M3DOMNode* pTarget)
{
    if (!m_pElements || !pTarget || !Scene()) return 0;
    // The corners may come in any order. The test is strict, so a sample lying exactly on an edge
    // does not count.
    const float fMinX = std::min(vCornerA.x, vCornerB.x), fMaxX = std::max(vCornerA.x, vCornerB.x);
    const float fMinY = std::min(vCornerA.y, vCornerB.y), fMaxY = std::max(vCornerA.y, vCornerB.y);
    std::vector<M3DOMNode*> aElements = ChildrenOf(m_pElements);
    int nMoved = 0;
    std::vector<CVector3> aSamples;
    // Walks from the last child back to the first; each fuse moves at most once, at its first
    // sample inside the rectangle.
    for (auto it = aElements.rbegin(); it != aElements.rend(); ++it) {
        M3DOMNode* pElement = *it;
        if (pElement->m_nFixed || std::strcmp(pElement->GetName(), kFuseName) != 0) continue;
        CFuse* pFuse = CurrentCord(pElement);
        if (!pFuse) continue;
        pFuse->Sample(CFuse::kSampleStep, &aSamples);
        for (const CVector3& v : aSamples) {
            if (v.x > fMinX && v.x < fMaxX && v.y > fMinY && v.y < fMaxY) {
                Scene()->Reparent(pElement, pTarget);
                ++nMoved;
                break;
            }
        }
    }
    return nMoved;
}

// --- Fuses and connections ------------------------------------------------------------------

int CTIMLevel::IgniteFuseAt(M3DOMNode* pFuse, M3DOMNode* pSource, const CVector3& vPoint)
{
    CFuse* pCord = GetFuse(pFuse);
    // Ignition coming from another fuse is flagged to IgniteNear; an element with no fuse helper
    // gives 0.
    const int bFromFuse = pSource && std::strcmp(pSource->GetName(), kFuseName) == 0;
    return pCord ? pCord->IgniteNear(vPoint, bFromFuse) : 0;
}

int CTIMLevel::IgniteFuseAtFraction(M3DOMNode* pFuse, float fFraction, const CVector3& vPoint)
{
    CFuse* pCord = GetFuse(pFuse);
    return pCord ? pCord->IgniteAtFraction(fFraction, vPoint) : 0;
}

M3DOMNode* CTIMLevel::FindFuseAt(M3DOMNode* pNode, const CVector3& vPoint)
{
    if (!pNode) return nullptr;
    for (M3DOMNode* pElement : *pNode) {
        // Fixed elements are never picked; the first other fuse within kPickDistance wins.
        if (pElement->m_nFixed) continue;
        CFuse* pCord = CurrentCord(pElement);
        if (pCord && pCord->IsNear(vPoint, CFuse::kPickDistance)) return pElement;
    }
    return nullptr;
}

int CTIMLevel::FusesInLevelArea(M3DOMNode* pNode)
{
    // A null node counts as inside the area, and elements with no fuse are skipped.
    if (!pNode) return 1;
    for (M3DOMNode* pElement : *pNode) {
        CVector3 vMin, vMax;
        if (!GetFuseBounds(pElement, &vMin, &vMax)) continue;
        // The whole bounding box must lie within the board limits; a single fuse outside gives 0.
        if (vMin.x < kLevelAreaMinX || vMax.x > kLevelAreaMaxX || vMin.y < kLevelAreaMinY ||
            vMax.y > kLevelAreaMaxY)
            return 0;
    }
    return 1;
}

int CTIMLevel::GetFuseBounds(M3DOMNode* pFuse, CVector3* pMin, CVector3* pMax)
{
    CFuse* pCord = CurrentCord(pFuse);
    if (!pCord) return 0;
    pCord->GetBounds(pMin, pMax);
    return 1;
}

void* CTIMLevel::FindConnectionAt(const CVector3& vPoint)
{
    ILevelConnections* pConnections = Connections();
    return pConnections ? pConnections->FindConnectionAt(vPoint) : nullptr;
}

int CTIMLevel::SelectionOverlaps() const
{
    M3DOMNode* pSelection = m_pHost->GetSelection();
    M3DOMScene* pScene = Scene();
    if (!pSelection || !pScene) return 0;
    const std::vector<M3DOMNode*> aNodes = ChildrenOf(pSelection);
    for (size_t i = 0; i < aNodes.size(); ++i) {
        for (size_t j = i + 1; j < aNodes.size(); ++j) {
            // Each unordered pair of selected children is tested once, and the first overlap
            // returns 1.
            if (pScene->SubtreesOverlap(aNodes[i], aNodes[j], kOverlapExcludedClass)) return 1;
        }
    }
    return 0;
}

// --- Parts bar (counting) --------------------------------------------------------------------------

void CTIMLevel::RemoveBarBoard(M3DOMNode* pEntry)
{
    if (!pEntry) return;
    // Only the last object is checked, and it is removed only when named kBarBoardName, so a
    // second call removes nothing more.
    C3DObject* pLast = pEntry->GetObjectAt(pEntry->GetObjectCount() - 1);
    if (pLast && std::strcmp(pLast->GetName(), kBarBoardName) == 0) pEntry->RemoveObject(pLast);
}

int CTIMLevel::CountByName(const M3DOMNode* pNode, const char* pszName, int bSubstring)
{
    if (!pNode) return 0;
    int64_t n = 0;
    for (M3DOMNode* pChild : *pNode) {
        const char* pszChild = pChild->GetName();
        // A null name matches every child, and bSubstring picks strstr over an exact match. Each
        // match adds the child's m_nCount, not 1.
        const int bMatch = !pszName || (bSubstring ? std::strstr(pszChild, pszName) != nullptr
                                                   : std::strcmp(pszChild, pszName) == 0);
        if (bMatch) n += pChild->m_nCount;
    }
    // Summed in 64 bits, then clamped to an int.
    return ClampToInt(n);
}

int CTIMLevel::CountAllByName(const char* pszName, int bSubstring)
{
    int64_t n = static_cast<int64_t>(CountByName(m_pElements, pszName, bSubstring)) +
                CountByName(m_pBar, pszName, bSubstring);
    M3DOMNode* pSelection = m_pHost->GetSelection();
    // The selection is counted only when its source is the elements node.
    if (pSelection && m_pElements && m_pHost->GetSelectionSource() == m_pElements)
        n += CountByName(pSelection, pszName, bSubstring);
    return ClampToInt(n);
}

int CTIMLevel::CountPlacedParts()
{
    // All counted entries minus those whose names contain kArrowName, e.g. 10 entries with 2
    // arrows give 8.
    return ClampToInt(static_cast<int64_t>(CountAllByName(nullptr, 0)) - CountAllByName(kArrowName, 1));
}

int CTIMLevel::ComputePartsBonus() const
{
    // kPartsBonusPerPart times the summed counts of the bar entries.
    return ClampToInt(static_cast<int64_t>(kPartsBonusPerPart) * CountByName(m_pBar, nullptr, 0));
}

// --- Element set-up ------------------------------------------------------------------------------------

void CTIMLevel::SetupElements(M3DOMNode* pNode)
{
    if (pNode) CElementSetup(*this).SetupElements(pNode);
}

void CTIMLevel::SetupElement(M3DOMNode* pElement)
{
    if (!pElement) return;
    CElementSetup setup(*this);
    setup.SetupElement(pElement);
    // After set-up, this element's connection values are cleared.
    setup.ClearConnectionValues(pElement);
}

void CTIMLevel::PrepareSimulation() { CElementSetup(*this).PrepareSimulation(); }

void CTIMLevel::AddFlameAffectors(CAffectorCollide* pAffector) { CElementSetup(*this).AddFlameAffectors(pAffector); }

// --- Physics of a run --------------------------------------------------------------------------------------

void CTIMLevel::BuildPhysicsWorld(const std::vector<C3DObject*>& aBoardObjects)
{
    CPhysWorld* pWorld = m_pSimulationHost ? m_pSimulationHost->GetPhysWorld() : nullptr;
    // Without a simulation host or a world nothing is built.
    if (!pWorld) return;
    // The world is cleared and element physics told to forget before any new body goes in.
    pWorld->Clear();
    m_pElementPhysics->Forget();
    for (C3DObject* pObject : aBoardObjects) {
        // Board objects get bodies first, then the element bodies, then gravity, then rope chains.
        if (pObject) m_pElementPhysics->CreateObjectBody(pObject->GetOwner(), pObject, 1);
    }
    CreateElementPhysics();
    // The gravity comes from the table for the current mode, e.g. mode 2 gives 0.
    pWorld->SetGravity(GetGravity(m_nGravityMode));
    SetGravityInForce(m_nGravityMode);
    m_pElementPhysics->CreateRopeChains();
}

void CTIMLevel::CreateElementPhysics() { m_pElementPhysics->CreateElementPhysics(); }

CPhysBody* CTIMLevel::CreateBodies(M3DOMNode* pElement, int bOwnOnly)
{
    return m_pElementPhysics->CreateBodies(pElement, bOwnOnly);
}

void CTIMLevel::SyncElements() { m_pElementPhysics->SyncElements(); }

// --- Start and stop ------------------------------------------------------------------------------------------

int CTIMLevel::ToggleSimulation() { return CSimulationRun(*this).Toggle(); }

// Like the other start-and-stop calls, this builds a short-lived CSimulationRun whose only member
// is the reference to this level, so nothing carries over between calls.
void CTIMLevel::SyncFlames() { CSimulationRun(*this).SyncFlames(); }

void CTIMLevel::SyncFlame(M3DOMNode* pElement) { CSimulationRun(*this).SyncFlame(pElement); }

void CTIMLevel::LockElements() { CSimulationRun(*this).LockElements(); }

void CTIMLevel::HideGoalZones() { CSimulationRun(*this).HideGoalZones(); }

void CTIMLevel::HideStartMarkers() { CSimulationRun(*this).HideStartMarkers(); }

// --- Goals -----------------------------------------------------------------------------------------------------

int CTIMLevel::CountGoals() { return m_goals.CountGoals(); }

int CTIMLevel::OnGoalReached(M3DOMNode* pElement, int bTarget, int bForce)
{
    return m_goals.OnGoalReached(pElement, bTarget, bForce);
}

void CTIMLevel::CheckZoneGoals(M3DOMNode* pElement, M3DOMNode* pPart) { m_goals.CheckZoneGoals(pElement, pPart); }

// --- Parts bar and background -------------------------------------------------------------------------------

void CTIMLevel::ArrangeLevelBar() { CPartsBar(*this).Arrange(); }

// CPartsBar is also made afresh for each call, around this level.
void CTIMLevel::LayOutLevelBar() { CPartsBar(*this).LayOut(); }

int CTIMLevel::ReturnToBar(M3DOMNode* pElement) { return CPartsBar(*this).ReturnToBar(pElement); }

void CTIMLevel::UpdateConnectorDummies(int nBelts, int nCables, int nRopes)
{
    CPartsBar(*this).UpdateConnectorDummies(nBelts, nCables, nRopes);
}

int CTIMLevel::ResetToBar() { return CPartsBar(*this).ResetToBar(); }

int CTIMLevel::SetBackground(int nIndex) { return CPartsBar(*this).SetBackground(nIndex); }

int CTIMLevel::NextBackground() { return CPartsBar(*this).NextBackground(); }

// --- Cutting along a segment ------------------------------------------------------------------------------------

int CTIMLevel::CutFusesAlong(const CVector3& vFrom, const CVector3& vTo)
{
    return m_pElementPhysics->CutFusesAlong(vFrom, vTo);
}

int CTIMLevel::CutConnectionsAlong(const CVector3& vFrom, const CVector3& vTo)
{
    return m_pElementPhysics->CutConnectionsAlong(vFrom, vTo);
}
