#!/usr/bin/env python3
"""Writes small ELF images carrying version and package notes (both classes,
both byte orders, in a section and a segment), the starting inputs of the note
fuzzer: make_elf_images.py fuzz/corpus/elf_note_fuzzer"""
import struct
import sys


def note(order, owner, kind, desc):
    name = owner.encode() + b"\0"
    body = struct.pack(order + "III", len(name), len(desc), kind) + name
    body += b"\0" * (-len(body) % 4) + desc
    return body + b"\0" * (-len(body) % 4)


def image(is64, big):
    o = ">" if big else "<"
    notes = note(o, "GNU", 3, b"\x11" * 20)
    notes += note(o, "FDO", 0xCAFE1A7E, b'{"type":"deb","version":"2.5.117-3"}\0')
    notes += note(o, "Tallyhawk", 1, struct.pack(o + "II", 0x00010000, 0x00000001))
    notes_at = 0x100
    sh_at = notes_at + len(notes) + (-len(notes) % 8)
    she, phe = (64, 56) if is64 else (40, 32)
    ph_at = sh_at + 2 * she
    out = bytearray(ph_at + phe)
    out[0:6] = b"\x7fELF" + bytes([2 if is64 else 1, 2 if big else 1])
    if is64:
        struct.pack_into(o + "QQ", out, 32, ph_at, sh_at)
        struct.pack_into(o + "HHHHHH", out, 52, 64, phe, 1, she, 2, 0)
        struct.pack_into(o + "IIQQQQIIQQ", out, sh_at + she, 0, 7, 2, 0, notes_at, len(notes), 0, 0, 4, 0)
        struct.pack_into(o + "IIQQQQQQ", out, ph_at, 4, 4, notes_at, 0, 0, len(notes), len(notes), 4)
    else:
        struct.pack_into(o + "II", out, 28, ph_at, sh_at)
        struct.pack_into(o + "HHHHHH", out, 40, 52, phe, 1, she, 2, 0)
        struct.pack_into(o + "IIIIIIIIII", out, sh_at + she, 0, 7, 2, 0, notes_at, len(notes), 0, 0, 4, 0)
        struct.pack_into(o + "IIIIIIII", out, ph_at, 4, notes_at, 0, 0, len(notes), len(notes), 4, 4)
    out[notes_at:notes_at + len(notes)] = notes
    return bytes(out)


for is64 in (False, True):
    for big in (False, True):
        path = f"{sys.argv[1]}/image_{64 if is64 else 32}_{'be' if big else 'le'}.elf"
        with open(path, "wb") as f:
            f.write(image(is64, big))
