// Portable code that reaches a platform's private header.
#include "platform/Unix/Owners.h"
