// Portable library code that picks up the platform's own objects instead of being handed them.
#include "platform/Native.h"
