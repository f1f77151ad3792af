// Feeds arbitrary bytes to the built module's three VST3 state entry points in turn, the module
// loaded and connected as a host loads it. After each input: no parameter outside its range or
// off its step, one block of audio finite, and a valid state restored afterwards restores exactly.

#include "StateChecks.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    struct Fixture
    {
        Fixture()
        {
            if (! plugin.isValid())
                fail ("the module did not load: " + vst3_host::bundleBinary().toStdString());
            validState = state_checks::savedMovedState (plugin);
            bypass = state_checks::bypassId (plugin);
        }

        [[noreturn]] static void fail (const std::string& what)
        {
            std::fprintf (stderr, "module state fuzzer: %s\n", what.c_str());
            std::abort();
        }

        vst3_host::LoadedModule module;
        vst3_host::Plugin plugin { module };
        vst3_host::Bytes validState;
        Steinberg::Vst::ParamID bypass = 0;
    };

    Fixture* fixture = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Loaded before fuzzing starts, so the module's coverage counts from the first input on.
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& plugin = fixture->plugin;
    size = std::min<size_t> (size, 1 << 24);

    plugin.setComponentState (data, size);
    plugin.setControllerComponentState (data, size);
    plugin.setControllerState (data, size);
    if (const auto found = state_checks::problems (plugin); ! found.empty())
        Fixture::fail (found);

    const auto& valid = fixture->validState;
    plugin.restore (valid.data(), valid.size());
    if (! state_checks::sameValues (vst3_host::savedValues (plugin.componentState()), state_checks::movedValues())
        || plugin.normalisedValue (fixture->bypass) != 1.0)
        Fixture::fail ("a valid state did not restore exactly after this input");

    state_checks::resetToDefaults (plugin);
    return 0;
}
