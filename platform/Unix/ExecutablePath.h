// The running executable's path as the kernel knows it, for the Linux layers.
#pragma once

#include <optional>
#include <string>

namespace taxlink::posix {

// Finds, once, the running executable's path: /proc/self/exe when /proc is the kernel's own,
// else the path the kernel was given when it started the program (AT_EXECFN), resolved against
// the folder the process started in. Call it at entry, before anything may change the current
// folder.
void RememberStartPath();

// The absolute path of the running executable, as found once (RememberStartPath); none when it
// could not be had whole, never a cut or relative one.
std::optional<std::string> ExecutablePath();

// The folder of an absolute path, without a trailing separator ("/" for a file at the root).
std::string FolderOf(const std::string& absolutePath);

// Whether /proc is the kernel's own process file system (no other file system mounted over it,
// which would make its names mean anything), down to the process's own descriptors
// (/proc/self/fd/). Looked at once: only a privileged user could mount anything there.
bool ProcIsTheKernels();

} // namespace taxlink::posix
