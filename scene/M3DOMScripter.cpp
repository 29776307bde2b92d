/*
 * Reads scene scripts into node trees and writes node trees back out as script text. A named block
 * in braces becomes a node, cloned with its subtree from the template scene's node of that name
 * when there is one. A "3DO name" entry becomes an object, and other words are keys that set node
 * or object fields. AddMOsFromText resets the per-read counters, then AddScriptMOs, ReadRange and
 * ReadBlock recurse through nested blocks under a depth cap and per-read node and object caps. A
 * TEMPLATES block sends its contents to the template scene. Modify mode reuses children found by
 * name and objects by position, and writing leaves out every value equal to the template's or the
 * default, which reading restores.
 */
#include "scene/M3DOMScripter.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/CStr.h"
#include "platform/CViewport.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"

namespace {

// The block name whose contents go to the template scene instead of the scene in use.
constexpr const char kTemplatesKey[] = "TEMPLATES";
// The word that comes before an object name in a block.
constexpr const char kObjectKey[] = "3DO";
// Longest token quoted in a log line.
constexpr size_t kMaxLoggedToken = 79;
// Longest number token accepted.
constexpr size_t kMaxNumberLength = 79;

// Braces are tokens too; ReadWord refuses them so that a missing value never swallows the brace
// that closes a block.
bool IsBrace(const std::string& token) { return token == "{" || token == "}"; }

std::string Bounded(const std::string& text, size_t nMax)
{
    // A token longer than nMax keeps its first nMax characters; for example, 100 characters become
    // 79.
    return text.size() > nMax ? text.substr(0, nMax) : text;
}

bool ParseFloat(const std::string& token, float* pfValue)
{
    if (token.empty() || token.size() > kMaxNumberLength) return false;
    char* pEnd = nullptr;
    const float f = std::strtof(token.c_str(), &pEnd);
    // The whole token must be consumed, so "1.5x" stops at 'x' and fails; infinities and NaN are
    // refused as well.
    if (pEnd != token.c_str() + token.size() || !std::isfinite(f)) return false;
    *pfValue = f;
    return true;
}

bool ParseInt(const std::string& token, int* pnValue)
{
    if (token.empty() || token.size() > kMaxNumberLength) return false;
    char* pEnd = nullptr;
    // strtol sets ERANGE only on overflow, so errno is cleared first so that an old value is not
    // taken for a failure.
    errno = 0;
    const long n = std::strtol(token.c_str(), &pEnd, 10);
    // Where long is wider than int, "3000000000" fits in the long but exceeds INT_MAX and is
    // refused by the range check.
    if (pEnd != token.c_str() + token.size() || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    *pnValue = static_cast<int>(n);
    return true;
}

// Placed objects of a subtree.
int CountObjects(const M3DOMNode* pNode)
{
    // Counts the node's own objects and every descendant's; ChooseNode charges this many before
    // cloning a template.
    int n = pNode->GetObjectCount();
    for (const M3DOMNode* pChild : *pNode) n += CountObjects(pChild);
    return n;
}

} // namespace

M3DOMScripter::M3DOMScripter(M3DOM* pManager) : m_pManager(pManager)
{
    if (pManager) SetLog(pManager->GetLog());
}

void M3DOMScripter::SetProgressCallback(ProgressFunction pFunction, void* pValue)
{
    m_pProgress = pFunction;
    m_pProgressValue = pValue;
}

// --- Tokens and values -------------------------------------------------------------

bool M3DOMScripter::NextToken(const char** ppPos, const char* pEnd, std::string* pToken)
{
    const char* pStart = nullptr;
    int nLength = 0;
    if (!ScanToken(ppPos, pEnd, nullptr, 0, &pStart, &nLength)) return false;
    // A false result means no token is left before pEnd; otherwise the token is copied out by its
    // start and length.
    pToken->assign(pStart, static_cast<size_t>(nLength));
    return true;
}

bool M3DOMScripter::PeekToken(const char* pPos, const char* pEnd, std::string* pToken)
{
    // The position is taken by value, so the caller's position never moves.
    return NextToken(&pPos, pEnd, pToken);
}

bool M3DOMScripter::ReadInt(const char** ppPos, const char* pEnd, int* pnValue)
{
    // The Read helpers work on a copy of the position and write it back only on success, so a
    // failed read leaves its token to be read again as a key.
    const char* p = *ppPos;
    std::string token;
    if (!NextToken(&p, pEnd, &token) || !ParseInt(token, pnValue)) return false;
    *ppPos = p;
    return true;
}

bool M3DOMScripter::ReadFloat(const char** ppPos, const char* pEnd, float* pfValue)
{
    const char* p = *ppPos;
    std::string token;
    if (!NextToken(&p, pEnd, &token) || !ParseFloat(token, pfValue)) return false;
    *ppPos = p;
    return true;
}

bool M3DOMScripter::ReadVec(const char** ppPos, const char* pEnd, CVector3* pvValue)
{
    const char* p = *ppPos;
    CVector3 v;
    for (int i = 0; i < 3; ++i) {
        // If any of the three numbers fails, neither the vector nor the position changes.
        if (!ReadFloat(&p, pEnd, &v.At(i))) return false;
    }
    *pvValue = v;
    *ppPos = p;
    return true;
}

bool M3DOMScripter::ReadAxesAndVec(const char** ppPos, const char* pEnd, CVector3* pvValue)
{
    const char* p = *ppPos;
    std::string axes;
    CVector3 v;
    // The axes word, such as the "xyz" that WriteNodeValues writes, is consumed; the three values
    // are taken in x, y, z order.
    if (!ReadWord(&p, pEnd, &axes) || !ReadVec(&p, pEnd, &v)) return false;
    *pvValue = v;
    *ppPos = p;
    return true;
}

bool M3DOMScripter::ReadWord(const char** ppPos, const char* pEnd, std::string* pWord)
{
    const char* p = *ppPos;
    if (!NextToken(&p, pEnd, pWord) || IsBrace(*pWord)) return false;
    *ppPos = p;
    return true;
}

// --- Reading ---------------------------------------------------------------------------

int M3DOMScripter::LoadMOs(M3DOMNode* pParent, const char* pszPath, const char* pKey, int nKeyLength)
{
    // The result of LoadScript is returned, not the number of blocks read; whatever text was
    // loaded is still added.
    const int nResult = LoadScript(pszPath, pKey, nKeyLength);
    if (GetText()) AddMOsFromText(pParent, GetText(), GetTextLength(), kModeAdd);
    return nResult;
}

int M3DOMScripter::AddMOsFromText(M3DOMNode* pParent, const char* pText, int nLength, int nMode)
{
    // The counters and caps apply to one text only; m_nBlockCounter is not reset, so the progress
    // cadence runs on across reads.
    m_nBlocksRead = 0;
    m_nNodesMade = 0;
    m_nObjectsMade = 0;
    m_nDepth = 0;
    m_bFailed = 0;
    m_bTemplateMode = 0;
    // Without text or a manager the read answers 0 with the counters already cleared.
    if (!pText || nLength <= 0 || !m_pManager) return 0;
    if (!AddScriptMOs(pParent, pText, pText + nLength, nMode)) m_bFailed = 1;
    // Cleared again so that template mode never carries over into the next read, even after a
    // failure.
    m_bTemplateMode = 0;
    // Answers 0 on failure, else the number of named blocks read, TEMPLATES blocks included.
    return m_bFailed ? 0 : m_nBlocksRead;
}

M3DOMScene* M3DOMScripter::TargetScene() const
{
    return m_bTemplateMode ? m_pManager->GetTemplateScene() : m_pManager->GetScene();
}

bool M3DOMScripter::Charge(int nNodes, int nObjects)
{
    // The made count is subtracted from the cap rather than added to the request, which cannot
    // overflow. With a cap of 1000 and 995 made, a charge of 10 fails because 10 > 5, and the
    // counters stay as they were.
    if (nNodes > kMaxNodesPerRead - m_nNodesMade) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: more than %d nodes in one text!\n", kMaxNodesPerRead);
        return false;
    }
    if (nObjects > kMaxObjectsPerRead - m_nObjectsMade) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: more than %d objects in one text!\n", kMaxObjectsPerRead);
        return false;
    }
    m_nNodesMade += nNodes;
    m_nObjectsMade += nObjects;
    return true;
}

