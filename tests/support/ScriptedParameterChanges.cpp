/*
 * Plays the part of a host's list of parameter changes: add() appends a queue with a script, and a
 * processor reads it back through the VST3 interfaces. A queue's points are not stored but come
 * from its script at the moment of asking, so the same index can answer differently from call to
 * call. The counters run on across reads, so a test can total them afterwards.
 */
#include "ScriptedParameterChanges.h"

using namespace Steinberg;

namespace vst3_host
{
    namespace
    {
        template <typename Interface>
        tresult answer (Interface* self, const TUID iid, void** obj)
        {
            if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = self;
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
    }

    void ScriptedParameterChanges::add (Vst::ParamID id, int32 claimedPoints, PointScript script)
    {
        queues.push_back (std::make_unique<Queue> (id, claimedPoints, std::move (script)));
    }

    long ScriptedParameterChanges::getPointCalls() const
    {
        long calls = 0;
        for (const auto& q : queues)
            calls += q->timesAsked;
        return calls;
    }

    int32 ScriptedParameterChanges::getParameterCount()
    {
        return claimedQueues > 0 ? claimedQueues : (int32) queues.size();
    }

    Vst::IParamValueQueue* ScriptedParameterChanges::getParameterData (int32 index)
    {
        // Counted before the checks, so a request with a bad index counts too.
        ++getParameterDataCalls;
        if (index < 0 || index >= getParameterCount() || queues.empty())
            return nullptr;
        // The claimed count may exceed the real one, so the index wraps: with 2 queues and 5
        // claimed, index 3 gives queue 1.
        return queues[(size_t) index % queues.size()].get();
    }

    tresult ScriptedParameterChanges::queryInterface (const TUID iid, void** obj)
    {
        return answer<Vst::IParameterChanges> (this, iid, obj);
    }

    tresult ScriptedParameterChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
    {
        // The script gets the number of earlier calls, 0 at first; a refused point still counts.
        return script (index, timesAsked++, offset, value) ? kResultTrue : kResultFalse;
    }

    tresult ScriptedParameterChanges::Queue::queryInterface (const TUID iid, void** obj)
    {
        return answer<Vst::IParamValueQueue> (this, iid, obj);
    }
}
