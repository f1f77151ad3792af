/*
 * Builds the test signal, plays it through the plug-in in a fixed block pattern, and keeps signals
 * and states as headerless files in one folder, so that programs on two platforms can compare
 * results bit for bit. The case index ties the pieces together: it picks the sample rate and names
 * the state and output files. A file that cannot be read comes back as empty data rather than an
 * error, so callers have to check for emptiness.
 */
#include "CrossPlatformData.h"

#include "HostParameterChanges.h"
#include "Noise.h"
#include "SameSamples.h"


namespace cross_platform
{
    const std::vector<int>& blockSizes()
    {
        // One pass through the list is 1884 frames, so 48000 frames take 25 passes and 900 frames
        // more. render() relies on the 500 at index 4 for its parameter changes.
        static const std::vector<int> sizes { 512, 37, 1, 256, 500, 64, 3, 511 };
        return sizes;
    }

    double sampleRateFor (int caseIndex)
    {
        static const double rates[] { 48000.0, 44100.0, 96000.0, 192000.0, 22050.0, 88200.0 };
        // Indexes past the table wrap: case 6 runs at 48000 Hz like case 0, and case 13 at 44100
        // Hz.
        return rates[(size_t) caseIndex % std::size (rates)];
    }

    Signal makeInput()
    {
        constexpr int numFrames = 48000;
        Signal s;
        s.left.resize (numFrames);
        s.right.resize (numFrames);

        testing_helpers::NoiseSource source (20261215);
        const auto noise = [&] { return source.nextOnGrid (24); };

        for (int i = 0; i < numFrames; ++i)
        {
            const int stretch = i / 4000;
            // Two separate statements fix the order of the draws; inside one expression the
            // compiler could choose it.
            const float common = noise();
            const float own = noise();
            // The share of common signal moves from correlated to anti-correlated and back.
            const float mix = (float) ((i % 4000) / 4000.0);
            float l = 0.5f * (common * (1.0f - mix) + own * mix);
            // In even stretches r starts equal to l and nears -l as mix approaches 1; in odd ones
            // it is -l throughout, until the switch changes either side.
            float r = 0.5f * (common * (stretch % 2 == 0 ? 1.0f : -1.0f) * (1.0f - mix) - own * mix);

            switch (stretch)
            {
                case 2:  l = r = 0.0f; break;                                        // silence
                case 4:  l += 0.25f; r -= 0.125f; break;                             // DC offset
                case 6:  l *= 4.0f; r = (i % 2 == 0 ? 1.0f : -1.0f); break;          // clipping
                case 8:  l *= 1.0e-37f; r *= 1.0e-38f; break;                        // tiny values
                case 10: r = l; break;                                               // mono
                default: l *= (float) (stretch + 1) / 12.0f; break;                  // level steps
            }
            s.left[(size_t) i] = l;
            s.right[(size_t) i] = r;
        }
        return s;
    }

    Signal render (vst3_host::Plugin& plugin, const Signal& input)
    {
        // One block in eight switches the channel swap on and off at offsets inside it, so changes
        // that take effect within a block are compared too.
        const auto swap = plugin.parameterTitled ("Swap L/R");
        // The plug-in works in place on this copy, which leaves the input unchanged for the next
        // case.
        Signal out = input;
        const auto total = (int) out.left.size();
        for (int start = 0, block = 0; start < total; ++block)
        {
            const auto n = std::min (blockSizes()[(size_t) block % blockSizes().size()], total - start);
            vst3_host::HostParameterChanges changes;
            // Index 4 of the pattern is the 500-frame block, long enough to hold both offsets. The
            // first starts at frame 806, so the changes fall at 906 and 1106. The last block,
            // number 204, also matches but is cut to 94 frames, and the length test keeps the
            // offsets out of it.
            if (block % 8 == 4 && n > 300)
            {
                changes.add (swap, 100, 1.0);
                changes.add (swap, 300, 0.0);
            }
            plugin.process (out.left.data() + start, out.right.data() + start, n, &changes);
            start += n;
        }
        return out;
    }

