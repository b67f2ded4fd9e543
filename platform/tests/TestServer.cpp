// An in-process server that misbehaves on request, for the activation tests:
//   {00000005-...}: hands out a class object and reports failure all the same;
//   {00000006-...}: its class object reports success without an object.
#include "base/ComLayout.h"

#include <atomic>
#include <cstring>

namespace {

using namespace taxlink;

std::atomic<int> liveFactories{0};

class Factory final : public ComClassFactory {
  public:
    HResult QueryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return kENoInterface;
    }
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++references_); }
    std::uint32_t Release() override {
        const int left = --references_;
        if (left == 0) {
            --liveFactories;
            delete this;
        }
        return static_cast<std::uint32_t>(left);
    }
    HResult CreateInstance(ComUnknown*, const Guid&, void** object) override {
        *object = nullptr;
        return kSOk;
    }
    HResult LockServer(std::int32_t) override { return kSOk; }

  private:
    std::atomic<int> references_{1};
};

} // namespace

extern "C" __attribute__((visibility("default"))) HResult DllGetClassObject(REFCLSID systemClsid,
                                                                            REFIID, void** object) {
    Guid clsid;
    std::memcpy(&clsid, &systemClsid, sizeof clsid);
    *object = nullptr;
    if (clsid.data1 != 5 && clsid.data1 != 6)
        return MakeHResult(0x80040111);
    ++liveFactories;
    *object = static_cast<ComClassFactory*>(new Factory);
    return clsid.data1 == 5 ? kEFail : kSOk;
}

// The class objects not yet released.
extern "C" __attribute__((visibility("default"))) int TestServerLiveFactories() {
    return liveFactories;
}
