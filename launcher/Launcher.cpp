/*
 * Runs the engine from an open apartment to an exit code: it creates the AppRun object through
 * COM, passes it the command line as a BSTR and returns what Run gives. Both RunEngine overloads
 * go through one template and differ only in the callable that makes the BSTR. A failure goes to
 * the error log first and then to the notice. Lifetimes nest, so the BSTR is freed first, then the
 * engine is released, and the apartment closes last.
 */
#include "launcher/Launcher.h"

#include "contract/AppRunContract.h"
#include "launcher/FatalError.h"
#include "platform/CreationHint.h"
#include "text/HResultError.h"

#include <cstdio>
#include <exception>
#include <string>

namespace taxlink {

namespace {

void RecordError(const LauncherServices& services, const std::string& text) {
    if (services.errors)
        services.errors->Error(text);
}

// The record of a failed creation: the result, its meaning, and what the loader said.
std::string CreationFailureRecord(HResult created, const std::string& loaderSaid) {
    // "0x", eight digits and the terminating NUL take 11 of the 16 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(created));
    const char* meaning = CreationHint(created);
    std::string text = "AppRun could not be created: ";
    text += code;
    text += " (";
    // Without a hint, the wording follows the result's sign: a success code gets here when the
    // runtime handed over no object.
    text += meaning           ? meaning
            : Failed(created) ? "a failure the COM runtime gave"
                              : "a success without an object";
    text += ")";
    if (!loaderSaid.empty())
        text += ": " + loaderSaid;
    return text;
}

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
        // The record comes first because the notice blocks until the user closes it.
        RecordError(services, CreationFailureRecord(created, services.com.CreationFailure()));
        ShowFatalError(services, kEngineCreationFailedMessage);
        return result;
    }
    // The handlers only note the fault, so the notice appears after the BSTR has been freed.
    bool faulted = false;
    std::string fault;
    {
        // Made outside the try: an out-of-memory error from the conversion goes to the caller and
        // is not taken for an engine fault.
        const UniqueBstr line = makeLine();
        try {
            result = engine->Run(line.Get(), showCode);
        } catch (const std::exception& broken) {
            // The engine broke its contract; whatever it was doing, it is over.
            faulted = true;
            fault = std::string("AppRun's Run let an exception out: ") + broken.what();
        } catch (...) {
            faulted = true;
            fault = "AppRun's Run let out an exception that is no std::exception";
        }
    } // the command line goes before the engine does
    if (faulted) {
        RecordError(services, fault);
        ShowFatalError(services, kEngineFaultMessage);
        return kExitEngineFault;
    }
    return result;
}

} // namespace

std::int32_t RunLauncher(const LauncherServices& services, std::int32_t showCode) {
    const char16_t* wideLine = services.process.WideCommandLine();
    const char* commandLine = wideLine ? nullptr : services.process.CommandLine();
    // Outlives the RunEngine call below, so the engine is released while the apartment is still
    // open.
    const ApartmentScope apartment(services.com);
    if (!apartment.IsOpen())
        return kExitApartmentFailed;
    return wideLine ? RunEngine(services, wideLine, showCode)
                    : RunEngine(services, commandLine, showCode);
}

std::int32_t RunEngine(const LauncherServices& services, const char* commandLine,
                       std::int32_t showCode) {
    // No BSTR is allocated when creation fails, since the template calls this only once it has an
    // engine.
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
    // Length -1 makes the count include the NUL: "abc" gives 4, so 3 units are allocated and the
    // second call fills 4, the last being the BSTR's own terminator.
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

UniqueBstr WideToBstr(const LauncherServices& services, const char16_t* text) {
    UniqueBstr copied(services.com);
    if (!text)
        return copied;
    // An empty text has length 0 and still gets a BSTR of its own; only a null pointer yields a
    // null one.
    const std::size_t units = std::char_traits<char16_t>::length(text);
    copied =
        UniqueBstr(services.com, services.com.AllocString(text, static_cast<std::uint32_t>(units)));
    if (!copied)
        ThrowOutOfMemory();
    return copied;
}

} // namespace taxlink
