/*
 * Keeps the parts bar (the child list of the level's bar node) in order, fills it back from the
 * board, and switches the board's background. Arrange runs a fixed pipeline over the bar's
 * children: fuse entries become fuse dummies, identical entries merge with summed COUNT, and every
 * entry is recloned from its template. The entries are then stable-sorted by category key and
 * name, and each is laid out in its slot on a cloned bar board before the bar goes to the level's
 * element setup. ReturnToBar and ResetToBar bring parts into the bar and end with Arrange;
 * ResetToBar also cuts connections and turns the cut counts into connector dummy stock. The
 * background is child 0 of the background holder: SetBackground rebuilds it from script text and
 * NextBackground steps through kBackgroundCycle, and a missing template or board is reported
 * through WarnOnce and skipped.
 */
#include "simulation/CPartsBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "simulation/CBarEntryLook.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelConnections.h"
#include "simulation/ILevelHost.h"
#include "simulation/NodeWalk.h"

// Indexed by the numbers SetBackground takes and GetBackgroundIndex answers; each name must be a
// node of the template scene, or SetBackground refuses it.
const char* const CPartsBar::kBackgrounds[kBackgroundCount] = {
    "tmo_background_bricks",  "tmo_background_concrete", "tmo_background_paper", "tmo_background_wall_paper",
    "tmo_background_metal",   "tmo_background_schist",   "tmo_background_cork",  "tmo_background_pool",
    "tmo_background_dungeon", "tmo_background_ingrain",  "tmo_background_marble", "tmo_background_moon",
    "tmo_background_space",   "tmo_background_metal3"};

// concrete, bricks, paper, metal, wall paper, schist, cork, pool, dungeon,
// ingrain, marble, moon, space, metal3, and round to concrete again.
const int CPartsBar::kBackgroundCycle[kBackgroundCount] = {1, 0, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};

namespace {

// The category node of the element scripts that sorts an entry.
constexpr int kCategoryBks = 2;

// The first tag of the subtree that the test accepts.
template <typename F> void FindTag(const M3DOMNode* pNode, F&& accept, C3DObjectTag** ppFound)
{
    // Depth first, a node's own objects before its children; the caller must pass *ppFound as
    // null, and once a tag is found every later check fails, so nothing replaces it.
    for (C3DObject* pObject : pNode->GetObjects()) {
        for (int i = 0; i < pObject->GetTagCount() && !*ppFound; ++i) {
            if (accept(pObject->GetTag(i))) *ppFound = pObject->GetTag(i);
        }
    }
    for (M3DOMNode* pChild : *pNode) {
        if (!*ppFound) FindTag(pChild, accept, ppFound);
    }
}

// Adds in 64 bits and clamps to the int range, so merging huge stocks saturates instead of
// wrapping: INT32_MAX + 1 gives INT32_MAX.
int AddCounts(int nA, int nB)
{
    const int64_t n = static_cast<int64_t>(nA) + nB;
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int>(n);
}

} // namespace

// Both the live scene and the template scene hang off the host's model manager, which may be
// absent.
M3DOM* CPartsBar::Manager() const { return m_level.GetHost()->GetModelManager(); }

M3DOMScene* CPartsBar::Scene() const
{
    M3DOM* pManager = Manager();
    return pManager ? pManager->GetScene() : nullptr;
}

// Searches the template scene, not the live one; null when there is no model manager or no such
// template.
M3DOMNode* CPartsBar::FindTemplate(const char* pszName) const
{
    M3DOM* pManager = Manager();
    return pManager ? pManager->GetTemplateScene()->FindByName(pszName) : nullptr;
}

// The clone is made in the live scene under the bar, so it becomes a new last entry; callers set
// its COUNT afterwards.
M3DOMNode* CPartsBar::CloneTemplate(const M3DOMNode* pTemplate)
{
    return pTemplate->Clone(Scene(), m_level.GetBar());
}

// Exact, case-sensitive name match, first hit wins; unlike IsSamePart, only names are compared.
M3DOMNode* CPartsBar::FindEntry(const char* pszName) const
{
    for (M3DOMNode* pEntry : ChildrenOf(m_level.GetBar())) {
        if (std::strcmp(pEntry->GetName(), pszName) == 0) return pEntry;
    }
    return nullptr;
}

// --- Arranging ------------------------------------------------------------------------------

