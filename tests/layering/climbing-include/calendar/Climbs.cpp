// A calendar source that climbs out of its folder to the logging, past every include path.
#include "../logging/LogBootstrap.h"
