/*
 * Chooses readers and writers by format, and carries each output through a temporary file. Two
 * separate format tables keep the compressed inputs out of the choice of output formats. An
 * OutputFile is constructed, written block by block in order, and committed last: write() passes
 * float samples straight on or turns them into integers first, depending on what the writer
 * stores, and commit() closes the file and moves it to its target.
 */
#include "shared/AudioFiles.h"

#include "shared/Float64WavReader.h"
#include "shared/ToolError.h"

namespace
{
    struct ToolFormats final : juce::AudioFormatManager
    {
        // The formats the tool writes; for reading, also the compressed formats that most
        // reference tracks come in, which are never written.
        explicit ToolFormats (bool forReading)
        {
            // The manager takes ownership of each format it is given; 'true' makes WAV its
            // default.
            registerFormat (new juce::WavAudioFormat(), true);
            registerFormat (new juce::AiffAudioFormat(), false);
            registerFormat (new juce::FlacAudioFormat(), false);

            if (forReading)
            {
                registerFormat (new juce::OggVorbisAudioFormat(), false);
                registerFormat (new juce::MP3AudioFormat(), false);
            }
        }
    };

    juce::AudioFormatManager& inputFormats()
    {
        // Built on the first call, once even if several threads arrive together, and kept until
        // the program ends.
        static ToolFormats manager (true);
        return manager;
    }

    juce::AudioFormatManager& outputFormats()
    {
        // Lives as long as the program, so the reference that formatFor() returns stays valid for
        // its callers.
        static ToolFormats manager (false);
        return manager;
    }
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::openReader (const juce::File& file)
{
    if (! file.existsAsFile())
        fail (ExitCode::badInput, "no such file: " + file.getFullPathName());

    std::unique_ptr<juce::AudioFormatReader> reader (inputFormats().createReaderFor (file));
    if (reader == nullptr)
    {
        // Tried only after every registered format has refused the file, and opened only when the
        // layout found in it describes 64-bit float samples.
        if (const auto layout = SampleDataLayout::read (file); layout && Float64Wav::describes (*layout))
            reader = Float64Wav::open (file, *layout);
    }
    if (reader == nullptr)
        fail (ExitCode::badInput, "cannot read " + file.getFullPathName() + " as " + readableFormats + " audio");

    return reader;
}

juce::AudioFormat& AudioFiles::formatFor (const juce::File& file)
{
    // Goes by the extension alone, so it works for a file that does not exist yet.
    if (auto* format = outputFormats().findFormatForFileExtension (file.getFileExtension()))
        return *format;

    fail (ExitCode::usage, "cannot tell the output format from '" + file.getFileName()
                               + "': use .wav, .aif, .aiff or .flac");
}

int AudioFiles::bitDepthFor (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr ? 32 : 24;
}

juce::String AudioFiles::describeKind (const juce::AudioFormat& format, int bitsPerSample, bool floatingPoint)
{
    // The framework's names read like "WAV file", and the cut at the first space leaves "WAV".
    return juce::String (bitsPerSample) + "-bit " + (floatingPoint ? "float " : "")
         + format.getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

AudioFiles::OutputKind AudioFiles::keeping (const juce::AudioFormatReader& input, const juce::File& output, juce::String& change)
{
    auto& format = formatFor (output);
    const bool wav = dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr;
    const auto inputBits = (int) input.bitsPerSample;
    const bool sameFormat = format.getFormatName() == input.getFormatName();

    OutputKind kind;
    // A depth from another format is not carried over: a 16-bit WAV written as FLAC gets the usual
    // 24 bits. Within one format the depth stays where it can, so a 16-bit FLAC stays at 16.
    if (! sameFormat)
        kind.bitsPerSample = bitDepthFor (format);
    else if (wav)
        kind.bitsPerSample = input.usesFloatingPointData || inputBits > 24 ? 32 : inputBits;   // the framework writes 32 bits as float
    else
        kind.bitsPerSample = format.getPossibleBitDepths().contains (inputBits) && ! input.usesFloatingPointData ? inputBits : 24;

    // Equal bit counts do not prove an equal kind: a 32-bit integer WAV is written as 32-bit
    // float, so the depths match and only this flag reveals the change.
    const bool writesFloat = wav && kind.bitsPerSample == 32;
    if (! sameFormat || kind.bitsPerSample != inputBits || writesFloat != input.usesFloatingPointData)
        change = describeKind (format, kind.bitsPerSample, writesFloat) + " (the tool does not write "
                 + (sameFormat ? describeKind (format, inputBits, input.usesFloatingPointData)
                               : input.getFormatName().upToLastOccurrenceOf (" file", false, false)) + ")";

    // Metadata is kept only within one format; a WAV written as FLAC gets none.
    if (sameFormat)
        kind.metadata = input.metadataValues;
    return kind;
}

bool AudioFiles::sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths match even when nothing exists there yet. Links are followed only when both
    // files exist, since two names can lead to one file only then.
    return a == b || (a.exists() && b.exists() && a.getLinkedTarget() == b.getLinkedTarget());
}

OutputFile::OutputFile (const juce::File& targetFile, double sampleRate, int numChannels, const AudioFiles::OutputKind& kind)
    : target (targetFile),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
    auto& format = AudioFiles::formatFor (target);
    const auto cannotWrite = "cannot write " + target.getFullPathName();

