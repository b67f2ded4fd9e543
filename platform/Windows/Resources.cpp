/*
 * Looks up a block of string resources in the running executable and returns its address and size,
 * copying nothing. Both lookups hand their result to Map, where a resource that is not found or
 * cannot be loaded becomes an empty ResourceBlock.
 */
#include "platform/Native.h"

#include <windows.h>

namespace taxlink::windows {

namespace {

ResourceBlock Map(HMODULE module, HRSRC found) {
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return {data, SizeofResource(module, found)};
}

// The program's own image; string resources live there and nowhere else.
class ImageResources final : public ResourceApi {
  public:
    ResourceBlock FindStringBlock(std::uint16_t blockNumber, std::uint16_t language) override {
        HMODULE module = GetModuleHandleW(nullptr);
        // The two system calls order their arguments differently: FindResourceExW takes the type
        // before the name, FindResourceW the name before the type.
        return Map(module, FindResourceExW(module, MAKEINTRESOURCEW(6),
                                           MAKEINTRESOURCEW(blockNumber), language));
    }

    ResourceBlock FindStringBlock(std::uint16_t blockNumber) override {
        HMODULE module = GetModuleHandleW(nullptr);
        return Map(module,
                   FindResourceW(module, MAKEINTRESOURCEW(blockNumber), MAKEINTRESOURCEW(6)));
    }
};

} // namespace

} // namespace taxlink::windows

namespace taxlink::native {
ResourceApi& Resources() {
    static windows::ImageResources resources;
    return resources;
}
} // namespace taxlink::native
