#!/bin/sh
# Writes the media tree under ROOT as other programs write zip archives, one
# archive per form, into OUTDIR:
#   bsdtar-stored.zip    libarchive's bsdtar, stored, to a file
#   bsdtar-deflated.zip  bsdtar, deflated, to a file
#   bsdtar-pipe.zip      bsdtar, deflated, to a pipe
#   infozip-stdout.zip   Info-ZIP zip to standard output (*.png stored)
#   infozip-zip64.zip    Info-ZIP zip -fz (zip64 headers even for small files)
# bsdtar writes every entry with a data descriptor (bit 3) carrying its
# signature; the piped forms leave the local header sizes 0.
# Usage: make_foreign_zips.sh ROOT OUTDIR   (bsdtar: Debian libarchive-tools)
set -eu
root=$1
out=$(cd "$2" && pwd)
cd "$root"
bsdtar -c --format zip --options zip:compression=store -f "$out/bsdtar-stored.zip" media
bsdtar -c --format zip -f "$out/bsdtar-deflated.zip" media
bsdtar -c --format zip -f - media | cat > "$out/bsdtar-pipe.zip"
zip -q -r -X -n .png - media | cat > "$out/infozip-stdout.zip"
rm -f "$out/infozip-zip64.zip"
zip -q -r -X -fz -n .png "$out/infozip-zip64.zip" media
