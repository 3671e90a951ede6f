#!/usr/bin/env python3
"""Writes the seed corpus of the particle preset fuzz target into
fuzz/corpus/particles/. Standard library only, so the seeds are the same on
every machine. Run it again after changing it and commit the result.

The keys are the ones lframework/visual/particles/ParticlePresets.h reads.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "particles")


def rng(value, delta=0):
    return {"value": value, "delta": delta}


def vec(x, y, dx=0, dy=0):
    return {"x": rng(x, dx), "y": rng(y, dy)}


def col(r, g, b, a, d=0):
    return {"r": rng(r, d), "g": rng(g, d), "b": rng(b, d), "a": rng(a, d)}


def formula(**coeffs):
    return {k: v for k, v in coeffs.items()}


FULL_LAYER = {
    "name": "sparks",
    "visible": True,
    "additive": True,
    "emissionTime": rng(2, 0.5),
    "emissionDensity": rng(10, 1),
    "emissionPostpone": rng(0.25),
    "rangedFormulaColor": formula(a0=col(1, 1, 1, 1), a3=col(0, 0, 0, 0.2), a4=col(0, 0, 0, 6)),
    "emissionSize": formula(a0=vec(10, 10)),
    "emissionPosition": formula(a0=vec(0, 0, 50, 0), a1=vec(0, -20)),
    "rangedParticleParams": {
        "rangedLifetime": rng(1.5, 0.5),
        "rangedImageID": rng(0, 3),
        "rangedFormulaColor": formula(a0=col(1, 0.8, 0.2, 1, 0.1), a1=col(0, 0, 0, -0.9)),
        "rangedFormulaScale": formula(a0=rng(0.5, 0.2), a1=rng(0.5)),
        "rangedFormulaRotation": formula(a1=rng(90, 180)),
        "rangedFormulaPosition": formula(a2=vec(0, 98)),
        "rangedFormulaDrainPosition": formula(a0=vec(320, 480)),
        "rangedFormulaDrainSpeed": formula(a0=rng(100)),
    },
    "particleInitialSpeed": rng(60, 20),
    "particleInitialDirection": rng(45, 90),
}

SEEDS = {
    "full": {"name": "full", "layers": [FULL_LAYER, {"name": "hidden", "visible": False}]},
    "defaults": {"name": "defaults", "layers": [{}]},
    "empty_particles": {"name": "e", "layers": [{"rangedParticleParams": {}}]},
    "no_layers": {"name": "none"},
    "burst": {"name": "burst", "layers": [{"emissionDensity": rng(5), "rangedParticleParams": {"rangedLifetime": rng(0)}}]},
    "endless": {"name": "endless", "layers": [{"emissionTime": rng(-1), "emissionDensity": rng(1e30),
                                               "rangedParticleParams": {"rangedLifetime": rng(-1)}}]},
    "big_ints": {"name": "ints", "layers": [{"rangedParticleParams": {"rangedImageID": rng(2147483647, -2147483647)}}]},
    "extremes": {"name": "x", "layers": [{"emissionDensity": rng(3.4e38, 3.4e38),
                                          "emissionSize": formula(a2=vec(3e38, -3e38))}]},
}

RAW = {
    "wrong_type": b'{"layers": [{"visible": "yes"}]}',
    "nan": b'{"layers": [{"emissionDensity": {"value": NaN}}]}',
    "overflow": b'{"layers": [{"emissionDensity": {"value": 1e999}}]}',
    "truncated": b'{"name": "t", "layers": [{"emissionTime": {"value": ',
    "deep": b"[" * 40 + b"]" * 40,
    "not_object": b"[1, 2, 3]",
    "escaped": b'{"name": "a\\"[[[[\\u00e9", "layers": []}',
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, doc in SEEDS.items():
        with open(os.path.join(OUT, name + ".json"), "wb") as f:
            f.write(json.dumps(doc, indent=1, sort_keys=True).encode())
    for name, data in RAW.items():
        with open(os.path.join(OUT, name + ".json"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
