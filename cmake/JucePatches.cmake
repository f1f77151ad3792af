# The framework fixes in patches/juce/ must be in the JUCE tree being built, exactly as they are
# in this checkout, and the tree must be exactly what they made: a module built without them, with
# an older version of one, or from a framework file changed by hand, would ship faults they mend
# or faults of its own. scripts/patch-juce.sh makes the tree and leaves a stamp in it
# (.zunbel-patches) naming the framework's version, the SHA-256 of every patch file and the SHA-256
# of every file of the tree it made. A tree is refused when its stamp differs from the patches
# here, or when any file of it differs from its stamp (changed, added or removed), naming them.
# Every file and folder of the tree is a configure dependency, so a change to the tree runs this
# check again at the next build.
#
# Also runs as a script, for the tests of the patching:
#   cmake -DZUNBEL_JUCE_DIR=TREE [-DZUNBEL_JUCE_PATCHES_DIR=DIR] -P cmake/JucePatches.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.22)
endif()
if(NOT ZUNBEL_JUCE_PATCHES_DIR)
    set(ZUNBEL_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/../patches/juce")
endif()
get_filename_component(zunbel_patch_script "${CMAKE_CURRENT_LIST_DIR}/../scripts/patch-juce.sh" ABSOLUTE)
get_filename_component(zunbel_juce_tree "${ZUNBEL_JUCE_DIR}" ABSOLUTE)

function(zunbel_refuse_juce_tree why)
    message(FATAL_ERROR "The JUCE tree at ${ZUNBEL_JUCE_DIR} ${why}\n"
                        "Make it again from the pristine source with: bash ${zunbel_patch_script} "
                        "(with your own JUCE: bash ${zunbel_patch_script} YOUR_JUCE ${ZUNBEL_JUCE_DIR})")
endfunction()

set(zunbel_stamp_file "${ZUNBEL_JUCE_DIR}/.zunbel-patches")
file(GLOB zunbel_juce_patches "${ZUNBEL_JUCE_PATCHES_DIR}/*.patch")
file(GLOB_RECURSE zunbel_tree_entries LIST_DIRECTORIES true RELATIVE "${zunbel_juce_tree}" "${zunbel_juce_tree}/*")
if(NOT CMAKE_SCRIPT_MODE_FILE)
    # A changed patch, a tree made again or a framework file touched runs this check again at the
    # next build: every file and folder of the tree (a folder changes when a file is added to it
    # or removed from it).
    list(TRANSFORM zunbel_tree_entries PREPEND "${zunbel_juce_tree}/" OUTPUT_VARIABLE zunbel_tree_paths)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zunbel_juce_patches} "${ZUNBEL_JUCE_PATCHES_DIR}"
                 "${zunbel_juce_tree}" ${zunbel_tree_paths})
endif()
if(NOT EXISTS "${zunbel_stamp_file}")
    zunbel_refuse_juce_tree("has no stamp of the framework fixes (not made by scripts/patch-juce.sh, or its run was interrupted).")
endif()
file(STRINGS "${zunbel_stamp_file}" zunbel_stamp_lines REGEX "^(framework|pristine|patch) ")
file(READ "${zunbel_stamp_file}" zunbel_stamp_text)

file(STRINGS "${ZUNBEL_JUCE_DIR}/CMakeLists.txt" zunbel_stamp_project REGEX "project *\\( *JUCE *VERSION")
string(REGEX MATCH "[0-9]+(\\.[0-9]+)*" zunbel_stamp_version "${zunbel_stamp_project}")
set(zunbel_expected_stamp "framework ${zunbel_stamp_version}")
list(SORT zunbel_juce_patches)
foreach(patch_file IN LISTS zunbel_juce_patches)
    get_filename_component(patch_name "${patch_file}" NAME)
    file(SHA256 "${patch_file}" patch_sum)
    list(APPEND zunbel_expected_stamp "patch ${patch_name} ${patch_sum}")
endforeach()

