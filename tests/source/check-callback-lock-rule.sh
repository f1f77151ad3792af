#!/usr/bin/env bash
# The plug-in's wrappers run its blocks without the processor's callback lock (the build defines
# JUCE_VST3_PROCESS_WITHOUT_CALLBACK_LOCK and JUCE_LV2_PROCESS_WITHOUT_CALLBACK_LOCK). That is
# sound only while the plug-in's own code never suspends processing and never takes that lock:
# either would then race the audio thread instead of waiting for it. This fails on any such call.
#   bash tests/source/check-callback-lock-rule.sh REPO_ROOT
set -euo pipefail
root=$(cd "${1:?the project folder}" && pwd)

if ! grep -q 'JUCE_VST3_PROCESS_WITHOUT_CALLBACK_LOCK=1' "$root/cmake/Plugin.cmake" \
   && ! grep -q 'JUCE_LV2_PROCESS_WITHOUT_CALLBACK_LOCK=1' "$root/cmake/Plugin.cmake"; then
  echo "the wrappers take the callback lock: no rule to hold the plug-in's code to"
  exit 0
fi

# Comments are left out: only code counts.
if found=$(grep -rnE --include='*.cpp' --include='*.h' '\b(suspendProcessing|getCallbackLock)\b' "$root/source" \
           | grep -vE '^[^:]+:[0-9]+:\s*//'); then
  echo "The plug-in's code suspends processing or takes the callback lock, which its wrappers no longer take:" >&2
  echo "$found" >&2
  exit 1
fi
echo "no call of suspendProcessing or getCallbackLock in $root/source"
