/*
 * Runs the folder lookup as a fixed sequence over the caller's steps: open the library, find its
 * function, call it once or twice, close it, with an empty path on every failing return.
 */
#include "platform/SpecialFolder.h"

namespace taxlink {

namespace {

bool Attempt(SpecialFolderSteps& steps, std::int32_t folder, std::uint32_t type, char* path) {
    // A success code with an empty path counts as a failure, so it leads to the retry too.
    return Succeeded(steps.CallFolderPath(folder, type, path)) && path[0] != '\0';
}

} // namespace

bool LookUpSpecialFolder(SpecialFolderSteps& steps, std::int32_t folder, bool retry, char* path) {
    path[0] = '\0';
    steps.SetLibraryFolder("");
    if (!steps.OpenLibrary(kSpecialFolderLibrary))
        return false;
    if (!steps.FindFunction(kFolderPathFunction)) {
        steps.CloseLibrary();
        return false;
    }
    bool found = Attempt(steps, folder, kFolderTypeCurrent, path);
    if (!found && retry)
        found = Attempt(steps, folder | kCsidlFlagCreate, kFolderTypeDefault, path);
    steps.CloseLibrary();
    if (!found)
        path[0] = '\0'; // callers rely on an empty text after a failed lookup
    return found;
}

} // namespace taxlink
