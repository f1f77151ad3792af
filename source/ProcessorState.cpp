#include "TamskZunbelProcessor.h"

#include <cmath>

// The saved state is the parameter tree as XML in the framework's binary wrapper ("VC2!").
// Anything a restored tree carried beyond the parameters is kept and written back.

namespace
{
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!"

    // The framework's XML reader steps over a multi-byte UTF-8 sequence by its first byte alone,
    // so a truncated sequence can carry it past the end of the text. A damaged block has each
    // malformed sequence replaced by U+FFFD before it is read; valid text passes unchanged.
    juce::MemoryBlock withWellFormedUtf8 (const void* data, int sizeInBytes)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
            return { data, (size_t) juce::jmax (0, sizeInBytes) };

        const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const int textSize = juce::jmin (declared, sizeInBytes - 8);
        if (textSize <= 0)
            return { data, (size_t) sizeInBytes };

        juce::MemoryOutputStream text ((size_t) textSize + 16);
        const auto* p = bytes + 8;
        const auto* end = p + textSize;
        while (p < end)
        {
            const auto lead = *p;
            const int extra = lead < 0x80 ? 0 : lead >= 0xc2 && lead <= 0xdf ? 1
                            : lead >= 0xe0 && lead <= 0xef ? 2 : lead >= 0xf0 && lead <= 0xf4 ? 3 : -1;
            bool wellFormed = extra >= 0 && end - p > extra;
            for (int i = 1; wellFormed && i <= extra; ++i)
                wellFormed = (p[i] & 0xc0) == 0x80;

            if (wellFormed)
            {
                text.write (p, (size_t) extra + 1);
                p += extra + 1;
            }
            else
            {
                text.write ("\xef\xbf\xbd", 3);
                ++p;
            }
        }

        juce::MemoryOutputStream block;
        block.writeInt ((int) stateMagic);
        block.writeInt ((int) text.getDataSize());
        block << text.getMemoryBlock();
        block.writeByte (0);
        return block.getMemoryBlock();
    }

    // A restored tree that does not name a parameter must leave that parameter as it is; the
    // framework would reset it to its default, so name it here with its current value.
    void keepParametersTheTreeDoesNotName (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& state)
    {
        for (auto* parameter : state.processor.getParameters())
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const auto& id = ranged->getParameterID();
            if (restored.getChildWithProperty ("id", id).isValid())
                continue;

            restored.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                              { "value", state.getRawParameterValue (id)->load() } }),
                                  nullptr);
        }
    }

    // A "value" that reads as NaN cannot be limited to a range and would reach the audio path as
    // NaN; it is treated like a missing value, which gives the parameter its default.
    void dropValuesThatAreNotNumbers (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& state)
    {
        for (auto child : restored)
            if (state.getParameter (child.getProperty ("id").toString()) != nullptr
                && child.hasProperty ("value") && std::isnan ((float) child.getProperty ("value")))
                child.removeProperty ("value", nullptr);
    }
}

void TamskZunbelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TamskZunbelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto block = withWellFormedUtf8 (data, sizeInBytes);
    if (const auto xml = getXmlFromBinary (block.getData(), (int) block.getSize()))
    {
        auto restored = juce::ValueTree::fromXml (*xml);
        dropValuesThatAreNotNumbers (restored, apvts);
        keepParametersTheTreeDoesNotName (restored, apvts);
        apvts.replaceState (restored);
    }
}
