#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include "ChildRun.h"

#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

namespace tool_testing
{
    std::vector<std::string> commandLine (const juce::StringArray& words)
    {
        std::vector<std::string> command;
        for (const auto& word : words)
            command.push_back (word.toStdString());
        return command;
    }

    ToolRun runTool (const juce::StringArray& arguments, int streams)
    {
        juce::StringArray command { ZUNBEL_TOOL };
        command.addArray (arguments);

        auto capture = child_run::Capture::both;
        if ((streams & juce::ChildProcess::wantStdErr) == 0)
            capture = child_run::Capture::standardOutput;
        else if ((streams & juce::ChildProcess::wantStdOut) == 0)
            capture = child_run::Capture::standardError;

        const auto result = child_run::run (commandLine (command), capture);
        ToolRun run;
        run.output = juce::String::fromUTF8 (result.output.data(), (int) result.output.size());
        run.exitCode = result.ending == child_run::Ending::exited ? result.exitCode : -1;
        run.signal = result.signal;
        run.timedOut = result.ending == child_run::Ending::timedOut;
        if (result.ending != child_run::Ending::exited)
            ADD_FAILURE() << "zunbel " << arguments.joinIntoString (" ") << ": " << result.describe()
                          << "; its output:\n" << run.output;
        return run;
    }

    TempFolder::TempFolder()
        // A unique name: tests run in parallel processes, which would otherwise pick the same
        // "next free" folder and delete it under each other's feet.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zunbel-tool-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    TempFolder::~TempFolder()
    {
        folder.deleteRecursively();
    }

    std::map<juce::String, std::string> TempFolder::snapshot() const
    {
        // Held as std::string: comparing two empty juce::MemoryBlocks hands memcmp null pointers.
        std::map<juce::String, std::string> files;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            auto& held = files[file.getRelativePathFrom (folder)];
            if (! bytes.isEmpty())
                held.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
        }
        return files;
    }

    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        if (file.hasFileExtension ("mp3"))
        {
            // The framework reads MP3 but does not write it: the lame encoder does, from 24-bit
            // AIFF (it reads float WAV files at twice their level).
            juce::TemporaryFile aiff (".aiff");
            writeAudio (aiff.getFile(), audio, sampleRate);
            ASSERT_TRUE (child_run::exitedWith (child_run::run (commandLine ({ ZUNBEL_LAME, "--quiet", "-b", "192",
                                                                               aiff.getFile().getFullPathName(),
                                                                               file.getFullPathName() })), 0));
            return;
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        ASSERT_NE (format, nullptr) << file.getFileName();

        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(),
            bitsPerSample > 0 ? bitsPerSample : (file.hasFileExtension ("wav") ? 32 : 24), {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    juce::AudioBuffer<float> readAudio (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    juce::AudioBuffer<float> testSignal (int numSamples, unsigned seed)
    {
        auto audio = testing_helpers::noise (2, numSamples, seed, 0.4f);
        for (int i = 0; i < numSamples; ++i)
            audio.addSample (0, i, 0.2f);
        return audio;
    }

    juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                              const std::vector<Change>& changes)
    {
        TamskZunbelProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);

        auto audio = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // A block with changes inside it is processed in parts, each starting on a change.
            const int end = std::min (start + blockSize, audio.getNumSamples());
            for (int from = start, to = end; from < end; from = to, to = end)
            {
                for (const auto& change : changes)
                {
                    if (change.sample == from)
                        testing_helpers::setParameter (processor.apvts, change.id, change.value);
                    else if (change.sample > from && change.sample < to)
                        to = (int) change.sample;
                }

                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, from, to - from);
                processor.processBlock (block, midi);
            }
        }
        return audio;
    }

    juce::StringArray setOptions (const juce::StringArray& settings, const juce::String& option)
    {
        juce::StringArray words;
        for (const auto& setting : settings)
            words.addArray ({ option, setting });
        return words;
    }

    float reportedNumber (const juce::String& report, const juce::String& label)
    {
        return report.fromFirstOccurrenceOf (label + " ", false, false).trimStart()
                     .upToFirstOccurrenceOf (" ", false, false).getFloatValue();
    }

    // Whether the actual samples are the expected ones moved in time: a late or early start
    // differs from its first sample to its last, like a wrong setting.
    static juce::String shiftDescription (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int channel)
    {
        constexpr int maxShift = 4096, span = 2048;
        const auto length = actual.getNumSamples();
        if (length < 2 * maxShift + span)
            return {};
        for (int shift = -maxShift; shift <= maxShift; ++shift)
        {
            if (shift == 0)
                continue;
            int matches = 0;
            for (int i = maxShift; i < maxShift + span; ++i)
                matches += testing_helpers::sameBits (actual.getSample (channel, i), expected.getSample (channel, i - shift)) ? 1 : 0;
            if (matches > span * 9 / 10)
                return "; the expected samples " + juce::String (std::abs (shift)) + (shift > 0 ? " samples late" : " samples early");
        }
        return {};
    }

    ::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
            return ::testing::AssertionFailure() << "shape " << actual.getNumChannels() << "x" << actual.getNumSamples()
                                                 << " instead of " << expected.getNumChannels() << "x" << expected.getNumSamples();

        // The first difference, and how far the differences reach: one stray sample, a block of
        // silence and a drift look alike at their first sample.
        for (int c = 0; c < actual.getNumChannels(); ++c)
        {
            int first = -1, last = -1, count = 0, zeros = 0;
            for (int i = 0; i < actual.getNumSamples(); ++i)
                if (! testing_helpers::sameBits (actual.getSample (c, i), expected.getSample (c, i)))
                {
                    first = first < 0 ? i : first;
                    last = i;
                    ++count;
                    zeros += actual.getSample (c, i) == 0.0f ? 1 : 0;
                }
            if (count > 0)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << first << ": " << actual.getSample (c, first)
                                                     << " instead of " << expected.getSample (c, first) << " (" << count
                                                     << " samples differ, the last at " << last << ", " << zeros << " of them 0"
                                                     << shiftDescription (actual, expected, c) << ")";
        }
        return ::testing::AssertionSuccess();
    }
}
