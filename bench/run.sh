#!/usr/bin/env bash
# Builds the benchmarks and prints, in one run:
# - for 200,000, 2,000,000 and 4,000,000 cells: the XML floor (inflate and
#   parse with nothing done per cell, and the same with namespaces and a
#   start handler that only counts elements, as any reader needs), reading
#   every cell through the object model, opening the workbook and listing its sheets, the conversion with
#   the default settings (also with the table's rows built on one thread),
#   with CSS classes and as style-sheet pages in
#   Shift_JIS and UTF-8 (for 200,000 cells also with
#   columns fitted to their texts), each with the peak memory of
#   the whole process and its time as a multiple of both floors; for 200,000
#   cells also the read figures of the same workbook saved as .xls, .ods and
#   .csv by ssconvert (Gnumeric; an .xls sheet holds too few rows for the
#   larger ones); for every size the read figure of the workbook saved as
#   .xlsb (by save_as_xlsb, as no tool here writes it) and its multiple of
#   the .xlsx read, and up to 2,000,000 cells the same for the workbook saved
#   as SpreadsheetML 2003 (by save_as_spreadsheetml);
# - a folder of 200 small workbooks converted by the terminal run with 1, 2,
#   4 and 8 jobs (as many as there are cores), and one workbook of 4 sheets
#   of 500,000 cells with 1 and 2 jobs: time, speedup over one job and peak
#   memory of each, then the CPU time of each and the share of the work that
#   stayed serial (Amdahl's law, from the speedup of the most jobs); the
#   pages of every run are compared with one job's;
# - the formula figures: 100,000 formulas without stored values against the
#   same with them, and 2,000,000 cells whose formulas have stored values
#   against the same cells as plain values;
# - the hostile workbooks: time and peak memory of a whole run on each;
# and last a summary table of the first two parts.
#
# Timings move with the load of the machine: each floor and conversion
# figure is the fastest of BENCH_ROUNDS runs (default 3), and the load
# average is printed at the start and the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build --tests  # ssconvert makes the .xls workbook
out=${BENCH_DIR:-build/bench-data}
rounds=${BENCH_ROUNDS:-3}
mkdir -p "$out"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"

