#!/usr/bin/env python3
"""Fits the weights of the Heavy drive network and writes source/engine/HeavyWeights.cpp.

The network sees 38 taps of the band above 100 Hz and a logarithmic feature of each, and has
no biases, so silence gives exactly zero and the whole mapping is odd: a sine comes out with
odd harmonics only. The character it is fitted to is a fuzz: the high band driven hard into a
tanh clipper, with treble emphasis before it and a gentle de-emphasis after, so that its output
level hardly depends on the input level. The emphasis moves the clipping ahead of the peaks,
so a wave's rising and falling flanks are shaped differently.

The output unit's weights and the first three weights of row 0 of both hidden layers are
given and held fixed; every other weight is kept inside the ranges the layers were designed
for. Fixed seed: reruns write the same table.

Run:  /usr/bin/python3 tools/weights/train_heavy.py   (needs numpy only, about a minute)
"""

import math
import pathlib
import sys

import numpy as np

SEED = 20240611
RATE = 48000.0
TAPS = list(range(32)) + [48, 64, 96, 128, 256, 512]
NUM_INPUTS, NUM_HIDDEN1, NUM_HIDDEN2 = 2 * len(TAPS), 24, 12

W3 = np.array([-0.19741936, -0.1546134, -0.10877659, -0.041437868, -0.39962855, -0.21455221,
               0.13831851, 0.21364054, -0.10593143, 0.0962738, 0.55217427, 0.19795182])
W1_ROW0_START = [-0.07723464, 0.35862276, -0.12882484]
W2_ROW0_START = [0.16435517, 0.4107664, 0.9635152]
W1_RANGE = (-0.830, 0.528)
W2_RANGE = (-0.635, 0.964)
OUTPUT_SCALE = 0.0632455532
OUTPUT_SLOPE = 15.962098519751036

# The fitted character.
DRIVE = 90.0          # gain ahead of the clipper, about +39 dB
EMPHASIS = 0.6        # share of the first difference added before the clipper
TARGET_LEVEL = 0.055  # just inside the output unit's limit, so the fit need not saturate it

EXAMPLE_LENGTH = 2048
HISTORY = max(TAPS)


def crossover_high(x):
    """The model's own 100 Hz high band: two Butterworth high-pass sections in cascade."""
    w = 2.0 * math.pi * 100.0 / RATE
    c, alpha = math.cos(w), math.sin(w) / math.sqrt(2.0)
    a0 = 1.0 + alpha
    b0, b1, b2 = (1 + c) / (2 * a0), -(1 + c) / a0, (1 + c) / (2 * a0)
    a1, a2 = -2 * c / a0, (1 - alpha) / a0
    y = x
    for _ in range(2):
        out = np.empty_like(y)
        z1 = np.zeros(y.shape[0])
        z2 = np.zeros(y.shape[0])
        for t in range(y.shape[1]):
            v = y[:, t]
            o = b0 * v + z1
            z1 = b1 * v - a1 * o + z2
            z2 = b2 * v - a2 * o
            out[:, t] = o
        y = out
    return y


def target_of(high):
    emphasised = high + EMPHASIS * (high - np.roll(high, 1, axis=1))
    clipped = np.tanh(DRIVE * emphasised)
    return TARGET_LEVEL * 0.5 * (clipped + np.roll(clipped, 1, axis=1))


def example_signals(rng, count):
    n = HISTORY + EXAMPLE_LENGTH
    t = np.arange(n) / RATE
    signals = np.zeros((count, n))
    for e in range(count):
        kind = e % 5
        level = 10.0 ** (rng.uniform(-50.0, 0.0) / 20.0)
        if kind == 0:  # steady sine
            f = math.exp(rng.uniform(math.log(80.0), math.log(8000.0)))
            x = np.sin(2 * math.pi * f * t + rng.uniform(0, 2 * math.pi))
        elif kind == 1:  # two notes
            f1 = math.exp(rng.uniform(math.log(80.0), math.log(2000.0)))
            f2 = f1 * rng.choice([1.25, 1.3348, 1.4983, 2.0, 2.9966])
            x = 0.5 * (np.sin(2 * math.pi * f1 * t) + np.sin(2 * math.pi * f2 * t + rng.uniform(0, 6)))
        elif kind == 2:  # plucked harmonic tone with an onset
            f = math.exp(rng.uniform(math.log(60.0), math.log(1000.0)))
            x = np.zeros(n)
            for h in range(1, 12):
                if h * f < 0.45 * RATE:
                    x += np.sin(2 * math.pi * h * f * t + rng.uniform(0, 6)) / h ** 1.2
            onset = int(rng.uniform(0, n * 0.6))
            envelope = np.where(np.arange(n) >= onset, np.exp(-(np.arange(n) - onset) / (RATE * 0.08)), 0.0)
            x = x * envelope / 2.0
        elif kind == 3:  # coloured noise
            white = rng.standard_normal(n)
            pole = rng.uniform(0.0, 0.95)
            x = np.zeros(n)
            state = 0.0
            for i in range(n):
                state = pole * state + (1 - pole) * white[i]
                x[i] = state
            x /= max(np.max(np.abs(x)), 1e-9)
        else:  # drum-like burst
            onset = int(rng.uniform(0, n * 0.7))
            x = rng.standard_normal(n) * np.exp(-np.maximum(np.arange(n) - onset, 0) / (RATE * 0.02))
            x[:onset] = 0.0
            x /= max(np.max(np.abs(x)), 1e-9)
        signals[e] = level * x
    return signals


