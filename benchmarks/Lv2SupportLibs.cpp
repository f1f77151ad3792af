// The LV2 support libraries (lilv, serd, sord, sratom) that the framework's LV2 hosting needs.
#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
