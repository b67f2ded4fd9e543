// What the probes of both platforms say of a failed creation: the plain words the program's own
// error record gives too.
#pragma once

#include "platform/CreationHint.h"