M3DOMNode* M3DOMScripter::ChooseNode(M3DOMNode* pParent, const std::string& name, int nMode, int nStart)
{
    // nStart is the number of blocks before this one at the same level, so the search starts at
    // that child index and also looks depth-first below each child.
    if (nMode == kModeModify && pParent) {
        if (M3DOMNode* pFound = pParent->FindByName(name.c_str(), nStart)) return pFound;
    }
    M3DOMScene* pScene = TargetScene();
    // Templates are always looked up in the template scene, also while reading a TEMPLATES block.
    const M3DOMNode* pTemplate = m_pManager->GetTemplateScene()->FindByName(name.c_str());
    // The whole cost of the clone is charged before anything is made, so a refused charge creates
    // nothing.
    if (pTemplate ? !Charge(1 + pTemplate->CountDescendants(), CountObjects(pTemplate)) : !Charge(1, 0))
        return nullptr;
    M3DOMNode* pNode = pTemplate ? pTemplate->Clone(pScene, nullptr) : pScene->CreateNode(name.c_str());
    if (pParent) {
        pParent->AddChild(pNode);
    } else {
        // Top-level nodes hang below the root but have no parent of their own.
        pScene->GetRoot()->AddChild(pNode);
        // AddChild made the root the parent; setting it back to null marks the node as top-level,
        // which Scene::Refresh and Reparent expect.
        pNode->SetParent(nullptr);
    }
    return pNode;
}

