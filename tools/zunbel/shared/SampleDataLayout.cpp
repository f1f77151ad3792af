/*
 * Finds the sample data of a WAV or AIFF file by walking its chunks, without decoding any audio.
 * read() identifies the container from the first 12 bytes and passes the stream to readWave() or
 * readAiff(). Both give forEachChunk() a visitor that gathers the format into a layout and stops
 * at the sample chunk. That chunk counts only once the format chunk has been seen; one met earlier
 * is passed over.
 */
#include "shared/SampleDataLayout.h"

namespace
{
    bool isId (const char* bytes, const char* id)
    {
        return std::memcmp (bytes, id, 4) == 0;
    }

    // Calls 'visit' with each chunk's ID, size and the offset of its body, the stream standing
    // there, until it returns true or the chunks run out; says whether one did.
    template <typename Visit>
    bool forEachChunk (juce::FileInputStream& in, bool bigEndian, Visit&& visit)
    {
        const auto fileSize = in.getTotalLength();
        // The first chunk follows the 12-byte file header; a tail too short for an 8-byte chunk
        // header ends the walk.
        for (auto position = (juce::int64) 12; position + 8 <= fileSize;)
        {
            char id[4];
            in.setPosition (position);
            in.read (id, 4);
            // Goes through unsigned 32 bits so that a size of 2 GiB or more does not turn negative
            // and send the walk backwards.
            const auto size = (juce::int64) (juce::uint32) (bigEndian ? in.readIntBigEndian() : in.readInt());
            if (visit (id, size, position + 8))
                return true;
            // Bodies are padded to even length: a chunk of 5 bytes moves the walk on by 14. The
            // position is set afresh each round, so a visitor may leave the stream anywhere.
            position += 8 + size + (size & 1);
        }
        return false;
    }

    std::optional<SampleDataLayout> readWave (juce::FileInputStream& in, bool rf64)
    {
        SampleDataLayout layout;
        juce::int64 ds64DataBytes = -1;
        bool haveFormat = false;
        const auto fileSize = in.getTotalLength();

        const auto found = forEachChunk (in, false, [&] (const char* id, juce::int64 size, juce::int64 body)
        {
            if (isId (id, "ds64") && rf64 && size >= 16)
            {
                in.readInt64();   // the RIFF size
                ds64DataBytes = in.readInt64();
            }
            else if (isId (id, "fmt ") && size >= 16)
            {
                layout.formatTag = (juce::uint16) in.readShort();
                layout.numChannels = (juce::uint16) in.readShort();
                layout.sampleRate = (double) (juce::uint32) in.readInt();
                in.readInt();     // bytes a second
                in.readShort();   // block alignment
                layout.bitsPerSample = (juce::uint16) in.readShort();
                // 0xfffe marks the extensible form, whose real tag sits 24 bytes into the body; 40
                // bytes hold the whole sub-format GUID.
                if (layout.formatTag == 0xfffe && size >= 40)
                {
                    in.readShort();   // extension size
                    in.readShort();   // valid bits
                    in.readInt();     // channel mask
                    layout.formatTag = (juce::uint16) in.readShort();   // the sub-format GUID's first field
                }
                haveFormat = true;
            }
            else if (isId (id, "data") && haveFormat)
            {
                layout.dataStart = body;
                // RF64 puts 0xffffffff in the 32-bit field when the real size is in ds64, which
                // must come before this chunk to be used.
                layout.declaredBytes = rf64 && size == 0xffffffff && ds64DataBytes >= 0 ? ds64DataBytes : size;
                // With 1000 bytes declared from offset 44 in a file of 544, 500 are present.
                layout.presentBytes = juce::jlimit ((juce::int64) 0, layout.declaredBytes, fileSize - body);
                return true;
            }
            return false;
        });
        return found ? std::optional<SampleDataLayout> (layout) : std::nullopt;
    }

    std::optional<SampleDataLayout> readAiff (juce::FileInputStream& in)
    {
        SampleDataLayout layout;
        bool haveCommon = false;
        juce::int64 frames = 0;
        const auto fileSize = in.getTotalLength();

        const auto found = forEachChunk (in, true, [&] (const char* id, juce::int64 size, juce::int64 body)
        {
            if (isId (id, "COMM") && size >= 18)
            {
                layout.numChannels = (juce::uint16) in.readShortBigEndian();
                frames = (juce::uint32) in.readIntBigEndian();
                layout.bitsPerSample = (juce::uint16) in.readShortBigEndian();
                haveCommon = true;
            }
            else if (isId (id, "SSND") && size >= 8 && haveCommon)
            {
                const auto offset = (juce::int64) (juce::uint32) in.readIntBigEndian();
                // The body opens with two 4-byte fields, offset and block size, ahead of the
                // samples.
                layout.dataStart = body + 8 + offset;
                // Samples take whole bytes: 100 stereo frames of 12 bits come to 100 * 2 * 2 =
                // 400.
                layout.declaredBytes = frames * layout.numChannels * ((layout.bitsPerSample + 7) / 8);
                layout.presentBytes = juce::jlimit ((juce::int64) 0, layout.declaredBytes, fileSize - layout.dataStart);
                return true;
            }
            return false;
        });
        return found ? std::optional<SampleDataLayout> (layout) : std::nullopt;
    }
}

std::optional<SampleDataLayout> SampleDataLayout::read (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen() || in.getTotalLength() < 12)
        return std::nullopt;

    char header[12];
    if (in.read (header, 12) != 12)
        return std::nullopt;

    if ((isId (header, "RIFF") || isId (header, "RF64")) && isId (header + 8, "WAVE"))
        return readWave (in, isId (header, "RF64"));
    if (isId (header, "FORM") && (isId (header + 8, "AIFF") || isId (header + 8, "AIFC")))
        return readAiff (in);
    return std::nullopt;
}
