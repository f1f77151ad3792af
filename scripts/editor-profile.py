#!/usr/bin/env python3
"""Splits a profile of the open-editor benchmark by where the time goes.

Reads the output of `perf script -F tid,ip,sym,dso` (samples with call stacks) on standard input
and prints the share of the samples, outside the host's audio thread, that each part of the work
took. A sample goes to the first part, in the order below, that one of its stack frames belongs to.
It also gives the share of samples with a frame in the plug-in's module (its own copy of the
framework included), the rest being the host's side.
"""
import collections
import sys

PARTS = [
    ("audio thread (not counted)", ["RealTimeAudio::run"]),
    ("paint: meters", ["OrvelLadderMeter::paint"]),
    ("paint: correlation display", ["TamskZunbelEditor::paintCorrelation"]),
    ("paint: title row", ["TamskZunbelEditor::paintTitleRow"]),
    ("paint: editor body (background, rails, screws, panels, captions)", ["TamskZunbelEditor::paint"]),
    ("paint: switches", ["OrvelPillButton::paintButton"]),
    ("paint: knobs and labels", ["drawRotarySlider", "Label::paint", "Slider::paint", "drawLabel"]),
    ("X11 image transfer", ["blitToWindow", "XShmPutImage", "XPutImage"]),
    ("framework repaint path (image, clip, child components)", ["performAnyPendingRepaintsNow", "handlePaint"]),
    ("editor tick (values, repaint requests)", ["TamskZunbelEditor::timerCallback"]),
    ("window vblank timers", ["onVBlank", "vBlankManager"]),
    ("timer threads", ["TimerThread::run"]),
    ("message loop (waiting, waking, dispatching)", ["dispatchNextMessageOnSystemQueue", "__poll"]),
]


def samples(lines):
    stack, thread = [], None
    for line in lines:
        if not line.strip():
            if thread is not None:
                yield thread, stack
            stack, thread = [], None
        elif thread is None:
            # The sample's first line names its thread; some versions of perf indent it.
            thread = line.split()[0]
        else:
            stack.append(line.strip())
    if thread is not None:
        yield thread, stack


def part_of(stack):
    for name, markers in PARTS:
        if any(marker in frame for frame in stack for marker in markers):
            return name
    return "other"


MODULE = ".vst3/"


def main():
    counts, in_module = collections.Counter(), 0
    for _, stack in samples(sys.stdin):
        part = part_of(stack)
        counts[part] += 1
        if part != PARTS[0][0] and any(MODULE in frame for frame in stack):
            in_module += 1
    audio = counts.pop(PARTS[0][0], 0)
    total = sum(counts.values())
    if total == 0:
        sys.exit("no samples outside the audio thread")
    for name, _ in PARTS[1:] + [("other", None)]:
        print(f"{100.0 * counts[name] / total:6.1f} %  {name}")
    print(f"{100.0 * in_module / total:6.1f} %  of it in the plug-in's module")
    print(f"{total} samples outside the audio thread, {audio} in it")


main()