int M3DOMScripter::AddScriptMOs(M3DOMNode* pParent, const char* pStart, const char* pEnd, int nMode)
{
    // Calls the progress function on every fifth block, counted across reads, and only when both
    // the function and its value are set.
    if (m_nBlockCounter % 5 == 0 && m_pProgress && m_pProgressValue) m_pProgress(m_pProgressValue);
    ++m_nBlockCounter;
    // The depth cap stops the recursion on deeply nested braces; the depth is lowered again after
    // each block.
    if (m_nDepth >= kMaxDepth) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: blocks nested deeper than %d!\n", kMaxDepth);
        return 0;
    }
    ++m_nDepth;
    const int bOk = ReadRange(pParent, pStart, pEnd, nMode);
    --m_nDepth;
    return bOk;
}

int M3DOMScripter::ReadRange(M3DOMNode* pParent, const char* pStart, const char* pEnd, int nMode)
{
    // nNodeBlocks is the index of the next block at this level and nObjects the index of the next
    // object; modify mode uses them to find the matching child and object.
    int nNodeBlocks = 0;
    int nObjects = 0;
    const char* pPos = pStart;
    std::string token;
    std::string next;
    while (pPos < pEnd) {
        const char* pBehindToken = pPos;
        if (!NextToken(&pBehindToken, pEnd, &token)) break;
        const char* pBehindNext = pBehindToken;
        // One token of lookahead decides the case: "name {" is a block, "3DO name" is an object,
        // and anything else is a key.
        const bool bHasNext = NextToken(&pBehindNext, pEnd, &next);

        // Any word followed by "{" opens a block, even a word that is also a key.
        if (bHasNext && next == "{") {
            pPos = pBehindToken;
            if (!ReadBlock(pParent, token, &pPos, pEnd, nMode, nNodeBlocks)) return 0;
            ++nNodeBlocks;
            continue;
        }
        if (token == kObjectKey && bHasNext && !IsBrace(next)) {
            pPos = pBehindNext;
            if (!AddScriptOs(pParent, Bounded(next, C3DObject::kMaxNameLength).c_str(), &pPos, pEnd, nObjects,
                             nMode == kModeModify))
                return 0;
            ++nObjects;
            continue;
        }
        // Only the current token is consumed; the next token is read again as a key or as a value.
        pPos = pBehindToken;
        if (token == "}") {
            // A stray "}" is skipped; at the top level, where there is no parent, it also leaves
            // template mode.
            if (!pParent) m_bTemplateMode = 0;
            continue;
        }
        if (!pParent) {
            // At the top level only blocks and objects may appear; any other word fails the whole
            // read and asks the viewport to quit.
            Fatal(token);
            return 0;
        }
        // Unknown keys consume only their own word, and failed values are only logged, so the read
        // goes on.
        ReadNodeKey(pParent, token, &pPos, pEnd);
    }
    return 1;
}

int M3DOMScripter::ReadBlock(M3DOMNode* pParent, const std::string& name, const char** ppPos, const char* pEnd,
                             int nMode, int nNodeBlocks)
{
    M3DOMNode* pNode = nullptr;
    const int bOldTemplateMode = m_bTemplateMode;
    if (name == kTemplatesKey && m_bTemplatesRefused) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: a TEMPLATES block where none may be\n");
        return 0;
    }
    if (name == kTemplatesKey) {
        // A TEMPLATES block makes no node; its body is read with a null parent, so its blocks
        // become top-level nodes of the template scene.
        m_bTemplateMode = 1;
    } else {
        // The name is cut to the node name limit before the lookup, so matching and cloning use
        // the shortened name.
        pNode = ChooseNode(pParent, Bounded(name, M3DOMNode::kMaxNameLength), nMode, nNodeBlocks);
        if (!pNode) return 0;
    }
    ++m_nBlocksRead;
    CRange block;
    // GetNextBlock gives the range inside the braces and moves the position past the block, so the
    // caller's loop goes on after it.
    if (!GetNextBlock(&block, ppPos, pEnd)) return 0;
    const int bOk = AddScriptMOs(pNode, block.pStart, block.pEnd, nMode);
    // Restoring the mode limits a TEMPLATES block's effect to its own body.
    m_bTemplateMode = bOldTemplateMode;
    return bOk;
}

void M3DOMScripter::Fatal(const std::string& token)
{
    Log("M3DOMScripter::AddScriptMOs - ERROR: \"%s\" in block expected!\n",
        Bounded(token, kMaxLoggedToken).c_str());
    // The exit code is kept for the game, and the viewport is asked to quit when there is one.
    m_nQuitCode = kFatalExitCode;
    if (m_pViewport) m_pViewport->RequestQuit();
}

