/*
 * Keeps the matrices in a vector whose last element is the top. Changes act only on that element,
 * so on an empty stack SetTop and Translate need a Push first.
 */
#include "graphics/CMatrixStack.h"

void CMatrixStack::Push()
{
    m_aMatrices.push_back(Top());
}

void CMatrixStack::Pop()
{
    if (!m_aMatrices.empty()) m_aMatrices.pop_back();
}

void CMatrixStack::SetTop(const CMatrix& matrix)
{
    if (!m_aMatrices.empty()) m_aMatrices.back() = matrix;
}

void CMatrixStack::Translate(float x, float y, float z)
{
    if (m_aMatrices.empty()) return;
    CMatrix translation;
    translation.SetTranslation(x, y, z);
    m_aMatrices.back() = m_aMatrices.back() * translation;
}

CMatrix CMatrixStack::Top() const
{
    if (!m_aMatrices.empty()) return m_aMatrices.back();
    CMatrix identity;
    identity.SetIdentity();
    return identity;
}
