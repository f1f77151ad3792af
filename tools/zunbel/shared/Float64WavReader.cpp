/*
 * Decodes interleaved 64-bit float WAV data into the float channel buffers of the framework's
 * reader interface. The layout is read beforehand; open() checks it with describes() and hands it
 * to the reader, which takes the format and length from it and not from the file's header. Each
 * read seeks from the layout's data start, so reads may come in any order, but they share one
 * stream and one scratch buffer and must not run at the same time.
 */
#include "shared/Float64WavReader.h"

namespace
{
    class Float64WavReader final : public juce::AudioFormatReader
    {
    public:
        // The base class takes over the released stream and deletes it.
        Float64WavReader (std::unique_ptr<juce::FileInputStream> in, const SampleDataLayout& fileLayout)
            : juce::AudioFormatReader (in.release(), "WAV file"), layout (fileLayout)
        {
            sampleRate = layout.sampleRate;
            numChannels = (unsigned int) layout.numChannels;
            bitsPerSample = 64;
            usesFloatingPointData = true;
            // Counted from the declared size, so a file cut short keeps its announced length;
            // describes() has ruled out a zero frame size.
            lengthInSamples = layout.declaredBytes / layout.bytesPerFrame();
        }

        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // Also lowers numSamples to what lies before the end, possibly to zero, after
            // silencing the rest.
            clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);
            if (numSamples <= 0)
                return true;

            const auto frameBytes = layout.bytesPerFrame();
            input->setPosition (layout.dataStart + startSampleInFile * frameBytes);
            scratch.ensureSize ((size_t) (numSamples * frameBytes), false);
            auto* bytes = static_cast<char*> (scratch.getData());
            const auto wanted = numSamples * frameBytes;
            // A failed read can give -1, which would start the fill below ahead of the buffer.
            const auto got = std::max (0, input->read (bytes, wanted));
            std::fill (bytes + got, bytes + wanted, 0);   // past the end of a file cut short: silence, as the framework's readers give

            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                auto* dest = reinterpret_cast<float*> (destSamples[channel]);
                if (dest == nullptr)
                    continue;
                dest += startOffsetInDestBuffer;
                if (channel >= (int) numChannels)
                {
                    std::fill (dest, dest + numSamples, 0.0f);
                    continue;
                }
                for (int i = 0; i < numSamples; ++i)
                {
                    // In stereo a frame is 16 bytes, so sample 2 of channel 1 starts at byte 2 *
                    // 16 + 8 = 40.
                    const auto bits = juce::ByteOrder::littleEndianInt64 (bytes + i * frameBytes + channel * 8);
                    double value;
                    std::memcpy (&value, &bits, sizeof (value));
                    dest[i] = (float) value;
                }
            }
            return true;
        }

    private:
        SampleDataLayout layout;
        juce::MemoryBlock scratch;
    };
}

bool Float64Wav::describes (const SampleDataLayout& layout)
{
    return layout.formatTag == 3 && layout.bitsPerSample == 64 && layout.numChannels > 0 && layout.sampleRate > 0.0;
}

std::unique_ptr<juce::AudioFormatReader> Float64Wav::open (const juce::File& file, const SampleDataLayout& layout)
{
    auto in = file.createInputStream();
    if (in == nullptr || ! describes (layout))
        return nullptr;
    return std::make_unique<Float64WavReader> (std::move (in), layout);
}
