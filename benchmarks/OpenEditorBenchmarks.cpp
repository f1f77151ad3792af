// What an open editor costs a host: the built module hosted through the framework's VST3 hosting,
// its editor in a real window on the display (a virtual one on this machine), audio processed in
// real time on a thread of its own, and the CPU time of the whole process beyond that audio
// thread over a fixed stretch of time. Against the same run with the editor created but not
// shown, which leaves the host's own message loop and timers. With "steady" the audio repeats
// exactly, so nothing the editor shows changes.
//
// Counters (percent of one core over the run): cpu% the process beyond its audio thread, msg% its
// message thread alone, other% its remaining threads (the framework's timer threads), audio% the
// audio thread, xserver% the display server (another process, not in cpu%); and wakeups/s, how
// often the threads beyond the audio thread stopped running, which counts their wake-ups.

#include "BuiltModule.h"
#include "CpuTimes.h"
#include "DesktopAtoms.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The host's audio thread: one block at a time, each processed when its time has come.
    class RealTimeAudio
    {
    public:
        RealTimeAudio (juce::AudioProcessor& p, bool movingSignal) : processor (p), moving (movingSignal)
        {
            processor.prepareToPlay (sampleRate, blockSize);
            thread = std::thread ([this] { run(); });
        }

        ~RealTimeAudio()
        {
            stop = true;
            thread.join();
            processor.releaseResources();
        }

        int threadId() const { return tid.load(); }

        double cpuSeconds()
        {
            clockid_t clock;
            timespec t {};
            if (pthread_getcpuclockid (thread.native_handle(), &clock) != 0 || clock_gettime (clock, &t) != 0)
                return 0.0;
            return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
        }

    private:
        void run()
        {
            tid = (int) gettid();
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto start = std::chrono::steady_clock::now();
            for (long block = 0; ! stop; ++block)
            {
                fill (buffer, block);
                processor.processBlock (buffer, midi);
                const auto due = std::chrono::duration<double> ((double) (block + 1) * blockSize / sampleRate);
                std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (due));
            }
        }

        // Moving: a level that swells and falls (0.7 Hz) and a correlation that sweeps between
        // -0.95 and +0.95 (a triangle at 0.25 Hz), so the meters and the read-out change on every
        // tick. Steady: a 93.75 Hz tone, exactly one period per block, so every block is the same.
        void fill (juce::AudioBuffer<float>& buffer, long block) const
        {
            constexpr double twoPi = juce::MathConstants<double>::twoPi;
            for (int i = 0; i < blockSize; ++i)
            {
                float left, right;
                if (moving)
                {
                    const double t = (double) (block * blockSize + i) / sampleRate;
                    const double level = 0.05 + 0.45 * (0.5 + 0.5 * std::sin (twoPi * 0.7 * t));
                    const double phase = std::fmod (t * 0.25, 1.0);
                    const double mix = 0.95 * (phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
                    const double a = std::sin (twoPi * 440.0 * t), b = std::sin (twoPi * 587.0 * t);
                    left = (float) (level * a);
                    right = (float) (level * (mix * a + std::sqrt (1.0 - mix * mix) * b));
                }
                else
                {
                    const double phase = twoPi * i / blockSize;
                    left = (float) (0.5 * std::sin (phase));
                    right = (float) (0.3 * std::sin (phase + 1.0));
                }
                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }
        }

        juce::AudioProcessor& processor;
        const bool moving;
        std::atomic<bool> stop { false };
        std::atomic<int> tid { -1 };
        std::thread thread;
    };

    int runMilliseconds()
    {
        const char* seconds = std::getenv ("ZUNBEL_OPEN_EDITOR_SECONDS");
        return juce::roundToInt (1000.0 * (seconds != nullptr ? std::atof (seconds) : 10.0));
    }

    struct Configuration
    {
        bool shown, moving;
        int width, height;
    };

    void OpenEditor (benchmark::State& state, Configuration c)
    {
        DesktopAtoms atoms;
        auto plugin = built_module::load (sampleRate, blockSize);
        if (! atoms.haveDisplay() || plugin == nullptr)
        {
            state.SkipWithError (plugin == nullptr ? "cannot load the built module" : "no display");
            return;
        }

        // Sized once shown: showing the window fits it to the plug-in's view, which starts at the
        // editor's first size.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (c.shown)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        editor->setSize (c.width, c.height);

        RealTimeAudio audio (*plugin, c.moving);
        message_loop::runFor (1000);   // past the window's first paint and the meters' first second
        if (editor->getWidth() != c.width || editor->getHeight() != c.height)
        {
            state.SkipWithError ("the editor did not take the size asked for");
            plugin->editorBeingDeleted (editor.get());
            return;
        }

        const int pid = (int) getpid();
        const int server = cpu_times::displayServer();
        for (auto _ : state)
        {
            const auto startThreads = cpu_times::threadsOfThisProcess();
            const double startAudio = audio.cpuSeconds(), startServer = cpu_times::ofProcess (server);
            const auto startTime = std::chrono::steady_clock::now();

            message_loop::runFor (runMilliseconds());

            const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - startTime).count();
            const double audioSeconds = audio.cpuSeconds() - startAudio;
            const double serverSeconds = cpu_times::ofProcess (server) - startServer;
            double messageSeconds = 0.0, allSeconds = 0.0;
            long switches = 0;
            for (const auto& [tid, thread] : cpu_times::threadsOfThisProcess())
            {
                const auto before = startThreads.find (tid);
                const bool old = before != startThreads.end();
                const double used = thread.seconds - (old ? before->second.seconds : 0.0);
                allSeconds += used;
                if (tid == pid)
                    messageSeconds = used;
                if (tid != audio.threadId())
                    switches += thread.switches - (old ? before->second.switches : 0);
            }

            state.SetIterationTime (seconds);
            const auto percent = [seconds] (double used) { return 100.0 * used / seconds; };
            state.counters["cpu%"] = percent (allSeconds - audioSeconds);
            state.counters["msg%"] = percent (messageSeconds);
            state.counters["other%"] = percent (allSeconds - audioSeconds - messageSeconds);
            state.counters["audio%"] = percent (audioSeconds);
            state.counters["wakeups/s"] = (double) switches / seconds;
            if (server > 0)
                state.counters["xserver%"] = percent (serverSeconds);
        }

        // Closed the way a host closes it: the view goes while its window still exists.
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }

    const bool registered = []
    {
        // Only with a display to open the window on; scripts/benchmark.sh starts a virtual one.
        if (std::getenv ("DISPLAY") == nullptr)
            return false;

        const Configuration configurations[] {
            { true, true, 820, 420 }, { false, true, 820, 420 }, { true, true, 1400, 800 },
            { true, false, 820, 420 }, { false, false, 820, 420 },
        };
        for (const auto& c : configurations)
        {
            const auto name = std::string ("OpenEditor/") + (c.shown ? "shown/" : "hidden/") + (c.moving ? "moving/" : "steady/")
                            + std::to_string (c.width) + "x" + std::to_string (c.height);
            benchmark::RegisterBenchmark (name.c_str(), OpenEditor, c)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
        }
        return true;
    }();
}