// A key whose value is one number stored in a field, with its log line for a missing value.
template <typename Owner, typename Value> struct SNumberKey {
    const char* pszKey;
    // A member pointer lets one table serve every field of the same type on the owner.
    Value Owner::*pField;
    const char* pszError;
};

namespace {

// A key found in this table never reaches the other branches of ReadNodeKey.
const SNumberKey<M3DOMNodeFields, int> kNodeIntKeys[] = {
    {"ID", &M3DOMNodeFields::m_nID, "M3DOMScripter::AddScriptMOs - ERROR: while getting ID!\n"},
    {"BKS", &M3DOMNodeFields::m_nBks, "M3DOMScripter::AddScriptMOs - ERROR: while getting 3D Value!\n"},
    {"VALN", &M3DOMNodeFields::m_nValN, "M3DOMScripter::AddScriptMOs - ERROR: while getting INT Value!\n"},
    {"GOAL", &M3DOMNodeFields::m_nGoal, "M3DOMScripter::AddScriptMOs - ERROR: while getting a Goal value\n"},
    {"COUNT", &M3DOMNodeFields::m_nCount, "M3DOMScripter::AddScriptMOs - ERROR: while getting a count value\n"},
    {"TAGSNAP", &M3DOMNodeFields::m_nTagSnap,
     "M3DOMScripter::AddScriptMOs - ERROR: while getting a snap value\n"},
    {"CONNECTED_TO", &M3DOMNodeFields::m_nConnectedTo,
     "M3DOMScripter::AddScriptMOs - ERROR: while getting a connected ID value\n"},
    {"FIXED", &M3DOMNodeFields::m_nFixed, "M3DOMScripter::AddScriptMOs - ERROR: while getting a FIXED value\n"},
    {"UNLOCKED", &M3DOMNodeFields::m_nUnlocked,
     "M3DOMScripter::AddScriptMOs - ERROR: while getting a UNLOCKED value\n"},
    {"VALB", &M3DOMNodeFields::m_nValB, "M3DOMScripter::AddScriptMOs - ERROR: while getting a BYTE value\n"},
};

const SNumberKey<M3DOMNodeFields, float> kNodeFloatKeys[] = {
    {"VALF", &M3DOMNodeFields::m_fValF, "M3DOMScripter::AddScriptMOs - ERROR: while getting FLOAT Value!\n"},
    {"VELOCITY", &M3DOMNodeFields::m_fVelocity,
     "M3DOMScripter::AddScriptMOs - ERROR: while getting VELOCITY Value!\n"},
};

// The object tables are searched only for object keys, so "ID" here sets the object's field, not
// the node's.
const SNumberKey<C3DObject, int> kObjectIntKeys[] = {
    {"ID", &C3DObject::m_nId, "M3DOMScripter::AddScriptOs - ERROR: ID value expecetd!\n"},
    {"RENDER_PASS_ID", &C3DObject::m_nLayer,
     "M3DOMScripter::AddScriptOs - ERROR: RenderID DWORD value expecetd!\n"},
    {"VISIBLE", &C3DObject::m_bVisible, "M3DOMScripter::AddScriptOs - ERROR: visible BOOL value expecetd!\n"},
    {"HIT", &C3DObject::m_bPickable, "M3DOMScripter::AddScriptOs - ERROR: hit BOOL value expecetd!\n"},
    {"ZENABLE", &C3DObject::m_bDepthTest, "M3DOMScripter::AddScriptOs - ERROR: BOOL value expecetd!\n"},
};

const SNumberKey<C3DObject, float> kObjectFloatKeys[] = {
    {"SV_LEN", &C3DObject::m_fShadowLength, "M3DOMScripter::AddScriptOs - ERROR: SVLen FLOAT value expecetd!\n"},
    {"VALUE", &C3DObject::m_fValue, "M3DOMScripter::AddScriptOs - ERROR: FLOAT value expecetd!\n"},
};

} // namespace

template <typename Owner, typename Value, size_t N>
bool M3DOMScripter::ReadNumberKey(const SNumberKey<Owner, Value> (&aKeys)[N], const std::string& key,
                                  Owner* pOwner, const char** ppPos, const char* pEnd)
{
    for (const SNumberKey<Owner, Value>& entry : aKeys) {
        if (key != entry.pszKey) continue;
        // A recognized key answers true even when its number fails; the failure is only logged and
        // the bad token is read next as a key.
        if (!ReadNumber(ppPos, pEnd, &(pOwner->*entry.pField))) Log("%s", entry.pszError);
        return true;
    }
    return false;
}

