#!/usr/bin/python3
"""Exports trained onset networks into the program's models folder.

    export.py --data /work/onsetnet-data --models models [--groups piano,ensemble,pop]

For each group the best checkpoint (<data>/<group>/run/best.pt) becomes a model
folder <name>.tf (TorchScript archive as saved_model.pb, the manifest as
variables/variables.index, an empty variables/variables.data-00000-of-00001
and assets/; see platform/tensorflow/README.md), written under <data>/export/,
and its three files are enciphered into <models>/<name>_0.bin, _1.bin, _2.bin
with the program's model key (read from kernel/neural/TFModelCipher.h)."""

import argparse
import os
import re
import shutil
import sys

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onsetnet as on  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CIPHER_HEADER = os.path.join(ROOT, "kernel", "neural", "TFModelCipher.h")

MANIFEST = """ondivo-model-manifest 1
tag serve
slice 1
input serving_default_input_1 float -1 3500 88 16
outputs 1
output StatefulPartitionedCall 0 float -1 3500 88 4 2
"""

# stored file suffix -> file of the model folder
FOLDER_FILES = [("_0.bin", "saved_model.pb"),
                ("_1.bin", "variables/variables.data-00000-of-00001"),
                ("_2.bin", "variables/variables.index")]


def model_key():
    text = open(CIPHER_HEADER, encoding="utf-8").read()
    m = re.search(r'constexpr\s+char\s+key\[\]\s*=\s*"([a-z]{15})"', text)
    if not m:
        raise RuntimeError("no model key in " + CIPHER_HEADER)
    return m.group(1).encode("ascii")


def transform(data, key):
    """XOR of byte i with key letter i mod 15: enciphers and deciphers alike."""
    k = (key * (len(data) // len(key) + 1))[:len(data)]
    return bytes(a ^ b for a, b in zip(data, k))


def write_folder(model, folder):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(os.path.join(folder, "variables"))
    os.makedirs(os.path.join(folder, "assets"))
    scripted = torch.jit.freeze(torch.jit.script(model.eval()))
    scripted.save(os.path.join(folder, "saved_model.pb"))
    with open(os.path.join(folder, "variables", "variables.index"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    open(os.path.join(folder, "variables", "variables.data-00000-of-00001"), "wb").close()


def encipher_folder(folder, name, models, key):
    os.makedirs(models, exist_ok=True)
    for suffix, rel in FOLDER_FILES:
        with open(os.path.join(folder, rel), "rb") as f:
            data = transform(f.read(), key)
        out = os.path.join(models, name + suffix)
        with open(out + ".tmp", "wb") as f:
            f.write(data)
        os.replace(out + ".tmp", out)


def load_shipped(models, group):
    """The network of a group as a models folder holds it (enciphered TorchScript)."""
    import io
    with open(os.path.join(models, on.NETWORK_NAMES[group] + FOLDER_FILES[0][0]), "rb") as f:
        data = transform(f.read(), model_key())
    return torch.jit.load(io.BytesIO(data)).eval()


def load_best(data, group):
    ck = torch.load(os.path.join(data, group, "run", "best.pt"))
    model = on.network_of(ck)
    return model.eval(), ck


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--data", default="/work/onsetnet-data")
    ap.add_argument("--models", default=os.path.join(ROOT, "models"))
    ap.add_argument("--groups", default="piano,ensemble,pop")
    a = ap.parse_args(argv)
    key = model_key()
    for group in a.groups.split(","):
        model, ck = load_best(a.data, group)
        name = on.NETWORK_NAMES[group]
        folder = os.path.join(a.data, "export", name + ".tf")
        write_folder(model, folder)
        encipher_folder(folder, name, a.models, key)
        params = sum(p.numel() for p in model.parameters())
        print("%s: step %d, %d weights -> %s" % (name, ck["state"]["step"], params, a.models), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
