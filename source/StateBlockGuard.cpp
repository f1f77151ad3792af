#include "StateBlockGuard.h"

namespace
{
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!"

    // The framework's XML reader steps over a multi-byte UTF-8 sequence by its first byte alone,
    // so a truncated sequence can carry it past the end of the text.
    juce::MemoryBlock withWellFormedUtf8 (const juce::uint8* p, const juce::uint8* end)
    {
        juce::MemoryOutputStream text ((size_t) (end - p) + 16);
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
        return text.getMemoryBlock();
    }

    // Constructs the framework's reader mishandles: a document type (whose entities can expand
    // without bound) and a processing instruction after the XML declaration (before text inside
    // an element it loops forever). The plug-in never writes either.
    bool holdsUnsafeConstructs (const juce::MemoryBlock& text)
    {
        // The text is well-formed UTF-8 by now, and may hold any character.
        const auto asText = juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getSize());
        if (asText.containsIgnoreCase ("<!DOCTYPE"))
            return true;

        const auto body = asText.trimStart();
        const int declarationEnd = body.startsWith ("<?") ? body.indexOf ("?>") : 0;
        return declarationEnd >= 0 && body.indexOf (declarationEnd, "<?") >= 0;
    }

    // An upper bound of the element nesting: every "<name" opens, every "</" and "/>" closes.
    bool nestsTooDeeply (const juce::MemoryBlock& text)
    {
        const auto* c = static_cast<const char*> (text.getData());
        const auto size = text.getSize();
        int depth = 0;
        for (size_t i = 0; i + 1 < size; ++i)
        {
            if (c[i] == '<' && c[i + 1] != '/' && c[i + 1] != '!' && c[i + 1] != '?')
            {
                if (++depth > StateBlockGuard::maximumNesting)
                    return true;
            }
            else if ((c[i] == '<' && c[i + 1] == '/') || (c[i] == '/' && c[i + 1] == '>'))
            {
                depth = juce::jmax (0, depth - 1);
            }
        }
        return false;
    }
}

juce::MemoryBlock StateBlockGuard::readable (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return { data, (size_t) sizeInBytes };

    const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const int textSize = juce::jmin (declared, sizeInBytes - 8);
    if (textSize <= 0)
        return { data, (size_t) sizeInBytes };

    const auto text = withWellFormedUtf8 (bytes + 8, bytes + 8 + textSize);
    if (holdsUnsafeConstructs (text) || nestsTooDeeply (text))
        return {};

    juce::MemoryOutputStream block;
    block.writeInt ((int) stateMagic);
    block.writeInt ((int) text.getSize());
    block << text;
    block.writeByte (0);
    return block.getMemoryBlock();
}
