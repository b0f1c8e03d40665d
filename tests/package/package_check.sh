#!/usr/bin/env bash
# Checks the Debian packages in DEBS, unpacked into a temporary root:
#   package_check.sh programs|contents|lintian DEBS VERSION GUI(0|1)
# programs: each program answers --version and --help from the unpacked root
#   with no display, and refuses an unknown option with status 64.
# contents: the dependencies and the files each package holds, the desktop
#   entry, AppStream metadata and manual pages valid.
# lintian: no lintian finding beyond those a package outside the archive
#   cannot avoid (listed below with the reason).
# Exits 77 (skipped) when a tool the part needs is missing.
set -euo pipefail
part=$1 debs=$2 version=$3 gui=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "$1 missing (scripts/install-deps installs it)"; exit 77; }; }

configurator_deb=$(ls "$debs"/zelt-configurator_*.deb 2>/dev/null || true)
tools_deb=$(ls "$debs"/zelt-tools_*.deb 2>/dev/null || true)
[ -n "$tools_deb" ] || fail "no zelt-tools package in $debs"
[ "$gui" = 0 ] || [ -n "$configurator_deb" ] || fail "no zelt-configurator package in $debs"
packages=("$tools_deb" ${configurator_deb:+"$configurator_deb"})

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "${packages[@]}"; do dpkg-deb -x "$deb" "$root"; done

check_program() { # name: --version, --help and a bad option, from the root with no display
  local program=$1 bin="$root/usr/bin/$1" out status
  [ -x "$bin" ] || { echo "$program is not in the packages"; return 1; }
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --version) ||
    { echo "$program --version failed"; return 1; }
  # The first line names the program and this version.
  head -n1 <<<"$out" | grep -qE "^$program (.* )?${version//./\\.}( |$)" ||
    { echo "$program --version printed '$out'"; return 1; }
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --help) ||
    { echo "$program --help failed"; return 1; }
  grep -qi "usage" <<<"$out" || { echo "$program --help printed no usage: $out"; return 1; }
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --no-such-option >/dev/null 2>&1 || status=$?
  [ "$status" = 64 ] || { echo "$program --no-such-option exited $status, not 64"; return 1; }
  echo "$program: --version, --help and a bad option answered"
}

check_programs() {
  local programs=(zeltctl zelt-sim) failures=0 out status
  [ "$gui" = 0 ] || programs+=(zelt-configurator)
  for program in "${programs[@]}"; do
    check_program "$program" || failures=$((failures + 1))
  done
  if [ "$gui" = 1 ]; then
    out=$(env -u DISPLAY "$root/usr/bin/zelt-configurator" --help)
    for option in -platform -display -style -stylesheet -reverse; do
      grep -qE -- "(^|[ ,])-?$option([ ,=<]|$)" <<<"$out" || fail "zelt-configurator --help does not list $option"
    done
    # Qt's options pass; a stray argument does not.
    status=0
    env -u DISPLAY "$root/usr/bin/zelt-configurator" -platform offscreen stray >/dev/null 2>&1 || status=$?
    [ "$status" = 64 ] || fail "zelt-configurator with a stray argument exited $status, not 64"
  fi
  [ "$failures" = 0 ] || fail "$failures of ${#programs[@]} programs failed"
}

depends() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }

check_files() { # deb, paths that must be in it
  local deb=$1 listing
  shift
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  for path in "$@"; do
    grep -qxF "$path" <<<"$listing" || fail "$(basename "$deb") lacks $path"
  done
}

