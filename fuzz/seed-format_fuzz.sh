#!/usr/bin/env bash
# Seeds the formatter fuzz corpus with the inputs of the public YAML test suite, each behind two
# option bytes (default options, and a second set with enforced block style and width 4).
set -euo pipefail
corpus=$1
suite="$(cd "$(dirname "$0")/.." && pwd)/../shared/testdata/yaml-test-suite"
[ -d "$suite" ] || { echo "no YAML test suite at $suite: starting from an empty corpus"; exit 0; }
for f in "$suite"/*/in.yaml "$suite"/*/*/in.yaml; do
  [ -f "$f" ] || continue
  name=$(echo "$f" | md5sum | cut -c1-16)
  { printf '\x22\x46'; cat "$f"; } >"$corpus/$name-a"
  { printf '\x44\x0a'; cat "$f"; } >"$corpus/$name-b"
done
