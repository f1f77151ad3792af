/*
 * Runs Ardour's scanner and Lua tool as child processes in a temporary home and turns what they
 * print into test results. The constructor lays out the bundles and export presets; a VST3 plug-in
 * is scanned before scripts use it, then a session is built, optionally edited as XML on disk, and
 * loaded or exported. Each command line starts from the private environment and ends in a process
 * run whose text, signal and time-out decide the outcome. Two process-wide counters link the
 * places that notice a known fault to the retry loop, which repeats a failed step only if its
 * counter moved meanwhile.
 */
#include "ArdourSandbox.h"

#include "ArdourHost.h"
#include "ChildRun.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace daw_testing
{
    namespace
    {
        // The macro must be a string literal, as the folder name is joined to it at compile time.
        // In a tree, this folder has to be shared with Ardour explicitly (inPrivateHome).
        const juce::File scripts { ZUNBEL_DAW_DIR "/lua" };
        const juce::File exportPresets { ZUNBEL_DAW_DIR "/export" };
        // Investigation by hand: ZUNBEL_ARDOUR_WRAPPER puts a command before Ardour's Lua tool (valgrind,
        // say, with its options), and ZUNBEL_ARDOUR_TIMEOUT gives such a slow run more time.
        int processTimeoutSeconds()
        {
            // Unset gives 300 seconds. Text that is no number reads as 0 and is raised to 1, as
            // are 0 and negative values, so the limit is at least one second.
            const auto* text = std::getenv ("ZUNBEL_ARDOUR_TIMEOUT");
            return text != nullptr ? juce::jmax (1, juce::String (text).getIntValue()) : 300;
        }

        // Faults of Ardour's own that a step is tried again for, in this process: runs that ended
        // before their script's end, and exports damaged by an Ardour known to damage them.
        std::atomic<int> ardourFaults { 0 };

        // The stage's log of Ardour's own trouble, summed up after the run (scripts/test.sh).
        void logArdourTrouble (const juce::String& line)
        {
            // GoogleTest returns null here when no test is running, for example in set-up shared
            // by a suite; the line then names the test as "?.?".
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const auto named = ardourUnderTest().name + ", " + (test != nullptr ? test->test_suite_name() : "?") + "."
                             + (test != nullptr ? test->name() : "?") + ": " + line;
            // Without ZUNBEL_DAW_RETRY_LOG nothing is written. Lines are appended, so those of
            // several test processes can gather in one file, each led by the Ardour and the test
            // it belongs to.
            if (const auto* log = std::getenv ("ZUNBEL_DAW_RETRY_LOG"))
                juce::File (log).appendText (named + "\n");
        }

        ::testing::AssertionResult stepFailed (const juce::String& step, const juce::String& detail)
        {
            // The step's name stands on the first line of the message, which is the part
            // retryingOn quotes for a retried attempt. Long output belongs after a line break in
            // the detail.
            return ::testing::AssertionFailure() << "step '" << step << "': " << detail;
        }

        // What is left of a finished child process. The signal stays 0 after a normal exit, a
        // failed start and a time-out alike, so a non-zero value means that the program was killed
        // by a signal of its own accord or from outside, not by the time limit.
        struct ProcessResult
        {
            juce::String output;
            bool timedOut = false;
            int signal = 0;      // the signal that killed the program, if one did
            juce::String how;    // how the program ended, in words
        };

        // The default limit is evaluated at each call, so the environment variable is read anew
        // for every run that gives no limit.
        ProcessResult runProcess (const juce::StringArray& command, int timeoutSeconds = processTimeoutSeconds())
        {
            std::vector<std::string> words;
            for (const auto& word : command)
                words.push_back (word.toStdString());
            // A hang is never run again; the stacks of Ardour's threads tell whose it was.
            const auto result = child_run::run (words, child_run::Capture::both, timeoutSeconds,
                                                child_run::StacksOnTimeOut::yes);
            // Stacks join the output text, so a failure message that quotes the output shows them
            // without further handling.
            const auto stacks = result.stacks.empty() ? std::string() : "\n(stacks at the time-out:)\n" + result.stacks;
            // The reason for a failed start is added to the output too, so callers find it where
            // they look for the program's own words. In the description, everything before the
            // first space is replaced by "Ardour": "X exited with 1" would become "Ardour exited
            // with 1".
            return { juce::String (result.output) + juce::String (result.startError) + juce::String (stacks),
                     result.ending == child_run::Ending::timedOut,
                     result.ending == child_run::Ending::signalled ? result.signal : 0,
                     "Ardour" + juce::String (result.describe()).fromFirstOccurrenceOf (" ", true, false) };
        }

        // The plug-in's state as Ardour stores it in the session: <Processor type="vst3"><vst3><chunk>.
        juce::XmlElement* storedPluginState (juce::XmlElement& session)
        {
            // The search stops at the first VST3 processor that has a "vst3" child, even if that
            // child holds no "chunk"; the result is then null. The pointer belongs to the
            // session's XML tree and is valid only as long as that tree.
            if (auto* routes = session.getChildByName ("Routes"))
                for (auto* route : routes->getChildWithTagNameIterator ("Route"))
                    for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
                        if (processor->getStringAttribute ("type") == "vst3")
                            if (auto* state = processor->getChildByName ("vst3"))
                                return state->getChildByName ("chunk");
            return nullptr;
        }
    }

    // The bar is part of the match, so the tag "parameter" takes "parameter|3|Mix|0.25" and
    // returns "3|Mix|0.25", but passes over a line that starts with "parameters|". Order is that
    // of the output.
    juce::StringArray ArdourRun::linesStartingWith (const juce::String& tag) const
    {
        juce::StringArray lines;
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (tag + "|"))
                lines.add (line.fromFirstOccurrenceOf ("|", false, false));
        return lines;
    }

    // The members are initialised in the order the class declares them, so the temporary folder
    // must stay declared before the three paths made from it.
    ArdourSandbox::ArdourSandbox()
        : home (temp["home"]), bundle (temp["vst3"].getChildFile ("Kestrune Zunbel.vst3")),
          lv2Bundle (temp["lv2-bundles"].getChildFile ("Kestrune Zunbel.lv2"))
    {
        juce::File (ZUNBEL_TEST_LV2_BUNDLE).copyDirectoryTo (lv2Bundle);
        // Investigation by hand: ZUNBEL_DAW_BUNDLE puts another build of the bundle into the sandbox
        // (one built with the address sanitizer, say, with its runtime preloaded into Ardour).
        const auto* other = std::getenv ("ZUNBEL_DAW_BUNDLE");
        // The override replaces the VST3 bundle alone; the LV2 bundle is still the one built for
        // the tests. The copy keeps its usual name either way, so later paths do not change.
        juce::File (other != nullptr ? other : ZUNBEL_TEST_BUNDLE).copyDirectoryTo (bundle);

        // Each Ardour reads its own configuration folder, hence the name from ArdourHost. The
        // folder must exist before the copies, as copyFileTo does not create it.
        const auto exportFolder = home.getChildFile (".config/" + ardourUnderTest().configFolder + "/export");
        exportFolder.createDirectory();
        for (const auto& preset : exportPresets.findChildFiles (juce::File::findFiles, false))
            preset.copyFileTo (exportFolder.getChildFile (preset.getFileName()));
    }

    // Ends in the middle of an "env" command: a caller may add further NAME=value words, and the
    // first word without an equals sign is the program to run. For an Ardour on this machine
    // commandStart is empty and the line begins with "env" itself.
    juce::StringArray ArdourSandbox::inPrivateHome() const
    {
        // An Ardour in a Debian tree sees this sandbox's folder and the scripts, at their own paths.
        auto command = ardourUnderTest().commandStart ({ temp.folder.getFullPathName(), scripts.getFullPathName() });
        command.addArray ({ "env",
                 "HOME=" + home.getFullPathName(),
                 "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                 "XDG_CACHE_HOME=" + home.getChildFile (".cache").getFullPathName(),
                 "XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName() });
        return command;
    }

    ::testing::AssertionResult ArdourSandbox::scan()
    {
        return scanBundle (bundle, "Kestrune Zunbel");
    }

    ::testing::AssertionResult ArdourSandbox::addBundle (const juce::File& otherBundle)
    {
        // The copy goes into the folder that lua() passes as VST3_PATH, so scripts can find both
        // plug-ins.
        const auto copy = bundle.getParentDirectory().getChildFile (otherBundle.getFileName());
        if (! otherBundle.copyDirectoryTo (copy))
            return stepFailed ("add " + otherBundle.getFileName(), "could not copy the bundle");
        // The plug-in has to announce itself by its bundle's file name: "Other.vst3" passes only
        // if the scanner reports "Other".
        return scanBundle (copy, otherBundle.getFileNameWithoutExtension());
    }

    ::testing::AssertionResult ArdourSandbox::scanBundle (const juce::File& bundleToScan, const juce::String& pluginName)
    {
        // Ardour takes its cache as current only when it is strictly newer than the module, to
        // the second; a copy made in the same second as the scan would be scanned but not used.
        for (const auto& module : bundleToScan.getChildFile ("Contents/x86_64-linux").findChildFiles (juce::File::findFiles, false, "*.so"))
            module.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));

        auto command = inPrivateHome();
        // The library path is set for the scanner alone and still belongs to the "env" part, so it
        // has to come before the program.
        command.addArray ({ "LD_LIBRARY_PATH=" + ardourUnderTest().libraryDir, ardourUnderTest().scanner, "--force",
                            bundleToScan.getFullPathName() });
        // Success is judged by the printed line, not by how the process ended. A failed start or a
        // time-out without that line is reported here as well, with its text.
        const auto output = runProcess (command).output;
        if (! output.contains ("Found Plugin: " + pluginName))
            return stepFailed ("scan", "Ardour's VST3 scanner did not find " + pluginName + ":\n" + output);
        return ::testing::AssertionSuccess();
    }

    // Builds the command in a fixed order: environment, optional wrapper, Lua tool, script,
    // arguments. The result is returned whatever happened; callers must look at 'finished'
    // themselves.
    ArdourRun ArdourSandbox::lua (const juce::String& script, const juce::StringArray& arguments, int timeoutSeconds)
    {
        // Ardour honours VST3_PATH while its configuration keeps the default search path; its LV2
        // discovery reads LV2_PATH (here: this build's bundle and nothing installed).
        auto command = inPrivateHome();
        command.add ("VST3_PATH=" + bundle.getParentDirectory().getFullPathName());
        command.add ("LV2_PATH=" + lv2Bundle.getParentDirectory().getFullPathName());
        // Placed after the variables and before the tool, so the wrapper and Ardour share one
        // environment. The text is split at spaces, but a quoted stretch stays one word.
        if (const auto* wrapper = std::getenv ("ZUNBEL_ARDOUR_WRAPPER"))
            command.addTokens (wrapper, " ", "\"'");
        command.addArray ({ ardourUnderTest().lua, scripts.getChildFile (script).getFullPathName() });
        command.addArray (arguments);

        // Zero or less means the default limit, which ZUNBEL_ARDOUR_TIMEOUT can change; a limit
        // given by the caller is not affected by that variable.
        const auto result = timeoutSeconds > 0 ? runProcess (command, timeoutSeconds) : runProcess (command);
        ArdourRun run;
        run.output = result.output;
        // The scripts' end mark is the sole proof of success. A script that leaves it out counts
        // as unfinished even if it did all its work.
        run.finished = run.output.contains ("zunbel-daw: done");
        run.timedOut = result.timedOut;
        run.signal = result.signal;
        if (! run.finished)
            run.output << "\n(" << result.how << ")";
        // A time-out leaves the signal at 0, so it cannot count as a fault here. A kill before the
        // mark counts only for an Ardour known to crash part-way; a kill after the mark is logged
        // and the run stands.
        if (! run.finished && run.signal != 0 && ardourUnderTest().crashesPartWay)
            ++ardourFaults;   // killed by a signal; a hang or a script's error is never retried
        else if (run.finished && run.signal != 0)
            logArdourTrouble (result.how + " after the end of " + script + " (its work was done; not retried)");
        return run;
    }

    // The session file repeats its folder's name: "mix" lies at mix/mix.ardour in the temporary
    // folder.
    juce::File ArdourSandbox::sessionFile (const juce::String& name) const
    {
        return temp[name].getChildFile (name + ".ardour");
    }

    ::testing::AssertionResult ArdourSandbox::buildSession (const juce::String& name, const SessionSetup& setup)
    {
        // The setup travels as Lua source, one table entry per value. Numbers are written with
        // nine decimals, so a third becomes 0.333333333.
        juce::String text = "parameters = {\n";
        for (const auto& p : setup.parameters)
            text << "  { " << p.index << ", " << juce::String (p.normalised, 9) << " },\n";
        text << "}\nautomation = {\n";
        for (const auto& a : setup.automation)
            text << "  { " << a.index << ", " << a.sample << ", " << juce::String (a.normalised, 9) << " },\n";
        text << "}\n";
        // This and the following options are written only when they are set, so otherwise the
        // script finds no such name in the file.
        if (setup.deactivated)
            text << "deactivated = true\n";
        if (setup.pluginName.isNotEmpty())
            text << "pluginName = \"" << setup.pluginName << "\"\n";
        if (setup.lv2)
        {
            text << "lv2 = true\nlv2Uri = \"" << lv2_identity::pluginUri << "\"\nproperties = {\n";
            for (const auto& [id, value] : setup.properties)
                text << "  { \"" << id << "\", " << juce::String (value, 9) << " },\n";
            text << "}\npropertyAutomation = {\n";
            for (const auto& [id, sample, value] : setup.propertyAutomation)
                text << "  { \"" << id << "\", " << sample << ", " << juce::String (value, 9) << " },\n";
            text << "}\n";
        }

        // A retried step starts without the last attempt's session. It also makes the check for
        // the file below meaningful, since an old file cannot pass for a new one.
        temp[name].deleteRecursively();
        // The setup file lies beside the session folder, not in it, so the folder is still absent
        // when the script starts.
        const auto setupFile = temp[name + "-setup.lua"];
        setupFile.replaceWithText (text);

        const auto run = lua ("build.lua", { temp[name].getFullPathName(), name, setupFile.getFullPathName() });
        // Both are needed: the mark shows that the script ran through, the file that a session was
        // really saved.
        if (! run.finished || ! sessionFile (name).existsAsFile())
            return stepFailed ("build session " + name, run.output);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ArdourSandbox::embedAudio (const juce::String& name, const juce::File& audio, int numSamples)
    {
        const auto step = "embed audio in " + name;
        // Null for a missing file as well as for broken XML, so a session has to be built before
        // this call.
        auto session = juce::parseXML (sessionFile (name));
        if (session == nullptr)
            return stepFailed (step, "the session file does not parse");

        auto* sources = session->getChildByName ("Sources");
        auto* playlists = session->getChildByName ("Playlists");
        auto* playlist = playlists != nullptr ? playlists->getChildByName ("Playlist") : nullptr;
        auto* tempoMap = session->getChildByName ("TempoMap");
        if (sources == nullptr || playlist == nullptr || tempoMap == nullptr)
            return stepFailed (step, "no Sources, Playlist or TempoMap in the session");

        // Ardour 7 counts time in superclock ticks; "a" marks a position in audio time.
        const auto ticksPerSample = tempoMap->getStringAttribute ("superclocks-per-second").getLargeIntValue()
                                  / session->getStringAttribute ("sample-rate").getLargeIntValue();
        // The product is 64 bits wide, as tick counts soon outgrow an int. With 96,000,000 ticks a
        // second at 48,000 Hz, a sample has 2,000 ticks and 100 samples give "a200000".
        const auto length = "a" + juce::String (ticksPerSample * numSamples);

        // The counter holds the next free ID. Starting at 100, the two sources take 100 and 101,
        // the region 102, and 103 is stored back.
        auto nextId = session->getStringAttribute ("id-counter").getLargeIntValue();
        const auto newId = [&] { return juce::String (nextId++); };

        juce::StringArray sourceIds;
        // One source per channel, both naming the same file by its full path. The audio file is
        // thus expected to be stereo and must stay in place while the session is used.
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* source = sources->createNewChildElement ("Source");
            sourceIds.add (newId());
            source->setAttribute ("name", audio.getFullPathName());
            source->setAttribute ("type", "audio");
            source->setAttribute ("flags", "");
            source->setAttribute ("id", sourceIds[channel]);
            source->setAttribute ("channel", channel);
            source->setAttribute ("origin", "");
            source->setAttribute ("gain", 1);
        }

        // No fades: Ardour's default 64-sample fades would shape the file's first and last samples.
        auto* region = playlist->createNewChildElement ("Region");
        // The region refers to the sources by the IDs drawn above, so they must be created first.
        // Its own ID is drawn within this list.
        for (const auto& [attribute, value] : std::initializer_list<std::pair<const char*, juce::String>> {
                 { "name", audio.getFileNameWithoutExtension() }, { "muted", "0" }, { "opaque", "1" },
                 { "locked", "0" }, { "video-locked", "0" }, { "automatic", "0" }, { "whole-file", "0" },
                 { "import", "0" }, { "external", "1" }, { "sync-marked", "0" }, { "left-of-split", "0" },
                 { "right-of-split", "0" }, { "hidden", "0" }, { "position-locked", "0" },
                 { "valid-transients", "0" }, { "start", "a0" }, { "length", length + "@a0" },
                 { "sync-position", "a0" }, { "ancestral-start", "a0" }, { "ancestral-length", "a0@a0" },
                 { "stretch", "1" }, { "shift", "1" }, { "layering-index", "0" }, { "tags", "" },
                 { "contents", "0" }, { "envelope-active", "0" }, { "default-fade-in", "0" },
                 { "default-fade-out", "0" }, { "fade-in-active", "0" }, { "fade-out-active", "0" },
                 { "scale-amplitude", "1" }, { "id", newId() }, { "type", "audio" }, { "first-edit", "nothing" },
                 { "source-0", sourceIds[0] }, { "source-1", sourceIds[1] }, { "master-source-0", sourceIds[0] },
                 { "master-source-1", sourceIds[1] }, { "channels", "2" } })
            region->setAttribute (attribute, value);

        // Has to follow the last newId(), or Ardour could hand out an ID that the new elements
        // already use.
        session->setAttribute ("id-counter", juce::String (nextId));
        if (! session->writeTo (sessionFile (name)))
            return stepFailed (step, "could not write the session file");
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ArdourSandbox::restoreState (const juce::String& name, const juce::File& preset)
    {
        const auto step = "restore " + preset.getFileName() + " in " + name;
        auto session = juce::parseXML (sessionFile (name));
        juce::MemoryBlock bytes;
        if (session == nullptr || ! preset.loadFileAsData (bytes))
            return stepFailed (step, "the session or the preset does not read");

        // Only a session with a VST3 plug-in has this element; one built with the LV2 plug-in ends
        // in the failure below.
        auto* chunk = storedPluginState (*session);
        if (chunk == nullptr)
            return stepFailed (step, "the session holds no stored plug-in state");

        // The old text is a child element too and must go first, or the new state would be added
        // behind it. The chunk's attributes stay.
        chunk->deleteAllChildElements();
        // juce::Base64 writes the standard encoding. MemoryBlock::toBase64Encoding uses a format
        // of JUCE's own and cannot take its place.
        chunk->addTextElement (juce::Base64::toBase64 (bytes.getData(), bytes.getSize()));
        if (! session->writeTo (sessionFile (name)))
            return stepFailed (step, "could not write the session file");
        return ::testing::AssertionSuccess();
    }

    ArdourRun ArdourSandbox::load (const juce::String& name, int numSamples, const juce::File& exportFolder,
                                   const juce::String& presetName)
    {
        // The script's arguments go by position: session folder, name, then sample count and
        // export folder as a pair, then the preset. Without an export folder the sample count is
        // not passed at all.
        juce::StringArray arguments { temp[name].getFullPathName(), name };
        if (exportFolder != juce::File())
            arguments.addArray ({ juce::String (numSamples), exportFolder.getFullPathName() });
        if (presetName.isNotEmpty())
            arguments.add (presetName);
        return lua ("load.lua", arguments);
    }

    bool ArdourSandbox::installPreset (const juce::File& preset, const juce::String& presetName) const
    {
        // Ardour looks in ~/.vst3/presets/<vendor>/<plug-in name>/ on Linux.
        const auto folder = home.getChildFile (".vst3/presets/Kestrune/Kestrune Zunbel");
        // A preset already there under the same name is replaced. False means that the folder
        // could not be made or the file not copied.
        return folder.createDirectory() && preset.copyFileTo (folder.getChildFile (presetName + ".vstpreset"));
    }

    namespace
    {
        // Render cases whose exports came out apart from their very first sample (both Ardours).
        std::atomic<int> exportsApart { 0 };

        // Runs the step again, up to three attempts in all, while an attempt failed with one of
        // the given faults counted.
        ::testing::AssertionResult retryingOn (std::atomic<int>& faults, const std::function<::testing::AssertionResult()>& step)
        {
            // This counts all attempts, the first included: two failures with a counted fault are
            // retried, and the third result stands whatever it is.
            constexpr int attempts = 3;
            juce::String retried;
            for (int attempt = 1;; ++attempt)
            {
                // Only a change during this attempt matters, so faults counted by earlier steps in
                // the process do not cause a retry. The step must therefore report its fault
                // before it returns.
                const auto faultsBefore = faults.load();
                auto result = step();
                const bool faultCounted = faults.load() != faultsBefore;
                // A passing result is returned even if a fault was counted on the way, and a
                // failure without a counted fault is final at once.
                if (result || ! faultCounted || attempt == attempts)
                {
                    if (! result && retried.isNotEmpty())
                        result << "\n(attempts retried before this one:\n" << retried << ")";
                    return result;
                }

                // Only the first line is kept, so a long Ardour output does not fill the log.
                const auto line = "attempt " + juce::String (attempt) + " of " + juce::String (attempts) + " retried: "
                                + juce::String (result.message()).upToFirstOccurrenceOf ("\n", false, false);
                retried << line << "\n";
                std::cout << "Trying again: " << line << std::endl;
                logArdourTrouble (line);
            }
        }
    }

    ::testing::AssertionResult withRetries (const std::function<::testing::AssertionResult()>& step)
    {
        // This counter is raised by lua() for a crash and by exportDamaged() for a damaged export.
        return retryingOn (ardourFaults, step);
    }

    ::testing::AssertionResult withCaseRetries (const std::function<::testing::AssertionResult()>& renderCase)
    {
        // A counter of its own keeps the two kinds of retry apart: a crash within a render case
        // does not by itself repeat the whole case.
        return retryingOn (exportsApart, renderCase);
    }

    void exportsApartFromTheStart()
    {
        ++exportsApart;
    }

    void exportDamaged()
    {
        // For an Ardour without this flag the counter stays as it is, so the failing step is not
        // tried again on that account.
        if (ardourUnderTest().writesStrayWords)
            ++ardourFaults;
    }

    bool isDamaged (float sample)
    {
        // The first test is needed for NaN, for which any comparison with 1000 is false. Exactly
        // 1000 still passes as undamaged.
        return ! std::isfinite (sample) || std::abs (sample) > 1000.0f;
    }

    // With a cycle of 1024, a NaN at sample 2050 of channel 0 is listed as "2050@2/ch0=0x7fc00000"
    // if it has those bits, as 2050 is two samples into its cycle.
    juce::String damagedSample (const juce::AudioBuffer<float>& audio, int cycle)
    {
        // The first damaged sample, then where the damage lies: how many samples, and the first
        // few with their place in the process cycle and their bits, which tell a stray value from
        // memory that was never audio.
        juce::String first, listed;
        int count = 0;
        // Samples run in the outer loop and channels in the inner one, so the first hit is the
        // earliest in time across the channels.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < audio.getNumChannels(); ++c)
                if (const auto v = audio.getSample (c, i); isDamaged (v))
                {
                    if (count++ == 0)
                        first = "sample " + juce::String (i) + " of channel " + juce::String (c) + " is " + juce::String (v);
                    // The list stops after eight entries, but the count goes on to the end of the
                    // audio.
                    if (count <= 8)
                    {
                        juce::uint32 bits = 0;
                        // Copying the bytes reads the float's exact bits, which a numeric
                        // conversion would change and a pointer cast may not do under C++'s
                        // aliasing rules.
                        std::memcpy (&bits, &v, sizeof (bits));
                        listed << " " << i << (cycle > 0 ? "@" + juce::String (i % cycle) : juce::String()) << "/ch" << c
                               << "=0x" << juce::String::toHexString ((int) bits);
                    }
                }
        if (count == 0)
            return {};
        return first + " (" + juce::String (count) + " damaged samples; sample@place in cycle/channel=bits:" + listed + ")";
    }

    // Takes what follows the last bar, so a label that contains a bar does no harm:
    // "parameter|3|Mix|0.25" gives 0.25. The printed index is not read, so a value's place is its
    // line's place in the output; without such lines the result is empty.
    std::vector<double> reportedParameters (const ArdourRun& run)
    {
        std::vector<double> values;
        for (const auto& line : run.linesStartingWith ("parameter"))
            values.push_back (line.fromLastOccurrenceOf ("|", false, false).getDoubleValue());
        return values;
    }
}
