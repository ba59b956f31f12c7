#!/usr/bin/env bash
# The JUCE patch series reader and tree check of scripts/juce-patches.sh (which setup.sh uses) and
# of cmake/JucePatches.cmake (which the configure step uses), on a small tree with CR LF lines,
# patched in a temporary folder.
# Usage: juce-patches-test.sh <source dir> <cmake> <cmake generator>
set -euo pipefail

source_dir=$1
cmake=$2
generator=$3
. "$source_dir/scripts/juce-patches.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

expect() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

crlf() { printf '%s\r\n' "$@"; }

# Writes a patch that gives a file of the staging tree new lines, and leaves them there.
stage_patch() {
  local name=$1 path=$2
  shift 2
  cp "$work/stage/$path" "$work/old"
  crlf "$@" > "$work/stage/$path"
  diff -u --label "juce.orig/$path" --label "juce/$path" "$work/old" "$work/stage/$path" >> "$work/patches/$name" ||
    [ $? -eq 1 ]
}

# pristine/ is the tree as fetched; stage/ ends as the patches should leave it.
make_fixture() {
  mkdir -p "$work/pristine/modules/"{a,b,c} "$work/patches"
  crlf 'int first() {' '    return 1;' '}' > "$work/pristine/modules/a/first.cpp"
  crlf 'int second() {' '    return 2;' '}' > "$work/pristine/modules/b/second.cpp"
  crlf 'int third() {' '    return 3;' '}' > "$work/pristine/modules/c/third.cpp"
  crlf 'No patch touches this file.' > "$work/pristine/README.md"
  cp -a "$work/pristine" "$work/stage"

  stage_patch first.patch modules/a/first.cpp 'int first() {' '    return 10;' '}'
  stage_patch second.patch modules/b/second.cpp 'int second() {' '    return 20;' '}'
  stage_patch second.patch modules/a/first.cpp '// Ten, not one.' 'int first() {' '    return 10;' '}'
  stage_patch third.patch modules/c/third.cpp 'int third() {' '    return 30;' '}'
  stage_patch dropped.patch README.md 'A patch that is commented out.'
  cp "$work/pristine/README.md" "$work/stage/README.md"

  # Comments, blank lines, white space around names, CR LF and LF mixed, no newline at the end.
  printf '# Fixes, in the order they apply\r\n\r\nfirst.patch  \r\n   # dropped.patch\r\n \t \r\n\n' \
    > "$work/patches/series"
  printf '  second.patch\t\nthird.patch' >> "$work/patches/series"
}

series_names_in_bash_are() {
  [ "$(lumetto_juce_series "$work/patches/series")" = "$1" ]
}

# Configures the project that runs the CMake check; its output lands in <build dir>.log.
configure_check() {
  local tree=$1 patches=$2 build=$3
  "$cmake" -G "$generator" -S "$source_dir/tests/setup/check-project" -B "$build" \
    -DLUMETTO_SOURCE_DIR="$source_dir" -DJUCE_DIR="$tree" -DPATCH_DIR="$patches" > "$build.log" 2>&1
}

# CMake wraps long messages: compare with runs of white space made one space.
log_says() {
  tr -s ' \n' ' ' < "$1" | grep -qF -- "$2"
}

shows_log_unless() {
  local log=$1
  shift
  "$@" || { sed 's/^/    /' "$log"; return 1; }
}

accepted() {
  local status=$1 log=$2
  shows_log_unless "$log" [ "$status" -eq 0 ]
}

refusal_says() {
  local status=$1 log=$2 refusal=$3
  [ "$status" -ne 0 ] && log_says "$log" "$refusal"
}

refused() {
  shows_log_unless "$2" refusal_says "$@"
}

refused_with_the_way_out() {
  refused "$@" && log_says "$2" "run scripts/setup.sh"
}

make_fixture
expected_names=$'first.patch\nsecond.patch\nthird.patch'
expect "the series reader of setup.sh takes names only, without white space, the last one too" \
  series_names_in_bash_are "$expected_names"

