#!/usr/bin/env bash
# Builds the benchmarks and prints, for 200,000 and 2,000,000 cells, the XML
# floor, the read figures and the conversion figures (plain and CSS).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
out=${BENCH_DIR:-build/bench-data}
mkdir -p "$out"
for cells in 200000 2000000; do
  book="$out/bench-$cells.xlsx"
  [ -f "$book" ] || build/make_workbook "$book" "$cells"
  echo "== $cells cells ($(du -h "$book" | cut -f1))"
  build/xml_floor "$book"
  build/read_bench "$book"
  build/convert_bench "$book" "$out/page-$cells.htm"
  build/convert_bench "$book" "$out/page-$cells-css.htm" --css
done
