#include "ArdourHost.h"

#include <cstdlib>

namespace daw_testing
{
    namespace
    {
        // Debian 12's Ardour 7.3, as the machine has it. Its own faults, all met without the
        // plug-in (tools/diagnostics/RepeatedExports.cpp counts them; the control module and the
        // plug-in switched off show them as often as the plug-in at work):
        //  - it freezes when a preset is picked while the engine runs and the plug-in calls back
        //    into the host from inside the state load (fixed in 7.4); the plug-in makes no such
        //    call (tests/module/StateLoadHostCallTests.cpp);
        //  - stray words of freed memory in about 1 export in 600 while other programs compete
        //    for the processors: the stage runs its tests one at a time and alone, and a damaged
        //    export is tried again (Ardour 8 writes none with the same plug-in, where a damaged
        //    export fails its test at once);
        //  - a crash while closing or exiting after the script's end, about 1 run in 5: the
        //    scripts mark their end before closing, and such a run counts as finished (logged);
        //  - a crash before the script's end now and then: that step is tried again;
        //  - a hang, about 1 run in 2,600: the stacks of its threads are taken at the time-out;
        //  - LV2 parameter automation handed to the plug-in at the start of the cycle after the
        //    event (Ardour 8 too hands it over late: DawTests.cpp).
        ArdourHost ardour7()
        {
            ArdourHost host;
            host.name = "Ardour 7.3";
            host.configFolder = "ardour7";
            host.lua = ZUNBEL_ARDOUR7_LUA;
            host.scanner = ZUNBEL_ARDOUR7_VST3_SCANNER;
            host.libraryDir = ZUNBEL_ARDOUR7_LIBRARY_DIR;
            host.crashesPartWay = true;
            host.writesStrayWords = true;
            return host;
        }

        // Debian 13's Ardour 8, in its tree. In 100 rounds of the repeated-export count (plug-in
        // active, switched off, control module; beside other work on the machine) it damaged no
        // export, ended no run early and never hung. Its own faults:
        //  - its Lua tool aborts at exit in about half its runs ("FATAL: exception not rethrown";
        //    55, 47 and 59 of the 100) after the script's end, even for a script that only prints
        //    a line: such a run counts as finished, as Ardour 7.3's crashes after the end do;
        //  - it hands VST3 automation to the plug-in a few samples before the event when the
        //    event is off a multiple of 8 samples (events at 15003 and 26003 take effect at 15000
        //    and 26000, one at 26043 at 26037; at 15000 and 36000 on their sample), with the
        //    plug-in applying every point on its own offset;
        //  - like Ardour 7.3, it hands LV2 parameter automation over at the start of the cycle
        //    after the event (in both, the event at 26003 takes effect at 26879).
        // Anything else it does that the tests do not expect fails them: nothing is retried.
        ArdourHost ardour8()
        {
            ArdourHost host;
            host.name = "Ardour 8";
            host.configFolder = "ardour8";
            host.lua = "/usr/bin/ardour8-lua";
            host.scanner = "/usr/lib/ardour8/ardour-vst3-scanner";
            host.libraryDir = "/usr/lib/ardour8";
            host.tree = ZUNBEL_ARDOUR8_TREE;
            host.vst3AutomationSamplesEarly = 8;
            return host;
        }
    }

    juce::StringArray ArdourHost::commandStart (const juce::StringArray& sharedFolders) const
    {
        if (tree.isEmpty())
            return {};
        juce::StringArray command { "bash", ZUNBEL_IN_TREE, tree };
        command.addArray (sharedFolders);
        command.add ("--");
        return command;
    }

    const ArdourHost& ardourUnderTest()
    {
        static const ArdourHost host = [] {
            const auto* which = std::getenv ("ZUNBEL_ARDOUR");
            return juce::String (which != nullptr ? which : "") == "8" ? ardour8() : ardour7();
        }();
        return host;
    }
}
