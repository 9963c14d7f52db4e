#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Design a Quenzel filter, filter a sound file with it and plot its response.

    python3 examples/filter_sound_file.py song.wav -o song-lowpass.wav --plot response.png
    python3 examples/filter_sound_file.py --type bandpass --fc1 300 --fc2 3400 --df 200 --window kaiser speech.flac

The file is read and filtered block by block, so files of any length fit in
memory; the result is written as 32-bit float, the filter's own precision.
Reading and writing need soundfile (Debian: python3-soundfile), the plot
needs matplotlib (python3-matplotlib); without them the script filters a
generated signal and skips the plot. The plot is drawn without a display.
"""

import argparse
import sys
from pathlib import Path

import numpy as np

import quenzel

BLOCK_FRAMES = 4096


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input", nargs="?", type=Path, help="sound file to filter (WAV, FLAC, ...)")
    parser.add_argument("-o", "--output", type=Path, help="where to write the result (default: INPUT-filtered.wav)")
    parser.add_argument("--plot", type=Path, help="save the magnitude response as this PNG")
    parser.add_argument("--type", default="lowpass", choices=quenzel.TYPE_NAMES)
    parser.add_argument("--fc1", type=float, default=3000.0, help="first corner frequency, Hz")
    parser.add_argument("--fc2", type=float, default=0.0, help="second corner frequency, Hz (band types)")
    parser.add_argument("--df", type=float, default=2000.0, help="transition width, Hz")
    parser.add_argument("--window", default="rectangular", choices=quenzel.WINDOW_NAMES)
    parser.add_argument("--gain", type=float, default=1.0, help="linear passband gain")
    return parser.parse_args()


def design_arguments(args, fs, channels):
    return dict(type=args.type, fc1=args.fc1, fc2=args.fc2, df=args.df, fs=fs, window=args.window,
                gain=args.gain, channels=channels)


def rms(x):
    return float(np.sqrt(np.mean(np.square(x, dtype=np.float64)))) if x.size else 0.0


def filter_file(args, soundfile):
    output = args.output or args.input.with_name(args.input.stem + "-filtered.wav")
    info = soundfile.info(str(args.input))
    f = quenzel.Filter(**design_arguments(args, info.samplerate, info.channels))
    energy_in = energy_out = 0.0
    with soundfile.SoundFile(str(output), "w", samplerate=info.samplerate, channels=info.channels,
                             subtype="FLOAT") as sink:
        # (frames, channels) float32 blocks: the layout Filter.process takes as it is.
        for block in soundfile.blocks(str(args.input), blocksize=BLOCK_FRAMES, dtype="float32", always_2d=True):
            energy_in += float(np.sum(np.square(block, dtype=np.float64)))
            filtered = f.process(block, out=block)
            sink.write(filtered)
            energy_out += float(np.sum(np.square(filtered, dtype=np.float64)))
    print(f"{args.input}: {info.frames} frames, {info.channels} channel(s) at {info.samplerate} Hz")
    print(f"filter: {f.taps.size} taps, latency {f.latency} frames ({1000.0 * f.latency / info.samplerate:.2f} ms)")
    ratio = np.sqrt(energy_out / energy_in) if energy_in > 0 else 0.0
    print(f"wrote {output} (RMS out/in {ratio:.4f})")
    return f.taps, info.samplerate


def filter_generated(args):
    fs = 44100.0
    t = np.arange(int(fs)) / fs
    x = (0.5 * np.sin(2 * np.pi * 440 * t) + 0.5 * np.sin(2 * np.pi * 8000 * t)).astype(np.float32)
    f = quenzel.Filter(**design_arguments(args, fs, 1))
    y = f.process(x)
    print(f"generated 1 s of 440 Hz + 8 kHz at {fs:g} Hz; filter: {f.taps.size} taps, latency {f.latency}")
    print(f"RMS in {rms(x):.4f}, out {rms(y):.4f}")
    return f.taps, fs


def plot_response(taps, fs, path):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    spectrum = np.fft.rfft(taps.astype(np.float64), 16384)
    frequencies = np.fft.rfftfreq(16384, d=1.0 / fs)
    decibels = 20 * np.log10(np.maximum(np.abs(spectrum), 1e-12))

    figure = Figure(figsize=(8, 4.5), dpi=100)
    FigureCanvasAgg(figure)  # draws into memory: no display needed
    axes = figure.add_subplot()
    axes.plot(frequencies, decibels, linewidth=1)
    axes.set_xlim(0, fs / 2)
    axes.set_ylim(max(-140.0, decibels.min() - 5), decibels.max() + 5)
    axes.set_xlabel("frequency (Hz)")
    axes.set_ylabel("magnitude (dB)")
    axes.set_title(f"{taps.size}-tap FIR filter at {fs:g} Hz")
    axes.grid(True, alpha=0.3)
    figure.tight_layout()
    figure.savefig(path)
    print(f"saved the response to {path}")


def main():
    args = parse_arguments()
    try:
        import soundfile
    except ImportError:
        soundfile = None

    try:
        if args.input is not None and soundfile is not None:
            taps, fs = filter_file(args, soundfile)
        else:
            if args.input is not None:
                print("soundfile is not installed (python3-soundfile): filtering a generated signal instead")
            taps, fs = filter_generated(args)
    except quenzel.RejectedError as e:
        print(f"the library rejects these parameters:\n{e}", file=sys.stderr)
        return 2

    if args.plot is not None:
        try:
            plot_response(taps, fs, args.plot)
        except ImportError:
            print("matplotlib is not installed (python3-matplotlib): no plot")
    return 0


if __name__ == "__main__":
    sys.exit(main())
