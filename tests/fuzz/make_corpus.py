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
    "model_run_fuzzer": (12, 200),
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
    # Every listed value stored as every type: operation byte 4 picks a
    # listed value and a type below 9, then the type, the value's place in
    # the list, the byte position and the fill byte.
    typed = bytearray()
    for type_id in range(9):
        for index in range(41):
            typed += bytes([4, type_id, index, (index + type_id) % 16, 0x5A])
    # Identifier 9 and -1: operation byte 7 reads the identifier in full.
    for type_id in (9, 0xFFFFFFFF):
        typed += bytes([7]) + type_id.to_bytes(4, "little") + bytes([3, 1, 0])
    with open(os.path.join(HERE, "corpus", "typed_value_fuzzer",
                           "listed-values"), "wb") as out:
        out.write(typed)


if __name__ == "__main__":
    main()
