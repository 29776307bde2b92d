/*
 * Pairs with DECLARE_ABSTRACT_CLASS: CViewport, abstract, under CObject.
 */
#include "platform/CViewport.h"

IMPLEMENT_ABSTRACT_CLASS(CViewport, CObject)
