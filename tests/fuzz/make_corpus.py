#!/usr/bin/env python3
"""Writes the fuzzers' starting inputs into tests/fuzz/corpus/<fuzzer>/.

The inputs are byte strings that the fuzzers decode into operations, so any
bytes are valid; a fixed generator keeps the files reproducible. Inputs
found while fuzzing are added beside these under their own names.
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = {
    "entry_fuzzer": (12, 400),
    "registry_names_fuzzer": (12, 600),
    "registry_model_fuzzer": (16, 800),
    "typed_value_fuzzer": (12, 300),
}


def main():
    rng = random.Random(20240607)
    for fuzzer, (count, length) in SIZES.items():
        folder = os.path.join(HERE, "corpus", fuzzer)
        os.makedirs(folder, exist_ok=True)
        for i in range(count):
            size = rng.randint(length // 8, length)
            data = bytes(rng.randrange(256) for _ in range(size))
            with open(os.path.join(folder, "start-%02d" % i), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
