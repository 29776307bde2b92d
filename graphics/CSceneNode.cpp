/*
 * Out-of-line virtual destructor of the position and orientation base.
 */
#include "graphics/CSceneNode.h"

CSceneNode::~CSceneNode() = default;
