#include "check/CheckPicture.h"
#include "check/CheckReport.h"
#include "render/BatchPlan.h"
#include "render/RenderFile.h"
#include "shared/AudioFiles.h"
#include "shared/Commands.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
    constexpr auto checkUsage = "zunbel check IN... [-j N] [--json | --csv] [--fail-on info|warning|error|none] "
                                "[--fix OUT-DIR [--force]] [--plot DIR] [--block N] [--plugin PATH]";

    enum class Output { text, json, csv };

    juce::String pictureTitle (const FileCheck& check)
    {
        const auto& m = check.measurement;
        juce::StringArray parts { check.file.getFileName() };
        if (m.integratedLufs)
            parts.add (juce::String (*m.integratedLufs, 1) + " LUFS");
        if (m.stereo)
            parts.add ("correlation " + juce::String (m.stereo->correlation, 2));
        juce::StringArray ids;
        for (const auto& finding : check.findings)
            ids.add (finding.id);
        parts.add (ids.isEmpty() ? juce::String ("no findings") : ids.joinIntoString (", "));
        return parts.joinIntoString ("   ");
    }

    void writePicture (const FileCheck& check, const CheckPicture& picture, const juce::File& folder)
    {
        const auto file = folder.getChildFile (check.file.getFileNameWithoutExtension() + ".png");
        juce::PNGImageFormat png;
        juce::MemoryOutputStream bytes;
        if (! png.writeImageToStream (picture.draw (pictureTitle (check)), bytes)
            || ! file.replaceWithData (bytes.getData(), bytes.getDataSize()))
            fail (ExitCode::badOutput, "cannot write " + file.getFullPathName());
    }

    // plotFolder: where its picture goes, if anywhere.
    FileCheck checkFile (const juce::File& file, int blockSize, const juce::File& plotFolder = {})
    {
        FileCheck check;
        check.file = file;
        try
        {
            const auto reader = AudioFiles::openReader (file);
            std::optional<CheckPicture> picture;
            if (plotFolder != juce::File() && reader->numChannels >= 2)
                picture.emplace (reader->lengthInSamples);
            check.measurement = measure (*reader, blockSize, picture ? &*picture : nullptr);
            check.findings = findingsFor (check.measurement);
            if (picture)
                writePicture (check, *picture, plotFolder);
        }
        catch (const ToolFailure& failure)
        {
            check.failure = failure;
        }
        return check;
    }

    void print (const FileCheck& check, Output output)
    {
        if (check.failure)
            std::cerr << "zunbel: " << check.file.getFileName() << ": " << check.failure->message << std::endl;

        if (output == Output::json)
            std::cout << CheckReport::json (check) << "\n";
        else if (output == Output::csv)
            std::cout << CheckReport::csvRow (check) << "\n";
        else
            std::cout << CheckReport::text (check);
        std::cout << std::flush;
    }

    // Checks every file in up to 'jobs' threads; 'done' hears of each file in the given order, as
    // soon as it and all before it are done.
    std::vector<FileCheck> checkAll (const juce::Array<juce::File>& files, int jobs, int blockSize, const juce::File& plotFolder,
                                     const std::function<void (const FileCheck&)>& done)
    {
        std::vector<FileCheck> checks ((size_t) files.size());
        std::vector<bool> finished (checks.size(), false);
        std::mutex order;
        size_t told = 0;
        std::atomic<size_t> next { 0 };

        auto work = [&]
        {
            for (auto index = next++; index < checks.size(); index = next++)
            {
                auto check = checkFile (files[(int) index], blockSize, plotFolder);
                const std::lock_guard<std::mutex> hold (order);
                checks[index] = std::move (check);
                finished[index] = true;
                for (; told < checks.size() && finished[told]; ++told)
                    done (checks[told]);
            }
        };

        std::vector<std::thread> threads;
        for (int i = 0; i < std::max (1, std::min (jobs, files.size())); ++i)
            threads.emplace_back (work);
        for (auto& thread : threads)
            thread.join();
        return checks;
    }

    // Why a file with findings gets no mended copy, or nothing when it gets one.
    juce::String cannotMend (const FileCheck& check)
    {
        if (check.failure || check.findings.empty())
            return {};
        if (fixOf (check.findings).isEmpty())
            return "no setting of the plug-in mends what was found";
        if (check.measurement.fileChannels != 2)
            return "the plug-in renders stereo files only";
        return {};
    }

    // Renders one file through the plug-in with its suggested settings, the way `render` does,
    // and checks what came out.
    void mend (FileCheck& check, const juce::File& out, const CommandLine& line, int blockSize)
    {
        FileCheck::Mended mended;
        mended.output = out;
        mended.settings = fixOf (check.findings);
        try
        {
            const auto reader = AudioFiles::openReader (check.file);
            auto plugin = loadPlugin (line, reader->sampleRate, blockSize);

            juce::StringArray words;
            for (const auto& setting : mended.settings)
                words.addArray ({ "--set", setting });
            const auto recipe = RenderRecipe::read (CommandLine::parse (words, { "--set" }, {}), plugin, blockSize);
            renderFile (recipe, *reader, plugin, out, false);

            const auto again = checkFile (out, blockSize);
            if (again.failure)
                throw *again.failure;
            mended.findings = again.findings;
        }
        catch (const ToolFailure& failure)
        {
            mended.failure = failure;
        }
        check.mended = std::move (mended);
    }

    void mendAll (std::vector<FileCheck>& checks, const CommandLine& line, int blockSize)
    {
        BatchOptions options;
        options.outDir = fileFromArgument (line.lastValueOf ("--fix"));
        options.force = line.has ("--force");
        std::vector<FileCheck*> toMend;
        for (auto& check : checks)
        {
            check.fixSkipped = cannotMend (check);
            if (! check.failure && check.fixSkipped.isEmpty() && ! check.findings.empty())
            {
                options.inputs.add (check.file.getFullPathName());
                toMend.push_back (&check);
            }
        }
        if (toMend.empty())
            return;

        const auto plan = BatchPlan::make (options);
        if (! plan.outDir.isDirectory() && ! plan.outDir.createDirectory())
            fail (ExitCode::badOutput, "cannot create the folder " + plan.outDir.getFullPathName());

        for (size_t i = 0; i < toMend.size(); ++i)
            mend (*toMend[i], plan.entries[i].out, line, blockSize);
    }
}

