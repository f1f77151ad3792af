// What the built module calls back into the host while the host loads a state. A host may hold
// its own processing lock around a state load and take it again in restartComponent when that
// comes from any thread other than its audio thread, as Ardour 7.3 does: a restart asked for from
// inside the load, on the host's own thread, would wait on the host itself.

#include "StateChecks.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace Steinberg;

namespace
{
    class LockingHost final : public Vst::IComponentHandler
    {
    public:
        // Runs one host call the way such a host does: with its processing lock held.
        tresult callHoldingTheLock (const std::function<tresult()>& call)
        {
            const std::lock_guard<std::mutex> lock (processLock);
            holder = std::this_thread::get_id();
            const auto result = call();
            holder = std::thread::id();
            return result;
        }

        // The restart flags that reached the host, waiting up to a few seconds for 'expected'.
        int32 restartFlagsOnceArrived (int32 expected)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while ((restartFlags.load() & expected) != expected && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            return restartFlags.load();
        }

        std::atomic<int> restartsInsideTheCall { 0 }, editsInsideTheCall { 0 };
        std::atomic<int32> restartFlags { 0 };

        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            if (holder.load() == std::this_thread::get_id())
            {
                ++restartsInsideTheCall;   // the real host would now wait on itself for good
                return kResultOk;
            }
            const std::lock_guard<std::mutex> lock (processLock);
            restartFlags |= flags;
            return kResultOk;
        }

        tresult PLUGIN_API beginEdit (Vst::ParamID) override              { return edit(); }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return edit(); }
        tresult PLUGIN_API endEdit (Vst::ParamID) override                { return edit(); }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                addRef();
                *obj = this;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override  { return 1; }   // lives on the test's stack
        uint32 PLUGIN_API release() override { return 1; }

    private:
        tresult edit()
        {
            if (holder.load() == std::this_thread::get_id())
                ++editsInsideTheCall;
            return kResultOk;
        }

        std::mutex processLock;
        std::atomic<std::thread::id> holder {};
    };

    struct StateLoadCall
    {
        const char* name;
        std::function<tresult (vst3_host::Plugin&, const vst3_host::Bytes&)> call;
        int32 expectedRestart;   // what the host must still learn, after the call has returned
    };
}

TEST (StateLoadHostCalls, NoCallBackIntoTheHostFromInsideTheLoadAndTheRestartFollowsIt)
{
    const auto valuesAndMapping = Vst::kParamValuesChanged | Vst::kParamIDMappingChanged;
    const StateLoadCall calls[] {
        { "IComponent::setState",
          [] (auto& p, auto& s) { return p.setComponentState (s.data(), s.size()); }, 0 },
        { "IEditController::setComponentState",
          [] (auto& p, auto& s) { return p.setControllerComponentState (s.data(), s.size()); }, valuesAndMapping },
        { "IEditController::setState",
          [] (auto& p, auto& s) { return p.setControllerState (s.data(), s.size()); }, 0 },
    };

    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();

    for (const auto& call : calls)
    {
        SCOPED_TRACE (call.name);
        LockingHost host;
        vst3_host::Plugin plugin (module);
        ASSERT_TRUE (plugin.isValid());
        const auto state = state_checks::savedMovedState (plugin);
        plugin.restore (state.data(), state.size());
        std::map<Vst::ParamID, double> loadedValues;
        for (const auto& info : plugin.parameterInfos())
            loadedValues[info.id] = plugin.normalisedValue (info.id);
        state_checks::resetToDefaults (plugin);
        plugin.setComponentHandler (&host);

        // The component holds the state first, as when a host restores a project or a preset.
        if (call.expectedRestart != 0)
            ASSERT_EQ (plugin.setComponentState (state.data(), state.size()), kResultTrue);

        host.callHoldingTheLock ([&] { return call.call (plugin, state); });
        EXPECT_EQ (host.restartsInsideTheCall.load(), 0) << "restartComponent came from inside the host's call";
        EXPECT_EQ (host.editsInsideTheCall.load(), 0) << "an edit came from inside the host's call";
        EXPECT_EQ (host.restartFlagsOnceArrived (call.expectedRestart) & call.expectedRestart, call.expectedRestart);

        if (call.expectedRestart != 0)
        {
            // The controller holds the loaded values as soon as the call returns.
            for (const auto& info : plugin.parameterInfos())
                if (info.id != state_checks::bypassId (plugin))
                    EXPECT_DOUBLE_EQ (plugin.normalisedValue (info.id), loadedValues.at (info.id)) << "parameter " << info.id;
        }

        plugin.setComponentHandler (nullptr);
    }
}
