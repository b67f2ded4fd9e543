# Generates the Linux build's copy of the program's resources from the files that the Windows
# resource compiler reads: the string table's entries and the manifest's text, with the classes
# the manifest registers as the checker wrote them (taxlink_manifest_check --servers).
#   cmake -DSTRINGS=... -DMANIFEST=... -DSERVERS=... -DOUTPUT=... -P EmbedResources.cmake
file(STRINGS "${STRINGS}" lines ENCODING UTF-8)
set(entries "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([0-9]+)[ \t]*,[ \t]*\"(.*)\"[ \t]*$")
        set(id "${CMAKE_MATCH_1}")
        set(text "${CMAKE_MATCH_2}")
        if(text MATCHES "[\\\\\"]")
            message(FATAL_ERROR "${STRINGS}: string ${id} holds an escape, which is not supported")
        endif()
        string(APPEND entries "    {${id}, u\"${text}\"},\n")
    endif()
endforeach()

file(READ "${SERVERS}" servers)

file(READ "${MANIFEST}" manifest HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," manifest_bytes "${manifest}")

file(WRITE "${OUTPUT}.tmp" "// Generated from the string table and the manifest; do not edit.
#include \"resources/EmbeddedResources.h\"

namespace taxlink {

namespace {
const StringResource kStrings[] = {
${entries}};
const char kManifest[] = {${manifest_bytes}};
// The build's check lets no manifest through without AppRun, so the table is never empty.
const ComServer kComServers[] = {
${servers}};
} // namespace

StringResourceList EmbeddedStrings() {
    return {kStrings, kStrings + sizeof kStrings / sizeof kStrings[0]};
}

std::string_view ApplicationManifest() { return {kManifest, sizeof kManifest}; }

ComServerList ApplicationComServers() {
    return {kComServers, kComServers + sizeof kComServers / sizeof kComServers[0]};
}

} // namespace taxlink
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
