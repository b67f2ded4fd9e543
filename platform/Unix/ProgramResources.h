// The Linux program's resources, which it carries as data (resources/EmbeddedResources.h) and
// its entry hands down: the string table behind the resource seam, and COM activation from the
// application manifest. The platform layer itself holds no program's resources.
#pragma once

#include "base/ComServers.h"
#include "base/StringTableBlocks.h"
#include "platform/Com.h"
#include "platform/Resources.h"
#include "platform/Unix/Activation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taxlink::posix {

// A string table of one language, laid out in blocks exactly as the Windows resource compiler
// lays them out, so that one lookup serves both platforms.
class EmbeddedStringTable final : public ResourceApi {
  public:
    EmbeddedStringTable(StringResourceList strings, std::uint16_t language);

    ResourceBlock FindStringBlock(std::uint16_t blockNumber, std::uint16_t language) override;
    ResourceBlock FindStringBlock(std::uint16_t blockNumber) override;

  private:
    StringTableBlocks blocks_;
    std::uint16_t language_;
};

// The COM runtime with activation of the classes the program's manifest registers (`servers`,
// as the build read them), whose files are looked for in the program's folder; apartments are
// per thread and shared with native::Com(), which registers none.
class PosixCom final : public ComApi {
  public:
    explicit PosixCom(ComServerList servers) : servers_(servers) {}

    HResult Initialize() override;
    void Uninitialize() override;
    HResult CreateInstance(const Guid& clsid, ComUnknown* outer, std::uint32_t context,
                           const Guid& iid, void** object) override;
    std::string CreationFailure() override;
    Bstr AllocString(const char16_t* source, std::uint32_t length) override;
    void FreeString(Bstr text) override;

  private:
    ComServerList servers_;
    // Made at the first activation, which is the launcher's only one.
    std::optional<ManifestActivator> activator_;
};

} // namespace taxlink::posix
