#pragma once

// The processor built into the test, run over the pieces of each block that the plug-in's
// wrappers run when a host's parameter changes fall inside a block, or a block is longer than
// the host set up for: what the built module must match bit for bit.

#include "TamskZunbelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace piecewise_reference
{
    // Changes closer than this to the start of a piece take effect at that start.
    constexpr int minimumPieceLength = 32;

    // A parameter set to a normalised value at a sample of the block.
    struct Change
    {
        juce::String id;
        int offset;
        float value;
    };

    // A block's changes as the VST3 wrapper reads them: each queue's points in the host's order,
    // and the points it applies once the block is done besides (the last point of a queue that
    // claims more points than are read).
    struct Vst3Block
    {
        std::vector<std::vector<Change>> queues;
        std::vector<Change> afterBlock;
    };

    // The points grouped into one queue per parameter, each in the order given.
    inline std::vector<std::vector<Change>> queuesOf (const std::vector<Change>& points)
    {
        std::vector<std::vector<Change>> queues;
        for (const auto& p : points)
        {
            auto queue = std::find_if (queues.begin(), queues.end(), [&] (auto& q) { return q.front().id == p.id; });
            if (queue == queues.end())
                queues.push_back ({ p });
            else
                queue->push_back (p);
        }
        return queues;
    }

    class Renderer
    {
    public:
        Renderer (const juce::AudioBuffer<float>& input, double sampleRate, int longestPieceIn)
            : output (input), longestPiece (longestPieceIn)
        {
            processor.prepareToPlay (sampleRate, longestPiece);
        }

        void apply (const Change& c) { processor.apvts.getParameter (c.id)->setValueNotifyingHost (c.value); }

        void process (int start, int end)
        {
            juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, start, end - start);
            processor.processBlock (piece, midi);
        }

        juce::AudioBuffer<float> output;
        const int longestPiece;

    private:
        TamskZunbelProcessor processor;
        juce::MidiBuffer midi;
    };

    // The VST3 wrapper's pieces: before each piece, every queue's waiting points that fall before
    // the piece's start plus the minimum length are applied, queue by queue, each up to its first
    // point that does not; the earliest point still waiting ends the piece, as does the longest
    // piece the host set up for. What no piece reached is applied after the block.
    inline juce::AudioBuffer<float> renderVst3 (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                                int longestPiece, const std::vector<Vst3Block>& blocks)
    {
        Renderer r (input, sampleRate, longestPiece);
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto& queues = blocks[b].queues;
            std::vector<size_t> next (queues.size(), 0);
            const auto blockStart = (int) b * blockSize;
            for (int start = 0; start < blockSize;)
            {
                int end = std::min (blockSize, start + longestPiece);
                for (size_t q = 0; q < queues.size(); ++q)
                {
                    while (next[q] < queues[q].size() && queues[q][next[q]].offset < start + minimumPieceLength)
                        r.apply (queues[q][next[q]++]);
                    if (next[q] < queues[q].size())
                        end = std::min (end, queues[q][next[q]].offset);
                }
                r.process (blockStart + start, blockStart + end);
                start = end;
            }
            for (size_t q = 0; q < queues.size(); ++q)
                for (; next[q] < queues[q].size(); ++next[q])
                    r.apply (queues[q][next[q]]);
            for (const auto& c : blocks[b].afterBlock)
                r.apply (c);
        }
        return r.output;
    }

    // The LV2 wrapper's pieces: the block's changes in the order of their frames (limited to the
    // block); one at least the minimum length after the start of the current piece starts a new
    // piece, closer ones take effect at that start; each piece runs in spans no longer than the
    // longest block the host announced.
    inline juce::AudioBuffer<float> renderLv2 (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                               int longestSpan, const std::vector<std::vector<Change>>& blocks)
    {
        Renderer r (input, sampleRate, longestSpan);
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const auto blockStart = (int) b * blockSize;
            int pieceStart = 0;
            const auto runUpTo = [&] (int pieceEnd)
            {
                for (int from = pieceStart; from < pieceEnd;)
                {
                    const auto to = std::min (pieceEnd, from + longestSpan);
                    r.process (blockStart + from, blockStart + to);
                    from = to;
                }
                pieceStart = pieceEnd;
            };
            auto changes = blocks[b];
            std::stable_sort (changes.begin(), changes.end(), [] (auto& x, auto& y) { return x.offset < y.offset; });
            for (const auto& c : changes)
            {
                const auto frame = std::clamp (c.offset, 0, blockSize);
                if (frame >= pieceStart + minimumPieceLength)
                    runUpTo (frame);
                r.apply (c);
            }
            runUpTo (blockSize);
        }
        return r.output;
    }
}