    std::unique_ptr<juce::FileOutputStream> output;
    // The callback opens the stream, so it must have run by the time emplace() returns: the next
    // line already uses 'output'.
    pending.emplace (temporary.getFile(), [&] { output = std::make_unique<juce::FileOutputStream> (temporary.getFile()); });
    if (output->failedToOpen())
        fail (ExitCode::badOutput, cannotWrite + ": " + output->getStatus().getErrorMessage());

    const auto bits = kind.bitsPerSample > 0 ? kind.bitsPerSample : AudioFiles::bitDepthFor (format);
    // The stream stays in 'output' until a writer is known to exist. A failed call returns null
    // without taking the stream, and the unique_ptr then still closes it.
    audioWriter.reset (format.createWriterFor (output.get(), sampleRate, (unsigned int) numChannels, bits, kind.metadata, 0));
    if (audioWriter == nullptr)
        fail (ExitCode::badOutput, cannotWrite + " as " + format.getFormatName() + " at "
                                       + juce::String (sampleRate) + " Hz");

    stream = output.release();   // the writer owns it now

    // The writer is asked, not the bit depth, because it decides how the samples are stored: a
    // 32-bit WAV is float and needs no quantiser, while a 16-bit WAV or a 24-bit FLAC does.
    if (! audioWriter->isFloatingPoint())
    {
        quantiser.emplace (bits, kind.dither, numChannels);
        integers.resize ((size_t) numChannels);
    }
}

bool OutputFile::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    if (! quantiser)
        return audioWriter->writeFromAudioSampleBuffer (audio, 0, numSamples);

    std::vector<const int*> channels;
    for (size_t channel = 0; channel < integers.size(); ++channel)
    {
        auto& samples = integers[channel];
        // Follows the size of the block, as the last one may be shorter; the vectors keep their
        // memory from one call to the next.
        samples.resize ((size_t) numSamples);
        quantiser->convert ((int) channel, audio.getReadPointer ((int) channel), samples.data(), numSamples);
        channels.push_back (samples.data());
    }
    // The writer expects a null pointer after the last channel, so stereo gives left, right, null.
    channels.push_back (nullptr);
    return audioWriter->write (channels.data(), numSamples);
}

juce::String OutputFile::problem() const
{
    if (stream->getStatus().failed())
        return stream->getStatus().getErrorMessage();

    // A write the system cut short (at a size limit or the end of the space) is refused outright
    // only on the next one: one more byte at the end of the file, deleted anyway, makes it say why.
    juce::FileOutputStream probe (temporary.getFile());
    // The stream buffers what it is given, so the byte reaches the system, and an error shows,
    // only with the flush.
    probe.writeByte (0);
    probe.flush();
    return probe.getStatus().failed() ? probe.getStatus().getErrorMessage() : "the writer refused the samples";
}

void OutputFile::commit()
{
    // Complete the header and push everything to disk before the file may take the target's name.
    audioWriter->flush();
    stream->flush();
    // Looked at after both flushes, because samples still held in the buffer can fail as late as
    // that, after every write() has succeeded.
    if (stream->getStatus().failed())
        fail (ExitCode::badOutput, "cannot write " + target.getFullPathName() + " (" + problem() + "); nothing was kept");
    // Destroys the writer and the stream it owns, which closes the file before the move. From here
    // on 'stream' must not be used, so problem() cannot be called either.
    audioWriter.reset();

    if (! pending->moveIntoPlace ([this] { return temporary.overwriteTargetFileWithTemporary(); }))
        fail (ExitCode::badOutput, "cannot move the finished file to " + target.getFullPathName());
}
