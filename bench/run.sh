#!/usr/bin/env bash
# Builds the benchmarks and prints, for 200,000 and 2,000,000 cells, the XML
# floor, the read figures, opening the workbook and listing its sheets, and
# the conversion figures (plain, CSS, and columns fitted to their texts); for
# 200,000 cells also the read figures of the same workbook saved as .xls, as
# .ods and as .csv by ssconvert (Gnumeric). An .xls sheet holds at most 65,536
# rows, too few for the larger workbook. Then the formula figures: 100,000
# formulas without stored values against the same with them, and 2,000,000
# cells whose formulas have stored values against the same cells as plain
# values. Last, the hostile workbooks: time and peak memory of a whole run of
# the program on each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build --tests  # ssconvert makes the .xls workbook
out=${BENCH_DIR:-build/bench-data}
mkdir -p "$out"
for cells in 200000 2000000; do
  book="$out/bench-$cells.xlsx"
  [ -f "$book" ] || build/make_workbook "$book" "$cells"
  echo "== $cells cells ($(du -h "$book" | cut -f1))"
  build/xml_floor "$book"
  build/read_bench "$book"
  build/open_bench "$book"
  if [ "$cells" -eq 200000 ]; then
    legacy="$out/bench-$cells.xls"
    [ -f "$legacy" ] || ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$book" "$legacy" > /dev/null 2>&1
    echo "-- as .xls ($(du -h "$legacy" | cut -f1))"
    build/read_bench "$legacy"
    ods="$out/bench-$cells.ods"
    [ -f "$ods" ] || ssconvert --export-type=Gnumeric_OpenCalc:odf "$book" "$ods" > /dev/null 2>&1
    echo "-- as .ods ($(du -h "$ods" | cut -f1))"
    build/read_bench "$ods"
    csv="$out/bench-$cells.csv"
    [ -f "$csv" ] || ssconvert --export-type=Gnumeric_stf:stf_csv "$book" "$csv" > /dev/null 2>&1
    echo "-- as .csv ($(du -h "$csv" | cut -f1))"
    build/read_bench "$csv"
  fi
  build/convert_bench "$book" "$out/page-$cells.htm"
  build/convert_bench "$book" "$out/page-$cells-css.htm" --css
  build/convert_bench "$book" "$out/page-$cells-fit.htm" --fit
done
for job in "50000:100,000 formulas:cached uncached" "200000:2,000,000 cells:values cached"; do
  rows=${job%%:*}
  rest=${job#*:}
  echo "== formulas, $rows rows of ten cells (${rest%%:*})"
  for mode in ${rest#*:}; do
    book="$out/formulas-$rows-$mode.xlsx"
    [ -f "$book" ] || build/make_formula_workbook "$book" "$rows" "$mode"
    echo "-- $mode"
    build/convert_bench "$book" "$out/formulas-$rows-$mode.htm"
  done
done
echo "== hostile workbooks"
build/hostile_bench build/velmora "$out"
