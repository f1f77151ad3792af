// The VST3 SDK's helper classes the host side of the tests uses (memory streams, the host
// context), compiled here: the Windows shared code does not host plug-ins.
#include <juce_core/juce_core.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