void CPartsBar::Arrange()
{
    // The order matters: fuses become dummies before merging so they merge too, merging before
    // rebuilding means each stock is recloned once, rebuilding sets the key SortEntries reads, and
    // layout hands out slots in sorted order.
    if (!m_level.GetBar() || !Scene()) return;
    ReplaceFuses();
    MergeEntries();
    RebuildEntries();
    SortEntries();
    LayOut();
    m_level.SetupElements(m_level.GetBar());
}

void CPartsBar::ReplaceFuses()
{
    // The walk runs over a copy of the child list, so deleting a fuse entry inside the loop does
    // not disturb it; the dummy takes over the fuse's COUNT.
    for (M3DOMNode* pEntry : ChildrenOf(m_level.GetBar())) {
        if (std::strcmp(pEntry->GetName(), CTIMLevel::kFuseName) != 0) continue;
        const M3DOMNode* pTemplate = FindTemplate(kFuseDummyName);
        if (!pTemplate) {
            m_level.WarnOnce("fuse dummy", "CPartsBar - WARNING: no template \"tmo_fuze_dummy\": a fuse stays in the bar\n");
            continue;
        }
        CloneTemplate(pTemplate)->m_nCount = pEntry->m_nCount;
        m_level.DeleteElement(pEntry);
    }
}

// Identical entries become one that holds the stock of all of them.
void CPartsBar::MergeEntries()
{
    M3DOMNode* pBar = m_level.GetBar();
    // Each entry absorbs every later entry that matches it with the earlier one as A, so an
    // earlier entry with extra children absorbs a later one without them, but not the other way
    // round.
    for (int i = 0; i < pBar->GetChildCount(); ++i) {
        M3DOMNode* pEntry = pBar->GetChild(i);
        int j = i + 1;
        while (j < pBar->GetChildCount()) {
            M3DOMNode* pOther = pBar->GetChild(j);
            if (!IsSamePart(pEntry, pOther)) {
                ++j;
                continue;
            }
            pEntry->m_nCount = AddCounts(pEntry->m_nCount, pOther->m_nCount);
            // When DeleteElement removes pOther, the next entry slides into index j and is checked
            // without advancing; if the count did not drop, j moves on.
            const int nBefore = pBar->GetChildCount();
            m_level.DeleteElement(pOther);
            if (pBar->GetChildCount() >= nBefore) ++j; // never loops on an entry that stays
        }
    }
}

// Recursive and asymmetric: A with children (x, y, z) matches B with (x, y), but swapped they do
// not, because B may not have more children than A. VALF uses exact float equality.
int CPartsBar::IsSamePart(const M3DOMNode* pA, const M3DOMNode* pB)
{
    if (!pA || !pB || std::strcmp(pA->GetName(), pB->GetName()) != 0 || pA->m_fValF != pB->m_fValF) return 0;
    if (pB->GetChildCount() > pA->GetChildCount()) return 0;
    for (int i = 0; i < pB->GetChildCount(); ++i) {
        if (!IsSamePart(pA->GetChild(i), pB->GetChild(i))) return 0;
    }
    return 1;
}

// Every entry comes fresh from its template; the walk goes over the entries
// as they were, so that the new ones at the end are not rebuilt again.
void CPartsBar::RebuildEntries()
{
    for (M3DOMNode* pEntry : ChildrenOf(m_level.GetBar())) {
        const M3DOMNode* pTemplate = FindTemplate(pEntry->GetName());
        if (!pTemplate) {
            m_level.WarnOnce(std::string("bar template ") + pEntry->GetName(),
                             ("CPartsBar - WARNING: no template \"" + std::string(pEntry->GetName()) +
                              "\": its bar entry stays as it is\n")
                                 .c_str());
            continue;
        }
        // The fresh clone keeps COUNT and VALF from the old entry; all else comes from the
        // template.
        M3DOMNode* pFresh = CloneTemplate(pTemplate);
        pFresh->m_nCount = pEntry->m_nCount;
        pFresh->m_fValF = pEntry->m_fValF;
        // The sort key is the VALN of the ancestor FindAncestorByBks finds for category 2, or 0
        // without one; an entry whose template is missing keeps the key it had.
        const M3DOMNode* pCategory = const_cast<M3DOMNode*>(pTemplate)->FindAncestorByBks(kCategoryBks);
        pFresh->m_nSortKey = pCategory ? pCategory->m_nValN : 0;
        m_level.DeleteElement(pEntry);
    }
}

