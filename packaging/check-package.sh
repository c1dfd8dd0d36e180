#!/usr/bin/env bash
# Checks what `cmake --install` lays out and, with "deb", the Debian package that cpack makes.
# Usage: check-package.sh install|deb BUILD_DIR [PROGRAM...]   (PROGRAM: the programs the build installs)
# Environment: PUNCTARA_VERSION, the version built; PUNCTARA_FILL_TEMPLATE, the
# build's template filler, which knows the picture formats.
set -euo pipefail
mode=$1 build=$2
shift 2
programs=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
version=${PUNCTARA_VERSION:?PUNCTARA_VERSION not set}
filler=${PUNCTARA_FILL_TEMPLATE:?PUNCTARA_FILL_TEMPLATE not set}
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Width and height of a PNG, read from its IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $3 * 256 + $4, $7 * 256 + $8 }'; }

check_tree() {  # $1: the folder that stands for /usr
  local usr=$1 entry
  for program in "${programs[@]}"; do
    [[ -x $usr/bin/$program ]] || fail "bin/$program missing"
  done
  entry=$usr/share/applications/punctara.desktop
  if [[ -f $entry ]]; then
    # "Open with" passes the one file chosen; the program opens it.
    grep -qx 'Exec=punctara %f' "$entry" || fail "desktop entry: Exec is not punctara %f"
    grep -qx 'Icon=punctara' "$entry" || fail "desktop entry: Icon is not punctara"
    grep -qx 'Terminal=false' "$entry" || fail "desktop entry: Terminal is not false"
    # "Open with" offers the program for every format it reads, and for a
    # folder, which it counts picture by picture.
    printf 'MimeType=@IMAGE_MIME_TYPES@inode/directory;' >"$tmp/mime.in"
    "$filler" "$tmp/mime.in" "$tmp/mime" || fail "template filler failed"
    grep -qxF "$(cat "$tmp/mime")" "$entry" || fail "desktop entry: MimeType is not $(cat "$tmp/mime")"
    # One main category, so menus list the program once.
    grep -qx 'Categories=Graphics;ImageProcessing;' "$entry" || fail "desktop entry: Categories"
    if command -v desktop-file-validate >/dev/null; then
      # It fails only on errors; warnings are faults here too. Its hints are
      # suggestions (docs/packaging.md says why the one it gives is not taken).
      local remarks
      remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $remarks"
      remarks=$(grep -v ': hint: ' <<<"$remarks" || true)
      [[ -z $remarks ]] || fail "desktop-file-validate: $remarks"
    else
      echo "note: desktop-file-validate not installed, entry checked by its keys only"
    fi
  else
    fail "share/applications/punctara.desktop missing"
  fi
  local metainfo=$usr/share/metainfo/org.punctara.Punctara.metainfo.xml
  if [[ ! -f $metainfo ]]; then
    fail "share/metainfo/org.punctara.Punctara.metainfo.xml missing"
  elif command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$tmp/appstream.log")"
  else
    echo "note: appstreamcli not installed, metainfo not validated"
  fi
  local copyright=$usr/share/doc/punctara/copyright
  if [[ -f $copyright ]]; then
    [[ $(head -n 1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
      fail "copyright is not in the machine-readable format"
  else
    fail "share/doc/punctara/copyright missing"
  fi
  [[ -f $usr/share/icons/hicolor/scalable/apps/punctara.svg ]] || fail "scalable icon missing"
  for size in 16 32 48 64 128 256; do
    local png=$usr/share/icons/hicolor/${size}x${size}/apps/punctara.png
    if [[ -f $png ]]; then
      [[ $(png_size "$png") == "${size}x${size}" ]] || fail "$png is $(png_size "$png")"
    else
      fail "${size}x${size} icon missing"
    fi
  done
  for page in punctara punctara-batch; do
    local man=$usr/share/man/man1/$page.1.gz
    if [[ -f $man ]] && ! command -v groff >/dev/null; then
      echo "note: groff not installed, $page.1 not formatted"
    elif [[ -f $man ]]; then
      # Any warning from the formatter is a fault of the page.
      local warnings
      warnings=$(gzip -dc "$man" | groff -man -ww -z 2>&1) || fail "$page.1 does not format"
      [[ -z $warnings ]] || fail "$page.1: $warnings"
    else
      fail "man1/$page.1.gz missing"
    fi
  done
}

case $mode in
  install)
    DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
    check_tree "$tmp/root/usr"
    ;;
  deb)
    command -v dpkg-deb >/dev/null || { echo "dpkg-deb not installed"; exit 77; }
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
    debs=("$tmp"/pkg/punctara_*_"$(dpkg --print-architecture)".deb)
    [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { ls "$tmp/pkg"; fail "no single punctara_<version>_<arch>.deb"; exit 1; }
    deb=${debs[0]}
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ $(field Package) == punctara ]] || fail "Package is $(field Package)"
    [[ $(field Section) == graphics ]] || fail "Section is $(field Section)"
    maintainer=${PUNCTARA_MAINTAINER:-Punctara developers}
    [[ $(field Maintainer) == "$maintainer" ]] || fail "Maintainer is $(field Maintainer), not $maintainer"
    [[ $(basename "$deb") == "punctara_$(field Version)_$(field Architecture).deb" ]] || fail "file name $(basename "$deb")"
    [[ $(field Version) == "$version" ]] || fail "Version $(field Version), not $version"
    depends=$(field Depends)
    declared=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
    dpkg-deb -x "$deb" "$tmp/root"
    # Debian's changelog opens with the release being packaged. sed reads to
    # the end: with pipefail, zcat killed by an early reader's SIGPIPE would
    # fail the check.
    first=$(zcat "$tmp/root/usr/share/doc/punctara/changelog.gz" 2>/dev/null | sed -n 1p) || first=
    [[ $first == "punctara ($version) "* ]] || fail "changelog opens with '$first', not version $version"
    # Every shared library the programs load must come from a declared package,
    # and the platform plugins, which no program links, must be declared too.
    needed=(qt6-qpa-plugins)
    for program in "${programs[@]}"; do
      for soname in $(readelf -d "$tmp/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # awk reads to the end: a reader that quits early can kill ldconfig
        # with SIGPIPE, and pipefail then ends this script without a word.
        path=$(ldconfig -p | awk -v so="$soname" '$1 == so && /x86-64|64bit/ && !p { p = $NF } END { print p }')
        [[ -n $path ]] || path=$(ldconfig -p | awk -v so="$soname" '$1 == so && !p { p = $NF } END { print p }')
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null) || { fail "no package owns $soname"; continue; }
        needed+=("${owner%%:*}")
      done
    done
    for package in $(printf '%s\n' "${needed[@]}" | sort -u); do
      grep -qxF "$package" <<<"$declared" || fail "Depends lacks $package: $depends"
    done
    check_tree "$tmp/root/usr"
    if command -v lintian >/dev/null; then
      # Without a contact address (docs/packaging.md) the Maintainer field and
      # the changelog's trailer lines cannot have the form lintian asks for.
      suppress=()
      [[ $maintainer == *'<'*'@'*'>' ]] || suppress=(--suppress-tags malformed-contact,syntax-error-in-debian-changelog)
      lintian --fail-on error,warning "${suppress[@]}" "$deb" >"$tmp/lintian.log" 2>&1 ||
        fail "lintian: $(grep -v 'root privileges' "$tmp/lintian.log")"
    else
      echo "note: lintian not installed, package not checked by it"
    fi
    for program in "${programs[@]}"; do
      if command -v readelf >/dev/null && readelf -S "$tmp/root/usr/bin/$program" | grep '\.debug_info' >/dev/null; then
        fail "$program is not stripped"
      fi
    done
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "packaging $mode: all checks passed"
