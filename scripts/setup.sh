#!/usr/bin/env bash
# Installs the build and test dependencies and fetches JUCE 8 as a Debian source package.
# Debian 12 (bookworm); installing packages needs root (sudo is used when available).
# Safe to rerun: only missing packages are installed and JUCE is fetched once.
set -euo pipefail

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

here=$(cd "$(dirname "$0")/.." && pwd)
juce_dir="$here/external/juce"
juce_version="8.0.6+ds-2"

packages=(
  g++ make cmake pkgconf dpkg-dev xz-utils patch
  libasound2-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils locales libxtst-dev libxdamage-dev openbox
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Our own fixes to JUCE (patches/juce/, each file says why), applied in the order of their
# series file as Debian's own are, and recorded beside the tree with a checksum of each file they
# patched. A tree that holds other patches (one added, changed or dropped since it was fetched) or
# whose patched files changed since (edited, or a patch taken back) is fetched again: taking a
# patch back is not reliable, and the build refuses such a tree.
. "$here/scripts/juce-patches.sh"
patch_dir="$here/patches/juce"

if [ -f "$juce_dir/CMakeLists.txt" ]; then
  if lumetto_juce_tree_is_patched "$juce_dir" "$patch_dir"; then
    exit 0
  fi
  echo "Fetching JUCE again into $juce_dir, to apply patches/juce to an untouched tree"
fi

# A private apt configuration whose only source is trixie's deb-src on the mirror this
# machine already uses for bookworm; the machine's own apt sources stay untouched.
work=$(mktemp -d)
chmod 755 "$work" # apt's download user must be able to write into it
trap 'rm -rf "$work"' EXIT
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' | head -n 1)
if [ -z "$mirror" ]; then
  "${as_root[@]}" apt-get update -qq
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' | head -n 1)
fi
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
echo "deb-src $mirror trixie main" > "$work/sources.list"
apt_private=(
  -o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::lists=$work/lists" -o "Dir::Cache=$work/cache"
)
apt-get "${apt_private[@]}" update -qq

wanted="$juce_version"
if ! apt-get "${apt_private[@]}" source --print-uris "juce=$wanted" >/dev/null 2>&1; then
  wanted=$(apt-cache "${apt_private[@]}" showsrc juce | awk '/^Version: 8\.0\./{print $2}' | sort -V | tail -n 1)
  [ -n "$wanted" ] || { echo "No JUCE 8.0.x source package found in trixie" >&2; exit 1; }
  echo "JUCE $juce_version has left the archive; using $wanted instead"
fi

mkdir -p "$work/src"
(cd "$work/src" && apt-get "${apt_private[@]}" source -qq "juce=$wanted")
tree=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)
mkdir -p "$(dirname "$juce_dir")"
rm -rf "$juce_dir"
mv "$tree" "$juce_dir"
lumetto_apply_juce_patches "$juce_dir" "$patch_dir"
echo "JUCE $wanted is in $juce_dir"
