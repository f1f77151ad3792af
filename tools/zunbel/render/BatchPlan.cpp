/*
 * Decides which output each input gets and refuses a batch that would clash, before anything is
 * rendered. Folders are expanded into their audio files, and each output takes its input's base
 * name inside the one output folder. The finished list is then checked for outputs that meet each
 * other, fall on an input or already exist. Any conflict ends in fail, so a returned plan has
 * passed these checks.
 */
#include "render/BatchPlan.h"

#include "shared/AudioFiles.h"
#include "shared/ToolError.h"

#include <map>

namespace
{
    juce::Array<juce::File> filesIn (const juce::File& folder)
    {
        juce::Array<juce::File> files;
        // Only the folder itself is searched, not its subfolders, and hidden files are left out.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false))
            if (file.hasFileExtension (AudioFiles::readableExtensions))
                files.add (file);

        if (files.isEmpty())
            fail (ExitCode::badInput, folder.getFullPathName() + " holds no " + AudioFiles::readableFormats + " files");

        // The order of a folder search is not defined, so sorting makes the plan repeatable.
        // Natural comparison puts "take2" before "take10".
        std::sort (files.begin(), files.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFileName().compareNatural (b.getFileName()) < 0; });
        return files;
    }

    juce::String outputExtension (const juce::File& in, const juce::String& format)
    {
        // "flac" and ".flac" both give ".flac".
        if (format.isNotEmpty())
            return format.startsWithChar ('.') ? format : "." + format;

        // The input's own format where the tool writes it; WAV for those it only reads.
        static const juce::StringArray writable { ".wav", ".wave", ".aif", ".aiff", ".flac" };
        // The comparison ignores case and the input's spelling is kept: "a.WAV" stays ".WAV",
        // while "a.mp3" becomes ".wav".
        return writable.contains (in.getFileExtension(), true) ? in.getFileExtension() : juce::String (".wav");
    }

    // Inputs from different folders can share a name: "a/kick.wav" and "b/kick.wav" would both
    // become "kick.wav" in the output folder. The map keeps pointers into entries, which must not
    // be resized meanwhile.
    void refuseCollisions (const std::vector<BatchPlan::Entry>& entries)
    {
        std::map<juce::String, const BatchPlan::Entry*> byOutput;
        for (const auto& entry : entries)
        {
            // emplace leaves an existing element alone, so found is the earlier entry with this
            // output.
            const auto [found, isNew] = byOutput.emplace (entry.out.getFullPathName(), &entry);
            if (isNew)
                continue;

            const auto& first = found->second->in;
            // The same file can arrive twice, for example by its own path and through its folder;
            // that gets a clearer message than a clash of two files.
            if (AudioFiles::sameFile (first, entry.in))
                fail (ExitCode::usage, entry.in.getFullPathName() + " is given twice");
            fail (ExitCode::usage, first.getFullPathName() + " and " + entry.in.getFullPathName() + " would both be written to "
                                       + entry.out.getFullPathName() + "; render them into different folders");
        }
    }

    void refuseOverwriting (const std::vector<BatchPlan::Entry>& entries, bool force)
    {
        // Each output is compared with every input, because one file's output may be another
        // file's source. This comes before the test of force, which does not lift it.
        for (const auto& entry : entries)
            for (const auto& other : entries)
                if (AudioFiles::sameFile (entry.out, other.in))
                    fail (ExitCode::badOutput, entry.out.getFullPathName() + " is also an input; choose another --out-dir");

        juce::StringArray existing;
        for (const auto& entry : entries)
        {
            // A folder in the output's place is refused even with force.
            if (entry.out.isDirectory())
                fail (ExitCode::badOutput, entry.out.getFullPathName() + " is a folder");
            if (entry.out.exists())
                existing.add (entry.out.getFullPathName());
        }

        // One message covers all of them: with three existing outputs it names the first and says
        // "2 more".
        if (! existing.isEmpty() && ! force)
            fail (ExitCode::badOutput, existing.size() == 1 ? existing[0] + " exists; add --force to replace it"
                                                            : existing[0] + " and " + juce::String (existing.size() - 1)
                                                                  + " more outputs exist; add --force to replace them");
    }
}

BatchPlan BatchPlan::make (const BatchOptions& options)
{
    // A folder that does not exist yet is fine; renderBatch creates it.
    if (options.outDir.existsAsFile())
        fail (ExitCode::badOutput, options.outDir.getFullPathName() + " is a file, not a folder");

    BatchPlan plan;
    plan.outDir = options.outDir;

    for (const auto& in : inputFiles (options.inputs))
    {
        const auto out = options.outDir.getChildFile (in.getFileNameWithoutExtension() + outputExtension (in, options.format));
        AudioFiles::formatFor (out);
        plan.entries.push_back ({ in, out, std::max ((juce::int64) 0, in.getSize()) });
    }

    refuseCollisions (plan.entries);
    refuseOverwriting (plan.entries, options.force);
    return plan;
}

juce::Array<juce::File> BatchPlan::inputFiles (const juce::StringArray& inputs)
{
    juce::Array<juce::File> files;
    for (const auto& path : inputs)
    {
        // A path that is not a folder is taken as a file without testing that it exists, so a
        // missing one shows up when it is opened for rendering.
        const juce::File input (path);
        files.addArray (input.isDirectory() ? filesIn (input) : juce::Array<juce::File> { input });
    }
    return files;
}
