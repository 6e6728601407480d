#!/bin/bash
# The corpus run: every file of the public corpus (../shared/corpus: bitmaps,
# metafiles, RTF documents, and clips made from its make.sh) drawn by
# sldtool as a one-slide show, compared with a reference picture and sorted
# into drawn right / drawn wrong / refused / failed / no reference. It is
# not part of ./test.sh.
#
#   ./corpus.sh [--build DIR] [--out DIR] [--corpus DIR] [--references]
#               [--only TEXT]... [--jobs N]
#
#   --build DIR    the build whose bin/sldtool draws (default build/)
#   --out DIR      where the page and the pictures go (default corpus-build/)
#   --corpus DIR   the corpus (default ../shared/corpus beside the project)
#   --references   install LibreOffice, poppler and ffmpeg from Debian where
#                  missing and make the references not yet made, into
#                  OUT/references (kept from run to run). Without it the run
#                  uses the references made before, and files without one
#                  count as "no reference".
#   --only TEXT    only corpus files whose path holds TEXT (repeatable; the
#                  clips are made only when a TEXT starts with clips)
#   --jobs N       files drawn at once (default 4)
#
# References: the BMP suite's own PNGs for bitmaps; LibreOffice's PNG
# export for metafiles (the picture cut out of the page LibreOffice puts it
# on, where its ODG export says it lies); for RTF, LibreOffice's PDF of the document, page 1
# at 96 dpi through pdftoppm (the document is drawn into a frame of its
# page's text area, LibreOffice's page layout read from its ODT export);
# for clips, ffmpeg's decode of the first frame, which is the frame
# `sldtool render --clip-frame` shows. The measure that compares them is
# described in scripts/corpus/measure.py.
#
# Writes OUT/index.html (ours, the reference and the difference side by
# side for every file, and the summary table), OUT/results.json, and prints
# the summary table and the run's time.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=$ROOT/build
OUT=$ROOT/corpus-build
CORPUS=$ROOT/../shared/corpus
REFERENCES=0
JOBS=4
ONLY=()

usage() { sed -n '8,21p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
parse_options() {
  while [ $# -gt 0 ]; do
    case $1 in
      --build) BUILD=${2:?}; shift 2 ;;
      --out) OUT=${2:?}; shift 2 ;;
      --corpus) CORPUS=${2:?}; shift 2 ;;
      --references) REFERENCES=1; shift ;;
      --only) ONLY+=(--only "${2:?}"); shift 2 ;;
      --jobs) JOBS=${2:?}; shift 2 ;;
      -h|--help) usage ;;
      *) echo "corpus.sh: unknown option $1" >&2; usage ;;
    esac
  done
}

install() { # package
  local sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  echo "corpus.sh: installing $1" >&2
  $sudo apt-get install -y --no-install-recommends "$1" >&2
}
need() { # command package: installs the package when the command is missing
  command -v "$1" >/dev/null || install "$2"
}

