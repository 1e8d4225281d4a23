#!/usr/bin/env bash
# Seeds the reader's fuzzing corpus from the test fixtures: each fixture as a
# whole package, and its parts in the NUL-separated form the target also takes.
# Usage: fuzz/make_seeds.sh TEST_PROGRAM CORPUS_FOLDER
set -euo pipefail
test_program=$1
corpus=$2
mkdir -p "$corpus"
VELMORA_FUZZ_SEEDS="$corpus" "$test_program" --gtest_filter='Xlsx*' > /dev/null || true
python3 - "$corpus" <<'PY'
import sys, zipfile, pathlib
corpus = pathlib.Path(sys.argv[1])
for path in sorted(corpus.glob("seed-*.xlsx")):
    try:
        with zipfile.ZipFile(path) as z:
            names = {n.lower(): n for n in z.namelist()}
            def part(name):
                return z.read(names[name]) if name in names else b""
            sheet = next((z.read(n) for k, n in names.items() if "worksheets/sheet" in k and "_rels" not in k), b"")
            drawing = next((z.read(n) for k, n in names.items() if k.startswith("xl/drawings/drawing")), b"")
            comments = next((z.read(n) for k, n in names.items() if "comments" in k and k.endswith(".xml")), b"")
            pieces = [sheet, part("xl/sharedstrings.xml"), part("xl/styles.xml"), drawing, comments]
            (corpus / (path.stem + ".parts")).write_bytes(b"\0".join(pieces))
    except Exception:
        pass
PY
