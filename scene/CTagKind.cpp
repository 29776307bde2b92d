/*
 * Keeps a tag kind's name, cut to kMaxNameLength characters, and tests whether it occurs inside a
 * tag name; a null or empty name never matches.
 */
#include "scene/CTagKind.h"

#include <cstring>

CTagKind::CTagKind(const char* pszName, int nCode, int bWaiveFacing) : m_nCode(nCode), m_bFlag(bWaiveFacing)
{
    if (pszName) m_name.assign(pszName, strnlen(pszName, kMaxNameLength));
}

int CTagKind::MatchesTagName(const char* pszTagName) const
{
    if (!pszTagName || m_name.empty()) return 0;
    return std::strstr(pszTagName, m_name.c_str()) != nullptr;
}
