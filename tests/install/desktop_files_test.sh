#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the desktop gets from it: the
# menu entry, the file types, the icons, the AppStream metadata and the manual pages, each
# with the validator its format has. A validator whose package is not installed is skipped
# with a message (./test.sh installs them all).
# Usage: desktop_files_test.sh BUILD_DIR INSTALLED_FILES_LIST APP_ID
set -euo pipefail
build_dir=$1
file_list=$2
app_id=$3
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
prefix=$scratch/prefix

skip() { echo "SKIP: $1 (the package $2 is not installed)"; }
have() { command -v "$1" >/dev/null 2>&1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
while read -r f; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done < "$file_list"

# --- The menu entry -----------------------------------------------------------------
desktop=$prefix/share/applications/brimlo.desktop
if have desktop-file-validate; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
else
    skip desktop-file-validate desktop-file-utils
fi
grep -qx 'Exec=brimlo --open %f' "$desktop" || fail "the entry does not open its file with --open %f"
grep -qx 'Icon=brimlo' "$desktop" || fail "the entry's icon is not brimlo"
for type in application/x-brimlo-sprite-bank image/x-brimlo-blk image/x-brimlo-pak image/x-autodesk-cel \
            image/x-pcx image/gif; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "the entry does not list $type"
done

# --- AppStream ----------------------------------------------------------------------
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
if have appstreamcli; then
    appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 ||
        fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"
else
    skip "appstreamcli validate" appstream
fi
grep -q "<launchable type=\"desktop-id\">brimlo.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch brimlo.desktop"

# --- File types: the database built from our package names each file as we mean ------
samples=$scratch/samples
mkdir "$samples"
printf '\003\000 Sprite File ' >"$samples/bank.spr"
head -c 2770 /dev/zero >>"$samples/bank.spr"
cp "$samples/bank.spr" "$samples/bank-under-another-name.dat"
printf '\004\000\002\000abcdefgh' >"$samples/picture.blk"
printf '\100\001\310\000\000\000' >"$samples/picture.pak"
printf '\031\221\004\000\002\000' >"$samples/picture.cel"
cp "$samples/picture.cel" "$samples/cel-under-another-name.dat"
if have update-mime-database; then
    mime_errors=$(XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime" 2>&1 >/dev/null || true)
    [ -z "$mime_errors" ] || fail "update-mime-database: $mime_errors"
    if have gio; then
        while read -r name expected; do
            got=$(XDG_DATA_DIRS="$prefix/share:/usr/share" gio info -a standard::content-type "$samples/$name" |
                  sed -n 's/^ *standard::content-type: //p')
            [ "$got" = "$expected" ] || fail "$name is $got, not $expected"
        done <<'TYPES'
bank.spr application/x-brimlo-sprite-bank
bank-under-another-name.dat application/x-brimlo-sprite-bank
picture.blk image/x-brimlo-blk
picture.pak image/x-brimlo-pak
picture.cel image/x-autodesk-cel
cel-under-another-name.dat image/x-autodesk-cel
TYPES
        # And the file manager offers the editor for each of them.
        if have update-desktop-database; then
            update-desktop-database "$prefix/share/applications"
            for type in application/x-brimlo-sprite-bank image/x-brimlo-blk image/x-brimlo-pak \
                        image/x-autodesk-cel image/vnd.zbrush.pcx image/gif; do
                handlers=$(PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" gio mime "$type")
                grep -q $'^\tbrimlo.desktop$' <<<"$handlers" || fail "no file manager would open $type with brimlo.desktop"
            done
        fi
    else
        skip "file type detection through gio" libglib2.0-bin
    fi
else
    skip update-mime-database shared-mime-info
fi

# --- Icons: the 16 px art scaled by whole factors -----------------------------------
# Debian's own Python, which python3-pil serves.
python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c 'import PIL' 2>/dev/null; then
    "$python" - "$prefix/share/icons/hicolor" <<'PY' || fail "icons"
import sys
from PIL import Image
root = sys.argv[1]
base = Image.open(f"{root}/16x16/apps/brimlo.png").convert("RGBA")
assert base.size == (16, 16), base.size
assert any(a == 0 for *_, a in base.getdata()) and any(a == 255 for *_, a in base.getdata()), "no transparency"
for size in (32, 48, 64, 128, 256):
    icon = Image.open(f"{root}/{size}x{size}/apps/brimlo.png").convert("RGBA")
    assert icon.size == (size, size), (size, icon.size)
    assert icon.tobytes() == base.resize((size, size), Image.NEAREST).tobytes(), f"{size} px is not the art scaled"
PY
else
    skip "icon check" python3-pil
fi

# --- Manual pages: no warnings, and every option of --help described ------------------
if have man; then
    for page in "$prefix"/share/man/man1/*.1.gz; do
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
else
    skip "man -l" man-db
fi

# The long options a --help text names.
options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
# The long options a manual page source names (its hyphens written \-).
page_options() { gzip -dc "$1" | sed 's/\\-/-/g' | options_of; }

bin=$prefix/bin
man1=$prefix/share/man/man1
missing=$(comm -23 <("$bin/brimlo" --help | options_of) <(page_options "$man1/brimlo.1.gz"))
[ -z "$missing" ] || fail "brimlo.1 does not describe: $missing"

tool_help=$("$bin/brimlo-tool" --help)
missing=$(comm -23 <(echo "$tool_help" | options_of) <(page_options "$man1/brimlo-tool.1.gz"))
[ -z "$missing" ] || fail "brimlo-tool.1 does not describe: $missing"
tool_page=$(gzip -dc "$man1/brimlo-tool.1.gz")
commands=$(echo "$tool_help" | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "brimlo-tool --help lists no commands"
for command in $commands; do
    grep -qx "\.SS $command" <<<"$tool_page" || fail "brimlo-tool.1 has no section for $command"
    missing=$(comm -23 <("$bin/brimlo-tool" "$command" --help | options_of) <(page_options "$man1/brimlo-tool.1.gz"))
    [ -z "$missing" ] || fail "brimlo-tool.1 does not describe the options of $command: $missing"
done

finish "desktop files installed and valid"
