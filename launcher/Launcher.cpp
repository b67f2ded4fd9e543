#include "launcher/Launcher.h"

#include "launcher/AppRunContract.h"
#include "launcher/FatalError.h"
#include "text/HResultError.h"

namespace taxlink {

std::int32_t RunLauncher(const LauncherServices& services, std::int32_t showCode) {
    const char* commandLine = services.process.CommandLine();
    const ApartmentScope apartment(services.com);
    if (!apartment.IsOpen())
        return kExitApartmentFailed;
    return RunEngine(services, commandLine, showCode);
}

std::int32_t RunEngine(const LauncherServices& services, const char* commandLine,
                       std::int32_t showCode) {
    std::int32_t result = kExitEngineUnavailable;
    ComPtr<IAppRun> engine;
    const HResult created = services.com.CreateInstance(kClsidAppRun, nullptr, kClsctxAll,
                                                        kIidIAppRun, engine.PutVoid());
    // A runtime that reports success without an object has not created the engine either.
    if (Failed(created) || !engine) {
        ShowFatalError(services, kEngineCreationFailedMessage);
        return result;
    }
    {
        const UniqueBstr line = MultiByteToBstr(services, commandLine);
        result = engine->Run(line.Get(), showCode);
    } // the command line goes before the engine does
    return result;
}

UniqueBstr MultiByteToBstr(const LauncherServices& services, const char* text) {
    UniqueBstr converted(services.com);
    if (!text)
        return converted;
    const int units = services.text.MultiByteToWide(text, -1, nullptr, 0);
    if (units > 0) {
        converted = UniqueBstr(
            services.com, services.com.AllocString(nullptr, static_cast<std::uint32_t>(units - 1)));
        if (converted && services.text.MultiByteToWide(text, -1, converted.Get(), units) != units)
            converted.Reset();
    }
    if (!converted)
        ThrowOutOfMemory();
    return converted;
}

} // namespace taxlink