void M3DOMScripter::ReadNodeKey(M3DOMNode* pNode, const std::string& key, const char** ppPos,
                                const char* pEnd)
{
    // The cast to the fields base lets the member pointers of M3DOMNodeFields apply to the node.
    if (ReadNumberKey(kNodeIntKeys, key, static_cast<M3DOMNodeFields*>(pNode), ppPos, pEnd)) return;
    if (ReadNumberKey(kNodeFloatKeys, key, static_cast<M3DOMNodeFields*>(pNode), ppPos, pEnd)) return;
    if (key == "POS") {
        CVector3 v;
        if (!ReadVec(ppPos, pEnd, &v)) {
            Log("M3DOMScripter::AddScriptMOs - ERROR: while getting 3D Value!\n");
            return;
        }
        // The target is set to the same point so the node does not move toward an old target, and
        // the position becomes absolute.
        pNode->m_vPos = v;
        pNode->m_vTargetPos = v;
        pNode->m_bRelativePosition = 0;
    } else if (key == "POSREL") {
        ReadPosRel(pNode, ppPos, pEnd);
    } else if (key == "ROT" || key == "ROTREL") {
        CVector3 v;
        if (!ReadAxesAndVec(ppPos, pEnd, &v)) {
            Log("M3DOMScripter::AddScriptMOs - ERROR: while getting 3D Value!\n");
        } else if (key == "ROT") {
            pNode->m_vRot = v;
        } else {
            pNode->m_vRotRel = v;
            pNode->m_bRelativeRotation = 1;
        }
    } else if (key == "SCAL") {
        // On failure ReadVec leaves the scale unchanged.
        if (!ReadVec(ppPos, pEnd, &pNode->m_vScal))
            Log("M3DOMScripter::AddScriptMOs - ERROR: while getting 3D Value!\n");
    } else if (key == "NAME") {
        std::string name;
        if (ReadWord(ppPos, pEnd, &name)) {
            pNode->SetName(name.c_str());
        } else {
            Log("M3DOMScripter::AddScriptMOs - ERROR: while getting a Name\n");
        }
    } else if (key == "BITS") {
        ReadBits(pNode, ppPos, pEnd);
    }
    // Any other key is skipped; its value tokens come round as keys in turn.
}

void M3DOMScripter::ReadBits(M3DOMNode* pNode, const char** ppPos, const char* pEnd)
{
    std::string bits;
    if (!ReadWord(ppPos, pEnd, &bits)) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: no bit field\n");
        return;
    }
    // The field must be exactly eight characters, such as "10000001".
    if (bits.size() != 8) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: while getting a 8 bit field\n");
        return;
    }
    int nValue = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = bits[static_cast<size_t>(i)];
        if (c == '1') {
            // The first character is the highest bit: "10000001" gives 128 | 1 = 129.
            nValue |= 1 << (7 - i);
        } else if (c != '0') {
            // Any other character counts as 0 and is logged as its distance from '0'; for example,
            // '2' logs 2.
            Log("M3DOMScripter::AddScriptMOs - ERROR: %d is not a bit\n",
                static_cast<int>(static_cast<unsigned char>(c)) - '0');
        }
    }
    pNode->m_nValB = nValue;
}

void M3DOMScripter::ReadPosRel(M3DOMNode* pNode, const char** ppPos, const char* pEnd)
{
    // The offset before this key is kept for the ADD form.
    const CVector3 vOld = pNode->m_vPosRel;
    std::string word;
    // Peeking leaves the first number of a plain vector unread when the word is neither ADD nor
    // CONNECT.
    PeekToken(*ppPos, pEnd, &word);
    bool bOk = false;
    if (word == "ADD") {
        const char* p = *ppPos;
        NextToken(&p, pEnd, &word);
        CVector3 v;
        if (ReadVec(&p, pEnd, &v)) {
            *ppPos = p;
            // ADD is relative to the offset held before this key: an old (1, 0, 0) with ADD 0 2 0
            // gives (1, 2, 0).
            pNode->m_vPosRel = v + vOld;
            bOk = true;
        }
    } else if (word == "CONNECT") {
        const char* p = *ppPos;
        NextToken(&p, pEnd, &word);
        *ppPos = p;
        // ReadConnect sets the relative flag and the target itself, so this key returns without
        // the steps below.
        ReadConnect(pNode, ppPos, pEnd);
        return;
    } else {
        // On failure the offset stays as it was.
        bOk = ReadVec(ppPos, pEnd, &pNode->m_vPosRel);
    }
    if (!bOk) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: while getting VALUE!\n");
        return;
    }
    pNode->m_bRelativePosition = 1;
    // The target offset follows the new offset, so the node does not drift back toward an older
    // one.
    pNode->m_vTargetPosRel = pNode->m_vPosRel;
}

