#pragma once
// A kind of tag point (a part category): tags connect only to tags of the same
// kind. A tag of a placed object takes the first registered kind whose name
// occurs inside the tag's name (plain substring test, list order). Codes 253,
// 254 and 255 are the connection kinds (ropes, power cables, drive belts);
// kinds with codes of 250 and more are never cut by the level's BKS 3 rule.
// The flag waives the facing test when two tags connect.
#include <string>

class CTagKind {
public:
    // Names are held to 16 characters like tag names.
    static constexpr int kMaxNameLength = 16;
    // Codes at and above this are connection kinds.
    static constexpr int kFirstConnectionCode = 250;

    CTagKind(const char* pszName, int nCode, int bWaiveFacing);
    virtual ~CTagKind() = default;

    const char* GetName() const { return m_name.c_str(); }
    int GetCode() const { return m_nCode; }
    int GetFlag() const { return m_bFlag; }
    // 1 when the kind's name occurs in the text (an empty kind name never matches).
    int MatchesTagName(const char* pszTagName) const;

private:
    std::string m_name;
    int m_nCode = 0;
    int m_bFlag = 0;
};
