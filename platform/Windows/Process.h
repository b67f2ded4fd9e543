// The Windows process's own command line, and where it looks for libraries.
#pragma once

#include "platform/Process.h"

namespace taxlink::native {

// GetCommandLineW (and GetCommandLineA): intact even where the C runtime's start-up code
// misreads a first argument that begins with a double-byte character.
ProcessApi& Process();

// Takes the current folder off the library search path and, where the system has it
// (SetDefaultDllDirectories, looked up at run time), has a library loaded by name found in the
// system folder alone: a shfolder.dll or version.dll planted beside the program or in the current
// folder is never loaded in place of the system's, by the program or by a system library. What
// the manifest lists (the engine) is still loaded from the program's folder, by its activation
// context. Call first at entry, before any library is loaded.
void RestrictLibrarySearch();

// Loads `name` from the program's own folder, with the system libraries it imports (and theirs)
// from the system folder alone, for the rest of the process. The program binds its own libraries
// (log4cxx) and the system's at their first call, not at load: loaded at start, wine's user32
// imports version.dll from beside the program. Call after RestrictLibrarySearch and before the
// library's first call, whose binding then finds it loaded. False when it cannot be loaded.
bool LoadBesideProgram(const wchar_t* name);

// Says on standard error, as the loader would have for a library the program imports, that
// `name` could not be loaded from the program's folder and why (the thread's last error). The
// program has no console of its own: under wine, and when started from one, the line is seen.
void SayNotLoaded(const wchar_t* name);

} // namespace taxlink::native
