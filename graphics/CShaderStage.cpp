/*
 * Constructs a stage whose colour and alpha operations follow its number.
 */
#include "graphics/CShaderStage.h"

CShaderStage::CShaderStage(int nStage)
    : m_nStage(nStage), m_nColorOp(DefaultColorOp(nStage)), m_nAlphaOp(DefaultAlphaOp(nStage))
{
}
