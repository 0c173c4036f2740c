/*
 * Registers Probe, so that templates can name it as a type.
 */
#include "Probe.h"

using enginetest::Probe;
RACER_REGISTER_COMPONENT(Probe);
