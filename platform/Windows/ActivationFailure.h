// Why CoCreateInstance could not create a class from the program's manifest, as far as the
// loader tells it afterwards.
#pragma once

#include "base/ComLayout.h"

#include <string>

namespace taxlink::windows {

// The file the manifest names for `clsid`, loaded again as COM loads it: missing, an image of
// the other bitness, the loader's error and the first library it needs that is not found, no
// DllGetClassObject export, or the class its class object refused. UTF-8.
std::string ExplainActivationFailure(HResult result, const Guid& clsid, const Guid& iid);

} // namespace taxlink::windows
