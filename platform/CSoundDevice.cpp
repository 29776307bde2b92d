/*
 * Registers the abstract sound device with the object class system.
 */
#include "platform/CSoundDevice.h"

IMPLEMENT_ABSTRACT_CLASS(CSoundDevice, CObject)