set(zunbel_found_stamp "")
foreach(line IN LISTS zunbel_stamp_lines)
    if(line MATCHES "^(framework [^ ]+)$")
        list(APPEND zunbel_found_stamp "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^pristine [0-9a-f]+$")
        # The pristine tree's fingerprint is the patch script's to hold the tree to.
    elseif(line MATCHES "^(patch ([^ ]+) [0-9a-f]+) (applied|not-needed)$")
        list(APPEND zunbel_found_stamp "${CMAKE_MATCH_1}")
    else()
        zunbel_refuse_juce_tree("has a damaged stamp of the framework fixes ('${line}').")
    endif()
endforeach()

if(NOT zunbel_found_stamp STREQUAL zunbel_expected_stamp)
    set(zunbel_stamp_differences "")
    foreach(entry IN LISTS zunbel_expected_stamp)
        if(NOT entry IN_LIST zunbel_found_stamp)
            string(APPEND zunbel_stamp_differences "\n  wanted, not in the tree: ${entry}")
        endif()
    endforeach()
    foreach(entry IN LISTS zunbel_found_stamp)
        if(NOT entry IN_LIST zunbel_expected_stamp)
            string(APPEND zunbel_stamp_differences "\n  in the tree, not wanted: ${entry}")
        endif()
    endforeach()
    zunbel_refuse_juce_tree("was made with other framework fixes than this checkout's:${zunbel_stamp_differences}")
endif()

# Every file of the tree as the stamp lists them ("file SHA-256 path", in the byte order of the
# paths, the stamp itself left out), against the tree as it is.
set(zunbel_tree_listing "")
set(zunbel_tree_files "")
foreach(entry IN LISTS zunbel_tree_entries)
    set(path "${zunbel_juce_tree}/${entry}")
    if(entry STREQUAL ".zunbel-patches" OR IS_DIRECTORY "${path}" OR IS_SYMLINK "${path}")
        continue()
    endif()
    file(SHA256 "${path}" sum)
    string(APPEND zunbel_tree_listing "file ${sum} ${entry}\n")
    list(APPEND zunbel_tree_files "${entry}")
    set("zunbel_tree_sum_${entry}" "${sum}")
endforeach()
string(FIND "${zunbel_stamp_text}" "\nfile " zunbel_listing_start)
set(zunbel_stamp_listing "")
if(zunbel_listing_start GREATER -1)
    math(EXPR zunbel_listing_start "${zunbel_listing_start} + 1")
    string(SUBSTRING "${zunbel_stamp_text}" ${zunbel_listing_start} -1 zunbel_stamp_listing)
endif()

if(NOT zunbel_stamp_listing STREQUAL zunbel_tree_listing)
    # Which files differ: the stamp's sums by path, against the tree's.
    set(zunbel_tree_differences "")
    set(zunbel_difference_count 0)
    file(STRINGS "${zunbel_stamp_file}" zunbel_stamped_files REGEX "^file ")
    foreach(line IN LISTS zunbel_stamped_files)
        if(NOT line MATCHES "^file ([0-9a-f]+) (.+)$")
            zunbel_refuse_juce_tree("has a damaged stamp of the framework fixes ('${line}').")
        endif()
        set(path "${CMAKE_MATCH_2}")
        set("zunbel_stamped_${path}" TRUE)
        if(NOT DEFINED "zunbel_tree_sum_${path}")
            list(APPEND zunbel_tree_differences "removed: ${path}")
        elseif(NOT "${zunbel_tree_sum_${path}}" STREQUAL "${CMAKE_MATCH_1}")
            list(APPEND zunbel_tree_differences "changed: ${path}")
        endif()
    endforeach()
    foreach(path IN LISTS zunbel_tree_files)
        if(NOT DEFINED "zunbel_stamped_${path}")
            list(APPEND zunbel_tree_differences "added: ${path}")
        endif()
    endforeach()
    list(LENGTH zunbel_tree_differences zunbel_difference_count)
    if(zunbel_difference_count GREATER 10)
        list(SUBLIST zunbel_tree_differences 0 10 zunbel_tree_differences)
        list(APPEND zunbel_tree_differences "... ${zunbel_difference_count} files in all")
    endif()
    list(JOIN zunbel_tree_differences "\n  " zunbel_tree_differences)
    zunbel_refuse_juce_tree("differs from what its stamp says the framework fixes made of it:\n  ${zunbel_tree_differences}\n"
                            "A framework file was changed, added or removed by hand, or the stamp was copied from "
                            "another tree. The patch script puts the tree back.")
endif()
