/*
 * Plays the host's side of IParameterChanges from queues held in memory. add() fills plain queues
 * through the interface's own calls, and addScripted() appends queues whose points come from a
 * callback. The plug-in reads both kinds through getParameterData() and getPoint(), which count
 * the calls.
 */
#include "HostParameterChanges.h"

using namespace Steinberg;

namespace vst3_host
{
    namespace
    {
        // Hands out the pointer without counting a reference, since addRef() and release() here do
        // nothing.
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

    void HostParameterChanges::add (Vst::ParamID id, int32 offset, double value)
    {
        int32 index = 0;
        // 'index' receives the queue's position and then the point's; neither is used.
        addParameterData (id, index)->addPoint (offset, value, index);
    }

    void HostParameterChanges::addScripted (Vst::ParamID id, int32 claimedPoints, PointScript script)
    {
        queues.push_back (std::make_unique<Queue> (id, claimedPoints, std::move (script)));
    }

    long HostParameterChanges::getPointCalls() const
    {
        // The counts live in the queues, so clear() discards them, while getParameterDataCalls
        // keeps its value.
        long calls = 0;
        for (const auto& q : queues)
            calls += q->timesAsked;
        return calls;
    }

    int32 HostParameterChanges::getParameterCount()
    {
        return claimedQueues > 0 ? claimedQueues : (int32) queues.size();
    }

    Vst::IParamValueQueue* HostParameterChanges::getParameterData (int32 index)
    {
        ++getParameterDataCalls;
        if (index < 0 || index >= getParameterCount() || queues.empty())
            return nullptr;
        // With 2 queues and claimedQueues at 5, indexes 0 to 4 give queues 0, 1, 0, 1, 0. The
        // check for no queues above prevents a modulo by zero.
        return queues[(size_t) index % queues.size()].get();
    }

    Vst::IParamValueQueue* HostParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        // Scripted queues are passed over, so a parameter can have a scripted queue and a plain
        // one side by side.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->getParameterId() == id && ! queues[i]->isScripted())
            {
                index = (int32) i;
                return queues[i].get();
            }
        index = (int32) queues.size();
        queues.push_back (std::make_unique<Queue> (id));
        return queues.back().get();
    }

    tresult HostParameterChanges::queryInterface (const TUID iid, void** obj)
    {
        return answer<Vst::IParameterChanges> (this, iid, obj);
    }

    int32 HostParameterChanges::Queue::getPointCount()
    {
        return isScripted() ? claimedPoints : (int32) points.size();
    }

    tresult HostParameterChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
    {
        // Counted before the checks, so refused requests count too. The script gets the number of
        // earlier calls, 0 at the first.
        const auto asked = timesAsked++;
        if (isScripted())
            return script (index, asked, offset, value) ? kResultTrue : kResultFalse;
        if (index < 0 || (size_t) index >= points.size())
            return kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }

    tresult HostParameterChanges::Queue::addPoint (int32 offset, Vst::ParamValue value, int32& index)
    {
        if (isScripted())
            return kResultFalse;
        index = (int32) points.size();
        points.emplace_back (offset, value);
        return kResultTrue;
    }

    tresult HostParameterChanges::Queue::queryInterface (const TUID iid, void** obj)
    {
        return answer<Vst::IParamValueQueue> (this, iid, obj);
    }
}