cp -a "$work/pristine" "$work/patched"
apply_quietly() { lumetto_apply_juce_patches "$@" > /dev/null; }
expect "the patches apply to the tree" apply_quietly "$work/patched" "$work/patches"
expect "the patched tree is the one the patches make, without the commented-out patch" \
  diff -r --exclude=.lumetto-patches "$work/stage" "$work/patched"
record_files() { sed -n 's/^file [0-9a-f]\{64\} //p' "$work/patched/.lumetto-patches"; }
expect "the record holds each patched file once, in the order they were patched" \
  [ "$(record_files)" = $'modules/a/first.cpp\nmodules/b/second.cpp\nmodules/c/third.cpp' ]

configure_check "$work/patched" "$work/patches" "$work/names" || true # judged below by the names alone
cmake_names() { grep -o 'series name: \[.*\]' "$work/names.log" | sed 's/^series name: \[\(.*\)\]$/\1/'; }
expect "the series reader of the configure step takes the same names" [ "$(cmake_names)" = "$expected_names" ]

# Each case changes a copy of the patched tree or of the patches, then both checks judge the tree:
# what their refusal must name, or nothing where the tree is to be accepted.
untouched() { :; }
edit_patched_file() { printf '// edited\r\n' >> "$1/modules/b/second.cpp"; }
take_a_patch_back() { patch -s -R -p1 -d "$1" < "$2/third.patch"; }
remove_patched_file() { rm "$1/modules/a/first.cpp"; }
edit_other_file() { printf 'edited\r\n' >> "$1/README.md"; }
change_a_patch() { printf '%s\r\n' '-- ' 'changed' >> "$2/second.patch"; }
drop_a_patch() { printf 'first.patch\nsecond.patch\n' > "$2/series"; }
remove_record() { rm "$1/.lumetto-patches"; }
cases=(
  "untouched|"
  "edit_patched_file|modules/b/second.cpp differs"
  "take_a_patch_back|modules/c/third.cpp differs"
  "remove_patched_file|modules/a/first.cpp is missing"
  "edit_other_file|"
  "change_a_patch|other patches than"
  "drop_a_patch|other patches than"
  "remove_record|no record of our patches"
)
for case in "${cases[@]}"; do
  change=${case%%|*}
  refusal=${case#*|}
  tree="$work/$change/juce"
  patches="$work/$change/patches"
  mkdir "$work/$change"
  cp -a "$work/patched" "$tree"
  cp -a "$work/patches" "$patches"
  "$change" "$tree" "$patches"

  setup_status=0
  lumetto_juce_tree_is_patched "$tree" "$patches" 2> "$work/$change/setup.log" || setup_status=$?
  configure_status=0
  configure_check "$tree" "$patches" "$work/$change/build" || configure_status=$?
  if [ -z "$refusal" ]; then
    expect "$change: setup.sh keeps the tree" accepted "$setup_status" "$work/$change/setup.log"
    expect "$change: the configure step accepts the tree" \
      accepted "$configure_status" "$work/$change/build.log"
  else
    expect "$change: setup.sh refuses the tree and fetches it again, saying '$refusal'" \
      refused "$setup_status" "$work/$change/setup.log" "$refusal"
    expect "$change: the configure step refuses the tree, saying '$refusal' and how to recover" \
      refused_with_the_way_out "$configure_status" "$work/$change/build.log" "$refusal"
  fi
done

# A build configured on a good tree configures again when a patched file changes, and stops there.
cp -a "$work/patched" "$work/rerun"
expect "a build configures on the patched tree" configure_check "$work/rerun" "$work/patches" "$work/rerun-build"
edit_patched_file "$work/rerun"
# Past the configure step's own files, however coarse the file system's clock.
touch -d "@$(($(date +%s) + 5))" "$work/rerun/modules/b/second.cpp"
build_status=0
"$cmake" --build "$work/rerun-build" > "$work/rerun-build.log" 2>&1 || build_status=$?
expect "a build after a patched file was edited configures again and stops" \
  refused_with_the_way_out "$build_status" "$work/rerun-build.log" "modules/b/second.cpp differs"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
