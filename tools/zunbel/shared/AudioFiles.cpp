#include "shared/AudioFiles.h"

#include "shared/ToolError.h"

namespace
{
    struct ToolFormats final : juce::AudioFormatManager
    {
        // The formats the tool writes; for reading, also the compressed formats that most
        // reference tracks come in, which are never written.
        explicit ToolFormats (bool forReading)
        {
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
        static ToolFormats manager (true);
        return manager;
    }

    juce::AudioFormatManager& outputFormats()
    {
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
        fail (ExitCode::badInput, "cannot read " + file.getFullPathName() + " as " + readableFormats + " audio");

    return reader;
}

juce::AudioFormat& AudioFiles::formatFor (const juce::File& file)
{
    if (auto* format = outputFormats().findFormatForFileExtension (file.getFileExtension()))
        return *format;

    fail (ExitCode::usage, "cannot tell the output format from '" + file.getFileName()
                               + "': use .wav, .aif, .aiff or .flac");
}

int AudioFiles::bitDepthFor (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr ? 32 : 24;
}

bool AudioFiles::sameFile (const juce::File& a, const juce::File& b)
{
    return a == b || (a.exists() && b.exists() && a.getLinkedTarget() == b.getLinkedTarget());
}

OutputFile::OutputFile (const juce::File& targetFile, double sampleRate, int numChannels)
    : target (targetFile),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
    auto& format = AudioFiles::formatFor (target);
    const auto cannotWrite = "cannot write " + target.getFullPathName();

    std::unique_ptr<juce::FileOutputStream> output;
    pending.emplace (temporary.getFile(), [&] { output = std::make_unique<juce::FileOutputStream> (temporary.getFile()); });
    if (output->failedToOpen())
        fail (ExitCode::badOutput, cannotWrite + ": " + output->getStatus().getErrorMessage());

    audioWriter.reset (format.createWriterFor (output.get(), sampleRate, (unsigned int) numChannels,
                                               AudioFiles::bitDepthFor (format), {}, 0));
    if (audioWriter == nullptr)
        fail (ExitCode::badOutput, cannotWrite + " as " + format.getFormatName() + " at "
                                       + juce::String (sampleRate) + " Hz");

    stream = output.release();   // the writer owns it now
}

bool OutputFile::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    return audioWriter->writeFromAudioSampleBuffer (audio, 0, numSamples);
}

juce::String OutputFile::problem() const
{
    if (stream->getStatus().failed())
        return stream->getStatus().getErrorMessage();

    // A write the system cut short (at a size limit or the end of the space) is refused outright
    // only on the next one: one more byte at the end of the file, deleted anyway, makes it say why.
    juce::FileOutputStream probe (temporary.getFile());
    probe.writeByte (0);
    probe.flush();
    return probe.getStatus().failed() ? probe.getStatus().getErrorMessage() : "the writer refused the samples";
}

void OutputFile::commit()
{
    // Complete the header and push everything to disk before the file may take the target's name.
    audioWriter->flush();
    stream->flush();
    if (stream->getStatus().failed())
        fail (ExitCode::badOutput, "cannot write " + target.getFullPathName() + " (" + problem() + "); nothing was kept");
    audioWriter.reset();

    if (! pending->moveIntoPlace ([this] { return temporary.overwriteTargetFileWithTemporary(); }))
        fail (ExitCode::badOutput, "cannot move the finished file to " + target.getFullPathName());
}
