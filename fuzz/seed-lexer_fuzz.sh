#!/usr/bin/env bash
# Seeds a YAML fuzz corpus with the inputs of the public YAML test suite, when it is there.
set -euo pipefail
corpus=$1
suite="$(cd "$(dirname "$0")/.." && pwd)/../shared/testdata/yaml-test-suite"
[ -d "$suite" ] || { echo "no YAML test suite at $suite: starting from an empty corpus"; exit 0; }
for f in "$suite"/*/in.yaml "$suite"/*/*/in.yaml; do
  [ -f "$f" ] || continue
  cp "$f" "$corpus/$(echo "$f" | md5sum | cut -c1-16)"
done
