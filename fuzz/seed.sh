#!/usr/bin/env bash
# Rebuilds the committed fuzz corpus, fuzz/corpus/TARGET, from seeds and the
# corpus already there, kept minimal by libFuzzer's merge:
#   fuzz/seed.sh TEST_BUILD_DIR FUZZ_BUILD_DIR [TARGET...]
# With TARGETs only their corpora are rebuilt (every target's by default).
# TEST_BUILD_DIR holds the built tests and the host (scripts/test.sh);
# FUZZ_BUILD_DIR the libFuzzer targets (fuzz/run.sh builds them). Seeds:
#   - the example project: its page lines, page records and compiled block;
#   - the generated projects of the round-trip test: blocks, page texts and
#     page records (page texts also seed compile_memory and roundtrip);
#   - the block tables of the block reader and decompiler tests, refused
#     blocks included;
#   - every block seed also in the structure-aware form (page section
#     uncompressed) of block_struct;
#   - the inputs that fuzz/run.sh found (FUZZ_BUILD_DIR/corpus/TARGET).
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${1:?usage: fuzz/seed.sh TEST_BUILD_DIR FUZZ_BUILD_DIR [TARGET...]}
fuzz=${2:?usage: fuzz/seed.sh TEST_BUILD_DIR FUZZ_BUILD_DIR [TARGET...]}
shift 2
only=("$@")
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds/line" "$seeds/record" "$seeds/block" "$seeds/pagetext" "$seeds/struct"

for test in block_blockreader_test decompile_blockdecompiler_test decompile_roundtrip_test; do
  INITDAT_FUZZ_SEED_DIR="$seeds" "$tests/bin/$test" >/dev/null
done

ASAN_OPTIONS=detect_leaks=0 examples/build-example.sh "$tests" "$seeds/example" >/dev/null
cp "$seeds/example/example.blk" "$seeds/block/example"
for page in examples/pages/*.txt; do
  cp "$page" "$seeds/pagetext/example-$(basename "$page" .txt)"
done

python3 - "$seeds" <<'PY'
import os, struct, sys, zlib
seeds = sys.argv[1]
def write(sub, name, data):
    with open(os.path.join(seeds, sub, name), 'wb') as f:
        f.write(data)
# Page texts give line seeds (one per distinct line) and record seeds.
lines = set()
for name in sorted(os.listdir(os.path.join(seeds, 'pagetext'))):
    text = open(os.path.join(seeds, 'pagetext', name), 'rb').read()
    lines.update(l for l in text.split(b'\n') if l.strip())
    if name.startswith('example'):
        write('record', name, b'\0\0\0\1\0' + struct.pack('>I', len(text)) + text)
for i, line in enumerate(sorted(lines)):
    write('line', 'line-%d' % i, line)
# Blocks in the structure-aware form: header, image, uncompressed section.
for name in sorted(os.listdir(os.path.join(seeds, 'block'))):
    block = open(os.path.join(seeds, 'block', name), 'rb').read()
    if len(block) < 39:
        continue
    n = struct.unpack('>I', block[32:36])[0]
    if 39 + n > len(block):
        continue
    try:
        section = zlib.decompressobj().decompress(block[39 + n:])
    except zlib.error:
        continue
    write('struct', name, block[:36 + n] + section)
PY

merge() {
  local target=$1
  shift
  if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $target "* ]]; then
    return
  fi
  local fresh
  fresh=$(mktemp -d)
  mkdir -p "fuzz/corpus/$target" "$fuzz/corpus/$target"
  # The committed corpus first, then what fuzz/run.sh found, then the seeds.
  ASAN_OPTIONS=detect_leaks=0 "$fuzz/bin/${target}_fuzzer" -merge=1 -rss_limit_mb=4096 \
    "$fresh" "fuzz/corpus/$target" "$fuzz/corpus/$target" "$@" 2>"$fuzz/merge-$target.log"
  rm -rf "fuzz/corpus/$target"
  chmod 755 "$fresh"
  mv "$fresh" "fuzz/corpus/$target"
  echo "$target: $(find "fuzz/corpus/$target" -type f | wc -l) files"
}
merge line "$seeds/line"
merge record "$seeds/record"
merge record_memory "$seeds/record"
merge block "$seeds/block"
merge block_memory "$seeds/block"
merge block_struct "$seeds/struct"
merge compile_memory "$seeds/pagetext" "$seeds/line"
# Any bytes make a project for the round trip; page texts give varied ones.
merge roundtrip "$seeds/pagetext"
# A language server session has no seeds besides the committed sessions and
# what fuzz/run.sh found.
merge lsp
