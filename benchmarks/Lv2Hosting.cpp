// The framework's LV2 hosting, for timing a peer's LV2 plug-in through the same host layer as the
// built module. The plug-in's library is compiled without it (the module has no use for it), so
// the benchmarks compile its format class here, with JUCE_PLUGINHOST_LV2 set for this file alone
// and the same native headers that the framework's own hosting file asks for.

#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_LV2PluginFormat.cpp>