void CPartsBar::SortEntries()
{
    M3DOMNode* pBar = m_level.GetBar();
    std::vector<M3DOMNode*> aEntries = ChildrenOf(pBar);
    // Sorts by key, then case-insensitive name; entries equal in both keep their order. The
    // children are then removed and appended again, since the child order is the bar's order.
    std::stable_sort(aEntries.begin(), aEntries.end(), [](const M3DOMNode* pA, const M3DOMNode* pB) {
        if (pA->m_nSortKey != pB->m_nSortKey) return pA->m_nSortKey < pB->m_nSortKey;
        return strcasecmp(pA->GetName(), pB->GetName()) < 0;
    });
    for (M3DOMNode* pEntry : aEntries) pBar->RemoveChild(pEntry, 0);
    for (M3DOMNode* pEntry : aEntries) pBar->AddChild(pEntry);
}

void CPartsBar::LayOut()
{
    M3DOMNode* pBar = m_level.GetBar();
    M3DOMScene* pScene = Scene();
    if (!pBar || !pScene) return;
    // Slots go down from 0 by kEntrySpacing, so the first three entries get y = 0, -0.9 and -1.8;
    // one refresh of the whole bar follows.
    float fY = 0.0f;
    for (M3DOMNode* pEntry : ChildrenOf(pBar)) {
        LayOutEntry(pEntry, fY);
        fY -= kEntrySpacing;
    }
    pScene->Refresh(pBar);
}

// The entry rests in its slot, shown so that its kind is plain, centred on
// the column by its objects' bounds, standing on a bar board that stays
// under the slot.
void CPartsBar::LayOutEntry(M3DOMNode* pEntry, float fY)
{
    M3DOMScene* pScene = Scene();
    // A board from an earlier layout is removed first, so repeated layouts never stack boards.
    CTIMLevel::RemoveBarBoard(pEntry);
    // The entry is placed relative to the bar at x 0 and its slot's y, keeping its own z, with its
    // target set to match.
    pEntry->m_bRelativePosition = 1;
    pEntry->m_vPosRel = CVector3(0.0f, fY, pEntry->m_vPosRel.z);
    pEntry->m_vTargetPosRel = pEntry->m_vPosRel;
    CBarEntryLook::Apply(pScene, pEntry);
    // Centring comes after CBarEntryLook has applied the look, because the drawn bounds depend on
    // it. The centre's offset from the entry's position is taken off the relative position: a
    // centre 0.2 right of the position moves x from 0 to -0.2.
    const CVector3 vCentre = DrawnCentre(pEntry);
    const CVector3 d(vCentre.x - pEntry->m_vPos.x, vCentre.y - pEntry->m_vPos.y, 0.0f);
    pEntry->m_vPosRel.x -= d.x;
    pEntry->m_vPosRel.y -= d.y;
    pEntry->m_vTargetPosRel = pEntry->m_vPosRel;
    // The board is cloned from the template board with the same offset d, so it stays under the
    // slot while the part moves. It is attached both to the entry and to the scene's object list.
    if (const C3DObject* pTemplate = FindBarBoard()) {
        C3DObject* pBoard = pTemplate->Clone(pEntry, pScene->GetObjectList()->GetTagKinds());
        PlaceBoard(pBoard, *pTemplate, *pEntry, d);
        pEntry->AppendObject(pBoard);
        pScene->GetObjectList()->Append(pBoard);
    }
    pScene->Refresh(pEntry);
}

// The middle of the part as it is drawn in its slot.
CVector3 CPartsBar::DrawnCentre(const M3DOMNode* pEntry)
{
    // Falls back to the node's own bounds centre when DrawnBounds answers 0.
    CVector3 vMin, vMax;
    if (!CBarEntryLook::DrawnBounds(pEntry, &vMin, &vMax)) return pEntry->GetBoundsCenter();
    return (vMin + vMax) * 0.5f;
}

