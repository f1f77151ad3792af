#include "HostParameterChanges.h"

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

    void HostParameterChanges::add (Vst::ParamID id, int32 offset, double value)
    {
        int32 index = 0;
        addParameterData (id, index)->addPoint (offset, value, index);
    }

    Vst::IParamValueQueue* HostParameterChanges::getParameterData (int32 index)
    {
        return index >= 0 && (size_t) index < queues.size() ? queues[(size_t) index].get() : nullptr;
    }

    Vst::IParamValueQueue* HostParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->getParameterId() == id)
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

    tresult HostParameterChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
    {
        if (index < 0 || (size_t) index >= points.size())
            return kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }

    tresult HostParameterChanges::Queue::addPoint (int32 offset, Vst::ParamValue value, int32& index)
    {
        index = (int32) points.size();
        points.emplace_back (offset, value);
        return kResultTrue;
    }

    tresult HostParameterChanges::Queue::queryInterface (const TUID iid, void** obj)
    {
        return answer<Vst::IParamValueQueue> (this, iid, obj);
    }
}