int runCheck (const juce::StringArray& words)
{
    const auto line = CommandLine::parse (words, { "-j", "--jobs", "--fail-on", "--fix", "--plot", "--block", "--plugin" },
                                          { "--json", "--csv", "--force" });
    if (line.positional.isEmpty())
        fail (ExitCode::usage, "usage: " + juce::String (checkUsage));
    if (line.has ("--json") && line.has ("--csv"))
        fail (ExitCode::usage, "--json and --csv go one at a time");
    if (line.has ("--force") && line.valuesOf ("--fix").isEmpty())
        fail (ExitCode::usage, "--force goes with --fix");

    const auto failOnText = line.lastValueOf ("--fail-on", "error");
    const auto failOn = severityNamed (failOnText);
    if (! failOn && failOnText != "none")
        fail (ExitCode::usage, "--fail-on takes info, warning, error or none, not '" + failOnText + "'");

    const auto blockSize = parseWholeNumber ("--block", line.lastValueOf ("--block", "512"), 65536, "samples");
    const auto jobs = jobsFrom (line);
    const auto output = line.has ("--json") ? Output::json : line.has ("--csv") ? Output::csv : Output::text;

    juce::StringArray inputs;
    for (const auto& input : line.positional)
        inputs.add (fileFromArgument (input).getFullPathName());
    const auto files = BatchPlan::inputFiles (inputs);

    if (output == Output::csv)
        std::cout << CheckReport::csvHeader() << "\n";

    const auto plotFolder = line.valuesOf ("--plot").isEmpty() ? juce::File() : fileFromArgument (line.lastValueOf ("--plot"));
    if (plotFolder != juce::File() && ! plotFolder.isDirectory() && ! plotFolder.createDirectory())
        fail (ExitCode::badOutput, "cannot create the folder " + plotFolder.getFullPathName());

    const bool mending = ! line.valuesOf ("--fix").isEmpty();
    auto checks = checkAll (files, jobs, blockSize, plotFolder, [&] (const FileCheck& check) { if (! mending) print (check, output); });
    if (mending)
    {
        mendAll (checks, line, blockSize);
        for (const auto& check : checks)
            print (check, output);
    }

    for (const auto& check : checks)
        if (check.failure)
            return (int) check.failure->code;

    for (const auto& check : checks)
        for (const auto& finding : check.findings)
            if (failOn && finding.severity >= *failOn)
                return (int) ExitCode::findings;
    return (int) ExitCode::ok;
}