void M3DOMScripter::ReadConnect(M3DOMNode* pNode, const char** ppPos, const char* pEnd)
{
    std::string tagA, path, tagB;
    const char* p = *ppPos;
    // All three words are needed; if any is missing, nothing is consumed and the node is left as
    // it was.
    if (!ReadWord(&p, pEnd, &tagA) || !ReadWord(&p, pEnd, &path) || !ReadWord(&p, pEnd, &tagB)) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: while getting VALUE!\n");
        return;
    }
    *ppPos = p;
    // The offset is in force from now on, so that the placement below starts from it.
    pNode->m_bRelativePosition = 1;
    pNode->m_vTargetPosRel = pNode->m_vPosRel;
    M3DOMScene* pOwnScene = pNode->GetScene();
    // The whole scene is placed with the new offset so that the tags' world positions are current
    // before they are searched.
    if (pOwnScene) pOwnScene->Refresh(nullptr);

    C3DObjectTag* pTagA = nullptr;
    // "NULL" means the node's own position meets the target tag instead of one of its tags.
    if (tagA != "NULL") {
        pTagA = pNode->FindTag(tagA.c_str());
        if (!pTagA)
            Log("M3DOMScripter::AddScriptMOs - ERROR: Tag after CONNECT not found: %s\n",
                Bounded(tagA, kMaxLoggedToken).c_str());
    }
    M3DOMNode* pFirst = nullptr;
    // The path is resolved from this node, so "../name" starts at the parent; pFirst is the node
    // reached by the first part.
    M3DOMNode* pTarget = pNode->FindByPath(path.c_str(), &pFirst);
    if (!pTarget) {
        Log("M3DOMScripter::AddScriptMOs - ERROR: CONNECT path not found: %s\n",
            Bounded(path, kMaxLoggedToken).c_str());
        return;
    }
    // The scene holding the path's first node is refreshed so that the target tag's world position
    // is current, even in another scene.
    if (pFirst && pFirst->GetScene()) pFirst->GetScene()->Refresh(nullptr);
    C3DObjectTag* pTagB = pTarget->FindTag(tagB.c_str());
    // Without the target tag nothing moves, and nothing is logged.
    if (pTagB) MoveTagOnto(pNode, pTagA, pTagB);
}

void M3DOMScripter::MoveTagOnto(M3DOMNode* pNode, const C3DObjectTag* pTagA, const C3DObjectTag* pTagB)
{
    // Move the node by the distance between the two tags; without tagA the
    // node's own position meets tagB. The offset is scaled on the way to the
    // world, so the move is unscaled here.
    const CVector3 vFrom = pTagA ? pTagA->vWorldPosition : pNode->m_vPos;
    // With tag A at (1, 0, 0), tag B at (2, 0, 0) and scale 2, the move is (1, 0, 0), halved to
    // (0.5, 0, 0) below, which scales back to one world unit.
    CVector3 vMove = pTagB->vWorldPosition - vFrom;
    if (!pNode->m_bUnscaledOffsets) {
        for (int i = 0; i < 3; ++i) {
            const float fScale = pNode->m_vScal.At(i);
            // An axis with scale 0 keeps its move unscaled instead of dividing by zero.
            if (fScale != 0.0f) vMove.At(i) /= fScale;
        }
    }
    pNode->m_vPosRel += vMove;
    pNode->m_vTargetPosRel = pNode->m_vPosRel;
    // Placed again so that later CONNECTs and reads see the node at its new place.
    if (M3DOMScene* pOwnScene = pNode->GetScene()) pOwnScene->Refresh(nullptr);
}

int M3DOMScripter::AddScriptOs(M3DOMNode* pNode, const char* pszName, const char** ppPos, const char* pEnd,
                               int nIndex, int bModify)
{
    C3DObject* pObject = nullptr;
    if (bModify) {
        // Modify mode takes the nIndex-th object of the node, counted in the block's object order;
        // out of range gives null and nothing is created.
        pObject = pNode ? pNode->GetObjectAt(nIndex) : nullptr;
    } else {
        // The object is charged before it is made, so a refused charge creates nothing.
        if (!Charge(0, 1)) return 0;
        M3DOMScene* pScene = TargetScene();
        C3DObjectList* pList = pScene->GetObjectList();
        const C3DObject* pTemplate = m_pManager->GetTemplateScene()->GetObjectList()->FindByName(pszName);
        pObject = pTemplate ? pTemplate->Clone(pNode, pList->GetTagKinds())
                            : new C3DObject(pList->GetDevice(), pszName, pNode);
        pObject->SetName(pszName);
        // Both the node's list and the scene's list hold the object; the scene's list owns it.
        if (pNode) pNode->AppendObject(pObject);
        pList->Append(pObject);
    }
    std::string next;
    // An object without a brace block is complete as made.
    if (!PeekToken(*ppPos, pEnd, &next) || next != "{") return 1;
    CRange block;
    if (!GetNextBlock(&block, ppPos, pEnd)) return 0;
    // Modify mode with no object to read into skips the whole block.
    if (pObject) ReadObjectKeys(pObject, block.pStart, block.pEnd);
    return 1;
}