// The entry's scale and turn reach its board too; the board undoes them, so
// that every slot's board is the same size, square to the column and
// behind the part.
void CPartsBar::PlaceBoard(C3DObject* pBoard, const C3DObject& model, const M3DOMNode& entry, const CVector3& d)
{
    // The board is a child object of the entry, so its offset and scale are divided per axis by
    // the entry's scale, a zero scale read as 1. With entry scale 2, model x 0.4 and d.x 0.1, the
    // offset becomes 0.25 and the scale half the model's. The absolute value keeps a mirrored
    // entry from flipping the board's scale.
    for (int i = 0; i < 3; ++i) {
        const float fScale = entry.m_vScal.At(i) != 0.0f ? entry.m_vScal.At(i) : 1.0f;
        pBoard->m_vPosRel.At(i) = (model.m_vPosRel.At(i) + d.At(i)) / fScale;
        pBoard->m_vScal.At(i) = model.m_vScal.At(i) / std::fabs(fScale);
    }
    // Only the x and z turns are cancelled; the y turn is left as cloned.
    pBoard->m_vRot.x = -entry.m_vRot.x;
    pBoard->m_vRot.z = -entry.m_vRot.z;
}

C3DObject* CPartsBar::FindBarBoard() const
{
    M3DOM* pManager = Manager();
    if (!pManager) return nullptr;
    // Looked up by name in the template scene's object list at each layout; without it, entries
    // are laid out with no board.
    C3DObject* pBoard = pManager->GetTemplateScene()->GetObjectList()->FindByName(CTIMLevel::kBarBoardName);
    if (!pBoard) m_level.WarnOnce("bar board", "CPartsBar - WARNING: no bar board \"to_level_bar_board\"\n");
    return pBoard;
}

// --- Returning to the bar ---------------------------------------------------------------------

int CPartsBar::ReturnToBar(M3DOMNode* pElement)
{
    M3DOMNode* pBar = m_level.GetBar();
    if (!pElement || !pBar || !Scene()) return 0;
    // The copy starts at the element's absolute position, visible, with COUNT 1. Arrange then
    // merges it into a matching entry if one exists and moves it into its slot; the original
    // element is left where it is.
    M3DOMNode* pCopy = pElement->Clone(Scene(), pBar);
    pCopy->m_nCount = 1;
    pCopy->m_bRelativePosition = 0;
    pCopy->m_vPos = pElement->m_vPos;
    pCopy->SetTargetToPosition();
    pCopy->SetVisible(1);
    Scene()->GetObjectList()->SetShadowDirty(1);
    m_level.SetupElements(pBar);
    Arrange();
    return 1;
}

void CPartsBar::UpdateConnectorDummies(int nBelts, int nCables, int nRopes)
{
    // Each kind is handled alone, so a missing template for one does not stop the others.
    AddConnectorStock(kCableDummyName, nCables);
    AddConnectorStock(kBeltDummyName, nBelts);
    AddConnectorStock(kRopeDummyName, nRopes);
}

void CPartsBar::AddConnectorStock(const char* pszName, int nCount)
{
    // A zero count adds nothing and creates no entry. Otherwise the stock goes to the entry of
    // that name, or to a new clone: 3 ropes with no rope entry give a clone at COUNT 1 plus the 2
    // left, COUNT 3.
    if (nCount == 0 || !m_level.GetBar()) return;
    M3DOMNode* pEntry = FindEntry(pszName);
    if (!pEntry) {
        const M3DOMNode* pTemplate = FindTemplate(pszName);
        if (!pTemplate) {
            m_level.WarnOnce(std::string("connector ") + pszName,
                             ("CPartsBar - WARNING: no template \"" + std::string(pszName) + "\"\n").c_str());
            return;
        }
        // A new entry already holds one.
        pEntry = CloneTemplate(pTemplate);
        pEntry->m_nCount = 1;
        --nCount;
    }
    pEntry->m_nCount = AddCounts(pEntry->m_nCount, nCount);
}

int CPartsBar::ResetToBar()
{
    M3DOMNode* pElements = m_level.GetElements();
    M3DOMNode* pBar = m_level.GetBar();
    if (!pElements || !pBar || !Scene()) return 0;
    // The selection is dropped first; after that, only elements flagged UNLOCKED move into the
    // bar.
    m_level.DropSelection();
    int nReturned = 0;
    for (M3DOMNode* pElement : ChildrenOf(pElements)) {
        // The list was copied before any move, so an element no longer under the placed elements
        // when the loop reaches it is skipped.
        if (!pElement->m_nUnlocked || !pElements->HasChild(pElement)) continue;
        Scene()->Reparent(pElement, pBar);
        ++nReturned;
    }
    // The level's cuts and the player-made cuts after it are summed into one set of counts that
    // becomes connector stock. The answer adds these counts to the moved elements: 2 elements, 1
    // belt and 3 cables give 6.
    CTIMLevel::SCutCounts counts = m_level.CutAllConnections(pBar);
    CutPlayerConnections(&counts.nBelts, &counts.nCables, &counts.nRopes);
    UpdateConnectorDummies(counts.nBelts, counts.nCables, counts.nRopes);
    Arrange();
    Scene()->Refresh();
    return nReturned + counts.nBelts + counts.nCables + counts.nRopes;
}

