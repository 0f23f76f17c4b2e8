#!/usr/bin/env python3
# Draws the pictures and sounds of the game's bundle (bundle/textures,
# bundle/sounds, bundle/music) from code: run it from the repository's root
# to make them again. Standard library only; the output is committed.
import math
import random
import struct
import wave
import zlib


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), y = 0 at the top row."""
    rows = b''
    for y in range(height):
        rows += b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def disc(size, colour):
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r)
        return colour + (255,) if d <= r - 1 else (0, 0, 0, 0)
    return pixel


def diamond(size, colour):
    r = size / 2.0

    def pixel(x, y):
        d = abs(x + 0.5 - r) + abs(y + 0.5 - r)
        return colour + (255,) if d <= r - 1 else (0, 0, 0, 0)
    return pixel


def bricks(x, y):
    mortar = (y % 16 == 0) or ((x + (8 if (y // 16) % 2 else 0)) % 32 == 0)
    return (70, 60, 90, 255) if mortar else (140, 110, 170, 255)


# 5 x 7 glyphs of the digits, one string of 35 cells per digit.
GLYPHS = [
    '01110100011001110101110011000101110', '00100011000010000100001000010001110',
    '01110100010000100010001000100011111', '11111000100010000010000011000101110',
    '00010001100101010010111110001000010', '11111100001111000001000011000101110',
    '00110010001000011110100011000101110', '11111000010001000100010000100001000',
    '01110100011000101110100011000101110', '01110100011000101111000010001001100',
]


def digits(x, y):
    cell = 4  # each glyph cell is 4 x 4 pixels; a digit is 24 x 32 with margins
    d, gx = divmod(x, 24)
    col, row = (gx - 2) // cell, (y - 2) // cell
    if 0 <= col < 5 and 0 <= row < 7 and GLYPHS[d][row * 5 + col] == '1':
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def button(x, y):
    edge = x < 2 or y < 2 or x >= 94 or y >= 30
    return (255, 255, 255, 255) if edge else (200, 200, 200, 255)


def spark(x, y):
    d = math.hypot(x - 7.5, y - 7.5) / 8.0
    a = max(0, int(255 * (1 - d)))
    return (255, 255, 255, a)


def wav(path, seconds, rate, sample):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = b''.join(struct.pack('<h', int(max(-1, min(1, sample(i / rate))) * 20000))
                          for i in range(int(seconds * rate)))
        w.writeframes(frames)


def hit(t):
    random.seed(int(t * 11025))
    return (random.random() * 2 - 1) * math.exp(-t * 12)


NOTES = [262, 330, 392, 523, 392, 330, 294, 349, 440, 587, 440, 349]


def theme(t):
    n = NOTES[int(t * 4) % len(NOTES)]
    local = (t * 4) % 1.0
    return 0.5 * math.sin(2 * math.pi * n * t) * math.exp(-local * 3)


if __name__ == '__main__':
    png('bundle/textures/player.png', 32, 32, disc(32, (90, 220, 255)))
    png('bundle/textures/rock.png', 32, 32, diamond(32, (255, 120, 70)))
    png('bundle/textures/wall.png', 32, 64, bricks)
    png('bundle/textures/digits.png', 240, 32, digits)
    png('bundle/textures/button.png', 96, 32, button)
    png('bundle/textures/spark.png', 16, 16, spark)
    wav('bundle/sounds/hit.wav', 0.4, 11025, hit)
    wav('bundle/music/theme.wav', 3.0, 11025, theme)