wanted() { # rel: is the file in this run (--only)?
  [ ${#ONLY[@]} = 0 ] && return 0
  local i
  for ((i = 1; i < ${#ONLY[@]}; i += 2)); do [[ $1 == *"${ONLY[i]}"* ]] && return 0; done
  return 1
}

# The clips are made, not shipped: the corpus has the script that makes them.
make_clips() {
  [ -e "$CLIPS/.made" ] || [ ! -e "$CORPUS/clips/make.sh" ] && return
  # With --only, the clips are made only when a text asks for clips/.
  if [ ${#ONLY[@]} != 0 ]; then
    local i asked=0
    for ((i = 1; i < ${#ONLY[@]}; i += 2)); do [[ ${ONLY[i]} == clips* ]] && asked=1; done
    [ $asked = 1 ] || return 0
  fi
  if ! command -v ffmpeg >/dev/null; then
    [ $REFERENCES = 1 ] && need ffmpeg ffmpeg
    command -v ffmpeg >/dev/null || { echo "corpus.sh: no ffmpeg, no clips" >&2; return; }
  fi
  mkdir -p "$CLIPS"
  (cd "$CLIPS" && bash "$CORPUS/clips/make.sh" >make.log 2>&1 &&
     python3 "$CORPUS/clips/mkmsrle.py" rawpal8_none.avi msrle8_none.avi >>make.log &&
     python3 "$CORPUS/clips/mkmsrle.py" rawpal8_odd162x121_pcm16.avi msrle8_odd162x121.avi >>make.log) ||
    { echo "corpus.sh: making the clips failed, see $CLIPS/make.log" >&2; return; }
  touch "$CLIPS/.made"
}

# LibreOffice converts a batch of files of one folder into OUTDIR at once,
# with a profile of its own so that a running office is left alone.
office() { # format outdir files...
  local format=$1 outdir=$2; shift 2
  mkdir -p "$outdir"
  timeout 600 soffice -env:UserInstallation="file://$OUT/office-profile" --headless --norestore \
    --convert-to "$format" --outdir "$outdir" "$@" >>"$REFS/office.log" 2>&1 || true
}

# Files under the corpus folder $1 with one of the extensions $2 whose
# reference REFS/<rel>.png is missing (and not known to be impossible,
# REFS/<rel>.none), grouped by folder: "folder<TAB>file".
missing() {
  local f rel
  find "$CORPUS/$1" -type f -regextype posix-extended -iregex ".*\.($2)" | sort | while read -r f; do
    rel=${f#"$CORPUS"/}
    wanted "$rel" || continue
    [ -e "$REFS/$rel.png" ] || [ -e "$REFS/$rel.none" ] && continue
    printf '%s\t%s\n' "$(dirname "$rel")" "$f"
  done
}

metafile_references() {
  local dir files tmp=$REFS/.tmp f stem box
  for dir in $(missing metafiles 'wmf|emf' | cut -f1 | sort -u); do
    mapfile -t files < <(missing metafiles 'wmf|emf' | awk -F'\t' -v d="$dir" '$1 == d { print $2 }')
    rm -rf "$tmp"
    office png "$tmp" "${files[@]}"
    office odg "$tmp" "${files[@]}"
    mkdir -p "$REFS/$dir"
    for f in "${files[@]}"; do
      stem=$(basename "${f%.*}")
      { [ -e "$tmp/$stem.png" ] && [ -e "$tmp/$stem.odg" ]; } || continue
      # The PNG is LibreOffice's whole page; the picture is where its ODG
      # export puts the picture's frame.
      python3 "$HERE/office_geometry.py" frame "$tmp/$stem.odg" >"$tmp/frame.json" || continue
      # A frame of a pixel or less: LibreOffice drew nothing, no reference.
      box=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1])); print("%dx%d+%d+%d" % (b["width"], b["height"], b["x"], b["y"]) if min(b["width"], b["height"]) > 1 else "")' "$tmp/frame.json")
      [ -n "$box" ] || { touch "$REFS/$dir/$(basename "$f").none"; continue; }
      "$CONVERT" "$tmp/$stem.png" -crop "$box" +repage "$REFS/$dir/$(basename "$f").png" &&
        mv "$tmp/frame.json" "$REFS/$dir/$(basename "$f").frame.json"
    done
  done
  rm -rf "$tmp"
}

rtf_references() {
  local dir files tmp=$REFS/.tmp f stem
  for dir in $(missing rtf rtf | cut -f1 | sort -u); do
    mapfile -t files < <(missing rtf rtf | awk -F'\t' -v d="$dir" '$1 == d { print $2 }')
    rm -rf "$tmp"
    office pdf "$tmp" "${files[@]}"
    office odt "$tmp" "${files[@]}"
    mkdir -p "$REFS/$dir"
    for f in "${files[@]}"; do
      stem=$(basename "${f%.*}")
      [ -e "$tmp/$stem.pdf" ] || continue
      pdftoppm -r 96 -f 1 -l 1 -singlefile -png "$tmp/$stem.pdf" "$tmp/$stem-page" &&
        mv "$tmp/$stem-page.png" "$REFS/$dir/$(basename "$f").png"
      [ -e "$tmp/$stem.odt" ] && python3 "$HERE/office_geometry.py" page "$tmp/$stem.odt" >"$tmp/page.json" &&
        mv "$tmp/page.json" "$REFS/$dir/$(basename "$f").page.json"
    done
  done
  rm -rf "$tmp"
}

clip_references() {
  local f name
  [ -d "$CLIPS" ] || return 0
  mkdir -p "$REFS/clips"
  for f in "$CLIPS"/*.avi; do
    name=$(basename "$f")
    wanted "clips/$name" || continue
    [ -e "$REFS/clips/$name.png" ] || [ -e "$REFS/clips/$name.none" ] && continue
    ffmpeg -hide_banner -loglevel error -y -i "$f" -frames:v 1 "$REFS/clips/$name.png" </dev/null || {
      echo "corpus.sh: ffmpeg decodes no first frame of $name: no reference" >&2
      rm -f "$REFS/clips/$name.png"
      touch "$REFS/clips/$name.none"
    }
  done
}

main() {
  parse_options "$@"
  started=$(date +%s)
  TOOL=$(cd "$BUILD" 2>/dev/null && pwd)/bin/sldtool
  [ -x "$TOOL" ] || { echo "corpus.sh: no sldtool in $BUILD/bin (build first)" >&2; exit 1; }
  [ -d "$CORPUS" ] || { echo "corpus.sh: no corpus at $CORPUS" >&2; exit 1; }
  CORPUS=$(cd "$CORPUS" && pwd)
  mkdir -p "$OUT"
  OUT=$(cd "$OUT" && pwd)
  REFS=$OUT/references
  CLIPS=$OUT/clips
  HERE=$ROOT/scripts/corpus

  need convert imagemagick
  need python3 python3
  CONVERT=${CORPUS_CONVERT:-$(command -v /usr/bin/convert || command -v convert)}
  export CORPUS_CONVERT=$CONVERT

  make_clips
  if [ $REFERENCES = 1 ]; then
    need soffice libreoffice-draw
    need pdftoppm poppler-utils
    # Writer opens the RTF documents; Draw alone converts no text document.
    dpkg -s libreoffice-writer >/dev/null 2>&1 || install libreoffice-writer
    mkdir -p "$REFS"
    echo "corpus.sh: making the references missing from $REFS" >&2
    metafile_references
    rtf_references
    clip_references
  fi

  drawn=$(date +%s)
  python3 "$HERE/corpus.py" --tool "$TOOL" --corpus "$CORPUS" --out "$OUT" --refs "$REFS" --clips "$CLIPS" \
    --jobs "$JOBS" "${ONLY[@]}" \
    --note "$("$TOOL" --version 2>/dev/null | head -1) from $BUILD, run of $(date -u '+%Y-%m-%d %H:%M UTC'); clips and references made in $((drawn - started)) s"
  ended=$(date +%s)
  echo
  echo "clips and references $((drawn - started)) s, drawing and comparing $((ended - drawn)) s, all $((ended - started)) s"
  echo "page: $OUT/index.html"
}

# Parsed whole before it runs, so editing this file cannot upset a run.
main "$@"; exit $?