void M3DOMScripter::ReadObjectKeys(C3DObject* pObject, const char* pPos, const char* pEnd)
{
    std::string key;
    while (NextToken(&pPos, pEnd, &key)) {
        if (key == "}") return;
        if (ReadNumberKey(kObjectIntKeys, key, pObject, &pPos, pEnd)) continue;
        if (ReadNumberKey(kObjectFloatKeys, key, pObject, &pPos, pEnd)) continue;
        // ReadObjectKey answers false only when a POSREL, MODEL or SHADER value cannot be read;
        // the rest of the block is then dropped without failing the read.
        if (!ReadObjectKey(pObject, key, &pPos, pEnd)) return;
        // Other keys are skipped.
    }
}

bool M3DOMScripter::ReadObjectKey(C3DObject* pObject, const std::string& key, const char** ppPos,
                                  const char* pEnd)
{
    if (key == "POSREL") return ReadVec(ppPos, pEnd, &pObject->m_vPosRel);
    if (key == "MODEL") return ReadModel(pObject, ppPos, pEnd);
    if (key == "SHADER") {
        std::string shader;
        if (!ReadWord(ppPos, pEnd, &shader)) return false;
        // A shader name that is not found is ignored without a log line.
        if (CShader* pShader = TargetScene()->GetObjectList()->FindShader(shader.c_str()))
            pObject->SetShader(pShader);
    } else if (key == "ROT") {
        if (!ReadAxesAndVec(ppPos, pEnd, &pObject->m_vRot))
            Log("M3DOMScripter::AddScriptOs - ERROR: while getting 3D Value!\n");
    } else if (key == "SCAL") {
        // A failed SCAL keeps the old scale and is not logged.
        ReadVec(ppPos, pEnd, &pObject->m_vScal);
    } else if (key == "DYN_SHADOW") {
        // These flags take no value.
        pObject->m_bDynamicShadow = 1;
    } else if (key == "NO_SHADOW") {
        pObject->m_bCastsShadow = 0;
    } else if (key == "FRAME") {
        ReadFrame(pObject, ppPos, pEnd);
    }
    return true;
}

bool M3DOMScripter::ReadModel(C3DObject* pObject, const char** ppPos, const char* pEnd)
{
    C3DObjectList* pList = TargetScene()->GetObjectList();
    std::string model;
    if (!ReadWord(ppPos, pEnd, &model)) return false;
    // A billboard needs both a width and a height; if either is missing, the rest of the object
    // block is dropped.
    if (model == "BILLBOARD") {
        float fWidth = 0.0f, fHeight = 0.0f;
        if (!ReadFloat(ppPos, pEnd, &fWidth) || !ReadFloat(ppPos, pEnd, &fHeight)) return false;
        pObject->SetBillboard(fWidth, fHeight);
    } else if (CModel* pModel = pList->FindModel(model.c_str())) {
        pObject->SetModel(pModel, pList->GetTagKinds());
    } else {
        // An unknown model is only logged; the object keeps its earlier model and the keys after
        // it are still read.
        Log("M3DOMScripter::AddScriptOs - ERROR: model not found: %s\n", Bounded(model, kMaxLoggedToken).c_str());
    }
    return true;
}

void M3DOMScripter::ReadFrame(C3DObject* pObject, const char** ppPos, const char* pEnd)
{
    if (!ReadFloat(ppPos, pEnd, &pObject->m_fFrameBlend)) {
        Log("M3DOMScripter::AddScriptOs - ERROR: Frame FLOAT value expecetd!\n");
        return;
    }
    // The frame range is optional: both integers or neither.
    int nStart = 0, nEnd = 0;
    const char* p = *ppPos;
    // If only the first integer parses, the position is not moved, so that token is read next as a
    // key.
    if (ReadInt(&p, pEnd, &nStart) && ReadInt(&p, pEnd, &nEnd)) {
        *ppPos = p;
        pObject->m_nFrameStart = nStart;
        pObject->m_nFrameEnd = nEnd;
    }
}

// --- Writing ---------------------------------------------------------------------------

void M3DOMScripter::WriteMOs(const M3DOMNode* pNode, CStr* pText, int nDepth) const
{
    if (!pNode || !pText) return;
    // Built in a standard string and appended once: appending line by line
    // to the engine string costs the whole text's length for every line.
    std::string text;
    WriteTree(pNode, &text, nDepth);
    *pText += text.c_str();
}

