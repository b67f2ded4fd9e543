/*
 * Opens the COM apartment, creates the engine, hands it the command line as a BSTR and returns
 * what its Run returns. Wide and multibyte lines share one course, which takes the conversion as a
 * callable and runs it only once the engine exists. A missing engine or an exception out of Run
 * shows a notice and gives a fixed exit code; an apartment that does not open gives its code
 * without a notice.
 */
#include "launcher/Launcher.h"

#include "contract/AppRunContract.h"
#include "launcher/FatalError.h"
#include "text/HResultError.h"

#include <string>

namespace taxlink {

namespace {

// The activation course; `makeLine` makes the command line's BSTR once the engine exists.
template <typename MakeLine>
std::int32_t RunEngineWith(const LauncherServices& services, const MakeLine& makeLine,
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
    bool faulted = false;
    {
        // Made outside the try, so running out of memory here leaves as an exception and is not
        // reported as an engine fault.
        const UniqueBstr line = makeLine();
        try {
            result = engine->Run(line.Get(), showCode);
        } catch (...) {
            // The engine broke its contract; whatever it was doing, it is over.
            faulted = true;
        }
    } // the command line goes before the engine does
    if (faulted) {
        ShowFatalError(services, kEngineFaultMessage);
        return kExitEngineFault;
    }
    return result;
}

} // namespace

// The multibyte line is asked for only when there is no wide one. The apartment outlives the
// engine, which is released before RunEngine returns.
std::int32_t RunLauncher(const LauncherServices& services, std::int32_t showCode) {
    const char16_t* wideLine = services.process.WideCommandLine();
    const char* commandLine = wideLine ? nullptr : services.process.CommandLine();
    const ApartmentScope apartment(services.com);
    if (!apartment.IsOpen())
        return kExitApartmentFailed;
    return wideLine ? RunEngine(services, wideLine, showCode)
                    : RunEngine(services, commandLine, showCode);
}

std::int32_t RunEngine(const LauncherServices& services, const char* commandLine,
                       std::int32_t showCode) {
    return RunEngineWith(
        services, [&] { return MultiByteToBstr(services, commandLine); }, showCode);
}

std::int32_t RunEngine(const LauncherServices& services, const char16_t* commandLine,
                       std::int32_t showCode) {
    return RunEngineWith(
        services, [&] { return WideToBstr(services, commandLine); }, showCode);
}

UniqueBstr MultiByteToBstr(const LauncherServices& services, const char* text) {
    UniqueBstr converted(services.com);
    if (!text)
        return converted;
    // A length of -1 counts the terminating zero too: "abc" gives 4 units, so 3 are allocated, as
    // a BSTR has room for its own terminator.
    const int units = services.text.MultiByteToWide(text, -1, nullptr, 0);
    if (units > 0) {
        converted = UniqueBstr(
            services.com, services.com.AllocString(nullptr, static_cast<std::uint32_t>(units - 1)));
        if (converted && services.text.MultiByteToWide(text, -1, converted.Get(), units) != units)
            converted.Reset();
    }
    // A failed conversion ends here just as a failed allocation does; only a null text yields an
    // empty BSTR without throwing.
    if (!converted)
        ThrowOutOfMemory();
    return converted;
}

UniqueBstr WideToBstr(const LauncherServices& services, const char16_t* text) {
    UniqueBstr copied(services.com);
    if (!text)
        return copied;
    const std::size_t units = std::char_traits<char16_t>::length(text);
    copied =
        UniqueBstr(services.com, services.com.AllocString(text, static_cast<std::uint32_t>(units)));
    if (!copied)
        ThrowOutOfMemory();
    return copied;
}

} // namespace taxlink
