# The fingerprint of a JUCE tree, as scripts/patch-juce.sh and scripts/setup.sh take it (sourced by
# both; cmake/JucePatches.cmake takes the same one):
#   juce_tree_listing DIR                 one line per file of DIR, "SHA-256  path", in the byte
#                                         order of the paths; the project's own marks are left out
#                                         (.zunbel-patches, .zunbel-pristine, .complete)
#   juce_tree_differences WANTED ACTUAL   what differs between two such listings (files), a line
#                                         each: "changed: path", "added: path", "removed: path"
#   juce_tree_summary DIFFERENCES         the first few of them on one line, and how many more

juce_tree_listing() {
  (cd "$1" && find . -type f ! -path ./.zunbel-patches ! -path ./.zunbel-pristine ! -path ./.complete -printf '%P\0' \
     | LC_ALL=C sort -z | xargs -0 -r sha256sum --zero -- | tr '\0' '\n')
}

juce_tree_differences() {
  awk 'NR == FNR { wanted[substr($0, 67)] = substr($0, 1, 64); next }
       { path = substr($0, 67); seen[path] = 1
         if (!(path in wanted)) print "added: " path
         else if (wanted[path] != substr($0, 1, 64)) print "changed: " path }
       END { for (path in wanted) if (!(path in seen)) print "removed: " path }' "$1" "$2" | LC_ALL=C sort -t ' ' -k 2
}

juce_tree_summary() {
  local count shown
  count=$(printf '%s\n' "$1" | grep -c .)
  shown=$(printf '%s\n' "$1" | head -n 5 | paste -sd ';' | sed 's/;/; /g')
  if [ "$count" -gt 5 ]; then echo "$shown; and $((count - 5)) more"; else echo "$shown"; fi
}