void M3DOMScripter::WriteTree(const M3DOMNode* pNode, std::string* pText, int nDepth) const
{
    // The template is found by node name; a node without one is compared against the default field
    // values.
    const M3DOMNode* pTemplate =
        m_pManager ? m_pManager->GetTemplateScene()->FindByName(pNode->GetName()) : nullptr;
    CScript::WriteIndentedLine(pText, pNode->GetName(), nDepth);
    CScript::WriteIndentedLine(pText, "{", nDepth);
    WriteNodeValues(pNode, pTemplate, pText, nDepth + 1);
    WriteNodeObjects(pNode, pTemplate, pText, nDepth + 1);
    // Children are written after the node's values and objects, one level deeper, in child order.
    for (M3DOMNode* pChild : *pNode) WriteTree(pChild, pText, nDepth + 1);
    CScript::WriteIndentedLine(pText, "}", nDepth);
}

void M3DOMScripter::WriteNodeValues(const M3DOMNode* pNode, const M3DOMNode* pTemplate, std::string* pText,
                                    int nDepth) const
{
    // A default-built set of fields serves as the base for nodes that have no template.
    static const M3DOMNodeFields kDefaults;
    const M3DOMNodeFields& base = pTemplate ? static_cast<const M3DOMNodeFields&>(*pTemplate) : kDefaults;
    CStr line;
    CStr vector;
    auto WriteVector = [&](const char* pszFormat, const char* pszKey, const CVector3& v) {
        CScript::FormatVector(&vector, v);
        line.Format(pszFormat, pszKey, vector.GetText());
        CScript::WriteIndentedLine(pText, line.GetText(), nDepth);
    };
    // An absolute position is also written when the template is relative, because reading POS is
    // what turns a relative clone back to absolute.
    if (pNode->m_bRelativePosition) {
        WriteVector("%s %s", "POSREL", pNode->m_vPosRel);
    } else if (base.m_bRelativePosition || pNode->m_vPos != base.m_vPos) {
        WriteVector("%s %s", "POS", pNode->m_vPos);
    }
    if (pNode->m_bRelativeRotation) {
        // The "xyz" word fills the axes word that ReadAxesAndVec reads and skips.
        WriteVector("%s xyz %s", "ROTREL", pNode->m_vRotRel);
    } else if (pNode->m_vRot != base.m_vRot) {
        WriteVector("%s xyz %s", "ROT", pNode->m_vRot);
    }
    if (pNode->m_vScal != base.m_vScal) WriteVector("%s %s", "SCAL", pNode->m_vScal);
    auto WriteInt = [&](const char* pszFormat, const char* pszKey, int M3DOMNodeFields::*pnField) {
        // A value equal to the base is left out; reading back starts from the same template or
        // default value, so the value comes back unchanged.
        if (pNode->*pnField == base.*pnField) return;
        line.Format(pszFormat, pszKey, pNode->*pnField);
        CScript::WriteIndentedLine(pText, line.GetText(), nDepth);
    };
    WriteInt("%s %i", "ID", &M3DOMNodeFields::m_nID);
    WriteInt("%s %d", "BKS", &M3DOMNodeFields::m_nBks);
    if (pNode->m_fValF != base.m_fValF) {
        // The float is passed as a double, the type that %f takes in a variable argument list, and
        // is written with six decimals.
        line.Format("%s %f", "VALF", static_cast<double>(pNode->m_fValF));
        CScript::WriteIndentedLine(pText, line.GetText(), nDepth);
    }
    WriteInt("%s %d", "VALN", &M3DOMNodeFields::m_nValN);
    WriteInt("%s %d", "GOAL", &M3DOMNodeFields::m_nGoal);
    WriteInt("%s %d", "COUNT", &M3DOMNodeFields::m_nCount);
    WriteInt("%s %d", "TAGSNAP", &M3DOMNodeFields::m_nTagSnap);
    WriteInt("%s %d", "CONNECTED_TO", &M3DOMNodeFields::m_nConnectedTo);
    WriteInt("%s %d", "FIXED", &M3DOMNodeFields::m_nFixed);
    WriteInt("%s %d", "UNLOCKED", &M3DOMNodeFields::m_nUnlocked);
    WriteInt("%s %d", "VALB", &M3DOMNodeFields::m_nValB);
}

void M3DOMScripter::WriteNodeObjects(const M3DOMNode* pNode, const M3DOMNode* pTemplate, std::string* pText,
                                     int nDepth) const
{
    const C3DObjectList* pTemplateObjects =
        m_pManager ? m_pManager->GetTemplateScene()->GetObjectList() : nullptr;
    int nIndex = 0;
    for (C3DObject* pObject : pNode->GetObjects()) {
        // Reading back starts from the template node's object at the same
        // place (modify mode), else from the template object of the name.
        const C3DObject* pObjectTemplate = pTemplate ? pTemplate->GetObjectAt(nIndex) : nullptr;
        if (!pObjectTemplate && pTemplateObjects)
            pObjectTemplate = pTemplateObjects->FindByName(pObject->GetName());
        // The object writes itself and is given its template so it can compare its values against
        // it.
        pObject->Write(pText, nDepth, pObjectTemplate);
        ++nIndex;
    }
}