    bool writeBytes (const juce::File& file, const vst3_host::Bytes& bytes)
    {
        // With no bytes to write, JUCE deletes the file instead of leaving an empty one.
        return file.replaceWithData (bytes.data(), bytes.size());
    }

    vst3_host::Bytes readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        if (! file.loadFileAsData (block))
            return {};
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    // Little-endian 32-bit floats: the left channel, then the right.
    bool writeSignal (const juce::File& file, const Signal& signal)
    {
        vst3_host::Bytes bytes;
        for (const auto* channel : { &signal.left, &signal.right })
            for (auto value : *channel)
            {
                juce::uint32 word;
                // Copying the bit pattern keeps every value exact, and the shifts put the low byte
                // first on any machine: 1.0f is 0x3F800000 and is written as 00 00 80 3F.
                std::memcpy (&word, &value, 4);
                for (int b = 0; b < 4; ++b)
                    bytes.push_back ((juce::uint8) (word >> (8 * b)));
            }
        return writeBytes (file, bytes);
    }

    Signal readSignal (const juce::File& file)
    {
        const auto bytes = readBytes (file);
        // Nothing in the file marks where the right channel starts, so the split at half the size
        // holds only if both channels were written with equal lengths. An unreadable file gives
        // zero frames.
        const auto frames = bytes.size() / 8;
        Signal signal;
        signal.left.resize (frames);
        signal.right.resize (frames);
        for (size_t i = 0; i < 2 * frames; ++i)
        {
            const auto word = juce::ByteOrder::littleEndianInt (bytes.data() + 4 * i);
            auto& target = i < frames ? signal.left[i] : signal.right[i - frames];
            std::memcpy (&target, &word, 4);
        }
        return signal;
    }

    juce::File inputFile (const juce::File& folder)                  { return folder.getChildFile ("input.f32"); }
    juce::File parametersFile (const juce::File& folder)             { return folder.getChildFile ("parameters.txt"); }
    juce::File linuxState (const juce::File& folder, int caseIndex)  { return folder.getChildFile ("linux-" + juce::String (caseIndex) + ".state"); }
    juce::File linuxOutput (const juce::File& folder, int caseIndex) { return folder.getChildFile ("linux-" + juce::String (caseIndex) + ".f32"); }
    juce::File windowsState (const juce::File& folder, int caseIndex){ return folder.getChildFile ("windows-" + juce::String (caseIndex) + ".state"); }

    int countCases (const juce::File& folder)
    {
        int n = 0;
        // Counting stops at the first gap: with states 0, 1 and 3 present the result is 2.
        while (linuxState (folder, n).existsAsFile())
            ++n;
        return n;
    }

    juce::String text (const Steinberg::Vst::TChar* utf16)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (utf16)));
    }

    juce::StringArray describeParameters (vst3_host::Plugin& plugin)
    {
        juce::StringArray lines;
        for (const auto& info : plugin.parameterInfos())
            lines.add (juce::String (info.id) + " | " + text (info.title) + " | " + text (info.units)
                       + " | " + juce::String (info.stepCount) + " | " + juce::String (info.defaultNormalizedValue, 17)
                       + " | " + juce::String (info.flags));
        return lines;
    }

    std::string firstDifference (const Signal& expected, const Signal& actual)
    {
        // The lengths must match first, because the comparison below reads the expected number of
        // samples from both signals.
        if (expected.left.size() != actual.left.size() || expected.right.size() != actual.right.size())
            return "the renders differ in length";
        for (const auto& [name, e, a] : { std::tuple { "left", &expected.left, &actual.left },
                                          std::tuple { "right", &expected.right, &actual.right } })
        {
            const auto i = testing_helpers::firstDifferentSample (e->data(), a->data(), e->size());
            if (i >= 0)
                return std::string (name) + " sample " + std::to_string (i) + ": expected "
                       + juce::String ((*e)[(size_t) i], 9).toStdString() + ", got " + juce::String ((*a)[(size_t) i], 9).toStdString();
        }
        return {};
    }
}
