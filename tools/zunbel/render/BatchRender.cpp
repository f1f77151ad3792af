/*
 * Renders the files of a plan on worker threads while the calling thread runs the message loop.
 * Each worker draws the next index, opens and checks the file, has a plug-in made on the message
 * thread, renders on its own thread and tells the report. Workers wait for the message thread
 * whenever a plug-in is made or deleted, so the loop must run until the last of them is done.
 * Outcomes are kept by plan index, so the result does not depend on which file finishes first.
 */
#include "render/BatchRender.h"

#include "platform/Interruption.h"
#include "render/BatchReport.h"
#include "shared/AudioFiles.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <thread>

namespace juce::detail
{
    // The framework's message loop step: waits for the next message and dispatches it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // The framework's VST3 hosting creates, prepares and deletes an instance on the message
    // thread: a job hands those steps over and waits, and gets back what they threw.
    void onMessageThread (const std::function<void()>& action)
    {
        // An exception must not pass through the framework's callback, so it is carried back and
        // thrown again on the waiting thread. The call blocks until the action has run, which
        // keeps these locals valid for it.
        std::exception_ptr thrown;
        auto call = [&] { try { action(); } catch (...) { thrown = std::current_exception(); } };
        juce::MessageManager::getInstance()->callFunctionOnMessageThread (
            [] (void* context) -> void* { (*static_cast<decltype (call)*> (context))(); return nullptr; }, &call);
        if (thrown != nullptr)
            std::rethrow_exception (thrown);
    }

    // A file's own instance of the plug-in, made and deleted on the message thread.
    struct JobPlugin
    {
        JobPlugin (const RenderRecipe& recipe, double sampleRate)
        {
            onMessageThread ([&] { plugin.emplace (recipe.makePlugin (sampleRate)); });
        }

        ~JobPlugin()
        {
            // Runs also when rendering throws, so a failed file's instance is still deleted on the
            // right thread.
            onMessageThread ([this] { plugin.reset(); });
        }

        std::optional<HostedPlugin> plugin;
    };

    ExitCode renderEntry (const BatchPlan& plan, size_t index, const RenderRecipe& recipe, BatchReport& report)
    {
        const auto& entry = plan.entries[index];
        try
        {
            const auto reader = AudioFiles::openReader (entry.in);
            // The checks need just the reader, so an unsuitable file fails before a plug-in is
            // made for it.
            checkChannels (*reader, entry.in, recipe.monoToStereo);
            checkAutomationTimes (recipe.automation, *reader, entry.in);

            JobPlugin job (recipe, reader->sampleRate);
            const auto frames = reader->lengthInSamples;
            const auto result = renderFile (recipe, *reader, *job.plugin, entry.out, false,
                                            [&] (juce::int64 done) { report.progress (index, done, frames); });
            report.written (index, result, reader->sampleRate);
            return ExitCode::ok;
        }
        catch (const ToolFailure& failure)
        {
            report.failed (index, failure);
            return failure.code;
        }
    }
}

int renderBatch (const BatchPlan& plan, const RenderRecipe& recipe, int jobs)
{
    if (! plan.outDir.isDirectory())
    {
        if (! plan.outDir.createDirectory())
            fail (ExitCode::badOutput, "cannot create the folder " + plan.outDir.getFullPathName());
        // Only a folder made by this run is announced, not one that was there before.
        Interruption::madeFolder (plan.outDir);
    }
    Interruption::expectOutputs ((int) plan.entries.size());

    BatchReport report (plan);
    // Each worker writes just the slots whose index it drew, and they are read after the joins, so
    // no lock is needed.
    std::vector<ExitCode> outcomes (plan.entries.size(), ExitCode::ok);
    std::atomic<size_t> next { 0 };
    // At least one worker and at most one per file: 8 jobs for 3 files give 3 workers, 0 jobs give
    // 1.
    const auto workers = std::max (1, std::min (jobs, (int) plan.entries.size()));
    std::atomic<int> running { workers };

    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back ([&]
        {
            // The atomic increment hands each index to exactly one worker, and a quick worker
            // simply draws more of them.
            for (auto index = next++; index < plan.entries.size(); index = next++)
                outcomes[index] = renderEntry (plan, index, recipe, report);

            --running;
            // The loop sleeps until a message arrives. Without this one, sent after the count goes
            // down, it could wait forever once the last worker ends.
            juce::MessageManager::callAsync ([] {});   // wakes the loop below to see it
        });

    while (running > 0)
        juce::detail::dispatchNextMessageOnSystemQueue (false);

    // Joining is possible only now: a worker still waiting for the message thread would never
    // finish.
    for (auto& thread : threads)
        thread.join();

    report.finish();

    // If the third and sixth files fail, the code of the third is returned, even if the sixth
    // failed earlier.
    for (const auto outcome : outcomes)
        if (outcome != ExitCode::ok)
            return (int) outcome;
    return 0;
}
