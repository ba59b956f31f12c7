# shellcheck shell=bash
# Sourced by setup.sh (and by the test of these functions): our fixes to JUCE, the series file that
# orders them, and the record a patched tree keeps of them. cmake/JucePatches.cmake reads the same
# series and record at configure time.
#
# The record, .lumetto-patches in the tree, has one line per patch applied and per file patched:
#   patch <sha256 of the patch> <name>
#   file <sha256 of the file right after patching> <path in the tree>

# The patch names in a series file, one a line. Blank lines and lines starting with # (after
# white space) name nothing; white space around a name, the CR of a CR LF line end included, is
# no part of it; a last line without a newline still counts.
lumetto_juce_series() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line#"${line%%[![:space:]]*}"}
    line=${line%"${line##*[![:space:]]}"}
    case $line in
      '' | '#'*) ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < "$1"
}

# The record's patch lines for the patches in a folder, in the order of its series file.
lumetto_juce_patch_lines() {
  local patch_dir=$1 names name hash
  names=$(lumetto_juce_series "$patch_dir/series") || return
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    hash=$(sha256sum < "$patch_dir/$name") || return
    printf 'patch %s %s\n' "${hash%% *}" "$name"
  done <<< "$names"
}

# Applies the patches of a folder to a freshly fetched tree and writes its record.
lumetto_apply_juce_patches() {
  local juce_dir=$1 patch_dir=$2 names name output touched="" path hash record
  names=$(lumetto_juce_series "$patch_dir/series") || return
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    # The C locale and literal names keep patch's report of the files it patched readable.
    output=$(LC_ALL=C patch -d "$juce_dir" -p1 --forward --quoting-style=literal < "$patch_dir/$name") ||
      { printf '%s\n' "$output" >&2; return 1; }
    printf '%s\n' "$output"
    if ! grep -q '^patching file ' <<< "$output"; then
      echo "$patch_dir/$name patched no file" >&2
      return 1
    fi
    touched+=$(sed -n 's/^patching file //p' <<< "$output")$'\n'
  done <<< "$names"

  record=$(lumetto_juce_patch_lines "$patch_dir") || return
  [ -z "$record" ] || record+=$'\n'
  while IFS= read -r path; do
    [ -n "$path" ] || continue
    hash=$(sha256sum < "$juce_dir/$path") || return
    record+="file ${hash%% *} $path"$'\n'
  done <<< "$(awk '!seen[$0]++' <<< "$touched")"
  printf '%s' "$record" > "$juce_dir/.lumetto-patches"
}

# Whether a tree carries exactly the patches of a folder, each file they touch as patching left it.
# Says on stderr what differs when it does not.
lumetto_juce_tree_is_patched() {
  local juce_dir=$1 patch_dir=$2 record="$1/.lumetto-patches" kind hash path actual problems=""
  if [ ! -f "$record" ]; then
    echo "The JUCE tree in $juce_dir has no record of our patches" >&2
    return 1
  fi
  if [ "$(grep '^patch ' "$record")" != "$(lumetto_juce_patch_lines "$patch_dir")" ]; then
    problems+=$'\n'"  it holds other patches than $patch_dir"
  fi
  while IFS=' ' read -r kind hash path; do
    [ "$kind" = file ] || continue
    if [ ! -f "$juce_dir/$path" ]; then
      problems+=$'\n'"  $path is missing"
      continue
    fi
    actual=$(sha256sum < "$juce_dir/$path")
    if [ "${actual%% *}" != "$hash" ]; then
      problems+=$'\n'"  $path differs from what the patches made of it"
    fi
  done < "$record"
  if [ -n "$problems" ]; then
    echo "The JUCE tree in $juce_dir is not the one our patches made:$problems" >&2
    return 1
  fi
}