def network_inputs(high):
    rows = []
    for e in range(high.shape[0]):
        idx = np.arange(HISTORY, high.shape[1])
        taps = np.stack([high[e, idx - d] for d in TAPS], axis=1)
        rows.append(np.concatenate([taps, np.arcsinh(256.0 * taps) / 6.0], axis=1))
    return np.concatenate(rows, axis=0)


def forward(X, W1, W2):
    h1 = np.tanh(X @ W1)
    h2 = np.tanh(h1 @ W2)
    o = h2 @ W3
    n = OUTPUT_SCALE * np.tanh(OUTPUT_SLOPE * o)
    return h1, h2, o, n


def train(X, Y, rng, steps=4000, batch=4096, rate=3e-3):
    W1 = rng.normal(0.0, 0.12, (NUM_INPUTS, NUM_HIDDEN1))
    W2 = rng.normal(0.0, 0.25, (NUM_HIDDEN1, NUM_HIDDEN2))
    free1 = np.ones_like(W1)
    free2 = np.ones_like(W2)
    W1[0, :3], free1[0, :3] = W1_ROW0_START, 0.0
    W2[0, :3], free2[0, :3] = W2_ROW0_START, 0.0
    params, masks = [W1, W2], [free1, free2]
    ranges = [W1_RANGE, W2_RANGE]
    first = [np.zeros_like(p) for p in params]
    second = [np.zeros_like(p) for p in params]
    scale = 1.0 / np.var(Y)
    for step in range(1, steps + 1):
        pick = rng.integers(0, X.shape[0], batch)
        x, y = X[pick], Y[pick]
        h1, h2, o, n = forward(x, W1, W2)
        dn = 2.0 * (n - y) * scale / batch
        do = dn * OUTPUT_SCALE * OUTPUT_SLOPE * (1.0 - (n / OUTPUT_SCALE) ** 2)
        dz2 = np.outer(do, W3) * (1.0 - h2 ** 2)
        dz1 = (dz2 @ W2.T) * (1.0 - h1 ** 2)
        grads = [x.T @ dz1, h1.T @ dz2]
        lr = rate * (0.5 * (1.0 + math.cos(math.pi * step / steps)) * 0.95 + 0.05)
        for p, g, m, v, mask, (lo, hi) in zip(params, grads, first, second, masks, ranges):
            g = g * mask
            m *= 0.9
            m += 0.1 * g
            v *= 0.999
            v += 0.001 * g * g
            p -= mask * lr * (m / (1 - 0.9 ** step)) / (np.sqrt(v / (1 - 0.999 ** step)) + 1e-8)
            np.clip(p, lo, hi, out=p)
        if step % 500 == 0:
            print(f"step {step}: relative error {np.mean((n - y) ** 2) * scale:.4f}", file=sys.stderr)
    return W1, W2


def sine_harmonics(W1, W2, level):
    t = np.arange(HISTORY + 4800) / RATE
    high = crossover_high((level * np.sin(2 * math.pi * 1000.0 * t))[None, :])
    n = forward(network_inputs(high), W1, W2)[3][-4800:]
    spectrum = np.abs(np.fft.rfft(n * np.hanning(n.size)))
    fundamental = spectrum[100]
    harmonics = math.sqrt(sum(spectrum[100 * h] ** 2 for h in range(2, 20)))
    return harmonics / fundamental


def float_text(v):
    text = np.format_float_positional(np.float32(v), unique=True, trim="0")
    return text + "f"


def write_table(path, W1, W2):
    def rows(matrix):
        return ",\n".join("    {" + ", ".join(float_text(v) for v in row) + "}" for row in matrix)

    path.write_text(
        "// Generated by tools/weights/train_heavy.py; do not edit. Rerun the script to change it.\n"
        "#include \"HeavyWeights.h\"\n\n"
        "namespace heavyWeights\n{\n"
        f"alignas(64) const float W1[HeavyModel::numInputs][HeavyModel::numHidden1] = {{\n{rows(W1)}}};\n\n"
        f"alignas(64) const float W2[HeavyModel::numHidden1][HeavyModel::numHidden2] = {{\n{rows(W2)}}};\n\n"
        f"alignas(64) const float w3[HeavyModel::numHidden2] = {{{', '.join(float_text(v) for v in W3)}}};\n"
        "} // namespace heavyWeights\n")


def main():
    rng = np.random.default_rng(SEED)
    signals = example_signals(rng, 400)
    high = crossover_high(signals)
    X = network_inputs(high)
    Y = target_of(high)[:, HISTORY:].reshape(-1)
    W1, W2 = train(X, Y, rng)
    for level_db in (-40, -20, 0):
        ratio = sine_harmonics(W1, W2, 10 ** (level_db / 20))
        print(f"1 kHz sine at {level_db} dBFS: harmonics / fundamental = {ratio:.3f}", file=sys.stderr)
    out = pathlib.Path(__file__).resolve().parents[2] / "source" / "engine" / "HeavyWeights.cpp"
    write_table(out, W1.astype(np.float32), W2.astype(np.float32))
    print(f"wrote {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
