#pragma once
// Guarded access to the parts of an element that its data names: tags by
// name or kind, children and 3D objects by index, the owning element of a
// part or tag. The element rules reach every such part through here; a part
// the data names but the element lacks is logged once per element name and
// answered with null, so that the rule does nothing instead of crashing.
#include <cstring>

class C3DObject;
class CTIMLevel;
class M3DOMNode;
struct C3DObjectTag;

class CElementAccess {
public:
    explicit CElementAccess(const CTIMLevel* pLevel) : m_pLevel(pLevel) {}

    // The named tag (the first whose name contains the text) of the element
    // or its parts, or null (logged).
    C3DObjectTag* Tag(const M3DOMNode* pElement, const char* pszName) const;
    // The n-th tag of a kind, or null (logged).
    C3DObjectTag* KindTag(const M3DOMNode* pElement, int nCode, int n) const;
    // The n-th child, or null (logged).
    M3DOMNode* Child(const M3DOMNode* pElement, int n) const;
    // The first descendant of that name, or null (logged).
    M3DOMNode* Part(M3DOMNode* pElement, const char* pszName) const;
    // The n-th 3D object, or null (logged).
    C3DObject* Object(const M3DOMNode* pElement, int n) const;

    // The node whose 3D object carries the tag (null for a tag of no object).
    static M3DOMNode* NodeOfTag(const C3DObjectTag* pTag);
    // The element a part belongs to: the nearest node up the chain (itself
    // included) whose BKS value is 1; the node itself when there is none.
    static M3DOMNode* Root(M3DOMNode* pNode);
    // The kind code of a tag (-1 for none).
    static int TagKind(const C3DObjectTag* pTag);
    // -1 when the part's first 3D object is mirrored (scale x below 0), else 1.
    static float FlipSign(const M3DOMNode* pPart);
    static int NameIs(const M3DOMNode* pNode, const char* pszName);
    static int NameHas(const M3DOMNode* pNode, const char* pszText);
    // The tick length shared by the scene's nodes (0.01 s when none is set).
    static double TickLength(const M3DOMNode* pNode);
    // The run clock shared by the scene's nodes (0 when none is set).
    static double Now(const M3DOMNode* pNode);

private:
    void Missing(const M3DOMNode* pElement, const char* pszFormat, const char* pszWhat, int n) const;

    const CTIMLevel* m_pLevel;
};