check_contents() {
  need desktop-file-validate
  need appstreamcli
  local tools_depends
  tools_depends=$(depends "$tools_deb")
  grep -qx libc6 <<<"$tools_depends" || fail "zelt-tools does not depend on libc6: $tools_depends"
  ! grep -q '^libqt' <<<"$tools_depends" || fail "zelt-tools depends on Qt: $tools_depends"
  check_files "$tools_deb" /usr/bin/zeltctl /usr/bin/zelt-sim \
    /usr/share/man/man1/zeltctl.1.gz /usr/share/man/man1/zelt-sim.1.gz \
    /usr/share/bash-completion/completions/zeltctl \
    /usr/share/doc/zelt-tools/copyright /usr/share/doc/zelt-tools/changelog.gz
  bash -n "$root/usr/share/bash-completion/completions/zeltctl" || fail "the bash completion does not parse"
  local pages=(zeltctl zelt-sim)

  if [ "$gui" = 1 ]; then
    local gui_depends
    gui_depends=$(depends "$configurator_deb")
    for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libc6 fonts-dejavu-core fonts-dejavu-extra \
                      qt6-translations-l10n; do
      grep -qx "$dependency" <<<"$gui_depends" || fail "zelt-configurator does not depend on $dependency: $gui_depends"
    done
    local icons=(/usr/share/icons/hicolor/scalable/apps/zelt-configurator.svg)
    for size in 16 22 24 32 48 64 128 256 512; do
      icons+=("/usr/share/icons/hicolor/${size}x${size}/apps/zelt-configurator.png")
      local png="$root/usr/share/icons/hicolor/${size}x${size}/apps/zelt-configurator.png"
      [ -f "$png" ] && file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size x $size PNG"
    done
    check_files "$configurator_deb" /usr/bin/zelt-configurator /usr/share/man/man1/zelt-configurator.1.gz \
      /usr/share/applications/ru.zelt.configurator.desktop /usr/share/metainfo/ru.zelt.configurator.metainfo.xml \
      /usr/share/doc/zelt-configurator/copyright /usr/share/doc/zelt-configurator/changelog.gz \
      /usr/share/doc/zelt-configurator/examples/60-zelt-serial-adapter.rules "${icons[@]}"
    desktop-file-validate "$root/usr/share/applications/ru.zelt.configurator.desktop" ||
      fail "the desktop entry is not valid"
    appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/ru.zelt.configurator.metainfo.xml" ||
      fail "the AppStream metadata is not valid"
    grep -q "version=\"$version\"" "$root/usr/share/metainfo/ru.zelt.configurator.metainfo.xml" ||
      fail "the AppStream metadata does not name release $version"
    pages+=(zelt-configurator)
  fi

  for page in "${pages[@]}"; do
    local manual="$root/usr/share/man/man1/$page.1.gz" warnings text option
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
    zcat "$manual" | grep -qF "$version" || fail "manual page $page lacks the version"
    # Every option the program's --help names is in its manual page.
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manual" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
    while read -r option; do
      grep -qE -- "(^|[^a-z-])--?${option#--}([^a-z-]|$)" <<<"$text" || fail "manual page $page lacks $option"
    done < <(env -u DISPLAY "$root/usr/bin/$page" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
  done
  echo "contents: dependencies, files, desktop entry, metadata and manual pages checked"
}

# Findings a package built outside the Debian archive cannot avoid.
accepted_tags=(
  # zelt-sim is built with -D_FORTIFY_SOURCE=2 like the other programs, but
  # none of its calls to fortifiable functions has a size the compiler can
  # check, so none became a checked one; lintian's own explanation of the tag
  # names this false positive.
  hardening-no-fortify-functions
)

check_lintian() {
  need lintian
  local report unexpected
  report=$(lintian --tag-display-limit 0 --display-level '>=pedantic' "${packages[@]}" 2>&1 || true)
  echo "$report"
  unexpected=$(grep -E '^[EWIPX]: ' <<<"$report" || true)
  for tag in "${accepted_tags[@]}"; do
    unexpected=$(grep -v -E "^[EWIPX]: [^ ]+: $tag( |$)" <<<"$unexpected" || true)
  done
  [ -z "$unexpected" ] || fail "lintian findings:"$'\n'"$unexpected"
  echo "lintian: no findings beyond the accepted ones"
}

case $part in
  programs) check_programs ;;
  contents) check_contents ;;
  lintian) check_lintian ;;
  *) fail "unknown part $part" ;;
esac