# The number after " in " and before " s" of a benchmark line.
seconds_of() { sed -n 's/.* in \([0-9.]*\) s.*/\1/p' <<< "$1"; }
peak_of() { sed -n 's/.*peak \([0-9.]*\) MiB.*/\1/p' <<< "$1"; }
# Runs a benchmark command `rounds` times and prints its fastest line.
fastest() {
  local best="" line
  for ((i = 0; i < rounds; ++i)); do
    line=$("$@")
    if [ -z "$best" ] || awk -v a="$(seconds_of "$line")" -v b="$(seconds_of "$best")" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

summary=()
for cells in 200000 2000000 4000000; do
  book="$out/bench-$cells.xlsx"
  [ -f "$book" ] || build/make_workbook "$book" "$cells"
  echo "== $cells cells ($(du -h "$book" | cut -f1))"
  floor=$(fastest build/xml_floor "$book")
  echo "$floor"
  handled=$(fastest build/xml_floor "$book" --start-handler)
  echo "$handled"
  read=$(build/read_bench "$book")
  echo "$read"
  build/open_bench "$book"
  binary="$out/bench-$cells.xlsb"
  [ -f "$binary" ] || build/save_as_xlsb "$book" "$binary"
  echo "-- as .xlsb ($(du -h "$binary" | cut -f1))"
  binaryRead=$(build/read_bench "$binary")
  echo "$binaryRead ($(ratio "$(seconds_of "$binaryRead")" "$(seconds_of "$read")")x the .xlsx read)"
  if [ "$cells" -le 2000000 ]; then
    xml="$out/bench-$cells.xml"
    [ -f "$xml" ] || build/save_as_spreadsheetml "$book" "$xml"
    echo "-- as SpreadsheetML 2003 ($(du -h "$xml" | cut -f1))"
    xmlRead=$(build/read_bench "$xml")
    echo "$xmlRead ($(ratio "$(seconds_of "$xmlRead")" "$(seconds_of "$read")")x the .xlsx read)"
  fi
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
  plain=$(fastest build/convert_bench "$book" "$out/page-$cells.htm")
  echo "$plain"
  # The same with the table's rows built on the writing thread alone.
  fastest build/convert_bench "$book" "$out/page-$cells-one.htm" --one-thread
  cmp -s "$out/page-$cells.htm" "$out/page-$cells-one.htm" || echo "the page built on one thread differs"
  css=$(fastest build/convert_bench "$book" "$out/page-$cells-css.htm" --css)
  echo "$css"
  styled=$(fastest build/convert_bench "$book" "$out/page-$cells-styled.htm" --styled)
  echo "$styled"
  fastest build/convert_bench "$book" "$out/page-$cells-styled-utf8.htm" --styled-utf8
  if [ "$cells" -eq 200000 ]; then
    fastest build/convert_bench "$book" "$out/page-$cells-fit.htm" --fit
  fi
  f=$(seconds_of "$floor")
  h=$(seconds_of "$handled")
  plain_s=$(seconds_of "$plain")
  summary+=("$(printf '%9s  %6.2f %6.2f  %6.2f (%4sx)  %6.2f (%4sx %4sx) %6.1f  %6.2f (%4sx %4sx) %6.1f  %6.2f (%4sx) %6.1f' \
    "$cells" "$f" "$h" "$(seconds_of "$read")" "$(ratio "$(seconds_of "$read")" "$f")" \
    "$(seconds_of "$plain")" "$(ratio "$(seconds_of "$plain")" "$f")" "$(ratio "$(seconds_of "$plain")" "$h")" \
    "$(peak_of "$plain")" \
    "$(seconds_of "$css")" "$(ratio "$(seconds_of "$css")" "$f")" "$(ratio "$(seconds_of "$css")" "$h")" \
    "$(peak_of "$css")" \
    "$(seconds_of "$styled")" "$(ratio "$(seconds_of "$styled")" "$plain_s")" "$(peak_of "$styled")")")
done

# Runs the terminal program on a folder with --jobs $2 `rounds` times and
# prints "SECONDS PEAK_KIB CPU_SECONDS" (user + system) of the fastest run;
# the pages go to pages-$2/.
# $1: the folder holding books/.
time_jobs() {
  local folder=$1 jobs=$2 best="" line i
  printf '[Program]\r\nReadFolder=books\r\nDestFolder=pages-%s\r\nExcelExt=xlsx\r\nOverWriteCheck=False\r\nB_Cmd_Run=False\r\n' \
    "$jobs" > "$folder/job-$jobs.tvx"
  for ((i = 0; i < rounds; ++i)); do
    rm -rf "$folder/pages-$jobs"
    mkdir -p "$folder/pages-$jobs"
    /usr/bin/time -o "$folder/time.txt" -f '%e %M %U %S' build/velmora --console --jobs "$jobs" "$folder/job-$jobs.tvx" > /dev/null 2>&1 || true
    line=$(tail -1 "$folder/time.txt" | awk '{ printf "%s %s %.2f", $1, $2, $3 + $4 }')
    if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
  done
  echo "$best"
}
# Times a folder at each number of jobs, with the speedup over one job and
# whether the pages equal those of one job; then one line with the CPU time
# of each and the share of the one-job time that stayed serial, by Amdahl's
# law from the speedup of the most jobs. $1: folder, $2: title, then the jobs.
batch_figures() {
  local folder=$1 title=$2 one="" jobs best msg cpu="" seconds peak used serial=""
  shift 2
  for jobs in "$@"; do
    best=$(time_jobs "$folder" "$jobs")
    read -r seconds peak used <<< "$best"
    [ -n "$one" ] || one=$seconds
    cpu="$cpu${cpu:+, }$jobs: $used s"
    [ "$jobs" -gt 1 ] && serial=$(awk -v n="$jobs" -v s="$(ratio "$one" "$seconds")" \
      'BEGIN { printf "%.1f%% (from --jobs %d)", 100 * (n / s - 1) / (n - 1), n }')
    msg=$(printf -- '%s --jobs %s: %s pages in %s s (%sx), peak %.1f MiB' "$title" "$jobs" \
      "$(find "$folder/pages-$jobs" -type f | wc -l)" "$seconds" "$(ratio "$one" "$seconds")" \
      "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')")
    if [ "$jobs" != "$1" ] && ! diff -r "$folder/pages-$1" "$folder/pages-$jobs" > /dev/null; then
      msg="$msg PAGES DIFFER from --jobs $1"
    fi
    echo "$msg"
    batch+=("$msg")
  done
  msg="$title CPU (user + system) by jobs: $cpu${serial:+; serial share $serial}"
  echo "$msg"
  batch+=("$msg")
}
cores=$(nproc)
job_counts=(1)
for jobs in 2 4 8; do [ "$jobs" -le "$cores" ] && job_counts+=("$jobs"); done

echo "== a folder of 200 small workbooks (2,000 rows of 10 cells each)"
folder="$out/small-20000"
if [ ! -f "$folder/books/book-200.xlsx" ]; then
  mkdir -p "$folder/books"
  for i in $(seq 1 200); do build/make_workbook "$folder/books/book-$i.xlsx" 20000; done
fi
batch=()
batch_figures "$folder" "200 workbooks" "${job_counts[@]}"

echo "== one workbook of 4 sheets of 500,000 cells"
folder="$out/four-sheets"
if [ ! -f "$folder/books/four.xlsx" ]; then
  mkdir -p "$folder/books"
  build/make_workbook "$folder/books/four.xlsx" 500000 4
fi
four_jobs=(1)
[ "$cores" -ge 2 ] && four_jobs+=(2)
batch_figures "$folder" "4 sheets" "${four_jobs[@]}"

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

echo "== summary (seconds, fastest of $rounds; x: multiple of the floor, then of the floor with a start handler;"
echo "   peak: MiB, whole process;"
echo "   style sheet: its time as a multiple of the default conversion's)"
echo "    cells   floor  +handler  read          convert               peak     CSS                   peak     style sheet     peak"
printf '%s\n' "${summary[@]}"
printf '%s\n' "${batch[@]}"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
