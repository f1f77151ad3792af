# The framework fixes in patches/juce/ must be in the JUCE tree being built: a module built
# without them would ship the faults they mend. Each patch names, on its "Check:" lines, a file
# and a text that the patched file holds.

file(GLOB zunbel_juce_patches "${CMAKE_CURRENT_SOURCE_DIR}/patches/juce/*.patch")
foreach(patch_file IN LISTS zunbel_juce_patches)
    get_filename_component(patch_name "${patch_file}" NAME)
    file(STRINGS "${patch_file}" checks REGEX "^Check: ")
    if(NOT checks)
        message(FATAL_ERROR "${patch_name} has no 'Check:' line")
    endif()
    foreach(check IN LISTS checks)
        string(REGEX MATCH "^Check: ([^|]+) \\| (.+)$" matched "${check}")
        set(patched_file "${ZUNBEL_JUCE_DIR}/${CMAKE_MATCH_1}")
        set(expected "${CMAKE_MATCH_2}")
        file(READ "${patched_file}" patched_text)
        string(FIND "${patched_text}" "${expected}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "The JUCE tree at ${ZUNBEL_JUCE_DIR} lacks the fix ${patch_name}. "
                                "Apply the framework fixes with: bash scripts/patch-juce.sh ${ZUNBEL_JUCE_DIR}")
        endif()
    endforeach()
endforeach()
