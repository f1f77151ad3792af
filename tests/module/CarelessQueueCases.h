#pragma once

// Parameter queues no honest VST3 host hands over, as a table: what each queue answers, which of
// its points the module can read within the bounds of one block (for the reference), and how many
// reads and look-ups that may take. Shared by the host-contract tests (also run on the Windows
// module) and the tests that look at the pieces from inside the wrapper.

#include "HostParameterChanges.h"
#include "PiecewiseReference.h"
#include "Vst3Plugin.h"

#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace careless_queues
{
    using piecewise_reference::Change;
    using vst3_host::HostParameterChanges;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr Steinberg::int32 claimsAll = std::numeric_limits<Steinberg::int32>::max();

    // A queue the host fills in: each careless case says what its queues answer and which of
    // their points the module can read within the bounds of one block.
    struct QueueCase
    {
        const char* name;
        std::function<void (HostParameterChanges&, const std::map<juce::String, Steinberg::Vst::ParamID>&)> queues;
        piecewise_reference::Vst3Block read;   // what the module must apply, for the reference
        long maxPointReads, maxQueueLookUps;
    };

    // Unsorted offsets over twice the block and values on a coarse grid (exact in both float and
    // double), the same for every index on every run.
    inline int scatteredOffset (Steinberg::int32 i) { return (int) (((juce::uint32) i * 2654435761u) % (2 * blockSize)); }
    inline float gridValue (Steinberg::int32 i) { return (float) (i % 5) * 0.25f; }

    inline std::vector<Change> scatteredPoints (const juce::String& id, int count)
    {
        std::vector<Change> points;
        for (int i = 0; i < count; ++i)
            points.push_back ({ id, scatteredOffset (i), gridValue (i) });
        return points;
    }

    inline const QueueCase cases[] {
        { "a count far beyond its two points",
          [] (auto& c, auto& ids) { c.addScripted (ids.at ("gain"), claimsAll, [] (auto i, long, auto& offset, auto& value)
          {
              offset = i == 0 ? 100 : 300;
              value = i == 0 ? 0.25 : 0.75;
              return i < 2;
          }); },
          { { { { "gain", 100, 0.25f }, { "gain", 300, 0.75f } } }, {} }, 3, 1 },
        { "a count far beyond the block, every point given",
          [] (auto& c, auto& ids) { c.addScripted (ids.at ("gain"), claimsAll, [] (auto i, long, auto& offset, auto& value)
          {
              offset = i < 8 ? 64 * i : blockSize + 7;
              value = i == claimsAll - 1 ? 0.5 : (i % 2 == 0 ? 0.25 : 0.75);
              return true;
          }); },
          [] {
              piecewise_reference::Vst3Block read;
              read.queues.emplace_back();
              for (int i = 0; i <= blockSize; ++i)   // one point per sample of the block, and one more
                  read.queues[0].push_back ({ "gain", i < 8 ? 64 * i : blockSize + 7, i % 2 == 0 ? 0.25f : 0.75f });
              read.afterBlock = { { "gain", blockSize + 7, 0.5f } };   // the last point ends the block
              return read;
          }(),
          blockSize + 2, 1 },
        { "no point given at all",
          [] (auto& c, auto& ids) { c.addScripted (ids.at ("gain"), claimsAll, [] (auto, long, auto&, auto&) { return false; }); },
          {}, 1, 1 },
        { "a negative count",
          [] (auto& c, auto& ids) { c.addScripted (ids.at ("gain"), -5, [] (auto, long, auto& offset, auto& value) { offset = 0; value = 1.0; return true; }); },
          {}, 0, 1 },
        { "an offset that reads 100 and 0 in turn",
          [] (auto& c, auto& ids) { c.addScripted (ids.at ("width"), 1, [] (auto, long asked, auto& offset, auto& value)
          {
              offset = asked % 2 == 0 ? 100 : 0;
              value = 0.0;
              return true;
          }); },
          { { { { "width", 100, 0.0f } } }, {} }, 2, 1 },
        { "twenty thousand queues for one parameter",
          [] (auto& c, auto& ids)
          {
              c.addScripted (ids.at ("pan"), 1, [] (auto, long, auto& offset, auto& value) { offset = 200; value = 0.75; return true; });
              c.claimedQueues = 20000;
          },
          { { { { "pan", 200, 0.75f } } }, {} }, 64, 64 },
        { "two hundred thousand unsorted points",
          [] (auto& c, auto& ids) { c.addScripted (ids.at ("gain"), 200000, [] (auto i, long, auto& offset, auto& value)
          {
              offset = scatteredOffset (i);
              value = gridValue (i);
              return true;
          }); },
          { { scatteredPoints ("gain", blockSize + 1) }, { { "gain", scatteredOffset (199999), gridValue (199999) } } },
          blockSize + 2, 1 },
    };

    inline std::map<juce::String, Steinberg::Vst::ParamID> moduleIds (vst3_host::Plugin& plugin)
    {
        return { { "gain", plugin.parameterTitled ("Gain") }, { "width", plugin.parameterTitled ("Width") },
                 { "pan", plugin.parameterTitled ("Pan") } };
    }
}
