#pragma once
// The parts bar and the board's background.
//
// The parts bar is the column of entries under "level_bar" from which the
// player takes the parts of an experiment; an entry's COUNT is its stock and
// identical parts share one entry. Arranging the bar merges identical
// entries (adding their stocks), rebuilds every entry from its template (its
// COUNT, VALF and the sort key of the template's category kept), sorts the
// entries by category and name and lays them out 0.9 apart going down, each
// on a bar board. An entry whose template is missing is kept as it is.
// Connections come back to the bar as stock of the three connector entries.
//
// The background is the one child of "mo_background", exchanged by cloning
// another background template; a background whose template is missing
// changes nothing.
class C3DObject;
class CVector3;
class CTIMLevel;
class M3DOM;
class M3DOMNode;
class M3DOMScene;

class CPartsBar {
public:
    // Distance between two entries going down.
    static constexpr float kEntrySpacing = 0.9f;
    static constexpr const char* kFuseDummyName = "tmo_fuze_dummy";
    static constexpr const char* kCableDummyName = "tmo_power_plug_dummy";
    static constexpr const char* kBeltDummyName = "tmo_belt_dummy";
    static constexpr const char* kRopeDummyName = "tmo_rope_dummy";
    static constexpr const char* kBackgroundNodeName = "mo_background";
    static constexpr int kBackgroundCount = 14;
    // The background templates by index.
    static const char* const kBackgrounds[kBackgroundCount];
    // The order of the next-background command (indices into kBackgrounds).
    static const int kBackgroundCycle[kBackgroundCount];

    explicit CPartsBar(CTIMLevel& level) : m_level(level) {}

    // Merges, rebuilds, sorts and lays out the bar, then sets up its entries.
    void Arrange();
    // Only the layout: positions and bar boards.
    void LayOut();
    // A copy of the element as a new entry (COUNT 1, absolute position,
    // visible); the bar is set up and arranged. Answers 1 when copied.
    int ReturnToBar(M3DOMNode* pElement);
    // The connector entries for cables, belts and ropes grow by the counts
    // (each made from its template when missing and a count is not 0).
    void UpdateConnectorDummies(int nBelts, int nCables, int nRopes);
    // Returns the player's work to the bar: the selection is dropped, every
    // UNLOCKED placed element moves into the bar, the bar's connections and
    // every player-made connection are cut and return as connector stock.
    // Answers the number of elements and connections returned.
    int ResetToBar();
    // Same name, same VALF, and each child of B the same part as A's child at
    // the same place (A may have more children).
    static int IsSamePart(const M3DOMNode* pA, const M3DOMNode* pB);

    // The background of that index; 0 (nothing changed) for an index outside
    // the table, a missing "mo_background" or a missing template.
    int SetBackground(int nIndex);
    // The next background of the cycle; 0 when the present one is not in it.
    int NextBackground();
    // The index of the present background, or -1.
    int GetBackgroundIndex() const;

private:
    void ReplaceFuses();
    void MergeEntries();
    void RebuildEntries();
    void SortEntries();
    void LayOutEntry(M3DOMNode* pEntry, float fY);
    M3DOMNode* FindTemplate(const char* pszName) const;
    M3DOMNode* CloneTemplate(const M3DOMNode* pTemplate);
    M3DOMNode* FindEntry(const char* pszName) const;
    void AddConnectorStock(const char* pszName, int nCount);
    // Cuts every connection left with the player-made flag; counts per kind.
    void CutPlayerConnections(int* pnBelts, int* pnCables, int* pnRopes);
    static CVector3 DrawnCentre(const M3DOMNode* pEntry);
    static void PlaceBoard(C3DObject* pBoard, const C3DObject& model, const M3DOMNode& entry, const CVector3& d);
    C3DObject* FindBarBoard() const;
    M3DOMNode* BackgroundNode() const;
    M3DOM* Manager() const;
    M3DOMScene* Scene() const;

    CTIMLevel& m_level;
};