void CPartsBar::CutPlayerConnections(int* pnBelts, int* pnCables, int* pnRopes)
{
    ILevelConnections* pConnections = m_level.GetHost()->GetConnections();
    M3DOMNode* pElements = m_level.GetElements();
    if (!pConnections || !pElements) return;
    // Searched afresh after every cut: a cut cable takes its plugs along.
    for (;;) {
        C3DObjectTag* pFound = nullptr;
        // A matching tag has a connection, a linked partner, and a connection the host reports as
        // player-made. Each cut adds its flags to the matching counters.
        FindTag(pElements, [&](C3DObjectTag* pTag) {
            return pTag->pConnection && pTag->pLinked && pConnections->IsPlayerMade(pTag->pConnection);
        }, &pFound);
        if (!pFound) return;
        const CTIMLevel::SCutFlags flags = m_level.CutConnection(pFound);
        if (!flags.bBelt && !flags.bCable && !flags.bRope) return; // nothing more can be cut
        *pnBelts += flags.bBelt;
        *pnCables += flags.bCable;
        *pnRopes += flags.bRope;
    }
}

// --- Backgrounds ---------------------------------------------------------------------------------

M3DOMNode* CPartsBar::BackgroundNode() const
{
    // Searched under the level's parent node, or under the scene root when the level has none.
    M3DOMNode* pParent = m_level.GetLevelParent();
    if (!pParent && Scene()) pParent = Scene()->GetRoot();
    return pParent ? pParent->FindByName(kBackgroundNodeName) : nullptr;
}

int CPartsBar::SetBackground(int nIndex)
{
    M3DOMNode* pNode = BackgroundNode();
    // Nothing changes unless the index is in the table, the holder exists and the template is
    // found; only then are the old children deleted.
    if (nIndex < 0 || nIndex >= kBackgroundCount || !pNode || !Scene()) return 0;
    const char* pszName = kBackgrounds[nIndex];
    if (!FindTemplate(pszName)) {
        m_level.WarnOnce(std::string("background ") + pszName,
                         ("CPartsBar - WARNING: no background template \"" + std::string(pszName) + "\"\n").c_str());
        return 0;
    }
    pNode->DeleteChildren();
    // Without POSREL a node stands at the scene's origin, in front of the
    // board's frame, instead of at its holder behind the board.
    const std::string text = std::string(pszName) + " { POSREL 0, 0, 0 } ";
    // The scripter builds the background under the emptied holder from this text, so it becomes
    // child 0, which GetBackgroundIndex reads.
    Manager()->GetScripter()->AddMOsFromText(pNode, text.c_str(), static_cast<int>(text.size()),
                                             M3DOMScripter::kModeAdd);
    Scene()->Refresh();
    // Drawn first, behind everything.
    M3DOMNode* pBackground = pNode->GetChild(0);
    if (C3DObject* pFirst = pBackground ? pBackground->GetObjectAt(0) : nullptr)
        Scene()->GetObjectList()->MoveToFront(pFirst);
    // The level is marked changed only outside game mode.
    if (!m_level.GetHost()->IsGameMode()) m_level.SetChanged(1);
    return 1;
}

int CPartsBar::GetBackgroundIndex() const
{
    M3DOMNode* pNode = BackgroundNode();
    M3DOMNode* pBackground = pNode ? pNode->GetChild(0) : nullptr;
    // Compares child 0's name with the table; -1 covers a missing holder, an empty holder and a
    // name not in the table.
    for (int i = 0; pBackground && i < kBackgroundCount; ++i) {
        if (std::strcmp(pBackground->GetName(), kBackgrounds[i]) == 0) return i;
    }
    return -1;
}

int CPartsBar::NextBackground()
{
    const int nIndex = GetBackgroundIndex();
    // An unknown current background (-1) skips the loop, and nothing changes.
    for (int k = 0; nIndex >= 0 && k < kBackgroundCount; ++k) {
        if (kBackgroundCycle[k] == nIndex) return SetBackground(kBackgroundCycle[(k + 1) % kBackgroundCount]);
    }
    return 0;
}
